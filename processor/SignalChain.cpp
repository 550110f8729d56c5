// The audio path of the processor: preparation, the per-block chain and the
// model switch.

#include "processor/PluginProcessor.h"

#include "model/ModelLoader.h"
#include "processor/ModelFileStore.h"
#include "processor/ModelResources.h"

#include <cmath>

namespace
{
constexpr double gainRampSeconds = 0.02;
constexpr float postNetworkHighPassHz = 35.0f;
constexpr float plainModelDriveScale = 2.5f;
constexpr float conditionedModelPreGain = 1.5f;
constexpr int invertedBoostPosition = 1;

using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

// Both cutoff filters stay below this fraction of the sample rate. At or
// above half the rate tan(pi f / fs) in the filters' design turns negative
// and the pole leaves the unit circle. At 0.46 the pole's radius is at most
// 0.78, well inside the circle also after rounding to float, and the bound
// lies above 20 kHz from 44.1 kHz up, so there every cutoff the parameters
// allow is used as it is.
constexpr double highestCutoffRatio = 0.46;

float boundedCutoff (float hz, double sampleRate) noexcept
{
    const auto highest = (float) (highestCutoffRatio * sampleRate);
    return hz < highest ? hz : highest; // a NaN takes the bound as well
}

// The post-network high-pass as the framework designs it in single
// precision. At very high rates (768 kHz) its poles come so close to 1 that
// rounding puts one outside the unit circle (1 + a1 + a2 < 0); then the
// design is made in double precision instead, and a1 is raised by the
// fewest float steps that leave 1 + a1 + a2 positive.
std::array<float, 6> postNetworkHighPassCoefficients (double sampleRate) noexcept
{
    const auto single = ArrayCoefficients::makeHighPass (sampleRate, postNetworkHighPassHz);
    const auto isStable = [] (const std::array<float, 6>& c) {
        const double a1 = (double) c[4] / c[3], a2 = (double) c[5] / c[3];
        return std::abs (a2) < 1.0 && 1.0 + a1 + a2 > 0.0 && 1.0 - a1 + a2 > 0.0;
    };
    if (isStable (single))
        return single;

    const auto exact = juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, postNetworkHighPassHz);
    std::array<float, 6> rounded;
    for (size_t i = 0; i < rounded.size(); ++i)
        rounded[i] = (float) (exact[i] / exact[3]);
    while (! isStable (rounded) && rounded[4] < 0.0f)
        rounded[4] = std::nextafter (rounded[4], 0.0f);
    return rounded;
}

// juce::dsp::Gain builds its per-sample gains for several channels in a
// stack buffer as long as the block it is given. Pieces of at most this
// many samples keep that buffer small whatever block size a host passes;
// the gains run on from piece to piece, so the result is the same.
constexpr size_t gainPieceSamples = 4096;

void applyGain (juce::dsp::Gain<float>& gain, const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t start = 0; start < block.getNumSamples(); start += gainPieceSamples)
    {
        auto piece = block.getSubBlock (start, juce::jmin (gainPieceSamples, block.getNumSamples() - start));
        gain.process (juce::dsp::ProcessContextReplacing<float> (piece));
    }
}

// Sets the samples that are not finite (NaN, infinities) to 0; returns
// whether there were any.
bool silenceNonFinite (float* samples, int numSamples) noexcept
{
    bool found = false;
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
        {
            samples[i] = 0.0f;
            found = true;
        }
    return found;
}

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

    const juce::dsp::ProcessSpec monoSpec { sampleRate, maximumBlock, 1 };
    const auto postNetworkCoefficients = postNetworkHighPassCoefficients (sampleRate);
    for (auto& filter : postNetworkHighPass)
    {
        *filter.coefficients = postNetworkCoefficients;
        filter.prepare (monoSpec);
    }

    networkLeft.reset_state();
    networkRight.reset_state();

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
        *filter.coefficients = ArrayCoefficients::makeFirstOrderHighPass (sampleRate, boundedCutoff (20.0f, sampleRate));
    for (auto& filter : lowPassFilters)
        *filter.coefficients = ArrayCoefficients::makeFirstOrderLowPass (sampleRate, boundedCutoff (20000.0f, sampleRate));

    // The dry copy is sized here for the largest block the host announced;
    // processBlock never passes a longer block to the chain.
    dryBuffer.setSize (2, (int) maximumBlock, false, false, true);
    preparedBlockSize = (int) maximumBlock;

    // The first block plays the Boost position in force: a model that is
    // not yet the one of that position is read now, before processing
    // starts, with the mute and fade-in the first block of a new model gets.
    const int position = boostPosition (parameters.boost->load());
    if (! firstModelLoaded || position != lastModelIndex || modelSwitchPending())
    {
        // Waits only for the loading thread's first reads; after those the
        // copy of every position is ready.
        switchModelNow (position, 0);
        firstModelLoaded = true;
        lastModelIndex = position;
    }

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

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= preparedBlockSize)
    {
        processPreparedBlock (buffer);
        return;
    }

    // A block longer than the host announced runs as consecutive blocks of
    // the announced size, so that the dry copy never has to grow on the
    // audio thread. (A buffer that refers to the host's channels allocates
    // nothing.)
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (preparedBlockSize, numSamples - start));
        processPreparedBlock (piece);
    }
}

void VelmarchAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // A sample that is not a number or infinite would stay in the filters'
    // and networks' state for good: it enters as silence.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), numSamples);

    const auto values = readParameters();

    if (! firstModelLoaded || values.boost != lastModelIndex)
        beginModelSwitch (values.boost);
    if (modelSwitchPending())
        takePendingModel (isNonRealtime());

    const float compensation = boostCompensationDb[(size_t) values.boost];
    inputGain.setGainDecibels (values.intrim);
    outputTrimGain.setGainDecibels (values.outtrim + compensation);
    dryGain.setGainDecibels (values.drymix - compensation);

    const bool dryIsAudible = dryGain.isSmoothing() || dryGain.getGainLinear() != 0.0f;
    if (dryIsAudible)
        for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels()); ++channel)
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    updateCutoffFilters (values.highPass, values.lowPass);

    const juce::dsp::AudioBlock<float> wet (buffer);
    applyGain (inputGain, wet);

    runHighPass (buffer, values.boost == invertedBoostPosition);

    if (modelSwitchPending())
    {
        // Waiting for the new model: the wet path is muted and the networks
        // are cleared when it arrives, so they do not run; the drive value
        // is taken over as if they had.
        if (! modelIsConditioned)
            lastDrive = values.drive;
    }
    else if (modelLoaded)
    {
        runNetworks (buffer, values.drive);
    }

    runPostNetworkHighPass (buffer);

    // Finite but huge input can still overflow on the way; the stages so far
    // carry state, and the fade-in may hide their output.
    recoverNonFiniteChannels (buffer);

    applyOutputLevel (buffer, values.output);

    runLowPass (buffer);

    if (dryIsAudible)
        mixDry (buffer);

    applyGain (outputTrimGain, wet);

    recoverNonFiniteChannels (buffer);

    feedMeter (buffer);
}

void VelmarchAudioProcessor::updateCutoffFilters (float highPassHz, float lowPassHz) noexcept
{
    // The coefficients are replaced in place: the filters keep their state
    // and nothing is allocated.
    const double sampleRate = getSampleRate();
    const auto highPass = ArrayCoefficients::makeFirstOrderHighPass (sampleRate, boundedCutoff (highPassHz, sampleRate));
    const auto lowPass = ArrayCoefficients::makeFirstOrderLowPass (sampleRate, boundedCutoff (lowPassHz, sampleRate));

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

void VelmarchAudioProcessor::runPostNetworkHighPass (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::dsp::AudioBlock<float> block (buffer);
    const int numChannels = juce::jmin (buffer.getNumChannels(), (int) postNetworkHighPass.size());
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto channelBlock = block.getSingleChannelBlock ((size_t) channel);
        postNetworkHighPass[(size_t) channel].process (juce::dsp::ProcessContextReplacing<float> (channelBlock));
    }
}

void VelmarchAudioProcessor::recoverNonFiniteChannels (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        if (silenceNonFinite (buffer.getWritePointer (channel), buffer.getNumSamples()) && channel < 2)
            resetChannelState (channel);
}

void VelmarchAudioProcessor::resetChannelState (int channel) noexcept
{
    highPassFilters[(size_t) channel].reset();
    postNetworkHighPass[(size_t) channel].reset();
    lowPassFilters[(size_t) channel].reset();
    (channel == 0 ? networkLeft : networkRight).reset_state();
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

        // Both networks hold the same model, so two channels run as a pair
        // that shares one copy of the weights.
        if (buffer.getNumChannels() > 1)
            RT_LSTM::process_pair (networkLeft, networkRight, buffer.getReadPointer (0), buffer.getReadPointer (1),
                                   buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        else if (buffer.getNumChannels() > 0)
            networkLeft.process (buffer.getReadPointer (0), buffer.getWritePointer (0), numSamples);
    }
    else
    {
        buffer.applyGain (conditionedModelPreGain);

        if (buffer.getNumChannels() > 1)
            RT_LSTM::process_pair (networkLeft, networkRight, buffer.getReadPointer (0), buffer.getReadPointer (1), drive,
                                   buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        else if (buffer.getNumChannels() > 0)
            networkLeft.process (buffer.getReadPointer (0), drive, buffer.getWritePointer (0), numSamples);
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
    // one after. While the new model is still being read, every block is
    // silent and the fade-in has not begun.
    if (modelSwitchPending())
    {
        buffer.applyGain (0.0f);
        lastOutput = output;
        return;
    }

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
    applyGain (dryGain, juce::dsp::AudioBlock<float> (dryBuffer).getSubBlock (0, (size_t) buffer.getNumSamples()));
    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels()); ++channel)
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

    // 1.9 times a finite sample near the float limit is infinite; the
    // envelope would then stay NaN. It starts again from 0.
    if (! std::isfinite (meterLevel.load()))
    {
        meterDetector->prepare ((float) getSampleRate());
        meterLevel.store (0.0f);
    }
}

std::optional<ParsedModel> VelmarchAudioProcessor::readModel (const juce::File& file) const noexcept
{
    // The model files are shared with every other instance of the user, and
    // another process may remove or rewrite them at any time; a file that
    // does not load, or that holds someone else's data because this process
    // could not write it, is replaced by the same model's embedded copy.
    const int position = modelFiles.indexOf (file);
    if (position < 0 || ModelFileStore::holdsOwnModel (position))
    {
        try
        {
            return read_model_file (file.getFullPathName().toRawUTF8());
        }
        catch (...)
        {
        }
    }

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

void VelmarchAudioProcessor::beginModelSwitch (int position) noexcept
{
    firstModelLoaded = true;
    lastModelIndex = position;
    fadeInBlocks = 3;
    pendingModelPosition = position;
    // Offline the file is read again for this switch and waited for, so that
    // a file replaced just before plays from this block whatever the loading
    // thread has seen so far. Live the copy at hand plays.
    pendingModelRequest = isNonRealtime() ? modelLoader.readAgain (position) : 0;
}

void VelmarchAudioProcessor::takePendingModel (bool waitForRead) noexcept
{
    if (waitForRead)
        waitForPendingRead();

    // Nothing only before the position was first read: the wet path stays
    // muted until it is.
    auto* cached = modelLoader.take (pendingModelPosition);
    if (cached == nullptr)
        return;

    applyModel (modelFiles.getReference (pendingModelPosition), cached->model);
    modelLoader.giveBack (pendingModelPosition, cached);
    pendingModelPosition = -1;

    // So that a file replaced since is what the next switch plays, even when
    // its time and size did not change.
    modelLoader.rereadAllSoon();
}

void VelmarchAudioProcessor::waitForPendingRead() noexcept
{
    // A read takes milliseconds; the limit only keeps a thread that cannot
    // run from holding the host for good.
    constexpr int attempts = 100;
    constexpr int millisecondsPerAttempt = 100;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        try
        {
            if (pendingModelRequest == 0 ? modelLoader.waitUntilAllRead (millisecondsPerAttempt)
                                         : modelLoader.waitUntilRead (pendingModelRequest, millisecondsPerAttempt))
                return;
        }
        catch (...)
        {
        }
    }
}

void VelmarchAudioProcessor::applyModel (const juce::File& file, const std::optional<ParsedModel>& model) noexcept
{
    fadeInBlocks = 3;
    // Shares the file's own path text: nothing is allocated or freed.
    currentModelPath = file.getFullPathName();
    networkLeft.reset_state();
    networkRight.reset_state();

    // Both networks play the one model read. The two run as a pair on the
    // left one's weights, so only that one gets a copy of them, unless the
    // two run different kernels, each on its own weights. When nothing
    // loaded, both keep the model they had.
    if (model.has_value())
    {
        networkLeft.load_model (*model);
        if (networkRight.simd_path() == networkLeft.simd_path())
            networkRight.input_size = networkLeft.input_size;
        else
            networkRight.load_model (*model);
        modelIsConditioned = networkLeft.input_size != 1;
        modelLoaded = true;
    }
}

void VelmarchAudioProcessor::loadConfig (juce::File file)
{
    const int position = modelFiles.indexOf (file);
    if (position < 0)
    {
        applyModel (file, readModel (file));
        pendingModelPosition = -1;
        return;
    }

    switchModelNow (position, modelLoader.readAgain (position));
}

void VelmarchAudioProcessor::switchModelNow (int position, std::uint64_t request) noexcept
{
    fadeInBlocks = 3;
    pendingModelPosition = position;
    pendingModelRequest = request;
    takePendingModel (true);
}
