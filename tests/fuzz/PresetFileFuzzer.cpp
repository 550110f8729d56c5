// Arbitrary bytes as a preset file in the preset folder, loaded the way the
// preset list loads a picked preset (the whole file read through a file
// stream and handed to setStateInformation), then saved again as a host
// would and played for a few blocks, whose output must stay finite.

#include "FuzzEnvironment.h"

namespace
{
std::unique_ptr<VelmarchAudioProcessor> processor;
juce::MemoryBlock defaultState;
juce::File presetFile;

void loadPickedPreset (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return;

    juce::MemoryBlock contents;
    stream.readIntoMemoryBlock (contents);
    processor->setStateInformation (contents.getData(), (int) contents.getSize());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    processor = FuzzEnvironment::makeProcessor();
    processor->getStateInformation (defaultState);
    presetFile = processor->presetManager->presetFolder.getChildFile ("Picked" + processor->presetManager->presetExtension);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    processor->setStateInformation (defaultState.getData(), (int) defaultState.getSize());
    processor->prepareToPlay (FuzzEnvironment::sampleRate, FuzzEnvironment::blockSize);

    if (! presetFile.replaceWithData (data, size))
        std::abort();
    loadPickedPreset (presetFile);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    FuzzEnvironment::playAndRequireFiniteOutput (*processor, 3);
    return 0;
}
