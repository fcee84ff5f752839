/*
 * Builds an "Input" text field from a description entry. createInput applies the common
 * properties, then feeds each key in order to applyKey, which either sets the editor directly or
 * collects colours, font, indent and enabled state in InputSettings; those are applied after the
 * loop, once the input is placed, because the vertical indent needs the placed height. Key order
 * matters: "Font-Height" turns multi-line off and so undoes an earlier "Multiline", and
 * "Input-Restriction" replaces the length limit set before the loop. randomIdentifierText supplies
 * the suffix that makes names containing "~" distinct.
 */
#include "toolkit/widgets/InputComponent.h"

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/widgets/TextEditorExt.h"

#include <array>
#include <cstdio>
#include <random>

namespace sv
{
namespace
{
constexpr int maxInputLength = 256;
constexpr juce::juce_wchar passwordCharacter = 0x2022;
constexpr float defaultFontHeight = 17.0f;
constexpr int defaultLeftIndent = 10;
constexpr int topLeftIndentX = 8;
constexpr int topLeftIndentY = 5;

// A number, or the name of a "Global" value holding one; empty text reads 0.
float opacityOf (const juce::var& value)
{
    const auto styled = getStyleValue ("Global", value.toString()).toString();
    // The text is first looked up as a "Global" name; when that yields nothing, the value itself
    // is read, so "0.5" gives 0.5 unless a Global of that name exists.
    return (float) coordinateOf (styled.isNotEmpty() ? juce::var (styled) : value);
}

// Only the name of a "Global" value counts; a plain number gives square corners.
// A negative radius would bulge the corners outward: it counts as 0, as for
// buttons and containers.
int radiusOf (const juce::var& value)
{
    return juce::jmax (0, (int) coordinateOf (getStyleValue ("Global", value.toString())));
}

// Unlike a container, an input keeps black as its colour when none was given.
juce::Colour inputColour (juce::Colour colour, float opacity)
{
    // The opacity is clamped to 0..1 before scaling: 0.5 gives an alpha of round (127.5) = 128.
    return colour.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, opacity) * 255.0f));
}

struct InputSettings
{
    juce::Font font = getRegisteredFont ("AvenirBook").withHeight (defaultFontHeight);
    juce::Colour borderColour, backgroundColour;
    float borderOpacity = 1.0f, backgroundOpacity = 1.0f;
    int leftIndent = defaultLeftIndent;
    bool topLeft = false;
    bool enabled = true;
};

void applyKey (TextEditorExt& input, InputSettings& settings, const juce::String& key, const juce::var& value)
{
    const auto text = value.toString();

    if (key.equalsIgnoreCase ("Name"))
        input.setName ("Input." + text + (text.containsChar ('~') ? randomIdentifierText() : juce::String()));
    else if (key.equalsIgnoreCase ("Text"))
        input.setText (text, true);
    else if (key.equalsIgnoreCase ("Hint"))
        input.hint = text;
    else if (key.equalsIgnoreCase ("Justification"))
        settings.topLeft = text.equalsIgnoreCase ("Top-Left");
    else if (key.equalsIgnoreCase ("Multiline"))
    {
        // Word-wrapped multi-line text with scrollbars, until a later "Font-Height" switches
        // multi-line off again.
        input.setMultiLine (true, true);
        input.setScrollbarsShown (true);
    }
    else if (key.equalsIgnoreCase ("Enabled"))
        settings.enabled = ! text.equalsIgnoreCase ("false");
    else if (key.equalsIgnoreCase ("OnChangeTimer"))
        input.onChangeDelay = (float) coordinateOf (value);
    else if (key.equalsIgnoreCase ("OnChange"))
        input.setChangeAction (text);
    else if (key.equalsIgnoreCase ("ClearInputOnEnter"))
        input.clearInputOnEnter = (bool) value;
    else if (key.equalsIgnoreCase ("OnEnter"))
        input.setEnterAction (text);
    else if (key.equalsIgnoreCase ("Read-Only"))
        input.setReadOnly (text == "1");
    else if (key.equalsIgnoreCase ("IndentX"))
        settings.leftIndent = (int) coordinateOf (value);
    else if (key.equalsIgnoreCase ("Font-Height"))
    {
        input.setMultiLine (false);
        settings.font.setHeight ((float) juce::jlimit (0.1, 10000.0, numberOf (value)));
    }
    else if (key.equalsIgnoreCase ("Input-Restriction"))
    {
        if (text.equalsIgnoreCase ("BPM"))
            input.setInputRestrictions (3, "1234567890.");
    }
    else if (key.equalsIgnoreCase ("Border-Color"))
        settings.borderColour = parseColour (text);
    else if (key.equalsIgnoreCase ("Border-Radius"))
        input.borderRadius = radiusOf (value);
    else if (key.equalsIgnoreCase ("Border-Opacity"))
        settings.borderOpacity = opacityOf (value);
    else if (key.equalsIgnoreCase ("Background-Color"))
        settings.backgroundColour = parseColour (text);
    else if (key.equalsIgnoreCase ("Background-Opacity"))
        settings.backgroundOpacity = opacityOf (value);
    else if (key.equalsIgnoreCase ("Option"))
    {
        if (text.equalsIgnoreCase ("Password"))
            input.setPasswordCharacter (passwordCharacter);
    }
}
} // namespace

juce::String randomIdentifierText()
{
    // One generator per thread, seeded once from random_device on first use in that thread.
    thread_local std::mt19937_64 generator { std::random_device{}() };

    std::array<juce::uint8, 16> b {};

    // Two 64-bit draws fill the 16 bytes, each draw least significant byte first.
    for (size_t half = 0; half < 2; ++half)
    {
        const auto bits = generator();

        for (size_t i = 0; i < 8; ++i)
            b[half * 8 + i] = (juce::uint8) (bits >> (8 * i));
    }

    // Only the high nibble of b[7] and the top two bits of b[8] are forced; the top two bits of
    // b[8] become binary 10, so the fourth group always starts with 8, 9, A or B.
    b[7] = (juce::uint8) ((b[7] & 0x0F) | 0x40);
    b[8] = (juce::uint8) ((b[8] & 0x3F) | 0x80);

    // The first three groups take b[0], b[4] and b[6] as their lowest byte, so bytes print
    // reversed within them: b[6] = 0x12 and b[7] = 0x4A give "4A12", and the nibble fixed in b[7]
    // leads the third group.
    const auto first = (unsigned) b[0] | ((unsigned) b[1] << 8) | ((unsigned) b[2] << 16) | ((unsigned) b[3] << 24);
    const auto second = (unsigned) b[4] | ((unsigned) b[5] << 8);
    const auto third = (unsigned) b[6] | ((unsigned) b[7] << 8);

    // The 36 characters and the terminator fit in 40.
    char text[40] {};
    std::snprintf (text, sizeof (text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                   first, second, third, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

juce::Component* createInput (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object)
{
    if (object == nullptr)
        return nullptr;

    auto input = std::make_unique<TextEditorExt>();
    InputSettings settings;

    ComponentSpec spec;
    builder.parseCommonProperties (spec, input.get(), view, object);
    // Set before the keys, so an "Input-Restriction" key can replace this limit.
    input->setInputRestrictions (maxInputLength, {});

    for (const auto& property : object->getProperties())
        applyKey (*input, settings, property.name.toString(), property.value);

    input->setColour (juce::TextEditor::outlineColourId, inputColour (settings.borderColour, settings.borderOpacity));
    input->setColour (juce::TextEditor::backgroundColourId, inputColour (settings.backgroundColour, settings.backgroundOpacity));
    input->setFont (settings.font);
    input->applyFontToAllText (settings.font);
    // The editor listens to its own changes.
    input->addListener (input.get());
    input->setEnabled (settings.enabled);
    ComponentBuilder::placeComponent (object, input.get(), view);

    if (settings.topLeft)
        input->setIndents (topLeftIndentX, topLeftIndentY);
    else
        input->setIndents (settings.leftIndent, (int) ((float) (input->getHeight() / 2) - settings.font.getHeight() * 0.5f));

    auto* added = ComponentBuilder::addToView (view, parent, std::move (input), true);
    // With a view, null is returned because the view now owns the input.
    return view != nullptr ? nullptr : added;
}
} // namespace sv
