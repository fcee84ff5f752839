#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
class ComponentBuilder;
class ViewComponent;

/** A "LoadingSpinner": the look-and-feel's spinning-wait animation in one
    colour. It is built hidden with its timer stopped; whoever shows it
    starts the timer, whose ticks repaint the current frame. */
class LoadingSpinner final : public juce::Component,
                             public juce::Timer,
                             public juce::ActionListener
{
public:
    LoadingSpinner();
    ~LoadingSpinner() override;

    /** Draws the frame of the moment over the whole component. */
    void paint (juce::Graphics& g) override;

    /** Repaints, to show the next frame. */
    void timerCallback() override;

    /** Nothing: the spinner listens to no messages yet. */
    void actionListenerCallback (const juce::String& message) override;

    /** "Color" with the alpha of "Color-Opacity". */
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadingSpinner)
};

/** The "LoadingSpinner" factory: a hidden spinner with its timer stopped,
    added to the parent (or the view) and handed to the view. */
juce::Component* createLoadingSpinner (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);
} // namespace sv
