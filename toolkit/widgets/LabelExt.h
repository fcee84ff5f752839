#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** The text field of a combo box: a label whose in-place editor opens at the
    label's own size, without JUCE's preliminary 10 x 10 sizing. JUCE's
    showEditor is not virtual, so the label's own mouse and focus handling
    is routed here; code that calls juce::Label::showEditor gets JUCE's. */
class LabelExt final : public juce::Label
{
public:
    using juce::Label::Label;

    /** Opens the in-place editor when none is open. */
    void showEditor();

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void focusGained (FocusChangeType cause) override;

protected:
    /** Keeps the keyboard focus in the label when its focused editor closes. */
    void editorAboutToBeHidden (juce::TextEditor* editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelExt)
};
} // namespace sv
