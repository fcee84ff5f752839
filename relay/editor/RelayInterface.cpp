#include "relay/editor/RelayInterface.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewManager.h"

namespace sv
{
namespace
{
bool relayInterfaceCreated = false;
} // namespace

void initialiseRelayInterface (juce::Component& statusEditor)
{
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
    readConfigFile (config, juce::File::getSpecialLocation (juce::File::currentApplicationFile)
                                .getChildFile ("../../../../../../Source/Resources/Config/config.txt")
                                .getFullPathName());
    initialiseSettings ("SonvellaRelay");

    // The relay's actions, resource set, component types and "Main" view
    // plug in here.
    resources.loadResources();
    builder.registerTypes();
    views.loadAllViews();

    relayInterfaceCreated = true;
}

void releaseRelayInterface()
{
    EventBus::removeAllListeners();
    EventBus::destroy();
    ProcessWide<ComponentBuilder>::destroy();
    ProcessWide<ResourceManager>::destroy();
    ProcessWide<ViewManager>::destroy();
    ProcessWide<FlagStore>::destroy();
    ConfigStore::release();

    relayInterfaceCreated = false;
}

bool isRelayInterfaceCreated()
{
    return relayInterfaceCreated;
}
} // namespace sv
