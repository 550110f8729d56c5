// Arbitrary bytes as the default preset that a start of the plug-in finds:
// the preset store's check of it, as every new processor runs it. Afterwards
// the file must hold a readable state: the bytes given, when they are one,
// or the state written in their place.

#include "FuzzEnvironment.h"

#include "presets/ProcessorPresetManager.h"
#include "processor/StateBlobReader.h"

#include <cstdio>
#include <cstdlib>

namespace
{
std::unique_ptr<VelmarchAudioProcessor> processor;
juce::File defaultPreset;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    processor = FuzzEnvironment::makeProcessor();
    defaultPreset = processor->presetManager->presetFolder.getChildFile ("Default" + processor->presetManager->presetExtension);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzEnvironment::writeFile (defaultPreset, data, size);

    const ProcessorPresetManager store (*processor, *processor->valueTreeState, *processor->sharedState, defaultPreset.getParentDirectory(), ".fwp");

    juce::MemoryBlock after;
    if (! defaultPreset.loadFileAsData (after) || ! StateBlobReader::read (after.getData(), after.getSize()).isValid())
    {
        std::fprintf (stderr, "Default.fwp holds no readable state after the check (%zu bytes)\n", (size_t) after.getSize());
        std::abort();
    }
    return 0;
}
