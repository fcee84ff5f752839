/*
 * Tests combo boxes built from view descriptions in a dedicated resource folder: their keys,
 * colours, font, text box, drawing, popup menu and the actions their entries and changes run.
 * SetUp loads every view of that folder and registers a recorder for each listed action name, so
 * picked entries and changes land in calls with their action name and argument. Helpers put a view
 * on the desktop, drive it with real clicks through the window peer and key presses sent to popup
 * windows, and let posted messages run before results are checked. TearDown closes menus, lets
 * pending messages run and empties the handlers before the base services go.
 */
#include "tests/support/BuildPaths.h"
#include "tests/support/TestEnvironment.h"
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/config/ConfigStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/widgets/ComboBoxExt.h"
#include "toolkit/widgets/ComboComponent.h"
#include "toolkit/widgets/LabelExt.h"

#include <memory>
#include <vector>

namespace sv::test
{
namespace
{
// Each name here gets a recording handler in SetUp and an empty one in TearDown.
const char* const recordedActions[] = {
    "ComboTest.Change", "ComboTest.First", "ComboTest.Separator", "ComboTest.Second", "ComboTest.Nested",
    "ComboTest.Deepest", "ComboTest.InnerAfter", "ComboTest.After", "ComboTest.Song", "ComboTest.Late",
    "ComboTest.Preset",
    "", // entries and boxes without an action must not reach whatever the empty name holds
};

// One action run: the name it was registered under and the argument passed to it.
struct Call
{
    juce::String action;
    void* argument;
};

/** Runs the message loop until everything posted so far has been delivered. */
void drainMessages()
{
    // The flag is shared, so the posted callback stays valid even if runUntil returns before it
    // runs. Because messages are delivered in the order posted, the flag being set means
    // everything posted earlier has been delivered too.
    auto reached = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    runUntil ([reached] { return *reached; });
}

/** The open popup menu windows, the top-level menu first. */
juce::Array<juce::Component*> menuWindows()
{
    juce::Array<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();

    // Relies on popup windows carrying the name "menu"; hidden ones are skipped.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            windows.add (c);

    return windows;
}

void press (juce::Component& window, int keyCode, int times = 1)
{
    // Key presses go straight to the window's keyPressed, bypassing focus.
    for (int i = 0; i < times; ++i)
        window.keyPressed (juce::KeyPress (keyCode));
}

/** The entries of a menu window, top to bottom. */
std::vector<juce::Rectangle<int>> entryBounds (juce::Component& window)
{
    std::vector<juce::Rectangle<int>> bounds;

    // Hidden children are left out, and sorting by top edge gives the visual order whatever the
    // child order is.
    for (auto* child : window.getChildren())
        if (child->isVisible())
            bounds.push_back (child->getBounds());

    std::sort (bounds.begin(), bounds.end(), [] (auto a, auto b) { return a.getY() < b.getY(); });
    return bounds;
}

const juce::PopupMenu::Item* firstItem (const juce::PopupMenu& menu)
{
    juce::PopupMenu::MenuItemIterator it (menu);
    // Null for an empty menu; the pointer refers into the menu's own item.
    return it.next() ? &it.getItem() : nullptr;
}

juce::MouseEvent mouseEventFor (juce::Component& component)
{
    // A zero-pressure event at the component's centre with no modifiers, used only to drive
    // mouseEnter and mouseExit.
    const auto now = juce::Time::getCurrentTime();
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, centre, now, 0, false };
}

/** The brightest pixel in an area, by the sum of its channels. */
juce::uint32 brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting from 0 means an area whose pixels all sum to zero, or an empty area, yields 0.
    // Alpha does not count, and on equal sums the first pixel found is kept.
    juce::Colour best (0u);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() + c.getGreen() + c.getBlue() > best.getRed() + best.getGreen() + best.getBlue())
                best = c;

    return best.getARGB();
}

/** A view loaded from the test's resource folder, on the desktop. */
class ComboTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The location is set first, then resources, types, the test view hook and the views load
        // in that order.
        ConfigStore::instance().set ("LOCATION_OF_RESOURCE_FOLDER", paths::comboResources());
        resources->loadResources();
        builder->registerTypes();
        useTestViews();
        views->loadAllViews();
        // Handlers are registered only after this, so actions run by the start-up selections are
        // not recorded.
        drainMessages(); // the selections made while building are announced, as at start-up

        for (const auto* name : recordedActions)
            ActionRegistry::registerAction (name, [this, action = juce::String (name)] (void* argument) { calls.push_back ({ action, argument }); });
    }

    void TearDown() override
    {
        // Menus are closed and their posted results delivered while the recorders still exist;
        // then every handler is emptied, since each one captured this fixture.
        juce::PopupMenu::dismissAllActiveMenus();
        drainMessages();

        for (const auto* name : recordedActions)
            ActionRegistry::registerAction (name, {});

        ToolkitTest::TearDown();
    }

    ViewComponent& loaded (const juce::String& name)
    {
        auto* record = views->findView (name);
        EXPECT_NE (record, nullptr) << name;
        return *record->view;
    }

    ComboBoxExt* combo (const juce::String& name, const juce::String& viewName = "Menus")
    {
        // Null when the view has no component of that name or it is not a ComboBoxExt.
        return dynamic_cast<ComboBoxExt*> (loaded (viewName).findComponent (name));
    }

    /** Puts the view on the desktop and waits until its window has the keyboard focus. */
    void showOnDesktop (ViewComponent& shown)
    {
        shown.setVisible (true);
        shown.addToDesktop (0);
        // The peer exists only after addToDesktop; focus is requested again on every poll until
        // the window holds it.
        auto* peer = shown.getPeer();
        ASSERT_NE (peer, nullptr);
        ASSERT_TRUE (runUntil ([peer] { peer->grabFocus(); return peer->isFocused(); }));
    }

    /** Gives the component the keyboard focus and waits until it has it: JUCE
        moves the focus only while the window holds the display's focus, which
        another test's window on the same display may have taken for a moment. */
    static void focus (juce::Component& target)
    {
        ASSERT_TRUE (runUntil ([&target] { target.grabKeyboardFocus(); return target.hasKeyboardFocus (false); }));
    }

    /** A real click through the window, as the windowing system delivers it. */
    static void click (juce::Component& target, juce::Point<int> local)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        // The point is turned into the coordinates of the peer's top-level component, which is
        // where handleMouseEvent expects it.
        const auto position = peer->getComponent().getLocalPoint (&target, local).toFloat();
        const auto send = [&] (juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };
        // A press followed by a release at the same point makes one click.
        send (juce::ModifierKeys::leftButtonModifier);
        send (juce::ModifierKeys::noModifiers);
    }

    /** Clicks the box and waits for its popup. */
    juce::Component* openMenu (ComboBoxExt& box)
    {
        // Ten pixels in from the right edge, at mid-height, which is where the arrow is drawn.
        click (box, { box.getWidth() - 10, box.getHeight() / 2 });
        runUntil ([] { return ! menuWindows().isEmpty(); });
        // Null when no menu opened in time.
        return menuWindows().getFirst();
    }

    juce::StringArray actionsCalled() const
    {
        juce::StringArray names;

        for (const auto& call : calls)
            names.add (call.action);

        return names;
    }

    std::vector<Call> calls;
};

TEST_F (ComboTest, KeysBuildTheBoxItsMenuAndItsSelection)
{
    auto* songs = combo ("Songs");
    ASSERT_NE (songs, nullptr);
    EXPECT_EQ (songs->getName(), "Combo.Songs");
    EXPECT_EQ (songs->getBounds(), juce::Rectangle<int> (10, 10, 200, 30));
    EXPECT_TRUE (songs->isVisible());
    EXPECT_EQ (songs->getParentComponent(), &loaded ("Menus"));
    EXPECT_EQ (songs->onChangeAction, "ComboTest.Change");
    EXPECT_EQ (&songs->getLookAndFeel(), &songs->getComboLookAndFeel());
    EXPECT_FALSE (songs->isTextEditable());
    EXPECT_EQ (songs->getTextWhenNothingSelected(), "Select an option");

    // Entries, separator and sub-menus in order; every entry has JUCE's action id.
    juce::StringArray entries;

    for (juce::PopupMenu::MenuItemIterator it (*songs->getRootMenu(), true); it.next();)
    {
        const auto& item = it.getItem();
        entries.add (item.isSeparator ? "---" : item.text + (item.subMenu != nullptr ? ">" : ""));
        // Sub-menus and separators carry id 0; every other entry carries -1.
        EXPECT_EQ (item.itemID, item.subMenu != nullptr || item.isSeparator ? 0 : -1) << item.text;
    }

    // "|" joins the texts, with "---" for a separator and ">" after each entry that has a
    // sub-menu, nested entries following their parent.
    EXPECT_EQ (entries.joinIntoString ("|"), "First|---|Second|More>|Nested|Deeper>|Deepest|Inner after|After|Silent|Unregistered");
    EXPECT_EQ (songs->getText(), "First");
    EXPECT_EQ (songs->getSelectedId(), -1);

    // "ProjectMenu" before "Menu-Item" adds "Project" (id 1) first and selects it.
    auto* project = combo ("ProjectMenu");
    ASSERT_NE (project, nullptr);
    EXPECT_EQ (project->getItemText (0), "Project");
    EXPECT_EQ (project->getItemId (0), 1);
    EXPECT_EQ (project->getText(), "Project");

    // Named only after its menu: no "Project" entry, yet id 1 is selected, which shows nothing.
    auto* late = dynamic_cast<ComboBoxExt*> (loaded ("Menus").findComponentsOfType ("Combo")[2]);
    ASSERT_NE (late, nullptr);
    EXPECT_EQ (late->getName(), "Combo.projectmenu");
    EXPECT_EQ (firstItem (*late->getRootMenu())->text, "Group");
    EXPECT_EQ (late->getText(), "");
    EXPECT_EQ (late->getSelectedId(), 0); // JUCE reports an id without an item as 0

    EXPECT_TRUE (combo ("Free")->isTextEditable()); // "Editable": "false" too
    EXPECT_EQ (combo ("Quiet")->getSelectedId(), 0); // no action entry: nothing selected

    // Only boxes with "OnChange" are listened to: a change of "Quiet" reaches no view.
    EXPECT_TRUE (combo ("Quiet")->onChangeAction.isEmpty());
}

TEST_F (ComboTest, OpacityAndColoursOfTheBox)
{
    struct Case { const char* keys; juce::uint32 background; juce::uint32 outline; };
    // The expected alphas follow the opacity times 255, rounded, and the outline at twice that,
    // capped at full: 0.25 gives 0x40 for the body and 0x80 for the outline, and 0.6 gives 0x99
    // with a full outline. A missing "Color" leaves a black outline, and a negative or NaN opacity
    // leaves both transparent.
    const Case cases[] = {
        { "'Background-Color': '#102030', 'Color': '#405060'", 0xFF102030, 0xFF405060 },
        { "'Background-Color': '#102030', 'Color': '#405060', 'Background-Opacity': 0.25", 0x40102030, 0x80405060 },
        { "'Background-Color': '#102030', 'Color': '#405060', 'Background-Opacity': 0.6", 0x99102030, 0xFF405060 },
        { "'Background-Color': '#102030', 'Color': '#405060', 'Background-Opacity': 'comboopacity'", 0x40102030, 0x80405060 },
        { "'Background-Opacity': 0.25, 'background-opacity': '', 'Background-Color': '#102030'", 0x40102030, 0x80000000 },
        { "'Background-Color': '#102030', 'Background-Opacity': 'BlankOpacity'", 0x00102030, 0x00000000 },
        { "'Background-Color': '#102030', 'Background-Opacity': -3", 0x00102030, 0x00000000 },
        { "'Background-Color': '#102030', 'Background-Opacity': 1e308", 0xFF102030, 0xFF000000 },
        { "'Color': '#405060', 'Background-Opacity': 'NaN'", 0x00000000, 0x00405060 },
    };

    for (const auto& c : cases)
    {
        build ("{'Type': 'Combo', 'Name': 'Box', 'Width': 120, 'Height': 30, " + juce::String (c.keys) + "}");
        // Each build adds its box as the last component of the view.
        auto* box = dynamic_cast<ComboBoxExt*> (view->components.back().get());
        ASSERT_NE (box, nullptr) << c.keys;
        EXPECT_EQ (box->findColour (juce::ComboBox::backgroundColourId).getARGB(), c.background) << c.keys;
        EXPECT_EQ (box->findColour (juce::ComboBox::outlineColourId).getARGB(), c.outline) << c.keys;

        // The body as drawn, away from the outline, the text and the arrow.
        const auto body = render (*box).getPixelAt (110, 15);
        // The drawn body's alpha must match the colour's top byte within 1 for rounding.
        EXPECT_NEAR (body.getAlpha(), c.background >> 24, 1) << c.keys;
    }

    build ("{'Type': 'Combo', 'Font-Color': '#FFFFFF', 'Popup-Color': '#1D1734', 'Color': '#405060'}");
    auto* box = dynamic_cast<ComboBoxExt*> (view->components.back().get());
    auto& lf = box->getComboLookAndFeel();
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFF1D1734u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xFF423D55u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::textColourId).getARGB(), 0xFFE7E7E7u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (box->findColour (juce::ComboBox::arrowColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (box->findColour (juce::ComboBox::textColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (box->findColour (juce::ComboBox::buttonColourId).getARGB(), 0xFF405060u);
    EXPECT_EQ (box->findColour (juce::ComboBox::focusedOutlineColourId).getARGB(), 0xFF405060u);
    EXPECT_EQ (box->getName(), ""); // no "Name": no name at all

    // Black becomes 0x2A when lightened; the transparent default stays transparent.
    build ("{'Type': 'Combo', 'Popup-Color': '#000000'}");
    auto& black = dynamic_cast<ComboBoxExt*> (view->components.back().get())->getComboLookAndFeel();
    EXPECT_EQ (black.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xFF2A2A2Au);
    EXPECT_EQ (black.findColour (juce::PopupMenu::textColourId).getARGB(), 0u);
}

TEST_F (ComboTest, OneFontForTheBoxAndThePopup)
{
    // A 10 by 400 box, so the font height cannot come from the box's size.
    build ("{'Type': 'Combo', 'Font-Height': 22, 'Width': 10, 'Height': 400}");
    auto* box = dynamic_cast<ComboBoxExt*> (view->components.back().get());
    auto& lf = box->getComboLookAndFeel();
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (*box).getHeight(), 22.0f);
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 22.0f);

    auto* label = dynamic_cast<juce::Label*> (box->getChildren().getFirst());
    ASSERT_NE (label, nullptr);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 22.0f);

    // The expectations bound the height to 0.1 through 10000: zero and text fall to the lower
    // bound and 1e308 to the upper.
    for (const auto& [keys, height] : { std::pair { "'Font-Height': 0", 0.1f }, { "'Font-Height': 1e308", 10000.0f }, { "'Font-Height': 'tall'", 0.1f } })
    {
        build ("{'Type': 'Combo', " + juce::String (keys) + "}");
        auto* built = dynamic_cast<ComboBoxExt*> (view->components.back().get());
        EXPECT_FLOAT_EQ (built->getComboLookAndFeel().font.getHeight(), height) << keys;
    }
}

TEST_F (ComboTest, TextBoxIsALabelExtOnlyForAComboBoxExt)
{
    ComboLookAndFeel lf;
    juce::ComboBox plain;
    ComboBoxExt extended;

    // The look-and-feel returns a new label, owned here by the unique_ptr.
    std::unique_ptr<juce::Label> plainLabel (lf.createComboBoxTextBox (plain));
    std::unique_ptr<juce::Label> extendedLabel (lf.createComboBoxTextBox (extended));
    EXPECT_EQ (dynamic_cast<LabelExt*> (plainLabel.get()), nullptr);
    EXPECT_NE (dynamic_cast<LabelExt*> (extendedLabel.get()), nullptr);
    EXPECT_TRUE (extendedLabel->getName().isEmpty());
    EXPECT_TRUE (extendedLabel->getText().isEmpty());

    // The box keeps a LabelExt through later changes of its colours.
    auto* box = combo ("Songs");
    // Changing a colour must not leave a plain Label beside or instead of the LabelExt: exactly
    // one child is a LabelExt.
    box->setColour (juce::ComboBox::textColourId, juce::Colours::red);
    auto labels = 0;

    for (auto* child : box->getChildren())
        labels += dynamic_cast<LabelExt*> (child) != nullptr ? 1 : 0;

    EXPECT_EQ (labels, 1);
}

TEST_F (ComboTest, BoxBodyArrowAndOutlineWhileHovered)
{
    auto* box = combo ("Songs"); // black body, green outline, white arrow
    ASSERT_NE (box, nullptr);
    const auto w = box->getWidth();
    const auto m = box->getHeight() / 2;

    // Each state is checked at fixed points: body pixels stay black, the outline is one pixel wide
    // on the left and top edges, and the arrow's tip is a grey whose red equals its blue, within
    // the given red range.
    const auto check = [&] (const char* state, juce::uint32 outline, int arrowMin, int arrowMax)
    {
        const auto image = render (*box);
        EXPECT_EQ (image.getPixelAt (w - 5, m).getARGB(), 0xFF000000u) << state;                // body
        EXPECT_EQ (image.getPixelAt (w - 20, m - 5).getARGB(), 0xFF000000u) << state;           // above the arrow's tip
        const auto outlineLeft = image.getPixelAt (0, m).getARGB();
        const auto outlineTop = image.getPixelAt (w / 2, 0).getARGB();
        EXPECT_EQ (outlineLeft, outline) << state;
        EXPECT_EQ (outlineTop, outline) << state;
        EXPECT_EQ (image.getPixelAt (1, m).getARGB(), 0xFF000000u) << state;                    // one pixel wide
        const auto tip = image.getPixelAt (w - 20, m + 2);                                       // the arrow's tip
        EXPECT_GE (tip.getRed(), arrowMin) << state;
        EXPECT_LE (tip.getRed(), arrowMax) << state;
        EXPECT_EQ (tip.getRed(), tip.getBlue()) << state;
        EXPECT_EQ (image.getPixelAt (w - 29, m).getARGB(), 0xFF000000u) << state;               // left of the arrow
    };

    // Idle, hovered and left draw the arrow at red 200 to 235; disabled draws it far darker, at 30
    // to 60.
    check ("idle", 0xFF00FF00, 200, 235);

    box->mouseEnter (mouseEventFor (*box));
    EXPECT_TRUE (box->isHovered());
    check ("hovered", 0xFF666666, 200, 235); // 0x66FFFFFF over black, whatever "Color" is

    box->mouseExit (mouseEventFor (*box));
    EXPECT_FALSE (box->isHovered());
    check ("left", 0xFF00FF00, 200, 235);

    box->setEnabled (false);
    check ("disabled", 0xFF00FF00, 30, 60);
}

TEST_F (ComboTest, PopupEntriesDrawTheirColoursAndNoTick)
{
    auto& menus = loaded ("Menus");
    showOnDesktop (menus);
    auto* box = combo ("ProjectMenu"); // popup #1D1734, text #FFFFFF, "Project" selected
    ASSERT_NE (box, nullptr);
    auto* window = openMenu (*box);
    ASSERT_NE (window, nullptr);
    press (*window, juce::KeyPress::downKey); // from the selected "Project" to "Song"

    const auto image = render (*window);
    const auto entries = entryBounds (*window);
    ASSERT_EQ (entries.size(), 2u);
    const auto project = entries[0];
    const auto song = entries[1];

    // Background, highlighted background (the popup colour lightened).
    EXPECT_EQ (image.getPixelAt (project.getRight() - 4, project.getCentreY()).getARGB(), 0xFF1D1734u);
    EXPECT_EQ (image.getPixelAt (song.getRight() - 4, song.getCentreY()).getARGB(), 0xFF423D55u);

    // Text: the font colour dimmed, and lightened while highlighted.
    EXPECT_EQ (brightest (image, project), 0xFFE7E7E7u);
    EXPECT_EQ (brightest (image, song), 0xFFFFFFFFu);

    // The ticked "Project" leaves the tick's room empty.
    const auto tickRoom = project.reduced (1).reduced (juce::jmin (5, project.getWidth() / 20), 0)
                              .removeFromLeft (juce::roundToInt ((float) (project.getHeight() - 2) / 1.3f));
    EXPECT_EQ (brightest (image, tickRoom), 0xFF1D1734u);
}

TEST_F (ComboTest, SeparatorIsAFaintLineInTheTextColour)
{
    showOnDesktop (loaded ("Menus"));
    auto* window = openMenu (*combo ("Songs"));
    ASSERT_NE (window, nullptr);
    const auto image = render (*window);
    const auto entries = entryBounds (*window);
    ASSERT_GE (entries.size(), 3u);
    const auto separator = entries[1];

    // 0xE7E7E7 at alpha 0x4C over 0x1D1734.
    const auto line = image.getPixelAt (separator.getCentreX(), separator.getY() + juce::roundToInt (separator.getHeight() * 0.5f - 0.5f));
    // For red that is 0x1D + 202 * 76 / 255 = 29 + 60 = 89, within 2.
    EXPECT_NEAR (line.getRed(), 0x1D + (0xE7 - 0x1D) * 0x4C / 255, 2);
    EXPECT_NEAR (line.getGreen(), 0x17 + (0xE7 - 0x17) * 0x4C / 255, 2);
    EXPECT_NEAR (line.getBlue(), 0x34 + (0xE7 - 0x34) * 0x4C / 255, 2);
    // The separator's top row away from the line still shows the plain popup background.
    EXPECT_EQ (image.getPixelAt (separator.getX() + 2, line.getRed() > 0 ? separator.getY() : 0).getARGB(), 0xFF1D1734u);
}

TEST_F (ComboTest, PickingEntriesRunsTheirActionsWithTheView)
{
    auto& menus = loaded ("Menus");
    showOnDesktop (menus);
    auto* box = combo ("Songs");
    ASSERT_NE (box, nullptr);

    struct Case { const char* name; std::vector<std::pair<int, int>> keys; const char* action; };
    // Counts are key presses from the opened menu: down 3 lands on "More", right opens its
    // sub-menu, and further presses move inside it.
    const Case cases[] = {
        { "first", { { juce::KeyPress::downKey, 1 } }, "ComboTest.First" },
        { "over the separator", { { juce::KeyPress::downKey, 2 } }, "ComboTest.Second" },
        { "nested, name with fields", { { juce::KeyPress::downKey, 3 }, { juce::KeyPress::rightKey, 1 }, { juce::KeyPress::downKey, 1 } }, "ComboTest.Nested" },
        { "two levels down", { { juce::KeyPress::downKey, 3 }, { juce::KeyPress::rightKey, 1 }, { juce::KeyPress::downKey, 2 }, { juce::KeyPress::rightKey, 1 } }, "ComboTest.Deepest" },
        { "after a nested sub-menu", { { juce::KeyPress::downKey, 3 }, { juce::KeyPress::rightKey, 1 } }, "ComboTest.InnerAfter" },
        { "after a sub-menu", { { juce::KeyPress::downKey, 4 } }, "ComboTest.After" },
        { "no action", { { juce::KeyPress::downKey, 5 } }, "" },
        { "unregistered action", { { juce::KeyPress::downKey, 6 } }, "" },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        ASSERT_NE (openMenu (*box), nullptr) << c.name;

        // JUCE highlights the last entry with the selected id (every entry has
        // -1), so the first key press wraps round; keys go to the innermost window.
        for (const auto& [key, times] : c.keys)
            press (*menuWindows().getLast(), key, times);

        press (*menuWindows().getLast(), juce::KeyPress::returnKey);
        drainMessages();

        EXPECT_TRUE (menuWindows().isEmpty()) << c.name;
        const auto expected = juce::String (c.action).isEmpty() ? "" : juce::String (c.action);
        // Entries without an action, or whose action name is not registered, must record nothing.
        EXPECT_EQ (actionsCalled().joinIntoString (","), expected) << c.name;

        if (! calls.empty())
        {
            // An entry's action receives the view holding the box, not the box.
            EXPECT_EQ (calls.front().argument, &menus) << c.name;
        }

        // Every entry has the same id: the box keeps showing the first one, and
        // a selection that does not change calls no "OnChange".
        EXPECT_EQ (box->getText(), "First") << c.name;
    }
}

TEST_F (ComboTest, PickingAnEntryThatChangesTheSelectionRunsOnChangeWithTheBox)
{
    auto& menus = loaded ("Menus");
    showOnDesktop (menus);

    // "ProjectMenu" shows "Project"; its "projectmenu" namesake shows nothing and
    // holds its entry in a sub-menu.
    auto* project = combo ("ProjectMenu");
    // The same component is looked up as in the first test.
    auto* late = dynamic_cast<ComboBoxExt*> (menus.findComponentsOfType ("Combo")[2]);
    ASSERT_NE (project, nullptr);
    ASSERT_NE (late, nullptr);

    struct Case { ComboBoxExt* box; std::vector<int> keys; const char* text; const char* actions; };
    // A picked entry that changes the selection runs its own action first, then the box's
    // "OnChange" action.
    const Case cases[] = {
        { project, { juce::KeyPress::downKey }, "Song", "ComboTest.Song,ComboTest.Change" },
        { late, { juce::KeyPress::downKey, juce::KeyPress::rightKey }, "Late", "ComboTest.Late,ComboTest.Change" },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        ASSERT_NE (openMenu (*c.box), nullptr) << c.text;
        EXPECT_TRUE (c.box->hasKeyboardFocus (true)) << c.text; // the click focused it

        for (auto key : c.keys)
            press (*menuWindows().getLast(), key);

        press (*menuWindows().getLast(), juce::KeyPress::returnKey);
        drainMessages();

        EXPECT_EQ (c.box->getText(), juce::String (c.text));
        EXPECT_EQ (actionsCalled().joinIntoString (","), juce::String (c.actions)) << c.text;

        for (const auto& call : calls)
            EXPECT_EQ (call.argument, call.action == "ComboTest.Change" ? static_cast<void*> (c.box) : static_cast<void*> (&menus)) << call.action;
    }
}

TEST_F (ComboTest, ChangeCallsOnChangeOnlyForAComboBoxExtWithTheFocus)
{
    auto& menus = loaded ("Menus");
    showOnDesktop (menus);
    auto* songs = combo ("Songs");
    auto* other = combo ("ProjectMenu");
    auto* editable = combo ("Free");
    juce::ComboBox plain;
    // A plain JUCE box added to the view, to show that the view ignores boxes that are not
    // ComboBoxExt; it is removed again at the end.
    menus.addAndMakeVisible (plain);
    plain.setBounds (250, 200, 100, 30);

    struct Case { const char* name; juce::ComboBox* changed; juce::Component* focused; const char* action; bool called; };
    // A change is recorded only when the changed box, or its text editor, has the focus and its
    // action name is registered; a name with "~" fields still reaches the registered name.
    const Case cases[] = {
        { "focused", songs, songs, "ComboTest.Change", true },
        { "its text editor focused", editable, nullptr, "ComboTest.Change", true },
        { "nothing focused", songs, nullptr, "ComboTest.Change", false },
        { "another box focused", songs, other, "ComboTest.Change", false },
        { "not a ComboBoxExt", &plain, &plain, "ComboTest.Change", false },
        { "unregistered action", songs, songs, "ComboTest.Unknown", false },
        { "no action", songs, songs, "", false },
        { "action with fields", songs, songs, "ComboTest.Change~1", true },
    };

    for (const auto& c : cases)
    {
        calls.clear();
        // Each case starts with no focus, so focus left by the previous case cannot satisfy it.
        juce::Component::unfocusAllComponents();

        // The plain box is not a ComboBoxExt, so it gets no action name.
        if (auto* box = dynamic_cast<ComboBoxExt*> (c.changed))
            box->onChangeAction = c.action;

        if (c.focused != nullptr)
            focus (*c.focused);
        else if (c.changed == editable)
            editable->showEditor();

        // The view's listener callback is called directly, as if the box had announced a change.
        menus.comboBoxChanged (c.changed);

        ASSERT_EQ (calls.size(), c.called ? 1u : 0u) << c.name;

        if (c.called)
        {
            EXPECT_EQ (calls.front().argument, static_cast<void*> (c.changed)) << c.name;
        }

        // Any open editor is closed, committing its text, so the next case starts without one.
        if (auto* label = dynamic_cast<juce::Label*> (editable->getChildren().getFirst()))
            label->hideEditor (true);
    }

    // A change made by code while the user works elsewhere calls nothing.
    calls.clear();
    songs->onChangeAction = "ComboTest.Change";
    focus (*other);
    songs->addItem ("Coded", 7);
    // The change is announced asynchronously, so drainMessages is needed before calls can be
    // checked.
    songs->setSelectedId (7, juce::sendNotificationAsync);
    drainMessages();
    EXPECT_TRUE (calls.empty());
    menus.removeChildComponent (&plain);
}

TEST_F (ComboTest, EditableTextGoesThroughTheLabelExtEditor)
{
    auto& menus = loaded ("Menus");
    showOnDesktop (menus);
    auto* box = combo ("Free");
    ASSERT_NE (box, nullptr);
    auto* label = dynamic_cast<LabelExt*> (box->getChildren().getFirst());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Preset");

    // The editor is added without JUCE's preliminary 10 x 10 size.
    struct SizeAtAdding final : juce::ComponentListener
    {
        // Records the bounds each TextEditor child has at the moment the children change, that is,
        // as it is added.
        void componentChildrenChanged (juce::Component& parent) override
        {
            for (auto* child : parent.getChildren())
                if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
                    sizes.add (child->getBounds());
        }

        juce::Array<juce::Rectangle<int>> sizes;
    } watcher;
    label->addComponentListener (&watcher);

    // A click on the text field opens the editor rather than the popup.
    click (*label, label->getLocalBounds().getCentre());
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    label->removeComponentListener (&watcher);
    ASSERT_EQ (watcher.sizes.size(), 1);
    EXPECT_NE (watcher.sizes[0], juce::Rectangle<int> (0, 0, 10, 10));
    EXPECT_TRUE (menuWindows().isEmpty());

    EXPECT_EQ (editor->getBounds(), label->getLocalBounds());
    // "Preset" has six characters, so the range 0 to 6 means the whole text is selected.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 6));
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    EXPECT_TRUE (label->isCurrentlyModal());

    // Typing replaces the selected text; return commits it and the view hears of it.
    for (auto character : juce::String ("Mine"))
        editor->keyPressed (juce::KeyPress (0, {}, character));

    // Return closes the editor and commits the text, and the view's change arrives once posted
    // messages run.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    drainMessages();

    EXPECT_EQ (label->getCurrentTextEditor(), nullptr);
    EXPECT_EQ (box->getText(), "Mine");
    ASSERT_EQ (actionsCalled().joinIntoString (","), juce::String ("ComboTest.Change"));
    EXPECT_EQ (calls.front().argument, static_cast<void*> (box));

    // A second showEditor while one is open keeps the same editor.
    label->showEditor();
    auto* again = label->getCurrentTextEditor();
    label->showEditor();
    EXPECT_EQ (label->getCurrentTextEditor(), again);
    label->hideEditor (true);
}

TEST_F (ComboTest, AnEntryPickedAsItsViewGoesAwayCallsNothing)
{
    auto& menus = loaded ("Menus");
    showOnDesktop (menus);
    auto* songs = combo ("Songs");
    ASSERT_NE (songs, nullptr);

    // The same keys pick "First" while the view stays, and then while it goes.
    for (const bool viewGoes : { false, true })
    {
        calls.clear();
        auto* window = openMenu (*songs);
        ASSERT_NE (window, nullptr);
        press (*window, juce::KeyPress::downKey);
        // The action is not run here; it waits in the message queue until drainMessages.
        press (*window, juce::KeyPress::returnKey); // the entry's action is now posted

        if (viewGoes)
            ProcessWide<ViewManager>::destroy();

        drainMessages();
        EXPECT_EQ (actionsCalled().joinIntoString (","), viewGoes ? "" : "ComboTest.First") << viewGoes;
    }
}

TEST_F (ComboTest, MalformedEntriesBuildWhatTheyCan)
{
    auto& malformed = loaded ("Malformed");
    // Entry texts in menu order, with ">" after each entry holding a sub-menu, joined by "|".
    const auto texts = [] (ComboBoxExt* box)
    {
        juce::StringArray found;

        for (juce::PopupMenu::MenuItemIterator it (*box->getRootMenu(), true); it.next();)
            found.add (it.getItem().text + (it.getItem().subMenu != nullptr ? ">" : ""));

        return found.joinIntoString ("|");
    };

    struct Case { const char* name; const char* entries; const char* shown; };
    const Case cases[] = {
        { "NotAnArray", "", "" },
        { "Mixed", "Kept", "Kept" },
        { "Empty", "", "" },
        { "EmptyEntry", "", "" },
        { "WrongTypes", "|12", "" },
        { "Huge", "", "" },
        { "UnknownWords", "", "" },
        { "SubMenuFirst", ">|Orphan", "Orphan" },
    };

    for (const auto& c : cases)
    {
        auto* box = combo (c.name, "Malformed");
        ASSERT_NE (box, nullptr) << c.name;
        EXPECT_EQ (texts (box), c.entries) << c.name;
        EXPECT_EQ (box->getText(), c.shown) << c.name;
    }

    auto* huge = combo ("Huge", "Malformed");
    EXPECT_FLOAT_EQ (huge->getComboLookAndFeel().font.getHeight(), 10000.0f);
    EXPECT_EQ (huge->findColour (juce::ComboBox::backgroundColourId).getAlpha(), 0);
    EXPECT_EQ (huge->getComboLookAndFeel().findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xFFFFFFFFu);
    EXPECT_LE (huge->getX(), 1000000);
    EXPECT_GE (huge->getHeight(), 0);

    // The box without a name is built too, and nothing finds it by name.
    EXPECT_EQ (malformed.findComponentsOfType ("Combo").size(), 8);
    EXPECT_EQ (malformed.components.size(), 9u);

    // Painting and opening a malformed box does not fail.
    for (auto& component : malformed.components)
    {
        // Each component is given a bounded size before it is rendered, whatever size its
        // description asked for.
        component->setBounds (0, 0, 120, 30);
        render (*component);
    }
}

TEST_F (ComboTest, SubMenusNestedDeeperThanTheBoundAreLeftOut)
{
    // Built in code, past what any description file may nest.
    auto items = juce::var (juce::Array<juce::var> {});

    // Built from the inside out: the first pass makes "Level 400" with an empty sub-menu and the
    // last makes "Level 1", so the root's first entry is "Level 1". Each level's array holds that
    // entry and then an empty object.
    for (int level = 0; level < 400; ++level)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("Text", "Level " + juce::String (400 - level));
        entry->setProperty ("Menu-Item", items);
        items = juce::var (juce::Array<juce::var> { juce::var (entry), juce::var (new juce::DynamicObject()) });
    }

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("Type", "Combo");
    entry->setProperty ("Menu-Item", items);
    builder->createComponent (view.get(), nullptr, entry);
    auto* box = dynamic_cast<ComboBoxExt*> (view->components.back().get());
    ASSERT_NE (box, nullptr);

    auto depth = 0;

    // Follows the first entry's sub-menu down until there is none, counting every menu passed, the
    // root included.
    for (const auto* menu = box->getRootMenu(); menu != nullptr; ++depth)
    {
        // Each level keeps the empty entry that follows its sub-menu.
        const auto* first = firstItem (*menu);
        ASSERT_NE (first, nullptr) << depth;
        // A level whose sub-menu is left out has one item; every level above it has two.
        EXPECT_EQ (menu->getNumItems(), first->subMenu != nullptr ? 2 : 1) << depth;
        menu = first->subMenu.get();
    }

    // The root plus maxMenuDepth nested levels.
    EXPECT_EQ (depth, maxMenuDepth + 1);
}
} // namespace
} // namespace sv::test
