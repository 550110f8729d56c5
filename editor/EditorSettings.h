#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The editor's settings file: JUCE's properties file for the application
// "Zentrile" with the suffix "settings", in XML, saved 3000 ms after the last
// change. The editor asks for the machine-wide file and falls back to the
// per-user one when the machine-wide file cannot be written. On Linux, JUCE
// puts them at /var/.Zentrile/Zentrile.settings and
// ~/.Zentrile/Zentrile.settings.
namespace EditorSettings
{
inline constexpr const char* sizeRatioKey = "sizeRatio";

juce::PropertiesFile::Options options();

// Keeps both settings files in `folder` instead of the system's folders
// (an empty file restores those). For test programs, which must not touch
// the machine's or the user's settings.
void useFolder (const juce::File& folder);
} // namespace EditorSettings
