// The audio path of the processor: preparation, the per-block chain and the
// model switch.

#include "processor/PluginProcessor.h"

#include "model/ModelLoader.h"
#include "processor/ModelResources.h"

#include <cmath>

namespace
{
constexpr double gainRampSeconds = 0.02;
constexpr float postNetworkHighPassHz = 35.0f;
constexpr float plainModelDriveScale = 2.5f;
constexpr float conditionedModelPreGain = 1.5f;
constexpr int invertedBoostPosition = 1;

using Coefficients = juce::dsp::IIR::Coefficients<float>;
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

// The boost value as an index 0 to 4; a value that is not a number, which
// no float-to-int conversion may see, counts as position 0.
int boostPosition (float value) noexcept
{
    return std::isnan (value) ? 0 : (int) juce::jlimit (0.0f, 4.0f, value);
}

int numProcessedChannels (const juce::AudioProcessor& processor, const juce::AudioBuffer<float>& buffer) noexcept
{
    return processor.getTotalNumOutputChannels() > 1 ? juce::jmin (2, buffer.getNumChannels()) : juce::jmin (1, buffer.getNumChannels());
}
} // namespace

void VelmarchAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto maximumBlock = (juce::uint32) juce::jmax (1, samplesPerBlock);

    *postNetworkHighPass.state = *Coefficients::makeHighPass (sampleRate, postNetworkHighPassHz);
    postNetworkHighPass.prepare ({ sampleRate, maximumBlock, 2 });

    networkLeft.reset_state();
    networkRight.reset_state();

    const juce::dsp::ProcessSpec monoSpec { sampleRate, maximumBlock, 1 };
    for (auto* filters : { &highPassFilters, &lowPassFilters })
        for (auto& filter : *filters)
        {
            filter.prepare (monoSpec);
            filter.reset();
        }

    if (meterDetector == nullptr)
        meterDetector = std::make_unique<PeakLevelDetector> ((float) sampleRate);
    else
        meterDetector->prepare ((float) sampleRate);

    const juce::dsp::ProcessSpec stereoSpec { sampleRate, maximumBlock, 2 };
    for (auto* gain : { &inputGain, &outputTrimGain, &dryGain })
    {
        gain->prepare (stereoSpec);
        gain->setRampDurationSeconds (gainRampSeconds);
    }

    for (auto& filter : highPassFilters)
        *filter.coefficients = ArrayCoefficients::makeFirstOrderHighPass (sampleRate, 20.0f);
    for (auto& filter : lowPassFilters)
        *filter.coefficients = ArrayCoefficients::makeFirstOrderLowPass (sampleRate, 20000.0f);

    // The dry copy is sized here for the largest block the host announced,
    // so that blocks never allocate.
    dryBuffer.setSize (2, (int) maximumBlock, false, false, true);

    isPrepared = true;
}

void VelmarchAudioProcessor::releaseResources()
{
    isPrepared = false;
}

VelmarchAudioProcessor::ParameterValues VelmarchAudioProcessor::readParameters() const noexcept
{
    return { parameters.outtrim->load(),
             parameters.intrim->load(),
             parameters.drymix->load(),
             parameters.drive->load(),
             parameters.output->load(),
             parameters.lowPass->load(),
             parameters.highPass->load(),
             boostPosition (parameters.boost->load()) };
}

void VelmarchAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! isPrepared)
        return;

    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto values = readParameters();

    if (! firstModelLoaded || values.boost != lastModelIndex)
    {
        loadConfig (modelFiles[values.boost]);
        firstModelLoaded = true;
        lastModelIndex = values.boost;
    }

    const float compensation = boostCompensationDb[(size_t) values.boost];
    inputGain.setGainDecibels (values.intrim);
    outputTrimGain.setGainDecibels (values.outtrim + compensation);
    dryGain.setGainDecibels (values.drymix - compensation);

    const bool dryIsAudible = dryGain.isSmoothing() || dryGain.getGainLinear() != 0.0f;
    if (dryIsAudible)
    {
        // A block longer than announced grows the dry copy once; later
        // blocks of that size reuse it.
        dryBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
    }

    updateCutoffFilters (values.highPass, values.lowPass);

    juce::dsp::AudioBlock<float> wet (buffer);
    inputGain.process (juce::dsp::ProcessContextReplacing<float> (wet));

    runHighPass (buffer, values.boost == invertedBoostPosition);

    if (modelLoaded)
        runNetworks (buffer, values.drive);

    postNetworkHighPass.process (juce::dsp::ProcessContextReplacing<float> (wet));

    applyOutputLevel (buffer, values.output);

    runLowPass (buffer);

    if (dryIsAudible)
        mixDry (buffer);

    outputTrimGain.process (juce::dsp::ProcessContextReplacing<float> (wet));

    feedMeter (buffer);
}

void VelmarchAudioProcessor::updateCutoffFilters (float highPassHz, float lowPassHz) noexcept
{
    // The coefficients are replaced in place: the filters keep their state
    // and nothing is allocated.
    const double sampleRate = getSampleRate();
    const auto highPass = ArrayCoefficients::makeFirstOrderHighPass (sampleRate, highPassHz);
    const auto lowPass = ArrayCoefficients::makeFirstOrderLowPass (sampleRate, lowPassHz);

    for (auto& filter : highPassFilters)
        *filter.coefficients = highPass;
    for (auto& filter : lowPassFilters)
        *filter.coefficients = lowPass;
}

void VelmarchAudioProcessor::runHighPass (juce::AudioBuffer<float>& buffer, bool invert) noexcept
{
    const float sign = invert ? -1.0f : 1.0f;
    const int numChannels = numProcessedChannels (*this, buffer);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& filter = highPassFilters[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = sign * filter.processSample (samples[i]);
    }
}

void VelmarchAudioProcessor::runLowPass (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = numProcessedChannels (*this, buffer);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& filter = lowPassFilters[(size_t) channel];
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = filter.processSample (samples[i]);
    }
}

void VelmarchAudioProcessor::runNetworks (juce::AudioBuffer<float>& buffer, float drive) noexcept
{
    const int numSamples = buffer.getNumSamples();

    if (! modelIsConditioned)
    {
        if (drive == lastDrive)
        {
            buffer.applyGain (plainModelDriveScale * drive);
        }
        else
        {
            buffer.applyGainRamp (0, numSamples, plainModelDriveScale * lastDrive, plainModelDriveScale * drive);
            lastDrive = drive;
        }

        if (buffer.getNumChannels() > 0)
            networkLeft.process (buffer.getReadPointer (0), buffer.getWritePointer (0), numSamples);
        if (buffer.getNumChannels() > 1)
            networkRight.process (buffer.getReadPointer (1), buffer.getWritePointer (1), numSamples);
    }
    else
    {
        buffer.applyGain (conditionedModelPreGain);

        if (buffer.getNumChannels() > 0)
            networkLeft.process (buffer.getReadPointer (0), drive, buffer.getWritePointer (0), numSamples);
        if (buffer.getNumChannels() > 1)
            networkRight.process (buffer.getReadPointer (1), drive, buffer.getWritePointer (1), numSamples);
    }
}

void VelmarchAudioProcessor::applyOutputLevel (juce::AudioBuffer<float>& buffer, float output) noexcept
{
    const int numSamples = buffer.getNumSamples();

    if (fadeInBlocks == 0)
    {
        if (output == lastOutput)
        {
            buffer.applyGain (output);
        }
        else
        {
            buffer.applyGainRamp (0, numSamples, lastOutput, output);
            lastOutput = output;
        }
        return;
    }

    // After a model load the wet path is silent for one block, then rises to
    // half the output level over the next and to the full level over the
    // one after.
    if (fadeInBlocks >= 3)
        buffer.applyGain (0.0f);
    else if (fadeInBlocks == 2)
        buffer.applyGainRamp (0, numSamples, 0.0f, 0.5f * output);
    else
        buffer.applyGainRamp (0, numSamples, 0.5f * output, output);

    lastOutput = output;
    --fadeInBlocks;
}

void VelmarchAudioProcessor::mixDry (juce::AudioBuffer<float>& buffer) noexcept
{
    auto dry = juce::dsp::AudioBlock<float> (dryBuffer).getSubBlock (0, (size_t) buffer.getNumSamples());
    dryGain.process (juce::dsp::ProcessContextReplacing<float> (dry));
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.addFrom (channel, 0, dryBuffer, channel, 0, buffer.getNumSamples());
}

void VelmarchAudioProcessor::feedMeter (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const auto* left = buffer.getReadPointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        meterDetector->processSample ((float) (left[i] * 1.9));
        meterLevel.store (meterDetector->processSample (left[i]));
    }
}

std::optional<ParsedModel> VelmarchAudioProcessor::readModel (const juce::File& file) const noexcept
{
    // The model files are shared with every other instance of the user, and
    // another process may remove or rewrite them at any time; a file that
    // does not load is replaced by the same model's embedded copy.
    try
    {
        return read_model_file (file.getFullPathName().toRawUTF8());
    }
    catch (...)
    {
    }

    const int position = modelFiles.indexOf (file);
    if (position < 0)
        return std::nullopt;

    try
    {
        const auto& resource = ModelResources::all()[(size_t) position];
        return read_model_data (resource.data, resource.size);
    }
    catch (...)
    {
        return std::nullopt;
    }
}

void VelmarchAudioProcessor::loadConfig (juce::File file)
{
    suspendProcessing (true);

    fadeInBlocks = 3;
    currentModelPath = file.getFullPathName();
    networkLeft.reset_state();
    networkRight.reset_state();

    // One read fills both networks. When neither the file nor the embedded
    // copy loads, both keep the model they had.
    if (const auto model = readModel (file))
    {
        networkLeft.load_model (*model);
        networkRight.load_model (*model);
        modelIsConditioned = networkLeft.input_size != 1;
        modelLoaded = true;
    }

    suspendProcessing (false);
}
