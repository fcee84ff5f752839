#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv::test
{
/** Real mouse events at the component's centre. */
juce::MouseEvent mouseEventFor (juce::Component& component);
void hover (juce::Component& target);
void press (juce::Component& target);
void release (juce::Component& target);
void leave (juce::Component& target);
void click (juce::Component& target);
} // namespace sv::test
