#pragma once

#include "toolkit/widgets/ComboLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** The combo box of a "Combo" description: a JUCE combo box that carries its
    own look-and-feel for its whole life, remembers its "OnChange" action and
    knows whether the mouse is over it. */
class ComboBoxExt final : public juce::ComboBox
{
public:
    ComboBoxExt();

    /** Detaches the look-and-feel before it is destroyed with the box. */
    ~ComboBoxExt() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** True while the mouse is over the box (or its text field). */
    bool isHovered() const noexcept { return hovered; }

    /** The look-and-feel that the "Combo" factory sets up and attaches. */
    ComboLookAndFeel& getComboLookAndFeel() noexcept { return lookAndFeel; }

    /** The action that the view runs, with this box, when the user changes it. */
    juce::String onChangeAction;

private:
    bool hovered = false;
    ComboLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxExt)
};
} // namespace sv
