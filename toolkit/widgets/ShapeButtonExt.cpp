/*
 * Builds and draws a "Button" from a description entry. createButton reads the common properties,
 * then readButtonKeys applies every key in order, setting fields on the button while values that
 * must be combined (base colour, opacities, radius, font, start state) collect in ButtonKeys;
 * shapeAndColourButton then turns the placed bounds into the rounded outline and fills, and
 * setInitialState picks the toggle state from the description, the remembered setting and the
 * "Setting" flag. paintButton draws the fill, the checkbox, and the spinner or icon, and
 * paintOverChildren adds the text and outline; both read the hovered field, which paintButton
 * sets. Clicks go through handleClick, and textEditorTextChanged enables the button only while
 * every required input holds text.
 */
#include "toolkit/widgets/ShapeButtonExt.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/ComponentSpec.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ActionRegistry.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewComponent.h"

#include <algorithm>
#include <optional>

namespace sv
{
namespace
{
const juce::Colour white { 0xFFFFFFFF };
// One shading step, used for every darker and brighter variant below.
constexpr float shade = 0.2f;
// Side of the square spinner, centred in the button.
constexpr int spinnerSize = 30;

// A number, or the name of a "Global" value that holds one.
juce::String styledText (const juce::var& value)
{
    const auto text = value.toString();
    const auto styled = getStyleValue ("Global", text).toString();
    // A "Global" value of that name wins; otherwise the text is used as written.
    return styled.isNotEmpty() ? styled : text;
}

void readOpacity (const juce::var& value, float& opacity)
{
    const auto text = styledText (value);

    // Empty text leaves the opacity as it was; any number is clamped, so "2" gives 1.
    if (text.isNotEmpty())
        opacity = (float) juce::jlimit (0.0, 1.0, numberOf (text));
}

// A leading decimal integer. A negative or wrapped-around radius would make
// the outline cross itself, and the button grow past its rectangle.
int readRadius (const juce::var& value)
{
    // getIntValue reads the leading integer, so "6px" gives 6; the result is clamped to
    // 0..maxDescriptionCoordinate.
    return juce::jlimit (0, (int) maxDescriptionCoordinate, styledText (value).getIntValue());
}

// The button writes "1" or "0". Anything that is not a whole number was not
// written by it (a damaged or hand-edited file) and restores nothing.
std::optional<bool> rememberedState (const juce::String& stored)
{
    const auto text = stored.trim();
    const auto digits = text.trimCharactersAtStart ("+-");

    // " 1 " and "+1" give true, "0" and "-1" give false, "2" gives false; "--1", "1.0", "true" and
    // empty text give nothing, since either more than one sign was stripped or non-digits remain.
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || text.length() - digits.length() > 1)
        return std::nullopt;

    return text.getIntValue() == 1;
}

juce::Path fittedOutline (const juce::Drawable& drawable, juce::Rectangle<float> area)
{
    auto outline = drawable.getOutlineAsPath();
    // Scales the outline to fit the area with its proportions kept, centred in it.
    outline.applyTransform (outline.getTransformToScaleToFit (area, true, juce::Justification::centred));
    return outline;
}
} // namespace

ShapeButtonExt::ShapeButtonExt (const juce::String& name, juce::Colour normalColour, juce::Colour overColour)
    : juce::ShapeButton (name, normalColour, overColour, normalColour),
      fillColour (normalColour),
      toggledFillColour (overColour)
{
    setName (name);

    // The spinner repaints only while it can be seen.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] { updateSpinnerTimer(); });
}

ShapeButtonExt::~ShapeButtonExt()
{
    stopTimer();
}

void ShapeButtonExt::addRequiredInput (const juce::String& name)
{
    // A required input counts as empty until its editor reports text; nameKey keeps the lookup in
    // textEditorTextChanged matching, and a repeated name keeps one map entry while requiredInputs
    // lists it twice.
    requiredLengths[nameKey (name)] = 0;
    requiredInputs.push_back (name);
}

juce::String ShapeButtonExt::getSettingKey() const
{
    const auto name = getName();
    // "Button.Mode" gives "Mode" and "Button.A.B" gives "A.B"; a name without a dot is used whole.
    return name.containsChar ('.') ? name.fromFirstOccurrenceOf (".", false, false) : name;
}

bool ShapeButtonExt::isSpinning() const
{
    return loadingSpinner && spinning;
}

juce::Rectangle<int> ShapeButtonExt::getSpinnerArea() const
{
    // For a 100 x 40 button the spinner square is (35, 5, 30, 30).
    return { getWidth() / 2 - spinnerSize / 2, getHeight() / 2 - spinnerSize / 2, spinnerSize, spinnerSize };
}

void ShapeButtonExt::setShape (const juce::Path& newShape, bool resizeNowToFitThisShape, bool maintainShapeProportions, bool hasDropShadow)
{
    juce::ShapeButton::setShape (newShape, resizeNowToFitThisShape, maintainShapeProportions, hasDropShadow);

    // JUCE keeps its copy private: follow the same move to the origin.
    shape = newShape;

    // A shape whose bounds start at (20, 10) is moved to the origin; with a drop shadow the bounds
    // grow by 4 first, so the shape lands at (4, 4).
    if (resizeNowToFitThisShape)
    {
        auto bounds = newShape.getBounds();

        if (hasDropShadow)
            bounds = bounds.expanded (4.0f);

        shape.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));
    }
}

void ShapeButtonExt::handleClick (ViewComponent* view)
{
    // The spinner starts and the button is disabled at once, so a second click cannot start the
    // action again.
    if (loadingSpinner)
    {
        spinning = true;
        updateSpinnerTimer();
        setEnabled (false);
    }

    // The toggle state has already changed when onClick runs, so the new state is stored under
    // getSettingKey; the files are closed even when no user settings exist.
    if (rememberState)
    {
        auto& store = settingsStore();

        if (auto* user = store.getUserSettings())
        {
            user->setValue (getSettingKey(), getToggleState());
            store.saveIfNeeded();
        }

        store.closeFiles();
    }

    // For a button named by its "Name" key, getSettingKey gives back that name, the same key
    // setInitialState set the flag under.
    if (setting)
        StateStore::setFlag (getSettingKey(), getToggleState());

    // The view reaches the registered action as an untyped pointer.
    if (onClickAction)
        onClickAction (static_cast<void*> (view));
}

void ShapeButtonExt::visibilityChanged()
{
    juce::ShapeButton::visibilityChanged();

    // Hiding the button itself ends its busy state; a hidden parent only pauses it.
    if (! isVisible())
        spinning = false;

    updateSpinnerTimer();
}

void ShapeButtonExt::updateSpinnerTimer()
{
    // The timer only runs while busy and on screen; a running timer is left alone so the frame
    // rate stays steady.
    if (spinning && isShowing())
    {
        if (! isTimerRunning())
            startTimer (spinnerIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void ShapeButtonExt::timerCallback()
{
    // Only the spinner's square is repainted, not the whole button.
    repaint (getSpinnerArea());
}

void ShapeButtonExt::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto on = getToggleState();
    const auto enabled = isEnabled();
    // The base for pressed and hover drawing: the toggled colour, or the normal fill one step
    // darker.
    const auto base = on ? toggledFillColour : fillColour.darker (shade);

    juce::Colour fill;

    // Pressed: two more steps darker with a fixed alpha. Hover: a white base is darkened and any
    // other brightened, then passed through highlightedFill.
    if (shouldDrawButtonAsDown)
        fill = base.darker (shade).darker (shade).withAlpha ((juce::uint8) 0x80);
    else if (shouldDrawButtonAsHighlighted)
        fill = highlightedFill (base == white ? base.darker (shade) : base.brighter (shade));
    else
        fill = on ? toggledFillColour : fillColour;

    // Kept for paintOverChildren, which has no highlight argument of its own.
    hovered = shouldDrawButtonAsHighlighted;

    if (fillButton)
    {
        if (! enabled)
            fill = fill.withAlpha ((juce::uint8) (iconSpec.icon != nullptr ? 0x0D : 0x1A));

        g.setColour (fill);
        g.fillPath (shape);
    }

    if (isCheckbox)
    {
        // The box is a square as high as the button at its left edge; the text starts 8 pixels to
        // its right in paintOverChildren.
        const auto side = (float) getHeight();
        const juce::Rectangle<float> boxArea (0.0f, 0.0f, side, side);
        juce::Path box;
        box.addRoundedRectangle (boxArea, 5.0f);

        if (on)
        {
            g.setColour (hovered ? checkColour.brighter (shade) : checkColour);
            g.fillPath (box);
        }
        else
        {
            // The unticked box is outlined in the font colour or white, one step darker unless
            // hovered.
            auto boxColour = fontColourSet ? fontColour : white;

            if (! hovered)
                boxColour = boxColour.darker (shade);

            if (! enabled)
                boxColour = boxColour.withAlpha ((juce::uint8) 0x80);

            g.setColour (boxColour);
            g.strokePath (box, juce::PathStrokeType (1.0f));
        }

        if (on && checkIcon != nullptr)
        {
            g.setColour (juce::Colour (0xFF000000));
            // The check is black and inset by a fifth of the box's side on each edge.
            g.fillPath (fittedOutline (*checkIcon, boxArea.reduced (side * 0.2f)));
        }
    }

    // While spinning, the spinner replaces the icon and paintOverChildren leaves out the text.
    if (isSpinning())
    {
        const auto area = getSpinnerArea();
        g.setColour (spinnerColour);
        getLookAndFeel().drawSpinningWaitAnimation (g, spinnerColour, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }
    else if (iconSpec.icon != nullptr)
    {
        juce::Colour iconColour;

        // An explicit font colour beats the hover colours; a toggled button that is not a checkbox
        // always uses toggleIconColour.
        if (fontColourSet)
            iconColour = hovered ? fontColour : fontColour.darker (shade);
        else if (hovered)
            iconColour = on ? toggleIconColour : white;
        else
            iconColour = juce::Colour (0xFFD4D4D4);

        if (on && ! isCheckbox)
            iconColour = toggleIconColour;

        if (! enabled)
            iconColour = iconColour.withAlpha ((juce::uint8) 0x4C);

        // A toggled button shows its toggled icon when one was given, else the normal icon.
        auto* icon = on && iconSpec.toggledIcon != nullptr ? iconSpec.toggledIcon : iconSpec.icon;
        g.setColour (iconColour);
        g.fillPath (fittedOutline (*icon, iconSpec.iconBounds.toFloat()));
    }
}

void ShapeButtonExt::paintOverChildren (juce::Graphics& g)
{
    const auto on = getToggleState();
    const auto enabled = isEnabled();

    auto textColour = fontColourSet ? fontColour : white;

    if (! hovered)
        textColour = textColour.darker (shade);

    // A toggled non-checkbox button always uses toggleTextColour, whatever the hover state.
    if (on && ! isCheckbox)
        textColour = toggleTextColour;

    if (! enabled)
        textColour = textColour.withAlpha ((juce::uint8) 0x33);

    if (text.isNotEmpty() && ! isSpinning())
    {
        // A disabled fill button uses its disabled font colour instead, darkened, with a fixed
        // alpha.
        if (fillButton && ! enabled)
            textColour = disabledFontColour.darker (0.5f).withAlpha ((juce::uint8) 0xB2);

        g.setColour (textColour);
        // The caller's font is restored after the text is drawn.
        const auto keptFont = g.getCurrentFont();
        g.setFont (font);

        // A negative fontHeight keeps the font's own height.
        if (fontHeight >= 0)
            g.setFont ((float) fontHeight);

        const auto w = getWidth();
        const auto h = getHeight();
        auto area = isCheckbox ? juce::Rectangle<int> (h + 8, 0, w, h) : juce::Rectangle<int> (0, 0, w, h);

        // With an icon, the icon's text bounds replace both areas above.
        if (iconSpec.icon != nullptr)
            area = iconSpec.textBounds;

        // A checkbox overwrites the stored justification, so "Font-Alignment" has no effect on it.
        if (isCheckbox)
            textJustification = juce::Justification::left;

        g.drawFittedText (text, area, textJustification, 1, 0.0f);
        g.setFont (keptFont);
    }

    if (drawOutline)
    {
        auto outline = on ? toggleColour : outlineColour;

        if (hovered)
            outline = outline.brighter (shade);

        // A disabled outline takes the text colour at a low fixed alpha instead.
        if (! enabled)
            outline = textColour.withAlpha ((juce::uint8) 0x33);

        g.setColour (outline);
        g.strokePath (shape, juce::PathStrokeType (1.0f));
    }
}

void ShapeButtonExt::textEditorTextChanged (juce::TextEditor& editor)
{
    const auto editorName = editor.getName();

    if (editorName.containsChar ('.'))
    {
        // "Input.Email" and "Input.Email.x" both give "Email"; names of editors that are not
        // required are ignored, but the enabled state is still checked.
        const auto key = editorName.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf (".", false, false);

        if (auto found = requiredLengths.find (nameKey (key)); found != requiredLengths.end())
            found->second = editor.getText().length();
    }

    // With no required inputs, all_of over the empty map is true, so the button is enabled.
    const auto allHoldText = std::all_of (requiredLengths.begin(), requiredLengths.end(),
                                          [] (const auto& entry) { return entry.second != 0; });

    // Only a change of state calls setEnabled and repaints.
    if (allHoldText != isEnabled())
    {
        setEnabled (allHoldText);
        repaint();
    }
}

namespace
{
// What a button's keys set besides the button itself, applied once every key
// has been read (their order in the description does not matter for these).
struct ButtonKeys
{
    juce::Font font = getRegisteredFont ("AvenirBook");
    // Kept apart from the font so "Font-Weight" can reapply the height; the two keys give the same
    // result in either order.
    int fontHeight = (int) font.getHeight();
    juce::Colour base;
    float borderOpacity = 1.0f;
    float disabledFontOpacity = 1.0f;
    float backgroundOpacity = 1.0f;
    int radius = 0;
    juce::Colour disabledFont;
    bool toggleColourGiven = false;
    bool startsOn = false;
    bool mirrorsFlag = false;
    juce::String flagName;
};

// "Option": a checkbox, or "Require:" the inputs that must all hold text.
void readOption (ComponentBuilder& builder, ShapeButtonExt& button, const juce::String& option)
{
    if (option.equalsIgnoreCase ("Checkbox"))
    {
        // The check is drawn in the "Global" PrimaryButtonColor, and each click toggles the box.
        button.checkIcon = builder.getDrawable ("Check");
        button.checkColour = colourFromHexText (getStyleValue ("Global", "PrimaryButtonColor").toString());
        button.isCheckbox = true;
        button.setClickingTogglesState (true);
    }
    else if (option.containsChar (':')
             && option.upToFirstOccurrenceOf (":", false, false).equalsIgnoreCase ("Require"))
    {
        // "Require:Email~Password" gives Email and Password; text after a second colon is dropped,
        // and the empty token in "A~~B" is skipped.
        const auto names = juce::StringArray::fromTokens (option.fromFirstOccurrenceOf (":", false, false)
                                                                .upToFirstOccurrenceOf (":", false, false),
                                                          "~", "");
        auto added = false;

        for (const auto& name : names)
        {
            if (name.isNotEmpty())
            {
                button.addRequiredInput (name);
                added = true;
            }
        }

        // The button starts disabled only when at least one name was added.
        if (added)
            button.setEnabled (false);
    }
}

// Every key of the description, in its order: into the button, or into the
// values applied afterwards.
void readButtonKeys (ComponentBuilder& builder, ViewComponent* view, ShapeButtonExt& button,
                     juce::DynamicObject& object, ButtonKeys& keys)
{
    for (const auto& property : object.getProperties())
    {
        const auto key = property.name.toString();
        const auto& value = property.value;
        const auto is = [&key] (const char* name) { return key.equalsIgnoreCase (name); };

        if (is ("Name"))
        {
            // The raw name, without the "Button." prefix, also names the "Setting" flag.
            keys.flagName = value.toString();
            button.setName ("Button." + keys.flagName);
        }
        else if (is ("Text"))
        {
            // Text sets a white font colour, so it overrides a "Font-Color" read earlier and is
            // overridden by one read later.
            button.text = value.toString();
            button.fontColour = white;
            button.fontColourSet = true;
        }
        else if (is ("Color"))                 keys.base = parseColour (value.toString());
        else if (is ("DrawOutline"))           button.drawOutline = value.toString() == "1";
        else if (is ("Icon"))                  button.iconSpec = parseIcon (builder, value);
        else if (is ("Remember-State"))        button.rememberState = true;
        else if (is ("Tooltip"))               button.setTooltip (value.toString());
        else if (is ("Default-State"))         keys.startsOn = value.toString().equalsIgnoreCase ("On");
        else if (is ("Disabled-Font-Color"))   keys.disabledFont = parseColour (value.toString());
        else if (is ("Border-Opacity"))        readOpacity (value, keys.borderOpacity);
        else if (is ("Disabled-Font-Opacity")) readOpacity (value, keys.disabledFontOpacity);
        else if (is ("Background-Opacity"))    readOpacity (value, keys.backgroundOpacity);
        else if (is ("Border-Radius"))         keys.radius = readRadius (value);
        else if (is ("FillButton"))            button.fillButton = value.toString().equalsIgnoreCase ("true");
        else if (is ("Font-Height"))
        {
            keys.fontHeight = (int) coordinateOf (value);
            keys.font.setHeight ((float) keys.fontHeight);
            button.fontHeight = keys.fontHeight;
        }
        else if (is ("Font-Color"))
        {
            button.fontColour = parseColour (value.toString());
            // A later "Toggle-Text-Color" replaces this toggled text colour.
            button.toggleTextColour = button.fontColour;
            button.fontColourSet = true;
        }
        else if (is ("Spinner-Color"))         button.spinnerColour = parseColour (value.toString());
        else if (is ("Outline-Color"))         button.outlineColour = parseColour (value.toString());
        else if (is ("Font-Weight"))
        {
            // Any value of "Font-Weight" selects the medium font.
            keys.font = getRegisteredFont ("AvenirMedium");
            keys.font.setHeight ((float) keys.fontHeight);
        }
        else if (is ("Setting"))               keys.mirrorsFlag = (bool) value;
        else if (is ("LoadingSpinner"))
        {
            // A spinner button toggles on click; a later "Toggle" key can turn that off again.
            button.loadingSpinner = (bool) value;

            if (button.loadingSpinner)
                button.setClickingTogglesState (true);
        }
        else if (is ("OnClick"))
        {
            button.onClickAction = ActionRegistry::getAction (value.toString());
            // The lambda keeps raw pointers to the button and the view.
            button.onClick = [target = &button, view] { target->handleClick (view); };
        }
        else if (is ("Font-Alignment"))
        {
            if (value.toString().equalsIgnoreCase ("Left"))
                button.textJustification = juce::Justification::left;
        }
        else if (is ("Toggle"))                button.setClickingTogglesState (value.toString().equalsIgnoreCase ("true"));
        else if (is ("Toggle-Color"))
        {
            button.toggleColour = parseColour (value.toString());
            // The toggled fill then comes from Toggle-Color as given, without the background
            // opacity.
            keys.toggleColourGiven = true;
        }
        else if (is ("Toggle-Icon-Color"))     button.toggleIconColour = parseColour (value.toString());
        else if (is ("Toggle-Text-Color"))     button.toggleTextColour = parseColour (value.toString());
        else if (is ("Option"))                readOption (builder, button, value.toString());
    }
}

// The outline at the placed bounds, the fills and the font.
void shapeAndColourButton (ShapeButtonExt& button, juce::Rectangle<int> bounds, const ButtonKeys& keys)
{
    // A negative size would turn the outline inside out.
    juce::Path shape;
    // Drawn at the placed bounds; setShape with resizing then moves the shape to the button's
    // origin.
    shape.addRoundedRectangle ((float) bounds.getX(), (float) bounds.getY(),
                               (float) juce::jmax (0, bounds.getWidth()), (float) juce::jmax (0, bounds.getHeight()),
                               (float) keys.radius, (float) keys.radius);
    button.borderRadius = (float) keys.radius;
    button.outlineColour = button.outlineColour.withAlpha (keys.borderOpacity);
    button.setShape (shape, true, true, false);

    // Without a "Color" key the base is a default-constructed Colour, so both fills come from it.
    button.fillColour = keys.base.darker (shade).withAlpha (keys.backgroundOpacity);
    button.toggledFillColour = keys.toggleColourGiven ? button.toggleColour : keys.base.withAlpha (keys.backgroundOpacity);
    // Normal, hover and down colours for the base button; the down colour repeats the normal fill.
    button.setColours (button.fillColour, button.toggledFillColour, button.fillColour);

    button.font = keys.font;
    button.disabledFontColour = keys.disabledFont.withAlpha (keys.disabledFontOpacity);
}

// The toggle state to start with: the description's, replaced by a remembered
// one, and mirrored into the flag of a "Setting" button.
void setInitialState (ShapeButtonExt& button, const ButtonKeys& keys)
{
    // No notification is sent, so building the button never runs handleClick.
    button.setToggleState (keys.startsOn, juce::dontSendNotification);

    if (button.rememberState)
    {
        auto& store = settingsStore();

        if (auto* user = store.getUserSettings())
            if (const auto remembered = rememberedState (user->getValue (button.getSettingKey(), {})))
                button.setToggleState (*remembered, juce::dontSendNotification);

        store.closeFiles();
    }

    if (keys.mirrorsFlag)
    {
        button.setting = true;
        // An entry without a "Name" key sets the flag under empty text.
        StateStore::setFlag (keys.flagName, button.getToggleState());
    }
}
} // namespace

juce::Component* createButton (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    if (object == nullptr)
        return nullptr;

    // The name and white colours are placeholders until the keys and shapeAndColourButton replace
    // them.
    auto button = std::make_unique<ShapeButtonExt> ("temp", white, white);
    ButtonKeys keys;

    ComponentSpec spec;
    builder.parseCommonProperties (spec, button.get(), view, object);
    // Keys are read after the common properties, so they override them.
    readButtonKeys (builder, view, *button, *object, keys);
    shapeAndColourButton (*button, spec.bounds, keys);
    button->group = spec.group;
    // Runs last, once the keys have set rememberState and the flag name.
    setInitialState (*button, keys);

    return ComponentBuilder::addToView (view, parent, std::move (button), true);
}
} // namespace sv
