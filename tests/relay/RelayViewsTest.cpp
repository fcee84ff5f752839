// The relay's user interface: its toolkit services, the "Main" view and its
// connection indicator, its window class and the status panel's texts.
#include "tests/relay/RelayTestSupport.h"

#include "relay/editor/RelayInterface.h"
#include "relay/editor/SonvellaRelayAudioProcessorEditor.h"
#include "relay/editor/StatusPanel.h"
#include "relay/views/MainView.h"
#include "relay/views/RelayViews.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewManager.h"
#include "toolkit/windows/DocumentWindowExt.h"

#include <gtest/gtest.h>

#include <mutex>

namespace sv::test
{
namespace
{
MainView* shownMainView (juce::Component& editor)
{
    return editor.getNumChildComponents() == 1 ? dynamic_cast<MainView*> (editor.getChildComponent (0)) : nullptr;
}

// Pixels of the rectangle within a small distance of the colour.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) < 12 && std::abs (c.getGreen() - colour.getGreen()) < 12
                && std::abs (c.getBlue() - colour.getBlue()) < 12)
                ++count;
        }

    return count;
}

// The indicator as drawn: the icon's colour and the label's text.
struct Indicator
{
    bool green = false;
    bool grey = false;
    juce::String label;
};

Indicator indicatorOf (juce::Component& editor)
{
    auto* view = shownMainView (editor);
    if (view == nullptr || view->statusLabel == nullptr)
        return {};

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const juce::Rectangle<int> icon (100, 140, 24, 24);
    // The indicator's two colours as the product defines them, not the view's constants.
    return { pixelsNear (image, icon, juce::Colour (0xff04c564)) > 20,
             pixelsNear (image, icon, juce::Colour (0xffadadad)) > 20,
             view->statusLabel->getText() };
}

/** A relay's status editor while the client is online but its pipe never
    opens. */
struct EditorWithoutPipe
{
    EditorWithoutPipe()
    {
        segment.block().peerOnline = 1;
        ::setenv ("SONVELLA_RELAY_PIPE", "/nonexistent/relay-pipe", 1);
        processor = std::make_unique<SonvellaRelayAudioProcessor>();
        editor.reset (processor->createEditor());
        view = shownMainView (*editor);
    }

    RelayChannels channels;
    TestSegment segment { channels.segmentName };
    std::unique_ptr<SonvellaRelayAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    MainView* view = nullptr;
};

class BusRecorder final : public juce::ActionListener
{
public:
    void actionListenerCallback (const juce::String& message) override
    {
        std::lock_guard<std::mutex> guard (lock);
        messages.add (message);
    }

    juce::StringArray received() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return messages;
    }

private:
    mutable std::mutex lock;
    juce::StringArray messages;
};
} // namespace

// The services come with the first status editor, stay while editors close
// and reopen (the same "Main" view each time), go with the last relay and
// come back with a later one.
TEST (RelayInterfaceTest, ServicesLiveFromTheFirstEditorToTheLastRelay)
{
    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    segment.block().peerOnline = 1; // no host launch from this test

    auto processor = std::make_unique<SonvellaRelayAudioProcessor>();
    EXPECT_FALSE (isRelayInterfaceCreated());
    EXPECT_EQ (ProcessWide<ViewManager>::get(), nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_TRUE (isRelayInterfaceCreated());
    ASSERT_NE (ProcessWide<ViewManager>::get(), nullptr);
    EXPECT_NE (ProcessWide<ComponentBuilder>::get(), nullptr);
    EXPECT_NE (ProcessWide<ResourceManager>::get(), nullptr);
    EXPECT_NE (ProcessWide<FlagStore>::get(), nullptr);
    EXPECT_EQ (ProcessWide<StateStore>::get(), nullptr) << "the relay keeps no state store";
    EXPECT_TRUE (EventBus::exists());
    EXPECT_TRUE ((bool) ActionRegistry::getAction ("ViewClose"));

    // The relay's embedded set: the icons and fonts of its "Main" view.
    for (auto* icon : { "LogoShield", "Son", "Vella", "CheckCircle" })
        EXPECT_NE (ProcessWide<ComponentBuilder>::get()->getDrawable (icon), nullptr) << icon;
    EXPECT_NE (ProcessWide<ResourceManager>::get()->getFont ("AvenirBook").getTypefaceName(), juce::Font().getTypefaceName());

    auto* view = shownMainView (*editor);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->getName(), "Main");
    EXPECT_EQ (editor->getWidth(), 375);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_EQ (view->getBounds(), editor->getLocalBounds());

    auto* footer = dynamic_cast<juce::Label*> (view->findComponent ("Version"));
    ASSERT_NE (footer, nullptr);
    EXPECT_TRUE (footer->getText().endsWith ("3.0.1")) << footer->getText();

    editor.reset();
    EXPECT_TRUE (isRelayInterfaceCreated());
    EXPECT_EQ (view->getParentComponent(), nullptr);

    editor.reset (processor->createEditor());
    EXPECT_EQ (shownMainView (*editor), view) << "a reopened editor shows the same view";
    EXPECT_EQ (editor->getWidth(), 375);

    editor.reset();
    processor.reset();
    EXPECT_FALSE (isRelayInterfaceCreated());
    EXPECT_EQ (ProcessWide<ViewManager>::get(), nullptr);
    EXPECT_EQ (ProcessWide<ComponentBuilder>::get(), nullptr);
    EXPECT_EQ (ProcessWide<ResourceManager>::get(), nullptr);
    EXPECT_EQ (ProcessWide<FlagStore>::get(), nullptr);
    EXPECT_FALSE (EventBus::exists());

    processor = std::make_unique<SonvellaRelayAudioProcessor>();
    editor.reset (processor->createEditor());
    EXPECT_TRUE (isRelayInterfaceCreated());
    ASSERT_NE (shownMainView (*editor), nullptr);
    EXPECT_EQ (editor->getWidth(), 375);
    editor.reset();
    processor.reset();
}

TEST (RelayInterfaceTest, CreateViewKnowsOnlyMain)
{
    for (auto* name : { "Main", "main", "MAIN" })
    {
        std::unique_ptr<ViewComponent> view (createView (name));
        EXPECT_NE (dynamic_cast<MainView*> (view.get()), nullptr) << name;
    }

    for (auto* name : { "Audio Settings", "Initial", "" })
        EXPECT_EQ (createView (name), nullptr) << name;
}

// The indicator follows the process-wide pipe flag at every "sv_connected~"
// message (any case); the field after "~" is not read, and nothing else
// moves it.
TEST (RelayInterfaceTest, TheIndicatorFollowsThePipeFlagOnItsMessages)
{
    EditorWithoutPipe relay;
    auto& processor = *relay.processor;
    auto& editor = relay.editor;
    auto* view = relay.view;
    ASSERT_NE (view, nullptr);
    ASSERT_NE (view->statusIcon, nullptr);
    ASSERT_NE (view->statusLabel, nullptr);

    auto& connection = processor.getConnection();

    struct Step
    {
        const char* what;
        std::function<void()> action;
        const char* label;
    };

    const std::vector<Step> steps {
        { "shown while the pipe is down", [] {}, "Disconnected" },
        { "flag set, word alone ignored", [&] { connection.connectionMade(); view->actionListenerCallback ("sv_connected"); }, "Disconnected" },
        { "word in capitals with a field", [&] { view->actionListenerCallback ("SV_CONNECTED~x"); }, "Connected" },
        { "~0 while the flag is set", [&] { view->actionListenerCallback ("sv_connected~0"); }, "Connected" },
        { "flag cleared, other words ignored",
          [&] { connection.connectionLost(); view->actionListenerCallback ("ui_component_lock~Text.ConnectionStatus"); view->actionListenerCallback ("sv_connected"); },
          "Connected" },
        { "~1 while the flag is clear", [&] { view->actionListenerCallback ("sv_connected~1"); }, "Disconnected" },
    };

    for (const auto& step : steps)
    {
        step.action();
        const auto shown = indicatorOf (*editor);
        const bool connected = juce::String (step.label) == "Connected";
        EXPECT_EQ (shown.label, step.label) << step.what;
        EXPECT_EQ (shown.green, connected) << step.what;
        EXPECT_EQ (shown.grey, ! connected) << step.what;
    }

    // The bus messages that the direct calls posted change nothing more.
    runUntil ([] { return false; }, 100);
    EXPECT_EQ (indicatorOf (*editor).label, "Disconnected");
}

// The relay's view keeps the lock messages from the toolkit's handling: an
// input placed into it stays editable.
TEST (RelayInterfaceTest, LockMessagesLeaveTheRelaysInputsAlone)
{
    EditorWithoutPipe relay;
    auto& editor = relay.editor;
    auto* view = relay.view;
    ASSERT_NE (view, nullptr);

    view->createComponent (juce::JSON::parse (R"({"Type": "Input", "Name": "Probe", "Width": 100, "Height": 20})").getDynamicObject());
    auto* input = dynamic_cast<juce::TextEditor*> (view->findComponent ("Probe"));
    ASSERT_NE (input, nullptr);
    ASSERT_TRUE (view->isVisible());

    view->actionListenerCallback ("ui_component_lock~Input.Probe");
    EXPECT_FALSE (input->isReadOnly());
    EXPECT_EQ (indicatorOf (*editor).label, "Disconnected");
}

// Over a real pipe: the connection posts "sv_connected~1" when it opens and
// "sv_connected~0" when the collaboration client closes its end, and the
// view shows both.
TEST (RelayInterfaceThreadTest, TheBusCarriesThePipeStateToTheView)
{
    RelayChannels channels;
    TestSegment segment (channels.segmentName);
    segment.block().peerOnline = 1;
    auto server = std::make_unique<TestPipeServer> (channels.pipePath);

    SonvellaRelayAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    // Registered before the message loop runs again, so nothing is missed.
    BusRecorder recorder;
    EventBus::addListener (&recorder);

    ASSERT_TRUE (server->waitFor ("relay_connected~1~48000~512"));
    ASSERT_TRUE (runUntil ([&] { return recorder.received().contains ("sv_connected~1"); }));
    EXPECT_EQ (indicatorOf (*editor).label, "Connected");
    EXPECT_TRUE (indicatorOf (*editor).green);

    // The client stops serving but stays online.
    server.reset();
    ASSERT_TRUE (runUntil ([&] { return recorder.received().contains ("sv_connected~0"); }));
    segment.block().peerOnline = 0;

    EXPECT_EQ (recorder.received().joinIntoString (" "), "sv_connected~1 sv_connected~0");
    EXPECT_EQ (indicatorOf (*editor).label, "Disconnected");
    EXPECT_TRUE (indicatorOf (*editor).grey);
    EXPECT_FALSE (SvProcessConnection::isPipeConnected());
    EXPECT_TRUE (relayLogLines (processor).contains ("Relay disconnected"));

    EventBus::removeListener (&recorder);
    editor.reset();
}

// The relay's window: JUCE's own look, a close button only, shown and hidden
// at once, its content following it.
TEST (RelayInterfaceTest, TheWindowShowsAndHidesAtOnce)
{
    DocumentWindowExt window ("Window", juce::Colours::black);
    window.setContentOwned (new juce::Component(), false);
    auto* content = window.getContentComponent();

    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_NE (window.getCloseButton(), nullptr);
    EXPECT_EQ (window.getMinimiseButton(), nullptr);
    EXPECT_EQ (window.getMaximiseButton(), nullptr);
    EXPECT_FALSE (window.isOnDesktop()) << "no peer while hidden";

    window.showWithFade();
    EXPECT_TRUE (window.isVisible());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (content->isVisible());
    EXPECT_EQ (window.getAlpha(), 1.0f);
    EXPECT_FALSE (window.isTimerRunning());

    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());
    EXPECT_FALSE (window.isOnDesktop());
    EXPECT_FALSE (content->isVisible());
    EXPECT_FALSE (window.isTimerRunning());
}

// Every text the status panel draws, by the pipe, the segment and its values.
struct PanelCase
{
    const char* name;
    bool connected;
    bool mapped;
    bool streaming;
    const char* status;
    const char* audio;
    const char* read;
    const char* write;
};

// The case's name, also in CTest's test name (instead of its raw bytes).
void PrintTo (const PanelCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelayStatusPanelTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P (RelayStatusPanelTest, DrawsItsLines)
{
    const auto& c = GetParam();
    auto block = std::make_unique<RelayMemoryBlock>();
    block->relayStreaming = c.streaming ? 1 : 0;
    block->readPosition = 1234;
    block->writePosition = 47999;

    StatusPanel panel;
    panel.pipeConnected = c.connected;
    panel.block = c.mapped ? block.get() : nullptr;
    panel.lastProcessMs = 1000.0;
    panel.nowMs = 1000.0;
    panel.standalonePath = "/opt/Sonvella/SonvellaDaw.exe";

    juce::StringArray texts;
    for (const auto& line : panel.lines())
        texts.add (juce::String (line.y) + " " + juce::String (line.height) + " " + line.text);

    const juce::StringArray expected { juce::String ("20 30 Sonvella Relay 3.0.1"),
                                           juce::String ("50 30 Connection status: ") + c.status,
                                           "90 20 Path: /opt/Sonvella/SonvellaDaw.exe",
                                           juce::String ("130 30 Audio: ") + c.audio,
                                           juce::String ("190 30 Read: ") + c.read,
                                           juce::String ("220 30 Write: ") + c.write,
                                           juce::String ("160 30 Sync: On") };
    EXPECT_EQ (texts, expected);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, RelayStatusPanelTest,
    ::testing::Values (PanelCase { "NothingYet", false, false, false, "Disconnected", "DAW", "Offline", "Offline" },
                       PanelCase { "PipeWithoutSegment", true, false, false, "Disconnected", "DAW", "Offline", "Offline" },
                       PanelCase { "SegmentWithoutPipe", false, true, false, "Disconnected", "DAW", "1234", "47999" },
                       PanelCase { "StreamingWithoutPipe", false, true, true, "Disconnected", "Relay", "1234", "47999" },
                       PanelCase { "Connected", true, true, false, "Connected", "DAW", "1234", "47999" },
                       PanelCase { "Running", true, true, true, "Running", "Relay", "1234", "47999" }));

// "Sync: On" in white while the last block is less than 100 ms old, "Off" in
// red from 100 ms on.
TEST (RelayStatusPanelTest, SyncTurnsOffAtOneHundredMilliseconds)
{
    const struct
    {
        double ageMs;
        const char* text;
        juce::Colour colour;
    } cases[] { { 0.0, "Sync: On", juce::Colours::white },
                { 50.0, "Sync: On", juce::Colours::white },
                { 99.9, "Sync: On", juce::Colours::white },
                { 100.0, "Sync: Off", juce::Colour (0xffff0000) },
                { 150.0, "Sync: Off", juce::Colour (0xffff0000) } };

    for (const auto& c : cases)
    {
        StatusPanel panel;
        panel.nowMs = 500000.0;
        panel.lastProcessMs = panel.nowMs - c.ageMs;

        const auto lines = panel.lines();
        const auto sync = std::find_if (lines.begin(), lines.end(), [] (auto& l) { return l.text.startsWith ("Sync: "); });
        ASSERT_NE (sync, lines.end());
        EXPECT_EQ (sync->text, c.text) << c.ageMs;
        EXPECT_EQ (sync->y, 160);
        EXPECT_EQ (sync->colour, c.colour) << c.ageMs;
    }
}
} // namespace sv::test
