/*
 * Sets up the per-user settings store. The store is a function-local ApplicationProperties, and
 * its files live in a "Sonvella" folder under the platform's application-data folder.
 * initialiseSettings must run before the store's files are used, since it sets the storage
 * options; on the way it removes leftover "_temp" settings files.
 */
#include "toolkit/config/SettingsStore.h"

#include "platform/Platform.h"

namespace sv
{
juce::ApplicationProperties& settingsStore()
{
    // Created on first call and kept until the program exits.
    static juce::ApplicationProperties properties;
    return properties;
}

juce::File settingsFolder()
{
    return juce::File (juce::String (platform::userAppDataFolder())).getChildFile ("Sonvella");
}

void removeTempSettings()
{
    auto folder = settingsFolder();

    // Looks only at the folder itself, not its sub-folders, and only at "*.settings" files.
    for (const auto& entry : folder.findChildFiles (juce::File::findFiles, false, "*.settings"))
        if (entry.getFileName().contains ("_temp"))
            entry.deleteFile();
}

void initialiseSettings (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = settingsFolder().getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // A changed value is written to disk three seconds after the change, not at once.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    auto folder = juce::File (options.folderName);

    // createDirectory also makes any missing parent folders.
    if (options.folderName.isEmpty() || ! folder.isDirectory())
        folder.createDirectory();

    removeTempSettings();

    auto& store = settingsStore();
    store.setStorageParameters (options);

    if (auto* user = store.getUserSettings())
    {
        // Writing, saving and then closing forces a save and releases the open file; the next
        // getUserSettings opens it again from disk.
        user->setValue ("test", "TEST");
        user->saveIfNeeded();
        store.closeFiles();
    }
}
} // namespace sv
