/*
 * Sets up and tears down the host's process-wide services around one flag, servicesCreated, which
 * makes repeated calls to initialiseServices and releaseServices return at once and which
 * showWarning checks before showing anything. initialiseServices creates the services and the
 * pipe, reads the developer configuration and registers the actions. initialiseInterface reaches
 * the services through ProcessWide get, skipping any that is null, and loads resources, component
 * types and views into the given main content. releaseServices undoes both in a fixed order.
 * getInstallFolder builds the folder path that launchInstaller appends the installer's file name
 * to.
 */
#include "host/app/HostServices.h"

#include "host/audio/AudioManager.h"
#include "host/pipe/DeepLink.h"
#include "host/pipe/SvProcessConnection.h"
#include "host/startup/BusLog.h"
#include "host/startup/StartupSteps.h"
#include "host/views/HostComponentTypes.h"
#include "host/views/HostViews.h"
#include "platform/Platform.h"

#include <HostResources.h>

#include <cstdio>
#include "toolkit/animation/AnimationManager.h"
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/downloads/DownloadManager.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/FadingViewWindows.h"
#include "toolkit/views/ViewManager.h"

namespace sv
{
const juce::String deepLinkKey = "sv";
juce::String remoteStandaloneVersion;

namespace
{
// Raised before any service is created and lowered only after the last is destroyed.
bool servicesCreated = false;
} // namespace

bool servicesExist() noexcept
{
    return servicesCreated;
}

void initialiseServices (const juce::File& programFile)
{
    if (servicesCreated)
        return;

    servicesCreated = true;

    auto& connection = ProcessWide<SvProcessConnection>::create();
    ProcessWide<AudioManager>::create();
    ProcessWide<ComponentBuilder>::create();
    ProcessWide<ResourceManager>::create();
    ProcessWide<ViewManager>::create();
    EventBus::create();
    ProcessWide<FlagStore>::create();
    ProcessWide<DownloadManager>::create (DownloadManager::Endpoint::fromEnvironment (SV_STORE_HOST_SUFFIX), &getInstallFolder);
    ProcessWide<DeepLinkValues>::create();
    ProcessWide<AnimationManager>::create();
    ProcessWide<StateStore>::create();

    if (! connection.isConnected())
        connection.createHostPipe();

    auto& config = ConfigStore::instance();
    readConfigFile (config, developerConfigFile (programFile).getFullPathName());
    initialiseSettings ("SonvellaDaw");
    registerHostActions();
}

void initialiseInterface (juce::Component* mainContent)
{
    ViewManager::setMainContentComponent (mainContent);
    // The embedded set is installed before loadResources, registerTypes and loadAllViews below,
    // which all follow it.
    setEmbeddedResources ({ HostResources::getNamedResource,
                            HostResources::namedResourceList,
                            HostResources::namedResourceListSize });

    if (auto* resources = ProcessWide<ResourceManager>::get())
        resources->loadResources();

    if (auto* builder = ProcessWide<ComponentBuilder>::get())
    {
        // The same text that getApplicationVersion returns, but written as a separate literal, so
        // changing one means changing both.
        builder->setVersionText ("3.0.15");
        builder->registerTypes();
        registerHostComponentTypes (*builder);
    }

    if (auto* views = ProcessWide<ViewManager>::get())
    {
        // Both hooks are set before loadAllViews, so every view it builds uses the fading windows
        // and is made by createView.
        useFadingWindows (*views);
        views->setCreateViewHook (createView);
        views->loadAllViews();
    }

    BusLog::startFromEnvironment();
    downloadStartupConfig();
}

void releaseServices()
{
    if (! servicesCreated)
        return;

    // The plug-in is unloaded and the pipe disconnected while the audio manager and connection
    // still exist, before any listener is removed or service deleted.
    if (auto* audio = ProcessWide<AudioManager>::get())
        audio->unloadPlugin();

    if (auto* connection = ProcessWide<SvProcessConnection>::get())
        connection->disconnect (-1, juce::InterprocessConnection::Notify::yes);

    EventBus::removeAllListeners();
    BusLog::stop();

    ProcessWide<ViewManager>::destroy();
    ProcessWide<SvProcessConnection>::destroy();
    ProcessWide<AudioManager>::destroy();
    ProcessWide<ComponentBuilder>::destroy();
    ProcessWide<ResourceManager>::destroy();
    EventBus::destroy();
    ProcessWide<FlagStore>::destroy();
    ProcessWide<DownloadManager>::destroy();
    ProcessWide<DeepLinkValues>::destroy();
    ProcessWide<AnimationManager>::destroy();
    ProcessWide<StateStore>::destroy();
    ConfigStore::release();
    // Cleared after the view manager is gone, so no view is left pointing into the main content.
    ViewManager::setMainContentComponent (nullptr);

    servicesCreated = false;
}

juce::String getInstallFolder()
{
    const auto separator = juce::String::charToString (platform::pathSeparator());
    const auto registered = juce::String (platform::readRegistryValue (platform::installPathKey));

    if (registered.isNotEmpty())
    {
        juce::String folder;

        // Rebuilt token by token so the result ends in a separator: with separator "\" the value
        // "C:\Apps\Sonvella" gives the tokens "C:", "Apps" and "Sonvella", and so
        // "C:\Apps\Sonvella\".
        for (const auto& part : juce::StringArray::fromTokens (registered, separator, ""))
            folder << part << separator;

        return folder;
    }

    // Without a registry value, the fallback is a "Sonvella" folder under the user's application
    // data, with the separator added so the trailing-separator rule still holds.
    return juce::File (juce::String (platform::userAppDataFolder())).getChildFile ("Sonvella").getFullPathName()
           + separator;
}

void launchInstaller()
{
    const auto installer = getInstallFolder() + "SonvellaStandalone-setup.exe";

    // Only a true result from openWithShell counts as started; the program then quits right away.
    if (platform::openWithShell (installer.toStdString()))
    {
        juce::JUCEApplicationBase::quit();
        return;
    }

    // Quitting now would leave the user with neither program: say where the
    // installer is, then quit.
    std::fprintf (stderr, "Sonvella: the installer %s could not be started\n", installer.toRawUTF8());
    showWarning ("The update was downloaded but could not be started. Please run it yourself:\n" + installer,
                 [] { juce::JUCEApplicationBase::quit(); });
}

void showWarning (const juce::String& message, std::function<void()> afterOk)
{
    // Posted to the message thread, so any thread may call this; the message is copied and afterOk
    // moved into the call.
    juce::MessageManager::callAsync ([message, afterOk = std::move (afterOk)]
    {
        // Checked when the posted call runs, not when it is posted: a warning queued before
        // releaseServices is dropped, and its afterOk never runs.
        if (! servicesExist())
            return;

        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Sonvella", message, "OK", nullptr,
                                                juce::ModalCallbackFunction::create ([afterOk] (int)
                                                {
                                                    // afterOk defaults to an empty function, so it is
                                                    // tested before it is called.
                                                    if (afterOk != nullptr)
                                                        afterOk();
                                                }));
    });
}
} // namespace sv
