#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// The editor's settings file: JUCE's properties file for the application
// "Zentrile" with the suffix "settings", in XML, saved 3000 ms after the last
// change. The editor asks for the machine-wide file and falls back to the
// per-user one when the machine-wide file cannot be written. On Linux, JUCE
// puts them at /var/.Zentrile/Zentrile.settings and
// ~/.Zentrile/Zentrile.settings.
namespace EditorSettings
{
inline constexpr const char* sizeRatioKey = "sizeRatio";

// The file holds one number in a few lines of XML. Anything larger, and
// anything that is not a plain file, cannot be a settings file.
inline constexpr std::size_t largestSize = 4096;

// The options for the settings files. The properties file reads a file
// whole and parses it as soon as it is opened, so a file that cannot be a
// settings file is kept away from it first: a pipe would block the editor
// in opening it, a device would never end, and a huge or deeply nested file
// would take ages or overflow the parser's stack. Such a per-user file is
// removed (the next save would replace it anyway), so the editor opens at
// its default size and saves a fresh file. Such a machine-wide file is
// passed over: both files are then the per-user one, as when the
// machine-wide file cannot be written. A per-user file that cannot be
// removed leaves the editor's size unsaved, held in memory only.
juce::PropertiesFile::Options options();

// Keeps both settings files in `folder` instead of the system's folders
// (an empty file restores those). For test programs, which must not touch
// the machine's or the user's settings.
void useFolder (const juce::File& folder);
} // namespace EditorSettings
