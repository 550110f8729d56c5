// Arbitrary bytes as a saved state, as a host restoring a damaged project
// hands them over, followed by a few blocks of audio, whose output must stay
// finite.

#include "FuzzEnvironment.h"

namespace
{
std::unique_ptr<VelmarchAudioProcessor> processor;
juce::MemoryBlock defaultState;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzEnvironment::start();
    processor = FuzzEnvironment::makeProcessor();
    processor->getStateInformation (defaultState);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Each input starts from the default state and a freshly prepared chain,
    // so that a finding reproduces from its input alone.
    processor->setStateInformation (defaultState.getData(), (int) defaultState.getSize());
    processor->prepareToPlay (FuzzEnvironment::sampleRate, FuzzEnvironment::blockSize);

    processor->setStateInformation (data, (int) size);
    FuzzEnvironment::playAndRequireFiniteOutput (*processor, 4);
    return 0;
}
