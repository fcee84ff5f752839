#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sv
{
/** The text input of JSON-described views: a JUCE text editor that paints its
    own rounded background and outline, shows a hint while it is empty and
    reports its text to named actions. Message thread only. */
class TextEditorExt final : public juce::TextEditor,
                            public juce::TextEditor::Listener,
                            public juce::Timer,
                            public juce::ActionListener
{
public:
    TextEditorExt();
    ~TextEditorExt() override;

    /** Makes each text change run handleTextChange with the action name. */
    void setChangeAction (const juce::String& actionName);

    /** Makes the Return key run handleReturnKey with the action name. */
    void setEnterAction (const juce::String& actionName);

    /** Reports a text change to the action registered under the name (looked
        up now): at once, or, with a delay, once the text has rested that long. */
    void handleTextChange (const juce::String& actionName);

    /** Calls the action registered under the name (looked up now) with a copy
        of the text, clearing the input first when clearInputOnEnter is set. */
    void handleReturnKey (const juce::String& actionName);

    /** The outline: the focused colour while the editable input has the focus. */
    void drawOutline (juce::Graphics& g);

    /** True while a delayed change waits to be reported. */
    bool hasPendingChange() const noexcept { return changePending; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void returnPressed() override;
    void escapePressed() override;
    void visibilityChanged() override;

    void textEditorTextChanged (juce::TextEditor& editor) override;
    void timerCallback() override;
    void actionListenerCallback (const juce::String& message) override;

    /** Runs on Return (see setEnterAction); empty when the entry names no "OnEnter". */
    std::function<void()> enterCallback;

    /** Milliseconds that the text must rest before a change is reported; 0 reports each change at once. */
    float onChangeDelay = 0.0f;

    /** Millisecond counter at the latest delayed change. */
    double lastChangeMs = 0.0;

    bool clearInputOnEnter = false;

    /** Drawn in half-transparent white while the input is empty. */
    juce::String hint;

    /** Corner radius of the background and the outline. */
    int borderRadius = 0;

    /** Period of the timer that waits out onChangeDelay. */
    static constexpr int changeTimerPeriodMs = 50;

private:
    void reportChange (const juce::String& actionName);
    void reportPendingChange();

    juce::String pendingActionName;
    bool changePending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextEditorExt)
};
} // namespace sv
