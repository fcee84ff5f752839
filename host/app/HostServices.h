#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sv
{
/** The key under which the deep-link values are stored. */
extern const juce::String deepLinkKey;

/** The host version published in the startup configuration ("" until read). */
extern juce::String remoteStandaloneVersion;

/** Creates the host's process-wide services once, in their fixed order:
    pipe connection, audio manager, toolkit services, the pipe itself, the
    developer configuration, the settings store and the named actions. The
    developer configuration is looked for relative to programFile. */
void initialiseServices (const juce::File& programFile = juce::File::getSpecialLocation (juce::File::currentApplicationFile));

/** Hands the main content component to the toolkit, loads resources, builds
    all views and starts the download of the startup configuration. */
void initialiseInterface (juce::Component* mainContent);

/** Unloads the plug-in, closes the pipe, silences the event bus and deletes
    every service in its fixed order. Does nothing when nothing was created. */
void releaseServices();

/** True between initialiseServices and releaseServices. */
bool servicesExist() noexcept;

/** The folder that holds the hosted plug-in and the downloads; always ends
    with the path separator, so file names are appended by plain text. */
juce::String getInstallFolder();

/** Opens the downloaded installer and quits; when it cannot be opened the
    user is told where it is first. */
void launchInstaller();

/** Shows a warning box to the user from any thread (not once the services
    are released); afterOk runs on the message thread when it is closed. */
void showWarning (const juce::String& message, std::function<void()> afterOk = {});

/** Registers the host's named actions. */
void registerHostActions();
} // namespace sv
