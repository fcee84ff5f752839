/*
 * Implements the text input's behaviour: text changes and the Return key go to actions looked up
 * by name in ActionRegistry, each called with a pointer to a copy of the text. With onChangeDelay
 * set, a change is only recorded and a 50 ms timer polls until the text has rested that long.
 * Hiding the input, or a later tick, reports it through reportPendingChange, which stops the timer
 * and clears the flag before calling, so each pending change is reported once. Painting draws the
 * rounded background under the text, and the outline and hint over it.
 */
#include "toolkit/widgets/TextEditorExt.h"

#include "toolkit/core/ActionRegistry.h"

namespace sv
{
namespace
{
// The tempo field is read by whoever needs it; its edits report nothing.
const juce::String silentInputName ("Input.BPM");

const juce::Colour hintColour (0x80FFFFFF);
constexpr float outlineThickness = 2.0f;
constexpr int hintLeft = 10;
} // namespace

TextEditorExt::TextEditorExt() = default;

TextEditorExt::~TextEditorExt()
{
    // A delayed change dies with the input: no tick may reach it any more.
    stopTimer();
    changePending = false;
}

void TextEditorExt::setChangeAction (const juce::String& actionName)
{
    // The name is captured by value and the action is looked up at each change, so an action
    // registered after this call is still found.
    onTextChange = [this, actionName] { handleTextChange (actionName); };
}

void TextEditorExt::setEnterAction (const juce::String& actionName)
{
    enterCallback = [this, actionName] { handleReturnKey (actionName); };
}

void TextEditorExt::handleTextChange (const juce::String& actionName)
{
    // Each further change restarts the wait: lastChangeMs moves forward and the latest action name
    // replaces the earlier one.
    if (onChangeDelay > 0.0f)
    {
        lastChangeMs = juce::Time::getMillisecondCounterHiRes();
        pendingActionName = actionName;
        changePending = true;
        startTimer (changeTimerPeriodMs);
        return;
    }

    reportChange (actionName);
}

void TextEditorExt::reportChange (const juce::String& actionName)
{
    const auto action = ActionRegistry::getAction (actionName);

    // A name with no registered action is skipped without any report.
    if (! action || getName() == silentInputName)
        return;

    auto text = getText();
    // The action gets a pointer to this local copy, valid only during the call.
    action (&text);
}

void TextEditorExt::reportPendingChange()
{
    // Stopping first also ends a timer left running with nothing pending.
    stopTimer();

    if (! changePending)
        return;

    changePending = false;
    reportChange (pendingActionName);
}

void TextEditorExt::timerCallback()
{
    // Example: with onChangeDelay 300, a change at 1000 ms is held at every tick before 1300 ms
    // and reported at the first tick at or after it.
    if (changePending && juce::Time::getMillisecondCounterHiRes() - lastChangeMs < (double) onChangeDelay)
        return;

    reportPendingChange();
}

void TextEditorExt::visibilityChanged()
{
    // A hidden input reports what was typed at once rather than keep a timer.
    if (! isVisible())
        reportPendingChange();
}

void TextEditorExt::handleReturnKey (const juce::String& actionName)
{
    const auto action = ActionRegistry::getAction (actionName);

    if (! action)
        return;

    // Copied before clearing, so the action still receives what was typed.
    auto text = getText();

    if (clearInputOnEnter)
        clear();

    action (&text);
}

void TextEditorExt::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), (float) borderRadius);
}

void TextEditorExt::drawOutline (juce::Graphics& g)
{
    // A read-only or disabled input always keeps the plain outline colour.
    const auto focused = hasKeyboardFocus (true) && ! isReadOnly() && isEnabled();
    g.setColour (findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), (float) borderRadius, outlineThickness);
}

void TextEditorExt::paintOverChildren (juce::Graphics& g)
{
    drawOutline (g);

    if (hint.isNotEmpty() && getTotalNumChars() == 0)
    {
        g.setColour (hintColour);
        g.drawFittedText (hint, juce::Rectangle<int> (hintLeft, 0, getWidth(), getHeight()),
                          juce::Justification::centredLeft, 1, 0.0f);
    }
}

void TextEditorExt::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
}

void TextEditorExt::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
}

void TextEditorExt::returnPressed()
{
    // Return never starts a new line here: it submits the text to "OnEnter".
    // Listeners get no return message, as before.
    if (enterCallback)
        enterCallback();
}

void TextEditorExt::escapePressed()
{
    // Escape takes the focus from every component, so the outline returns to its unfocused colour.
    juce::Component::unfocusAllComponents();
}

void TextEditorExt::textEditorTextChanged (juce::TextEditor& editor)
{
    // Shows or hides the hint.
    if (editor.getName().equalsIgnoreCase (getName()))
        repaint();
}

void TextEditorExt::actionListenerCallback (const juce::String&)
{
}
} // namespace sv
