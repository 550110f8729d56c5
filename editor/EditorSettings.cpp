#include "editor/EditorSettings.h"

#include "processor/RegularFileReader.h"

namespace EditorSettings
{
namespace
{
juce::File& folderInUse()
{
    static juce::File folder;
    return folder;
}

// A folder of the file's name is harmless: the properties file reads nothing
// from it and saves nothing over it.
bool cannotBeSettings (const juce::File& file)
{
    const auto verdict = RegularFileReader::check (file, largestSize);
    return verdict == RegularFileReader::Verdict::tooLarge
           || (verdict == RegularFileReader::Verdict::notRegular && ! file.isDirectory());
}

juce::File fileOf (juce::PropertiesFile::Options settings, bool commonToAllUsers)
{
    settings.commonToAllUsers = commonToAllUsers;
    return settings.getDefaultFile();
}

void keepAwayFromFilesThatCannotBeSettings (juce::PropertiesFile::Options& settings)
{
    const auto userFile = fileOf (settings, false);
    if (cannotBeSettings (userFile))
        userFile.deleteFile();

    // An absolute folder name puts both files in that folder.
    if (cannotBeSettings (fileOf (settings, true)))
        settings.folderName = userFile.getParentDirectory().getFullPathName();

    // Nothing can exist below a file that is not a folder, so with the
    // unremovable file as the folder there is nothing to read.
    if (cannotBeSettings (userFile))
    {
        settings.folderName = userFile.getFullPathName();
        settings.doNotSave = true;
    }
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

    keepAwayFromFilesThatCannotBeSettings (settings);
    return settings;
}

void useFolder (const juce::File& folder)
{
    folderInUse() = folder;
}
} // namespace EditorSettings
