/*
 * Tests ViewManager: turning View descriptions into records, choosing between a main view and a
 * window by Type, and showing views either inside the main content component or in fading windows.
 * The fixture replaces view creation with a hook that logs each requested name and returns a
 * TestView, or null for names starting "unknown". SetUp also adds a Global style whose
 * PrimaryBackgroundColor key descriptions can name. Views are looked up by name without regard to
 * case. ViewWindowTest puts content on the desktop so that windows can centre on it.
 */
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/views/FadingViewWindows.h"
#include "toolkit/windows/DocumentWindowExt.h"

namespace sv::test
{
namespace
{
class ViewManagerTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // BackgroundColor values can name this style key instead of giving a colour.
        addStyle ("{'Global': {'PrimaryBackgroundColor': '#1D1734'}}");
        builder->registerTypes();
        // requested keeps every name in call order. A null return leaves no record for that
        // description.
        views->setCreateViewHook ([this] (const juce::String& name) -> ViewComponent*
        {
            requested.add (name);

            if (name.startsWithIgnoreCase ("unknown"))
                return nullptr;

            return new TestView();
        });
    }

    void TearDown() override
    {
        // Detaches whatever showView placed in content before the base fixture is torn down.
        content.removeAllChildren();
        ToolkitTest::TearDown();
    }

    // Wraps one view object as the View key of a document.
    void load (const juce::String& viewJson) { views->loadView (json ("{'View': " + viewJson + "}")); }

    // Dereferences the record and the cast unchecked, so it is used only for names loaded as
    // TestViews.
    TestView& testView (const juce::String& name) { return *dynamic_cast<TestView*> (views->findView (name)->view); }

    juce::StringArray requested;
    juce::Component content;
};

TEST_F (ViewManagerTest, TypeDecidesBetweenMainViewAndWindow)
{
    struct Case { const char* keys; int isWindow; };
    // Only the key 'Type' with the value main, in any case, gives a main view. The key itself is
    // case-sensitive, so 'type': 'Main' becomes a window, as do any other value and a missing
    // Type.
    const Case cases[] = {
        { "'Type': 'main'", 0 },
        { "'Type': 'MAIN'", 0 },
        { "'Type': 'Window'", 1 },
        { "'Type': 'Other'", 1 },
        { "'type': 'Main'", 1 },
        { "'Width': 10", 1 },
    };

    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        // A distinct name, V0 to V5, for each case, so no record is found in place of another.
        const auto name = "V" + juce::String (i);
        load ("{'Name': '" + name + "', " + cases[i].keys + "}");
        auto* record = views->findView (name);
        ASSERT_NE (record, nullptr) << cases[i].keys;
        EXPECT_EQ (record->isWindow, cases[i].isWindow) << cases[i].keys;
        // A window exists exactly when the record is marked as one.
        EXPECT_EQ (record->window != nullptr, cases[i].isWindow == 1) << cases[i].keys;
    }
}

TEST_F (ViewManagerTest, ViewGetsItsSizeColourNameAndComponents)
{
    // The width 375.9 becomes 375, and the height given as the string '518' is read as 518. The
    // BackgroundColor names the style key and resolves to its colour.
    load ("{'Name': 'Initial', 'Type': 'Main', 'Width': 375.9, 'Height': '518', 'BackgroundColor': 'PrimaryBackgroundColor',"
          " 'Component': [{'Type': 'Text', 'Name': 'Setup'}]}");
    load ("{'Name': 'Plain', 'Type': 'Main', 'BackgroundColor': '#FF0000'}");

    // Found by a lower-case name, yet the view keeps the described spelling as its component name.
    auto& initial = testView ("initial");
    EXPECT_EQ (initial.getBounds(), juce::Rectangle<int> (0, 0, 375, 518));
    EXPECT_EQ (initial.backgroundColour.getARGB(), 0xFF1D1734);
    EXPECT_TRUE (initial.isOpaque());
    EXPECT_EQ (initial.getName(), "Initial");
    EXPECT_NE (initial.findComponent ("setup"), nullptr);

    // A background that names no style key is not read as a colour.
    EXPECT_EQ (testView ("Plain").backgroundColour.getARGB(), 0x000000FFu);
    // With no Width or Height the view is 0 by 0.
    EXPECT_EQ (testView ("Plain").getBounds(), juce::Rectangle<int> (0, 0, 0, 0));
}

TEST_F (ViewManagerTest, DescriptionsTheHookDoesNotKnowOrThatAreMalformedLeaveNoRecord)
{
    // Only this description reaches the hook. The others have no View object (a string, another
    // key, an array, or nothing at all) and never call it.
    load ("{'Name': 'Unknown view', 'Type': 'Window'}");
    views->loadView (json ("{'View': 'not an object'}"));
    views->loadView (json ("{'Global': {}}"));
    views->loadView (json ("[1]"));
    views->loadView ({});

    EXPECT_EQ (requested, juce::StringArray ("Unknown view"));
    EXPECT_EQ (views->findView ("Unknown view"), nullptr);

    ViewManager::setMainContentComponent (&content);
    // No record, so showView returns null, yet the requested name is still stored as current.
    EXPECT_EQ (views->showView ("Unknown view"), nullptr);
    EXPECT_EQ (views->currentViewName, "Unknown view");
}

TEST_F (ViewManagerTest, LoadAllViewsTakesEveryViewDocumentInOrder)
{
    // Two documents, each with one View, and names that differ only in case.
    addStyle ("{'View': {'Name': 'First', 'Type': 'Main'}}");
    addStyle ("{'View': {'Name': 'first', 'Type': 'Main'}, 'Global': {'X': 1}}");
    views->loadAllViews();

    EXPECT_EQ (requested, juce::StringArray ("First", "first"));
    // The lookup ignores case and yields the view loaded first.
    EXPECT_EQ (views->findView ("FIRST")->view->getName(), "First");
}

TEST_F (ViewManagerTest, ShowingMainViewsReplacesTheContent)
{
    load ("{'Name': 'One', 'Type': 'Main', 'Width': 100, 'Height': 50}");
    load ("{'Name': 'Two', 'Type': 'Main', 'Width': 100, 'Height': 50}");

    // Before the main content component is set only the name is kept.
    EXPECT_NE (views->showView ("One"), nullptr);
    // Without a main content component the record is still returned and the name stored, but
    // viewShown is not called.
    EXPECT_EQ (views->currentViewName, "One");
    EXPECT_EQ (testView ("One").shownCount, 0);

    ViewManager::setMainContentComponent (&content);
    // A child that is no view, to show that showing a main view clears out everything else.
    juce::Component stranger;
    content.addAndMakeVisible (stranger);

    // currentViewName keeps the spelling passed in, not the described one.
    views->showView ("one");
    EXPECT_EQ (views->currentViewName, "one");
    EXPECT_EQ (content.getNumChildComponents(), 1);
    EXPECT_EQ (content.getChildComponent (0), &testView ("One"));
    EXPECT_TRUE (testView ("One").isVisible());
    EXPECT_EQ (testView ("One").host, &content);
    EXPECT_EQ (testView ("One").shownCount, 1);
    EXPECT_EQ (stranger.getParentComponent(), nullptr);

    // Showing the same view again calls viewShown again but adds no second child.
    views->showView ("One");
    EXPECT_EQ (testView ("One").shownCount, 2);
    EXPECT_EQ (content.getNumChildComponents(), 1);

    // The new view replaces the old one in content, and the old one is detached. Switching does
    // not reset the incoming view.
    views->showView ("Two");
    EXPECT_EQ (content.getChildComponent (0), &testView ("Two"));
    EXPECT_EQ (testView ("One").getParentComponent(), nullptr);
    EXPECT_EQ (testView ("Two").resetCount, 0);
}

class ViewWindowTest : public ViewManagerTest
{
protected:
    void SetUp() override
    {
        ViewManagerTest::SetUp();
        useFadingWindows (*views);
        content.setBounds (100, 100, 400, 300);
        // Placed on the desktop at (100, 100), so content has real screen bounds for windows to
        // centre on.
        content.addToDesktop (0);
    }

    void TearDown() override
    {
        // Taken off the desktop before the base TearDown removes its children.
        content.removeFromDesktop();
        ViewManagerTest::TearDown();
    }
};

TEST_F (ViewWindowTest, WindowViewsAreCreatedHiddenAndAlwaysOnTop)
{
    load ("{'Name': 'Audio Settings', 'Type': 'Window', 'Width': 580, 'Height': 320, 'BackgroundColor': 'PrimaryBackgroundColor'}");
    auto* record = views->findView ("audio settings");
    ASSERT_NE (record, nullptr);
    // With fading windows in use, a window view's window is a DocumentWindowExt.
    auto* window = dynamic_cast<DocumentWindowExt*> (record->window);
    ASSERT_NE (window, nullptr);

    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (record->view->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_FALSE (window->isOnDesktop()) << "it takes a peer only once shown";
    EXPECT_EQ (window->getName(), "Audio Settings");
    EXPECT_EQ (window->getContentComponent(), record->view);
    EXPECT_EQ (record->view->getWidth(), 580);
    EXPECT_EQ (record->view->getHeight(), 320);
    EXPECT_FALSE (window->isResizable());
    // The window's background comes from the named style key.
    EXPECT_EQ (window->getBackgroundColour().getARGB(), 0xFF1D1734);

    // Showing gives the window a peer, and hiding it takes the peer away again.
    window->showWithFade();
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isAlwaysOnTop());
    window->setVisible (false);
    EXPECT_FALSE (window->isOnDesktop());
}

TEST_F (ViewWindowTest, ResizableWindowsKeepTheirWidth)
{
    load ("{'Name': 'Tall', 'Type': 'Window', 'Width': 580, 'Height': 320, 'Resizeable-Vertical': true}");
    auto* window = views->findView ("Tall")->window;

    ASSERT_TRUE (window->isResizable());
    auto* constrainer = window->getConstrainer();
    // The width is pinned to 580 and only the height can change: at least 320 plus the title bar,
    // at most 2000.
    EXPECT_EQ (constrainer->getMinimumWidth(), 580);
    EXPECT_EQ (constrainer->getMaximumWidth(), 580);
    EXPECT_EQ (constrainer->getMinimumHeight(), 320 + window->getTitleBarHeight());
    EXPECT_EQ (constrainer->getMaximumHeight(), 2000);
}

TEST_F (ViewWindowTest, ShowingAWindowCentresItAndFadesItIn)
{
    load ("{'Name': 'Audio Settings', 'Type': 'Window', 'Width': 200, 'Height': 100}");
    auto* record = views->findView ("Audio Settings");
    auto* window = dynamic_cast<DocumentWindowExt*> (record->window);
    auto& shown = testView ("Audio Settings");

    // Without a main content component nothing is shown.
    views->showView ("Audio Settings");
    EXPECT_FALSE (window->isVisible());
    EXPECT_EQ (views->currentViewName, "Audio Settings");

    ViewManager::setMainContentComponent (&content);
    // A set name shows that showing a window, once content exists, leaves currentViewName
    // untouched, unlike the case before content was set.
    views->currentViewName = "Before";
    views->showView ("Audio Settings");

    EXPECT_EQ (views->currentViewName, "Before");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (shown.isVisible());
    EXPECT_EQ (shown.shownCount, 1);
    // Centred on content's screen bounds.
    EXPECT_EQ (window->getBounds().getCentre(), content.getScreenBounds().getCentre());
    // Just after showing, the window is still mostly transparent. runUntil pumps messages until
    // the fade ends at full opacity.
    EXPECT_LT (window->getAlpha(), 0.5f);
    EXPECT_TRUE (runUntil ([window] { return window->isShown(); }));
    EXPECT_FLOAT_EQ (window->getAlpha(), 1.0f);

    // Shown again while visible: no viewShown.
    window->setTopLeftPosition (0, 0);
    // The window is moved away and shown again while still visible: viewShown is not called again,
    // but the window is centred once more.
    views->showView ("Audio Settings");
    EXPECT_EQ (shown.shownCount, 1);
    EXPECT_EQ (window->getBounds().getCentre(), content.getScreenBounds().getCentre());
}
} // namespace
} // namespace sv::test
