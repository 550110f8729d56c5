// Arbitrary bytes as a preset file in the preset folder, picked in the
// preset list as the user picks one, then saved again as a host would and
// played for a few blocks, whose output must stay finite.

#include "FuzzEnvironment.h"

#include "presets/PresetBox.h"

#include <cstdlib>

namespace
{
std::unique_ptr<VelmarchAudioProcessor> processor;
std::unique_ptr<PresetBox> presetBox;
juce::MemoryBlock defaultState;
juce::File presetFile;

void pickInPresetList (const juce::File& file)
{
    presetBox->refreshMenu();
    const auto index = processor->presetManager->presetFiles.indexOf (file);
    if (index < 0)
        std::abort();

    // Nothing, or the default preset, is selected after the refresh: picking
    // the file's item is a change, which loads it at once.
    presetBox->setSelectedItemIndex (index, juce::sendNotificationSync);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    processor = FuzzEnvironment::makeProcessor();
    processor->getStateInformation (defaultState);
    presetBox = std::make_unique<PresetBox> (*processor->presetManager);
    // A file that cannot be read is never replaced by asking the user.
    presetBox->chooseFile = [] (const ModalFileChooser::Request&) { return juce::File(); };
    presetFile = processor->presetManager->presetFolder.getChildFile ("Picked" + processor->presetManager->presetExtension);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    processor->setStateInformation (defaultState.getData(), (int) defaultState.getSize());
    presetBox->updateValueRefs();
    processor->prepareToPlay (FuzzEnvironment::sampleRate, FuzzEnvironment::blockSize);

    // An empty file is a file too (replaceWithData removes the file instead).
    if (! presetFile.replaceWithData (data, size) || ! presetFile.create())
        std::abort();
    pickInPresetList (presetFile);

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    processor->setStateInformation (saved.getData(), (int) saved.getSize());

    FuzzEnvironment::playAndRequireFiniteOutput (*processor, 3);
    return 0;
}
