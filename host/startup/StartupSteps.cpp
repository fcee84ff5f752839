#include "host/startup/StartupSteps.h"

#include "host/app/HostServices.h"
#include "host/startup/PluginArchive.h"
#include "host/startup/SignedDownload.h"
#include "host/startup/VersionCheck.h"
#include "host/views/MainView.h"
#include "platform/Platform.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/downloads/DownloadManager.h"
#include "toolkit/views/ViewManager.h"

#include <atomic>
#include <cstdio>

namespace sv
{
namespace
{
juce::String separator()
{
    return juce::String::charToString (platform::pathSeparator());
}

// juce::var counts arrays as objects too; only a JSON object is a configuration.
bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

juce::var readConfiguration (const juce::File& file)
{
    return juce::JSON::parse (file.loadFileAsString());
}

// Without the configuration the host never shows a window: say so once and
// quit when the user has read it, so that a new start can try again (a
// hidden instance would swallow every later launch).
void reportMissingConfiguration (const juce::String& reason)
{
    static std::atomic<bool> reported { false };

    if (reported.exchange (true))
        return;

    std::fprintf (stderr, "Sonvella: the startup configuration could not be read (%s)\n", reason.toRawUTF8());

    showWarning ("Sonvella could not download its start-up configuration. "
                 "Please check your internet connection and start Sonvella again.",
                 []
                 {
                     if (auto* app = juce::JUCEApplicationBase::getInstance())
                         app->systemRequestedQuit();
                 });
}

DownloadRequest configurationRequest (const juce::String& fileName)
{
    DownloadRequest request;
    request.bucket = SV_CONFIG_BUCKET;
    request.key = "startup_config.json";
    request.fileName = fileName;
    request.onFailure = [] (const juce::File&) { reportMissingConfiguration ("download failed"); };
    return request;
}

// A fetch that cannot even start (the target cannot be written, no
// connection) calls no callback, but leaves the host just as stuck.
void fetchConfiguration (DownloadRequest request)
{
    auto* manager = ProcessWide<DownloadManager>::get();

    if (manager == nullptr)
        return;

    const auto target = manager->targetFor (request);
    DownloadManager::download (std::move (request));

    if (! manager->hasTaskFor (target))
        reportMissingConfiguration ("the download could not start");
}

void showInitialView()
{
    if (auto* views = ProcessWide<ViewManager>::get())
        views->showView ("Initial");
}
} // namespace

void downloadStartupConfig()
{
    auto request = configurationRequest (separator() + "startup_config.json");
    request.onSuccess = [] (const juce::File& file) { processStartupConfig (file); };
    fetchConfiguration (std::move (request));
}

void processStartupConfig (const juce::File& file)
{
    const auto configuration = readConfiguration (file);

    if (! isJsonObject (configuration))
    {
        reportMissingConfiguration ("not a JSON object");
        return;
    }

    const auto version = readVersion (configuration, "sonvella-standalone-version");
    const bool newer = isNewerVersion (version, hostVersion);
    remoteStandaloneVersion = version;

    EventBus::send (newer ? "download_new_standalone" : "post_initialize");
}

void startLibraryLoad()
{
    const auto folder = getInstallFolder();
    const juce::File newer (folder + "SonvellaLibNew.vst3");
    const juce::File library (folder + "SonvellaLib.vst3");

    // A failed move leaves both builds as they were; the old one is loaded.
    if (newer.exists())
        platform::replaceBundle (newer.getFullPathName().toStdString(), library.getFullPathName().toStdString());

    EventBus::send (library.exists() ? "load_sonvella" : "download_startup_config");
}

void refetchStartupConfig (MainView& view)
{
    auto request = configurationRequest ("/startup_config.json");
    request.onSuccess = [&view] (const juce::File& file) { processPluginVersion (view, file); };
    fetchConfiguration (std::move (request));
}

void processPluginVersion (MainView& view, const juce::File& file)
{
    const auto configuration = readConfiguration (file);

    if (! isJsonObject (configuration))
    {
        reportMissingConfiguration ("not a JSON object");
        return;
    }

    view.pluginVersion = readVersion (configuration, "sonvella-plugin-version");
    EventBus::send ("download_sonvella");
}

void downloadInstaller()
{
    showInitialView();

    DownloadRequest request;
    request.bucket = SV_RELEASE_BUCKET;
    request.key = "standalone/" + remoteStandaloneVersion + "/pc/SonvellaStandalone-setup.exe";
    request.fileName = separator() + "SonvellaStandalone-setup.exe";
    request.onFailure = [] (const juce::File&) {};

    EventBus::send ("download_standalone_start");
    downloadSignedCode (std::move (request), [] (const juce::File&) { EventBus::send ("download_standlaone_end"); });
}

void downloadLibrary (MainView& view)
{
    showInitialView();

    // Where a build is a bundle folder it is published as an archive of the
    // bundle, fetched beside it and unpacked into place.
    const bool archived = platform::pluginBuildIsBundleFolder();
    const juce::File bundle (getInstallFolder() + "SonvellaLib.vst3");

    DownloadRequest request;
    request.bucket = SV_RELEASE_BUCKET;
    request.key = "plugin/" + view.pluginVersion + "/pc/SonvellaLib.vst3";
    request.fileName = separator() + (archived ? "SonvellaLib.vst3.zip" : "SonvellaLib.vst3");
    request.onFailure = [] (const juce::File&) {};

    EventBus::send ("download_start");
    downloadSignedCode (std::move (request), [archived, bundle] (const juce::File& file)
    {
        if (archived)
        {
            juce::String error;
            const bool installed = PluginArchive::install (file, bundle, &error);
            file.deleteFile();

            if (! installed)
            {
                std::fprintf (stderr, "Sonvella: the downloaded plug-in was not installed: %s\n", error.toRawUTF8());
                return;
            }
        }

        EventBus::send ("download_end");
        EventBus::send ("load_sonvella");
    });
}
} // namespace sv
