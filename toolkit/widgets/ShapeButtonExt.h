#pragma once

#include "toolkit/components/IconSpec.h"
#include "toolkit/components/ShowingWatcher.h"
#include "toolkit/core/NameKey.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <vector>

namespace sv
{
class ComponentBuilder;
class ViewComponent;

/** The "Button" component: a shape button whose whole look (fill, outline,
    checkbox, icon, text, spinner) is drawn by its own code. One class serves
    push buttons, toggles, checkboxes and busy buttons. Message thread only. */
class ShapeButtonExt final : public juce::ShapeButton,
                             public juce::TextEditor::Listener,
                             public juce::Timer,
                             public juce::Button::Listener,
                             public juce::ActionListener
{
public:
    /** A shape button named name, with normalColour as its fill while off and
        overColour as its fill while on. */
    ShapeButtonExt (const juce::String& name, juce::Colour normalColour, juce::Colour overColour);
    ~ShapeButtonExt() override;

    /** Keeps the button disabled until an input of that name reports text. */
    void addRequiredInput (const juce::String& name);

    /** The click body: spinner, remembered state, flag, then the action with the view. */
    void handleClick (ViewComponent* view);

    /** JUCE's setShape, keeping the shape (moved to the origin when resized
        to fit) that the button fills and outlines. */
    void setShape (const juce::Path& newShape, bool resizeNowToFitThisShape, bool maintainShapeProportions, bool hasDropShadow);

    /** The shape as the button draws it, in its own coordinates. */
    const juce::Path& getShape() const noexcept { return shape; }

    /** The key of the remembered state and of the flag: the name after its
        first ".", or the whole name when it has none. */
    juce::String getSettingKey() const;

    /** Whether the busy button is spinning: from its click until it is hidden.
        Its repaint timer runs only while it is also showing. */
    bool isSpinning() const;

    void visibilityChanged() override;
    void paintOverChildren (juce::Graphics& g) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}
    void actionListenerCallback (const juce::String&) override {}

    /** The spinner's square, in the button's coordinates. */
    juce::Rectangle<int> getSpinnerArea() const;

    bool drawOutline = false;
    bool fillButton = false;
    bool isCheckbox = false;
    bool rememberState = false;
    juce::DrawableComposite* checkIcon = nullptr; ///< owned by the builder's icon registry
    juce::Colour checkColour;
    juce::Colour disabledFontColour;
    juce::Colour outlineColour;
    juce::Colour toggleColour;
    juce::Colour toggleIconColour;
    juce::Colour toggleTextColour;
    juce::Colour spinnerColour;
    float borderRadius = 0.0f;
    juce::String group;
    bool loadingSpinner = false;
    IconSpec iconSpec;
    bool setting = false;
    int textJustification = juce::Justification::centred;
    std::function<void (void*)> onClickAction;
    juce::String text;
    juce::Font font;
    int fontHeight = -1;
    juce::Colour fillColour { 0xFFFFFFFF };
    juce::Colour toggledFillColour { 0xFFFFFFFF };
    juce::Colour fontColour;
    bool fontColourSet = false;
    bool hovered = false;
    std::vector<juce::String> requiredInputs;
    std::map<NameKey, int> requiredLengths;

    /** The spinner's period in milliseconds. */
    static constexpr int spinnerIntervalMs = 16;

private:
    void updateSpinnerTimer();

    juce::Path shape;
    bool spinning = false;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeButtonExt)
};

/** The "Button" factory: builds, configures and adds one ShapeButtonExt. */
juce::Component* createButton (ComponentBuilder& builder, ViewComponent* view, juce::Component* parent, juce::DynamicObject::Ptr object);

/** The fill of a highlighted, not pressed button after the deliverable's own
    step: the host keeps it, the relay brightens it. Each deliverable links its
    own definition. */
juce::Colour highlightedFill (juce::Colour fill);
} // namespace sv
