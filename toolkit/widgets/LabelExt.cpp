#include "toolkit/widgets/LabelExt.h"

namespace sv
{
namespace
{
// juce::Label keeps its editor and keyboard type private, and the editor has
// to be installed there for the label's own editing code to find it. An
// explicit instantiation may name private members, which gives us pointers
// to exactly these two and nothing more.
using EditorMember = std::unique_ptr<juce::TextEditor> juce::Label::*;
using KeyboardTypeMember = juce::TextInputTarget::VirtualKeyboardType juce::Label::*;

EditorMember editorMember();
KeyboardTypeMember keyboardTypeMember();

template <EditorMember editor, KeyboardTypeMember keyboardType>
struct LabelInternals
{
    friend EditorMember editorMember() { return editor; }
    friend KeyboardTypeMember keyboardTypeMember() { return keyboardType; }
};

template struct LabelInternals<&juce::Label::editor, &juce::Label::keyboardType>;
} // namespace

void LabelExt::showEditor()
{
    auto& editor = this->*editorMember();

    if (editor != nullptr)
        return;

    // JUCE sizes the new editor to 10 x 10 first, which makes it lay out and
    // scroll its text for that size before resized() gives it the label's.
    editor.reset (createEditorComponent());
    addAndMakeVisible (editor.get());
    editor->setText (getText(), false);
    editor->setKeyboardType (this->*keyboardTypeMember());
    editor->addListener (this);
    editor->grabKeyboardFocus();

    if (editor == nullptr) // a focus callback may have closed it
        return;

    editor->setHighlightedRegion ({ 0, getText().length() });

    resized();
    repaint();

    editorShown (editor.get());

    enterModalState (false);
    editor->grabKeyboardFocus();
}
void LabelExt::editorAboutToBeHidden (juce::TextEditor* editor)
{
    // Deleting the focused editor would leave nothing focused, and the combo
    // box would then take the change of its text for one made by code.
    if (editor != nullptr && editor->hasKeyboardFocus (true))
        grabKeyboardFocus();

    juce::Label::editorAboutToBeHidden (editor);
}

// The conditions under which juce::Label opens its editor; its own handler
// then finds the editor open and does nothing more.
void LabelExt::mouseUp (const juce::MouseEvent& e)
{
    if (isEditableOnSingleClick() && isEnabled() && contains (e.getPosition())
        && ! (e.mouseWasDraggedSinceMouseDown() || e.mods.isPopupMenu()))
        showEditor();

    juce::Label::mouseUp (e);
}

void LabelExt::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEditableOnDoubleClick() && isEnabled() && ! e.mods.isPopupMenu())
        showEditor();

    juce::Label::mouseDoubleClick (e);
}

void LabelExt::focusGained (FocusChangeType cause)
{
    if (isEditableOnSingleClick() && isEnabled() && cause == focusChangedByTabKey)
        showEditor();

    juce::Label::focusGained (cause);
}
} // namespace sv
