#pragma once

#include "tests/host/audio/AudioTestSupport.h"
#include "toolkit/widgets/ComboBoxExt.h"
#include "toolkit/components/ComponentFactory.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/views/ViewManager.h"
#include "toolkit/views/ViewRecord.h"

namespace sv::test
{
/** The host's services with a test audio device, and the host's embedded
    views built as the host builds them: through its createView hook, with
    its fading windows, in a main content component of the test. */
class HostViewsFixture : public AudioHostFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Loads the host's resources and builds every view; a type given here
        is registered beside the toolkit's types first. */
    void loadHostViews (const juce::String& extraType = {}, ComponentFactory extraFactory = {});

    /** Adds the device types "Test" (the default) and "Other Test" and opens
        the devices. */
    TestAudioDevice* startTwoDeviceTypes();

    ViewManager& views();

    /** Builds into the view, as a description would, a combo box named
        "DeviceType" whose change runs "AudioDeviceTypeChange"; null when
        none was built. */
    static ComboBoxExt* addTypeCombo (ViewComponent& view);

    /** The view of that name as its class, or null. */
    template <typename ViewClass>
    ViewClass* viewNamed (const juce::String& name)
    {
        auto* record = views().findView (name);
        return record != nullptr ? dynamic_cast<ViewClass*> (record->view) : nullptr;
    }

    /** The user setting, read from the settings file as a new run reads it. */
    static juce::String storedSetting (const juce::String& key);

    juce::Component content;
};
} // namespace sv::test
