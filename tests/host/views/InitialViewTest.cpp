// The "Initial" view built from the host's embedded description, as the host
// builds it: the createView hook, the two labels found at showing, and the
// download messages that switch the labels and the progress bar.
#include "host/views/AudioSettingsView.h"
#include "host/views/ErrorView.h"
#include "host/views/HostViews.h"
#include "host/views/InitialView.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/downloads/DownloadManager.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewManager.h"
#include "toolkit/widgets/TextEditorExt.h"

#include <HostResources.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sv
{
namespace
{
// barPixel is compared with these two colours, so a snapshot pixel shows whether the bar is filled
// at that point or still empty.
const juce::Colour barForeground (0xFFFD5E9F);
const juce::Colour barBackground (0xFF0C0915);

// Which host class createView produced: none stands for a null result, unknown for a view of no
// host class.
enum class HostView
{
    none,
    initial,
    error,
    audioSettings,
    unknown
};

struct CreateViewCase
{
    const char* name;
    HostView made;
};

// Tries each host class by dynamic_cast in turn; a null view fails every cast and falls through to
// none.
HostView kindOf (ViewComponent* view)
{
    if (dynamic_cast<InitialView*> (view) != nullptr)
        return HostView::initial;
    if (dynamic_cast<ErrorView*> (view) != nullptr)
        return HostView::error;
    if (dynamic_cast<AudioSettingsView*> (view) != nullptr)
        return HostView::audioSettings;

    return view != nullptr ? HostView::unknown : HostView::none;
}

TEST (CreateViewTest, KnowsTheThreeHostViewsInAnyCaseAndNothingElse)
{
    // Matching ignores case but nothing else: a trailing space, the run-together "AudioSettings",
    // an unknown name and the empty name all yield no view.
    const CreateViewCase cases[] = {
        { "Initial", HostView::initial },
        { "initial", HostView::initial },
        { "INITIAL", HostView::initial },
        { "Failed to load", HostView::error },
        { "FAILED TO LOAD", HostView::error },
        { "Audio Settings", HostView::audioSettings },
        { "audio settings", HostView::audioSettings },
        { "Main", HostView::none },
        { "Failed to load ", HostView::none },
        { "AudioSettings", HostView::none },
        { "Initial ", HostView::none },
        { "", HostView::none },
    };

    for (const auto& c : cases)
    {
        // Nothing else holds the view createView returns, so the unique_ptr deletes it after the
        // check, and a null result is fine too.
        std::unique_ptr<ViewComponent> view (createView (c.name));
        EXPECT_EQ (kindOf (view.get()), c.made) << c.name;
    }
}

// Builds its own process-wide resource manager, component builder, bus and view manager in SetUp
// and destroys them in TearDown, with no audio host.
class InitialViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Released at both ends, so no configuration from an earlier test comes in and none from
        // this test goes out.
        ConfigStore::release();
        // The resources must be installed before loadResources reads them, and the builder needs
        // the loaded resources when views are built.
        setEmbeddedResources ({ HostResources::getNamedResource, HostResources::namedResourceList, HostResources::namedResourceListSize });
        ProcessWide<ResourceManager>::create().loadResources();
        auto& builder = ProcessWide<ComponentBuilder>::create();
        builder.setVersionText ("3.0.15");
        builder.registerTypes();
        EventBus::create();
        views = &ProcessWide<ViewManager>::create();
        content.setSize (375, 518);
        ViewManager::setMainContentComponent (&content);
    }

    void TearDown() override
    {
        // As the host's release does: the bus forgets the view before it goes.
        EventBus::removeAllListeners();
        ViewManager::setMainContentComponent (nullptr);
        // Destroyed before the bus, but only after its listeners were removed and the main content
        // was cleared, so no message or parent pointer reaches a deleted view.
        ProcessWide<ViewManager>::destroy();
        // Only the progress test creates a DownloadManager; it is destroyed here together with the
        // rest.
        ProcessWide<DownloadManager>::destroy();
        ProcessWide<ComponentBuilder>::destroy();
        ProcessWide<ResourceManager>::destroy();
        EventBus::destroy();
        ConfigStore::release();
        setEmbeddedResources ({});
    }

    /** The host's descriptions through the host's hook, with the installer's
        launch counted instead of run. */
    void loadHostViews()
    {
        // Only the Initial view is replaced, so that its installer callback bumps launches instead
        // of running anything; every other name still goes to the host's createView.
        views->setCreateViewHook ([this] (const juce::String& name) -> ViewComponent*
        {
            if (name.equalsIgnoreCase ("Initial"))
                return new InitialView ([this] { ++launches; });

            return createView (name);
        });
        views->loadAllViews();
    }

    // Finds the view without showing it, so its labels stay unbound; showInitial is the way to
    // bind them.
    InitialView* initialView()
    {
        auto* record = views->findView ("Initial");
        return record != nullptr ? dynamic_cast<InitialView*> (record->view) : nullptr;
    }

    InitialView* showInitial()
    {
        auto* record = views->showView ("Initial");
        return record != nullptr ? dynamic_cast<InitialView*> (record->view) : nullptr;
    }

    // The snapshot includes children at scale 1. At x 270 of the 295-wide bar, the pixel turns to
    // the foreground colour only once the fill reaches close to the bar's right end.
    static juce::Colour barPixel (juce::ProgressBar& bar)
    {
        // Right of the centred percentage text, on the bar's middle line.
        return bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f).getPixelAt (270, 11);
    }

    ViewManager* views = nullptr;
    juce::Component content;
    // Counts calls of the installer callback that the hook gives the Initial view.
    int launches = 0;
};

TEST_F (InitialViewTest, TheHostHookBuildsTheInitialViewFromItsDescription)
{
    // Uses the host's own hook, so the installer callback here is the real one; this test only
    // shows the view and sends no message that could run it.
    views->setCreateViewHook (createView);
    views->loadAllViews();

    auto* record = views->showView ("Initial");
    ASSERT_NE (record, nullptr);
    EXPECT_NE (dynamic_cast<InitialView*> (record->view), nullptr);
    EXPECT_EQ (record->view->getParentComponent(), &content);
    EXPECT_EQ (record->view->getBounds(), juce::Rectangle<int> (0, 0, 375, 518));
}

TEST_F (InitialViewTest, ShowingFindsBothLabelsAndHidesThem)
{
    loadHostViews();
    auto* view = initialView();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->setupLabel, nullptr) << "bound only when shown";
    EXPECT_EQ (view->reinstallLabel, nullptr);

    ASSERT_EQ (showInitial(), view);

    ASSERT_NE (view->setupLabel, nullptr) << "the description writes \"Setup\"";
    ASSERT_NE (view->reinstallLabel, nullptr);
    EXPECT_EQ (view->setupLabel->getText(), "Getting set up..");
    EXPECT_EQ (view->reinstallLabel->getText(), "Please reinstall the major update");
    EXPECT_FALSE (view->setupLabel->isVisible());
    EXPECT_FALSE (view->reinstallLabel->isVisible());
    EXPECT_EQ (launches, 0);
}

TEST_F (InitialViewTest, TheProgressBarIsPlacedColouredAndHidden)
{
    loadHostViews();
    auto* view = showInitial();
    ASSERT_NE (view, nullptr);
    auto& bar = view->progressBar;

    EXPECT_EQ (bar.getParentComponent(), view);
    // The description places the bar at 40, 230, sized 295 x 22, inside the 375 x 518 view.
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (40, 230, 295, 22));
    EXPECT_EQ (bar.findColour (juce::ProgressBar::foregroundColourId), barForeground);
    EXPECT_EQ (bar.findColour (juce::ProgressBar::backgroundColourId), barBackground);
    EXPECT_FALSE (bar.isVisible());
}

struct MessageCase
{
    const char* message;
    bool shownBefore;                          // labels and bar visible before the message
    bool setupAfter, reinstallAfter, barAfter; // visible after it
    int launchesAfter;
};

TEST_F (InitialViewTest, DownloadMessagesSwitchTheLabelsAndTheBar)
{
    loadHostViews();
    auto* view = showInitial();
    ASSERT_NE (view, nullptr);
    ASSERT_NE (view->setupLabel, nullptr);
    ASSERT_NE (view->reinstallLabel, nullptr);

    // Each case first gives all three the same visibility, so only what the message changes shows.
    // download_start shows the setup label and the bar. download_end hides them and keeps the
    // reinstall label. download_standalone_start shows the reinstall label and the bar.
    // download_standlaone_end shows the setup label, hides the other two and launches once.
    // Matching ignores case but needs the exact whole text.
    const MessageCase cases[] = {
        { "download_start", false, true, false, true, 0 },
        { "DOWNLOAD_Start", false, true, false, true, 0 },
        { "download_end", true, false, true, false, 0 },
        { "Download_End", true, false, true, false, 0 },
        { "download_standalone_start", false, false, true, true, 0 },
        { "download_standlaone_end", true, true, false, false, 1 },
        { "DOWNLOAD_STANDLAONE_END", true, true, false, false, 1 },
        // Only the whole text counts; nothing else changes anything.
        { "download_standalone_end", true, true, true, true, 0 },
        { "download_start~1", false, false, false, false, 0 },
        { " download_start", false, false, false, false, 0 },
        { "download_new_standalone", false, false, false, false, 0 },
        { "something else", true, true, true, true, 0 },
        { "", true, true, true, true, 0 },
    };

    for (const auto& c : cases)
    {
        // Reset per case, because the cases share one view and the previous case left its own
        // visibility behind.
        view->setupLabel->setVisible (c.shownBefore);
        view->reinstallLabel->setVisible (c.shownBefore);
        view->progressBar.setVisible (c.shownBefore);
        launches = 0;

        // Called directly, so the result does not depend on how the bus delivers messages.
        view->actionListenerCallback (c.message);

        EXPECT_EQ (view->setupLabel->isVisible(), c.setupAfter) << c.message;
        EXPECT_EQ (view->reinstallLabel->isVisible(), c.reinstallAfter) << c.message;
        EXPECT_EQ (view->progressBar.isVisible(), c.barAfter) << c.message;
        EXPECT_EQ (launches, c.launchesAfter) << c.message;
    }
}

TEST_F (InitialViewTest, TheInstallerStartsOnceItsDownloadEndsOnTheBus)
{
    loadHostViews();
    auto* view = showInitial();
    ASSERT_NE (view, nullptr);

    // The test waits on the visible effect rather than on send, so the check holds whether the bus
    // delivers at once or through the message loop.
    EventBus::send ("download_standalone_start");
    ASSERT_TRUE (test::runUntil ([&] { return view->progressBar.isVisible(); }));
    EXPECT_TRUE (view->reinstallLabel->isVisible());
    EXPECT_FALSE (view->setupLabel->isVisible());

    EventBus::send ("download_standlaone_end");
    ASSERT_TRUE (test::runUntil ([&] { return launches > 0; }));

    EXPECT_EQ (launches, 1);
    EXPECT_FALSE (view->reinstallLabel->isVisible());
    EXPECT_FALSE (view->progressBar.isVisible());
}

TEST_F (InitialViewTest, ADownloadStartedBeforeTheFirstShowingKeepsItsBar)
{
    loadHostViews();
    auto* view = initialView();
    ASSERT_NE (view, nullptr);

    // The message arrives before any showing: the bar, a member of the view, shows at once while
    // setupLabel is still null and is never touched.
    EventBus::send ("download_start");
    ASSERT_TRUE (test::runUntil ([&] { return view->progressBar.isVisible(); }));
    EXPECT_EQ (view->setupLabel, nullptr);

    // The first showing binds and hides both labels but leaves the bar as the earlier message set
    // it.
    ASSERT_EQ (showInitial(), view);
    ASSERT_NE (view->setupLabel, nullptr);
    EXPECT_FALSE (view->setupLabel->isVisible());
    EXPECT_FALSE (view->reinstallLabel->isVisible());
    EXPECT_TRUE (view->progressBar.isVisible());
}

TEST_F (InitialViewTest, TheBarFollowsProgressThatADownloadThreadReports)
{
    // The manager is registered process-wide, which is where the view's bar reads progress from;
    // the next test shows that the bar stays empty without it.
    auto& downloads = ProcessWide<DownloadManager>::create (DownloadManager::Endpoint {}, [] { return juce::String(); });
    loadHostViews();
    auto* view = showInitial();
    ASSERT_NE (view, nullptr);
    view->actionListenerCallback ("download_start");
    // Straight after the start nothing has been reported yet, so the bar's right end is still
    // background.
    EXPECT_EQ (barPixel (view->progressBar), barBackground);

    // Reports keep arriving while the bar's timer runs, as from a transfer;
    // the last ones say the transfer is complete.
    std::atomic<bool> stop { false };
    // Bytes rise in steps of 32768 towards 1 << 20 = 1048576, so after 32 steps, from the 33rd
    // report on, each report says total of total.
    std::thread transfer ([&]
    {
        const juce::int64 total = 1 << 20;

        for (juce::int64 bytes = 0; ! stop.load(); bytes = std::min (bytes + 32768, total))
        {
            downloads.progress (nullptr, bytes, total);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // stop and join follow an EXPECT rather than an ASSERT, so they run even when the check fails
    // and the thread never outlives the locals it captures.
    EXPECT_TRUE (test::runUntil ([&] { return barPixel (view->progressBar) == barForeground; }));
    stop = true;
    transfer.join();
}

TEST_F (InitialViewTest, WithoutADownloadManagerTheBarStaysEmpty)
{
    loadHostViews();
    auto* view = showInitial();
    ASSERT_NE (view, nullptr);

    view->actionListenerCallback ("download_start");
    // The predicate never holds, so this always waits the full 100, giving the bar's timer time to
    // draw.
    test::runUntil ([] { return false; }, 100); // a few rounds of the bar's timer
    EXPECT_TRUE (view->progressBar.isVisible());
    EXPECT_EQ (barPixel (view->progressBar), barBackground);
}

TEST_F (InitialViewTest, LockMessagesStillReachTheBaseHandling)
{
    loadHostViews();
    auto* view = showInitial();
    ASSERT_NE (view, nullptr);
    // components takes ownership, so the editor is deleted with the view.
    auto* input = new TextEditorExt();
    input->setName ("Input.code");
    view->components.emplace_back (input);

    view->actionListenerCallback ("ui_component_lock~Input.code");
    EXPECT_TRUE (input->isReadOnly());

    // The upper-case command still unlocks, so the base handling matches the command's name
    // regardless of case.
    view->actionListenerCallback ("UI_COMPONENT_UNLOCK~Input.code");
    EXPECT_FALSE (input->isReadOnly());
}

TEST_F (InitialViewTest, ADescriptionWithoutTheLabelsStillHandlesEveryMessage)
{
    // The hook returns an InitialView for any name, so the inline description below, which has
    // only an SVG, becomes the Initial view.
    views->setCreateViewHook ([this] (const juce::String&) -> ViewComponent* { return new InitialView ([this] { ++launches; }); });
    views->loadView (juce::JSON::parse (R"({ "View": { "Name": "Initial", "Type": "Main", "Width": 375, "Height": 518,
        "Component": [ { "Type": "SVG", "X": 0, "Y": 0, "Width": 10, "Height": 10, "File": "LogoShield" } ] } })"));

    // "setup" names a component that is no label, "reinstall" names nothing.
    ASSERT_NE (initialView(), nullptr);
    // A component whose name carries "setup" but is no label, added before the showing so that
    // binding has to skip it.
    initialView()->components.push_back (std::make_unique<juce::Component> ("Button.setup"));
    auto* view = showInitial();
    ASSERT_EQ (view, initialView());
    EXPECT_EQ (view->setupLabel, nullptr);
    EXPECT_EQ (view->reinstallLabel, nullptr);

    view->actionListenerCallback ("download_start");
    EXPECT_TRUE (view->progressBar.isVisible());
    view->actionListenerCallback ("download_end");
    view->actionListenerCallback ("download_standalone_start");
    EXPECT_TRUE (view->progressBar.isVisible());
    view->actionListenerCallback ("download_standlaone_end");
    EXPECT_FALSE (view->progressBar.isVisible());
    EXPECT_EQ (launches, 1);

    // Resetting and showing again binds nothing either, and every message above had already run
    // with null labels.
    view->resetView();
    view->viewShown();
    EXPECT_EQ (view->setupLabel, nullptr);
}
} // namespace
} // namespace sv
