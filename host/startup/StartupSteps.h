#pragma once

#include <juce_core/juce_core.h>

/** The start-up road from the configuration download to "load_sonvella":
    each step ends by posting an event-bus message, and MainView calls the
    next step when it receives it. Callbacks of downloads run on their
    download thread and only read the file, write one text and post. */
namespace sv
{
class MainView;

/** First fetch of "startup_config.json" (start-up). */
void downloadStartupConfig();

/** Reads the published host version; posts "download_new_standalone" when
    it is newer than ours, else "post_initialize". Posts nothing for a file
    that is not a JSON object. */
void processStartupConfig (const juce::File& file);

/** Moves a waiting "SonvellaLibNew.vst3" over "SonvellaLib.vst3"; posts
    "load_sonvella" when the plug-in is there, else "download_startup_config". */
void startLibraryLoad();

/** Second fetch of "startup_config.json", for the plug-in version. */
void refetchStartupConfig (MainView& view);

/** Stores the published plug-in version in the view and posts
    "download_sonvella". Posts nothing for a file that is not a JSON object. */
void processPluginVersion (MainView& view, const juce::File& file);

/** Shows "Initial", posts "download_standalone_start" and downloads the
    installer; its arrival posts "download_standlaone_end". */
void downloadInstaller();

/** Shows "Initial", posts "download_start" and downloads the plug-in of the
    view's version; once it is installed, posts "download_end" and
    "load_sonvella". */
void downloadLibrary (MainView& view);
} // namespace sv
