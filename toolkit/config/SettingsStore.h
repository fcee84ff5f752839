#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace sv
{
/** The process-wide settings store (an XML properties file per deliverable in
    the "Sonvella" folder of the user's application data). */
juce::ApplicationProperties& settingsStore();

/** The folder that holds the settings files of every deliverable. */
juce::File settingsFolder();

/** Prepares the settings store for the deliverable named applicationName
    ("SonvellaDaw" or "SonvellaRelay"): creates the folder, deletes the
    "*.settings" files whose name contains "_temp", sets the storage options
    and writes "test" = "TEST" into the user settings. */
void initialiseSettings (const juce::String& applicationName);

/** Deletes the "*.settings" files of the settings folder whose name contains
    "_temp"; sub-folders are not touched. */
void removeTempSettings();
} // namespace sv
