#include "presets/PresetFileReader.h"

#include <filesystem>
#include <system_error>

std::unique_ptr<juce::FileInputStream> PresetFileReader::open (const juce::File& file)
{
    // Links are followed: a link to a device is as endless as the device.
    std::error_code error;
    const auto status = std::filesystem::status (std::filesystem::u8path (file.getFullPathName().toStdString()), error);
    if (! error && std::filesystem::is_other (status))
        return nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (file);
    return stream->openedOk() ? std::move (stream) : nullptr;
}
