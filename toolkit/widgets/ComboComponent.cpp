/*
 * Builds the combo box of a "Combo" description. createCombo reads the description's keys in order
 * and fills the popup menu through addEntries, which recurses into nested "Menu-Item" arrays and
 * binds each entry to an action run with the view once the menu has closed. It then places the
 * box, sets up its look-and-feel and colours, selects a first item and moves the box into the
 * view; the box's "OnChange" action is run later by the view's comboBoxChanged.
 */
#include "toolkit/widgets/ComboComponent.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/widgets/ComboBoxExt.h"

namespace sv
{
namespace
{
// A box with this name, in any case, gets a "Project" item with id 1 and starts with it selected.
constexpr auto projectMenuName = "ProjectMenu";
constexpr int projectItemId = 1;

// A key that should hold a text but holds an object or an array reads as
// empty rather than as JUCE's description of the object.
juce::String textOf (const juce::var& value)
{
    return value.isObject() || value.isArray() ? juce::String() : value.toString();
}

// Each channel moves one sixth of the way toward 255, truncated.
juce::Colour lightened (juce::Colour colour)
{
    // Example: a channel of 135 gives 255 − 120 × 0.8333333 ≈ 155.000004, so 155; 0 gives 42 and
    // 255 stays 255; alpha is kept.
    const auto lift = [] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - c) * 0.8333333); };
    return juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
}

std::function<void()> entryCallback (const juce::String& actionName, ViewComponent* view)
{
    // The entry runs after the menu has closed: the view may be gone by then.
    return [actionName, safeView = juce::Component::SafePointer<ViewComponent> (view)]
    {
        // An entry without "OnClick" does nothing, whatever the empty name holds.
        if (safeView == nullptr || actionName.isEmpty())
            return;

        // The action receives the view, not the box; an unknown name yields nothing to run.
        if (auto action = ActionRegistry::getAction (actionName))
            action (safeView.getComponent());
    };
}

void addEntries (const juce::var& items, ViewComponent* view, ComboBoxExt& box, juce::PopupMenu& target, int depth)
{
    // Anything but an array adds nothing, and elements that are not objects are skipped.
    const auto* elements = items.getArray();

    if (elements == nullptr)
        return;

    for (const auto& element : *elements)
    {
        auto* entry = element.getDynamicObject();

        if (entry == nullptr)
            continue;

        juce::String text, actionName;
        auto isSubMenu = false;

        // Keys are read in the object's order, so a "Text" after "Menu-Item" is never seen and the
        // sub-menu gets an empty title; a "Menu-Item" that is not an array is ignored like an
        // unknown key.
        for (const auto& property : entry->getProperties())
        {
            const auto key = property.name.toString();

            if (key.equalsIgnoreCase ("Text"))
                text = textOf (property.value);
            else if (key.equalsIgnoreCase ("OnClick"))
                actionName = textOf (property.value);
            else if (key.equalsIgnoreCase ("Menu-Item") && property.value.isArray())
            {
                // The sub-menu takes the text read so far; the element gets
                // no entry of its own, and its later keys are not read.
                isSubMenu = true;

                // At or beyond maxMenuDepth the nested menu is dropped, and the element adds
                // nothing at all.
                if (depth < maxMenuDepth)
                {
                    juce::PopupMenu subMenu;
                    addEntries (property.value, view, box, subMenu, depth + 1);
                    target.addSubMenu (text, std::move (subMenu), true);
                }

                break;
            }
        }

        if (isSubMenu)
            continue;

        // Text "---" makes a separator, and its "OnClick" is ignored.
        if (text == "---")
            target.addSeparator();
        else
            target.addItem (text, entryCallback (actionName, view));
    }
}

// The first item, searching sub-menus too, whose id is not 0.
int firstItemId (const juce::PopupMenu& menu)
{
    // The iterator also descends into sub-menus; separators and sub-menu headers added above carry
    // id 0 and are passed over, and an empty menu gives 0.
    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
        if (iterator.getItem().itemID != 0)
            return iterator.getItem().itemID;

    return 0;
}
} // namespace

void addMenuItems (const juce::var& items, ViewComponent* view, ComboBoxExt& box, juce::PopupMenu* target)
{
    addEntries (items, view, box, target != nullptr ? *target : *box.getRootMenu(), 0);
}

juce::Component* createCombo (ComponentBuilder&, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    // Only the view can own the box.
    if (view == nullptr || object == nullptr)
        return nullptr;

    auto box = std::make_unique<ComboBoxExt>();
    juce::String name;
    juce::Colour colour, background, fontColour, popupColour;
    auto opacity = 1.0f;
    auto font = getRegisteredFont ("AvenirBook");

    // Keys are read in order, so "Name" must come before "Menu-Item" for the "Project" item;
    // "Editable" turns on text editing whatever its value, and "Font-Height" is clamped to
    // 0.1–10000.
    for (const auto& property : object->getProperties())
    {
        const auto key = property.name.toString();
        const auto& value = property.value;

        if (key.equalsIgnoreCase ("Name"))
        {
            name = textOf (value);
            // The "Combo." prefix gives the type part "Combo" and the given name as name part for
            // the view's lookups.
            box->setName ("Combo." + name);
        }
        else if (key.equalsIgnoreCase ("Color"))
            colour = parseColour (textOf (value));
        else if (key.equalsIgnoreCase ("Background-Color"))
            background = parseColour (textOf (value));
        else if (key.equalsIgnoreCase ("Background-Opacity"))
            readStyledNumber (value, opacity);
        else if (key.equalsIgnoreCase ("Font-Height"))
            font.setHeight ((float) juce::jlimit (0.1, 10000.0, numberOf (value)));
        else if (key.equalsIgnoreCase ("Editable"))
            box->setEditableText (true);
        else if (key.equalsIgnoreCase ("Font-Color"))
            fontColour = parseColour (textOf (value));
        else if (key.equalsIgnoreCase ("Popup-Color"))
            popupColour = parseColour (textOf (value));
        else if (key.equalsIgnoreCase ("Menu-Item"))
        {
            if (name.equalsIgnoreCase (projectMenuName))
                box->addItem ("Project", projectItemId);

            addMenuItems (value, view, *box);
        }
        else if (key.equalsIgnoreCase ("OnChange"))
        {
            box->onChangeAction = textOf (value);
            // The view becomes the listener, so its comboBoxChanged runs the stored action.
            box->addListener (view);
        }
    }

    ComponentBuilder::placeComponent (object, box.get(), view);

    auto& lookAndFeel = box->getComboLookAndFeel();
    lookAndFeel.font = font;
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, popupColour);
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, lightened (popupColour));
    lookAndFeel.setColour (juce::PopupMenu::textColourId, dimmed (fontColour));
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, lightened (fontColour));
    box->setLookAndFeel (&lookAndFeel);

    box->setColour (juce::ComboBox::arrowColourId, fontColour);
    // The background's alpha is the clamped opacity and the outline from "Color" gets twice it:
    // opacity 0.3 gives 0.3 and 0.6, 0.7 gives 0.7 and 1.0; an unset colour is transparent black,
    // so it turns black at that alpha.
    box->setColour (juce::ComboBox::backgroundColourId, background.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)));
    box->setColour (juce::ComboBox::buttonColourId, colour);
    box->setColour (juce::ComboBox::outlineColourId, colour.withAlpha (juce::jlimit (0.0f, 1.0f, 2.0f * opacity)));
    box->setColour (juce::ComboBox::textColourId, fontColour);
    box->setColour (juce::ComboBox::focusedOutlineColourId, colour);

    // Otherwise the first item with a non-zero id anywhere in the menu is chosen, and 0 clears the
    // selection so the placeholder text shows.
    const auto selectedId = name.equalsIgnoreCase (projectMenuName) ? projectItemId : firstItemId (*box->getRootMenu());
    // The async notification reaches comboBoxChanged later, which runs no action unless the box
    // has keyboard focus.
    box->setSelectedId (selectedId, juce::sendNotificationAsync);
    box->setTextWhenNothingSelected ("Select an option");

    ComponentBuilder::addToView (view, parent, std::move (box), true);
    // The box has already been moved into addToView, so null is returned on success too.
    return nullptr;
}
} // namespace sv
