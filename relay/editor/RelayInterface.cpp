/*
 * Builds and tears down the process-wide toolkit services the relay's editor draws with. A
 * file-scope flag makes the build run once until releaseRelayInterface resets it, while every call
 * still records the editor that receives Main views.
 */
#include "relay/editor/RelayInterface.h"

#include "relay/views/RelayViews.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewManager.h"
#include "toolkit/windows/DocumentWindowExt.h"

#include <RelayResources.h>

namespace sv
{
namespace
{
// Set only as the last step of initialisation, so a throw partway leaves it false and the next
// call starts the whole build again.
bool relayInterfaceCreated = false;

// Each view's window becomes a DocumentWindowExt with the given name and background, shown as soon
// as it is made.
void useRelayWindows (ViewManager& views)
{
    views.setWindowHooks (
        [] (const juce::String& name, juce::Colour background) -> std::unique_ptr<juce::DocumentWindow>
        {
            return std::make_unique<DocumentWindowExt> (name, background);
        },
        [] (juce::DocumentWindow& window) { window.setVisible (true); });
}
} // namespace

void initialiseRelayInterface (juce::Component& statusEditor)
{
    // Runs before the early return, so an editor built after the services exist still becomes the
    // target of Main views.
    ViewManager::setMainContentComponent (&statusEditor);

    if (relayInterfaceCreated)
        return;

    auto& builder = ProcessWide<ComponentBuilder>::create();
    auto& resources = ProcessWide<ResourceManager>::create();
    auto& views = ProcessWide<ViewManager>::create();
    EventBus::create();
    ProcessWide<FlagStore>::create();
    auto& config = ConfigStore::instance();

    // The developer configuration sits beside the sources, relative to the
    // plug-in's own module file.
    readConfigFile (config, developerConfigFile (juce::File::getSpecialLocation (juce::File::currentApplicationFile))
                                .getFullPathName());
    initialiseSettings ("SonvellaRelay");

    // Named by descriptions; the relay's views have nothing to close.
    ActionRegistry::registerAction ("ViewClose", [] (void*) {});

    // Resources are registered before loadResources reads them, and loaded before the builder and
    // views use them.
    setEmbeddedResources ({ RelayResources::getNamedResource,
                            RelayResources::namedResourceList,
                            RelayResources::namedResourceListSize });
    resources.loadResources();

    builder.setVersionText (JucePlugin_VersionString);
    builder.registerTypes();

    views.setCreateViewHook (createView);
    useRelayWindows (views);
    views.setMainContentTakesViewSize (true);
    // Loaded last, after the view hook and window hooks are set, so every view is built through
    // them.
    views.loadAllViews();

    relayInterfaceCreated = true;
}

void releaseRelayInterface()
{
    EventBus::removeAllListeners();
    EventBus::destroy();

    // The views and their windows go before the builder and the resource
    // manager whose icons and fonts they draw with.
    ProcessWide<ViewManager>::destroy();
    ProcessWide<ComponentBuilder>::destroy();
    ProcessWide<ResourceManager>::destroy();
    ProcessWide<FlagStore>::destroy();
    ConfigStore::release();

    // Cleared after the services are gone, so the next initialisation builds them all again.
    relayInterfaceCreated = false;
}

bool isRelayInterfaceCreated()
{
    return relayInterfaceCreated;
}
} // namespace sv
