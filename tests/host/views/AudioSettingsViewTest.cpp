// The "Audio Settings" window as the host builds it: opened by its action,
// the device selector in a viewport set up once, the "Mono Input" checkbox
// through real clicks, and the device state stored at every device change.
#include "host/app/HostServices.h"
#include "host/views/AudioSettingsView.h"
#include "tests/host/support/BusRecorder.h"
#include "tests/host/views/HostViewsFixture.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/widgets/ShapeButtonExt.h"
#include "toolkit/windows/DocumentWindowExt.h"

namespace sv
{
namespace
{
using test::testSample;

/** Stands in for the host's device selector type: a plain component placed,
    named and owned as the builder's factories do. */
juce::Component* createSelectorStandIn (ComponentBuilder&, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    // The name joins "AudioDeviceSelector." with the object's Name property.
    auto selector = std::make_unique<juce::Component> ("AudioDeviceSelector." + object->getProperty ("Name").toString());
    ComponentBuilder::placeComponent (object, selector.get(), view);
    // The width from placement is kept and the height becomes 600, taller than the 280-pixel
    // viewport, so a vertical scroll bar is needed.
    selector->setSize (selector->getWidth(), 600); // taller than the viewport: it scrolls
    auto* added = selector.get();
    (parent != nullptr ? parent : static_cast<juce::Component*> (view))->addAndMakeVisible (added);
    // The view owns the component through its components list; the raw pointer returned lives as
    // long as the view.
    view->components.push_back (std::move (selector));
    return added;
}

class AudioSettingsViewTest : public test::HostViewsFixture
{
protected:
    AudioSettingsView* settingsView() { return viewNamed<AudioSettingsView> ("Audio Settings"); }

    juce::DocumentWindow* settingsWindow()
    {
        auto* record = views().findView ("Audio Settings");
        return record != nullptr ? record->window : nullptr;
    }

    /** Opens the window the way the host's menu does, and lets it fade in to
        the fade's own end: the alpha JUCE reads back is rounded to a byte and
        reads 1.0 while the last step is still to come, and a close pressed
        then would restart the fade-in. */
    bool openThroughTheAction()
    {
        ActionRegistry::getAction ("OpenAudioSettingsView") (nullptr);
        return test::runUntil ([this]
        {
            auto* window = dynamic_cast<DocumentWindowExt*> (settingsWindow());
            // The fade timer must also have stopped, so a following close cannot restart the
            // fade-in.
            return window != nullptr && window->isVisible() && settingsView()->isVisible() && window->isShown()
                   && ! window->isTimerRunning();
        });
    }

    bool closeWindow()
    {
        settingsWindow()->closeButtonPressed();
        // The window hides only once its fade-out ends, hence the wait.
        return test::runUntil ([this] { return ! settingsWindow()->isVisible(); });
    }

    /** The stored device state, as a new run reads it. */
    std::unique_ptr<juce::XmlElement> storedSetup() { return juce::parseXML (storedSetting ("audioSetup")); }

    void changeDevice (double rate, int size)
    {
        auto setup = audio().deviceManager.getAudioDeviceSetup();
        setup.sampleRate = rate;
        setup.bufferSize = size;
        // JUCE returns an empty string when the setup is accepted. true marks the setup as the
        // device the user chose.
        ASSERT_EQ (audio().deviceManager.setAudioDeviceSetup (setup, true), "");
    }
};

TEST_F (AudioSettingsViewTest, TheActionOpensItsOwnWindowWithTheViewInside)
{
    loadHostViews();
    auto* view = settingsView();
    ASSERT_NE (view, nullptr);
    auto* window = dynamic_cast<DocumentWindowExt*> (settingsWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (window->isVisible()) << "built hidden at start-up";
    EXPECT_EQ (window->getContentComponent(), view);
    EXPECT_TRUE (window->isAlwaysOnTop());

    ASSERT_TRUE (openThroughTheAction());
    // 580 by 320 holds the 280-pixel viewport and, below it, the checkbox row at y 288.
    EXPECT_EQ (view->getBounds().withZeroOrigin(), juce::Rectangle<int> (0, 0, 580, 320));
    EXPECT_EQ (content.getNumChildComponents(), 0) << "a window view leaves the main content alone";
}

TEST_F (AudioSettingsViewTest, WithoutASelectorTheViewportStaysEmptyAndTheCheckboxInPlace)
{
    loadHostViews(); // the selector type is not registered
    auto* view = settingsView();
    ASSERT_NE (view, nullptr);
    auto* checkbox = view->findComponent ("MonoInput");
    ASSERT_NE (checkbox, nullptr);
    EXPECT_EQ (view->findComponent ("AudioDeviceSelector"), nullptr);

    ASSERT_TRUE (openThroughTheAction());

    EXPECT_EQ (view->viewport.getBounds(), juce::Rectangle<int> (0, 0, 580, 280));
    EXPECT_EQ (view->viewport.getViewedComponent(), nullptr);
    EXPECT_EQ (view->viewport.getParentComponent(), view);
    EXPECT_TRUE (view->viewport.isVisible());
    EXPECT_EQ (checkbox->getParentComponent(), view);
    EXPECT_EQ (checkbox->getPosition(), juce::Point<int> (434, 288));
    EXPECT_TRUE (checkbox->isShowing());
}

TEST_F (AudioSettingsViewTest, TheSelectorMovesIntoTheViewportOnceAndStaysThere)
{
    loadHostViews ("AudioDeviceSelector", createSelectorStandIn);
    auto* view = settingsView();
    ASSERT_NE (view, nullptr);
    auto* selector = view->findComponent ("AudioDeviceSelector");
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector->getParentComponent(), view) << "built into the view";
    // A width of 0 shows the viewport has not yet been laid out.
    EXPECT_EQ (view->viewport.getWidth(), 0) << "set up at the first showing only";

    ASSERT_TRUE (openThroughTheAction());

    auto& viewport = view->viewport;
    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 0, 580, 280));
    EXPECT_EQ (viewport.getViewedComponent(), selector);
    EXPECT_EQ (selector->getPosition(), juce::Point<int> (0, 0)) << "scrolled to its top-left";
    // In JUCE the last child index is drawn in front of the others.
    EXPECT_EQ (view->getIndexOfChildComponent (&viewport), view->getNumChildComponents() - 1) << "in front";
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());
    EXPECT_TRUE (viewport.getVerticalScrollBar().isVisible()) << "the selector is taller than the viewport";

    // The user scrolls, closes the window and opens it again: nothing is set up anew.
    viewport.setViewPosition (0, 120);
    ASSERT_TRUE (closeWindow());
    ASSERT_TRUE (openThroughTheAction());

    EXPECT_EQ (viewport.getBounds(), juce::Rectangle<int> (0, 0, 580, 280));
    EXPECT_EQ (viewport.getViewedComponent(), selector);
    EXPECT_EQ (viewport.getViewPositionY(), 120);
}

TEST_F (AudioSettingsViewTest, MonoInputClicksAreRememberedAndReachTheAudio)
{
    loadHostViews();
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (openThroughTheAction());
    auto* checkbox = dynamic_cast<ShapeButtonExt*> (settingsView()->findComponent ("MonoInput"));
    ASSERT_NE (checkbox, nullptr);
    EXPECT_FALSE (ActionRegistry::getAction ("AudioMonoInput")) << "its OnClick names no host action";
    // The load attempt's message is awaited first so it does not fall inside the counting window
    // below.
    ASSERT_TRUE (bus->waitFor ("failed_to_load_sv")) << "the load attempt is over";

    // Starting from off, the three clicks give on, off, on.
    for (const bool expectOn : { true, false, true })
    {
        SCOPED_TRACE (expectOn ? "on" : "off");
        const auto postsBefore = bus->messages().size();

        test::click (*checkbox);

        EXPECT_EQ (checkbox->getToggleState(), expectOn);
        EXPECT_EQ (StateStore::getFlag ("MonoInput"), expectOn);
        EXPECT_EQ (storedSetting ("MonoInput"), expectOn ? "1" : "0");

        // The sample counter is taken before rendering, so sample 7 of this block has index start
        // + 7.
        const auto start = renderedSamples;
        const auto output = renderBlocks (*device, 1);
        ASSERT_EQ (output.getNumChannels(), 2);
        // With mono on, channel 1 carries input channel 0's samples; with it off, channel 1
        // carries its own.
        EXPECT_EQ (output.getSample (1, 7), testSample (expectOn ? 0 : 1, start + 7));

        // A quiet window: nothing further may be posted.
        test::runUntil ([] { return false; }, 50);
        EXPECT_EQ (bus->messages().size(), postsBefore) << "the click runs nothing further";
    }
}

TEST_F (AudioSettingsViewTest, EveryDeviceChangeIsStoredAndPreparesTheGraphWhileTheWindowIsClosed)
{
    loadHostViews(); // never shown
    auto* device = startTestDevice();
    ASSERT_NE (device, nullptr);

    struct Step
    {
        double rate;
        int size;
    };

    // Each step changes the rate or the size from the one before: 44100/256, then 48000/512, then
    // 44100/512.
    for (const auto step : { Step { 44100.0, 256 }, Step { 48000.0, 512 }, Step { 44100.0, 512 } })
    {
        SCOPED_TRACE (juce::String (step.rate) + " " + juce::String (step.size));
        changeDevice (step.rate, step.size);

        EXPECT_TRUE (test::runUntil ([&]
        {
            auto stored = storedSetup();
            // The device's default buffer size is used when the attribute is absent, so a stored
            // setup that leaves the size out still matches when the step's size is that default.
            return stored != nullptr && stored->getIntAttribute ("audioDeviceBufferSize", device->getDefaultBufferSize()) == step.size
                   && stored->getDoubleAttribute ("audioDeviceRate") == step.rate;
        })) << storedSetting ("audioSetup");
        EXPECT_TRUE (storedSetup()->hasTagName ("DEVICESETUP"));
        // The graph is prepared for the new rate and size even though the window was never shown.
        EXPECT_DOUBLE_EQ (audio().getGraph().getSampleRate(), step.rate);
        EXPECT_EQ (audio().getGraph().getBlockSize(), step.size);
    }

    EXPECT_FALSE (settingsWindow()->isVisible());
}

TEST_F (AudioSettingsViewTest, ARestartOpensTheDeviceAsItWasLastChanged)
{
    loadHostViews();
    ASSERT_NE (startTwoDeviceTypes(), nullptr);

    auto* typeBox = addTypeCombo (*viewNamed<ViewComponent> ("Audio Settings"));
    ASSERT_NE (typeBox, nullptr);
    typeBox->addItemList ({ "Test", "Other Test" }, 1);
    typeBox->setText ("Other Test", juce::dontSendNotification);
    // The action reads the device type from the combo's text, and here it is called with the combo
    // itself.
    ActionRegistry::getAction ("AudioDeviceTypeChange") (typeBox);
    ASSERT_EQ (audio().deviceManager.getCurrentAudioDeviceType(), "Other Test");
    changeDevice (44100.0, 256);
    ASSERT_TRUE (test::runUntil ([this]
    {
        auto stored = storedSetup();
        return stored != nullptr && stored->getIntAttribute ("audioDeviceBufferSize") == 256;
    })) << storedSetting ("audioSetup");

    // A new run: services, views and devices as the host sets them up.
    bus.reset();
    releaseServices();
    initialiseServices();
    bus = std::make_unique<test::BusRecorder>();
    ViewManager::setMainContentComponent (&content);
    loadHostViews();
    auto* device = startTwoDeviceTypes();
    ASSERT_NE (device, nullptr);

    EXPECT_EQ (audio().deviceManager.getCurrentAudioDeviceType(), "Other Test");
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    EXPECT_DOUBLE_EQ (device->getCurrentSampleRate(), 44100.0);
}
} // namespace
} // namespace sv
