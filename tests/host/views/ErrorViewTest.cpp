// The "Failed to load" view as the host builds it: its text, its button that
// opens the install folder through a real click, and its deafness to the bus.
#include "host/app/HostServices.h"
#include "host/views/ErrorView.h"
#include "tests/host/views/HostViewsFixture.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnvironment.h"
#include "toolkit/core/EventBus.h"
#include "toolkit/widgets/ShapeButtonExt.h"
#include "toolkit/widgets/TextEditorExt.h"

namespace sv
{
namespace
{
using ErrorViewTest = test::HostViewsFixture;

TEST_F (ErrorViewTest, IsShownInTheMainContentWithItsExplanation)
{
    loadHostViews();

    auto* record = views().showView ("failed to load");
    ASSERT_NE (record, nullptr);
    auto* view = dynamic_cast<ErrorView*> (record->view);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (record->isWindow, 0);
    EXPECT_EQ (view->getParentComponent(), &content);
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 375, 518));

    auto* text = dynamic_cast<juce::Label*> (view->findComponent ("fail"));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getText(),
               "Sonvella failed to load - its possible the library file is corrupted and needs to be replaced.\n\n"
               "Try deleting the 'SonvellaLib.vst3' file in your installation directory, then close and reopen "
               "Sonvella to force it to redownload the file.");

    auto* button = dynamic_cast<ShapeButtonExt*> (view->findComponent ("OpenInstallFolder"));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getPosition(), juce::Point<int> (102, 375));
    EXPECT_TRUE (button->isVisible());
}

TEST_F (ErrorViewTest, ClickingTheButtonOpensTheInstallFolder)
{
    loadHostViews();
    auto* view = dynamic_cast<ErrorView*> (views().showView ("Failed to load")->view);
    ASSERT_NE (view, nullptr);
    auto* button = view->findComponent ("OpenInstallFolder");
    ASSERT_NE (button, nullptr);
    test::openLog().deleteFile();

    test::click (*button);

    EXPECT_EQ (test::openedPaths(), juce::StringArray (getInstallFolder()));
    EXPECT_EQ (getInstallFolder(), installFolder.getFullPathName() + "/");

    test::click (*button);
    EXPECT_EQ (test::openedPaths().size(), 2) << "every click opens it";
}

TEST_F (ErrorViewTest, HearsNothingFromTheBusButHandsDirectMessagesToTheBase)
{
    loadHostViews();
    auto* view = dynamic_cast<ErrorView*> (views().showView ("Failed to load")->view);
    ASSERT_NE (view, nullptr);
    auto* input = new TextEditorExt();
    input->setName ("Input.code");
    view->components.emplace_back (input);

    // The bus posts to all its listeners at once: once the recorder has the
    // message, the view would have had it too.
    EventBus::send ("ui_component_lock~Input.code");
    EXPECT_TRUE (bus->waitFor ("ui_component_lock~Input.code"));
    // A quiet window: nothing may lock the input later.
    test::runUntil ([] { return false; }, 100);
    EXPECT_FALSE (input->isReadOnly());

    view->actionListenerCallback ("ui_component_lock~Input.code");
    EXPECT_TRUE (input->isReadOnly());
    view->viewShown();
    EXPECT_TRUE (input->isReadOnly()) << "nothing to reset";
    view->actionListenerCallback ("ui_component_unlock~input.CODE");
    EXPECT_FALSE (input->isReadOnly());
}
} // namespace
} // namespace sv
