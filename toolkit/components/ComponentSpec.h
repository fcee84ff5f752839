#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** The common keys of one component object, as the builder read them.
    Each set flag records that the component's own key was read, so that a
    merged "Style" supplies only what the component left unset. */
struct ComponentSpec final
{
    juce::String fullName;
    bool nameGiven = false;

    juce::String group;
    bool groupSet = false;

    juce::Colour colour;
    bool colourSet = false;
    bool colourGiven = false; ///< a key gave the colour: the component's own or a merged style's

    juce::Colour outlineColour;
    bool outlineColourSet = false;
    bool outlineColourGiven = false; ///< a key gave the outline colour, as for colourGiven

    juce::Rectangle<int> bounds;

    float backgroundOpacity = 1.0f;
    bool backgroundOpacitySet = false;

    float colourOpacity = 1.0f;
    bool colourOpacitySet = false;

    int borderRadius = 0;
    bool borderRadiusSet = false;

    int anchorFlags = 0;
    bool anchorTopSeen = false;
    bool anchorBottomSeen = false;
};
} // namespace sv
