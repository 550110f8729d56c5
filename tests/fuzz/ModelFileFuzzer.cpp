// Arbitrary contents of a model file, loaded the way the processor loads one
// (from the file, into a network), then run for a few samples. Weights from
// such a file may well make the output non-finite; what counts here is that
// loading and running never crash or touch memory they must not.

#include "model/RT_LSTM.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
std::string modelPath;

void removeModelFile()
{
    std::remove (modelPath.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    modelPath = (std::filesystem::temp_directory_path() / ("zentrile-fuzz-model-" + std::to_string (::getpid()) + ".json")).string();
    std::atexit (removeModelFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    {
        std::ofstream file (modelPath, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (data), (std::streamsize) size);
        if (! file)
            std::abort();
    }

    static RT_LSTM network;
    try
    {
        network.load_json (modelPath.c_str());
    }
    catch (const std::exception&)
    {
        return 0;
    }

    network.reset_state();
    float samples[64];
    for (int i = 0; i < 64; ++i)
        samples[i] = (float) (i % 16) / 16.0f - 0.5f;

    if (network.input_size == 1)
        network.process (samples, samples, 64);
    else
        network.process (samples, 0.25f, samples, 64);
    return 0;
}
