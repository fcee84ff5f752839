#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
class ComponentBuilder;
class ViewComponent;

/** A "Container": groups the components nested in it and paints a rounded
    panel over them (a top band, a fill and a 1-pixel outline). Within a
    "Group" of buttons and containers only the group's outer corners are
    rounded; the group layout sets the two flags after the view is built. */
class ContainerComponent final : public juce::Component
{
public:
    ContainerComponent();
    ~ContainerComponent() override;

    /** The band, then the dimmed fill, then the outline, over the children. */
    void paintOverChildren (juce::Graphics& g) override;

    /** The "Group" name; empty for none. */
    juce::String group;

    /** "Color" with the alpha of "Background-Opacity". */
    juce::Colour fillColour;

    /** "Outline-Color" with the alpha of "Color-Opacity". */
    juce::Colour outlineColour;

    /** "Border-Radius", in whole pixels. */
    float borderRadius = 0.0f;

    /** "Background-Fill-Top-Color"; the band is drawn only when the key was given. */
    juce::Colour fillTopColour;
    bool hasFillTop = false;

    /** "Background-Fill-Top-Opacity": the alpha of the band. */
    float fillTopOpacity = 1.0f;

    /** "Background-Fill-Top-Amount": the height of the band in pixels. */
    int fillTopAmount = 0;

    /** First member of its group (or in none): the left corners are rounded. */
    bool firstInGroup = true;

    /** Last member of its group (or in none): the right corners are rounded. */
    bool lastInGroup = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContainerComponent)
};

/** The "Container" factory: builds the nested components, then adds the
    container, visible, to the top of the view (also when a parent is given)
    and hands it to the view. Returns null; without a view it builds nothing. */
juce::Component* createContainer (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);
} // namespace sv
