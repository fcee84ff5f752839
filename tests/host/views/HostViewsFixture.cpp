/*
 * Prepares a main content component and the host's embedded views for each test. SetUp runs the
 * audio host fixture's setup, removes two user settings, saves the settings and installs a 375 x
 * 518 component as the main content. loadHostViews installs the host's resources, registers the
 * toolkit's component types, optionally adds one more type, and builds every view through the
 * host's createView hook with fading windows. TearDown clears the embedded resources again, so no
 * later test sees them.
 */
#include "tests/host/views/HostViewsFixture.h"

#include "host/views/HostViews.h"
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/FadingViewWindows.h"

#include <HostResources.h>

namespace sv::test
{
void HostViewsFixture::SetUp()
{
    AudioHostFixture::SetUp();

    // What earlier tests of this process left in the settings would open
    // another device and tick the checkbox.
    if (auto* settings = settingsStore().getUserSettings())
        for (auto key : { "audioSetup", "MonoInput" })
            settings->removeValue (key);

    // Saving straight after the removal keeps the file on disk free of the two keys as well, which
    // matters because storedSetting rereads that file.
    settingsStore().saveIfNeeded();
    // Every host view test expects a main-content view to fill exactly this 375 x 518 area.
    content.setSize (375, 518);
    ViewManager::setMainContentComponent (&content);
}

void HostViewsFixture::TearDown()
{
    AudioHostFixture::TearDown();
    // The resources are installed per test by loadHostViews, so clearing them here keeps them from
    // reaching later tests of the process.
    setEmbeddedResources ({});
}

void HostViewsFixture::loadHostViews (const juce::String& extraType, ComponentFactory extraFactory)
{
    setEmbeddedResources ({ HostResources::getNamedResource, HostResources::namedResourceList, HostResources::namedResourceListSize });
    ProcessWide<ResourceManager>::get()->loadResources();

    auto& builder = *ProcessWide<ComponentBuilder>::get();
    builder.setVersionText ("3.0.15");
    builder.registerTypes();

    // An empty factory skips the registration, so extraType is ignored when no factory is given.
    if (extraFactory)
        builder.registerType (extraType, std::move (extraFactory));

    // The window style and the hook must be set before loadAllViews, because loading builds each
    // view through them.
    useFadingWindows (views());
    views().setCreateViewHook (createView);
    views().loadAllViews();
}

TestAudioDevice* HostViewsFixture::startTwoDeviceTypes()
{
    audio().deviceManager.addAudioDeviceType (std::make_unique<TestAudioDeviceType>());
    audio().deviceManager.addAudioDeviceType (std::make_unique<TestAudioDeviceType> (2, 2, false, "Other Test"));
    audio().initialiseAudio();
    // Null when no device opened or when the current device is not a TestAudioDevice.
    return dynamic_cast<TestAudioDevice*> (audio().deviceManager.getCurrentAudioDevice());
}

ComboBoxExt* HostViewsFixture::addTypeCombo (ViewComponent& view)
{
    const auto object = juce::JSON::parse (R"({"Type": "Combo", "Name": "DeviceType", "OnChange": "AudioDeviceTypeChange",
                                               "Width": 200, "Height": 30})");
    view.createComponent (object.getDynamicObject());
    return dynamic_cast<ComboBoxExt*> (view.findComponent ("DeviceType"));
}

ViewManager& HostViewsFixture::views()
{
    return *ProcessWide<ViewManager>::get();
}

juce::String HostViewsFixture::storedSetting (const juce::String& key)
{
    auto& store = settingsStore();
    store.closeFiles();
    auto* settings = store.getUserSettings();
    return settings != nullptr ? settings->getValue (key) : juce::String();
}
} // namespace sv::test
