// Arbitrary bytes as the file that zentrile-host's --state names: read as
// the host reads it, checked as the host checks it before handing it to the
// plug-in, and, when the check passes, restored and played for a few blocks,
// whose output must stay finite.

#include "FuzzEnvironment.h"

#include "tools/host/HostError.h"
#include "tools/host/StateFile.h"

#include <cstdlib>

namespace
{
std::unique_ptr<VelmarchAudioProcessor> processor;
juce::MemoryBlock defaultState;
MemoryStateDictionary::Bytes ownState;
juce::File stateFile;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    processor = FuzzEnvironment::makeProcessor();
    processor->getStateInformation (defaultState);
    const auto* bytes = static_cast<const unsigned char*> (defaultState.getData());
    ownState.assign (bytes, bytes + defaultState.getSize());
    stateFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzzed.state");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    processor->setStateInformation (defaultState.getData(), (int) defaultState.getSize());
    processor->prepareToPlay (FuzzEnvironment::sampleRate, FuzzEnvironment::blockSize);

    FuzzEnvironment::writeFile (stateFile, data, size);

    MemoryStateDictionary::Bytes blob;
    try
    {
        blob = StateFile::read (stateFile);
    }
    catch (const HostError&)
    {
        return 0;
    }

    if (StateFile::holdsTheSameKindOfState (blob, ownState))
    {
        processor->setStateInformation (blob.data(), (int) blob.size());
        FuzzEnvironment::playAndRequireFiniteOutput (*processor, 3);
    }
    return 0;
}
