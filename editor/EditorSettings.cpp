#include "editor/EditorSettings.h"

namespace EditorSettings
{
namespace
{
juce::File& folderInUse()
{
    static juce::File folder;
    return folder;
}
} // namespace

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options settings;
    settings.applicationName = "Zentrile";
    settings.filenameSuffix = "settings";
    settings.osxLibrarySubFolder = "Application Support";
    settings.folderName = {};
    settings.millisecondsBeforeSaving = 3000;
    settings.storageFormat = juce::PropertiesFile::storeAsXML;
    settings.processLock = nullptr;
    settings.ignoreCaseOfKeyNames = false;
    settings.doNotSave = false;

    // JUCE places a settings file in the folder named here, relative to the
    // system's folder unless the name is an absolute path: then both files
    // land in that one folder.
    if (folderInUse() != juce::File())
        settings.folderName = folderInUse().getFullPathName();

    return settings;
}

void useFolder (const juce::File& folder)
{
    folderInUse() = folder;
}
} // namespace EditorSettings
