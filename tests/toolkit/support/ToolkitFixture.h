#pragma once

#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/views/ViewManager.h"

#include <gtest/gtest.h>

namespace sv::test
{
/** A view that counts the calls of its two own operations. */
struct TestView final : ViewComponent
{
    void viewShown() override { ++shownCount; }
    void resetView() override { ++resetCount; }

    int shownCount = 0;
    int resetCount = 0;
};

/** The host's embedded set, and the relay's (linked into the tests as well). */
EmbeddedResources hostResources();
EmbeddedResources relayResources();

/** Parses a JSON object text (single quotes allowed for readability: they are
    turned into double quotes). */
juce::var json (const juce::String& text);
juce::DynamicObject::Ptr object (const juce::String& text);

/** A square icon (view box 0 0 10 10, filled completely) as a drawable. */
std::unique_ptr<juce::Drawable> squareIcon();

/** Renders a component into an image of its size. */
juce::Image render (juce::Component& component);

/** Fresh toolkit services for each test: resource manager, builder and view
    manager, an empty configuration, no embedded set, a style given as JSON.
    Everything is released again, views before the stores they use. */
class ToolkitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Files a style text ("Global" values, "Component" styles) with the resources. */
    void addStyle (const juce::String& jsonText);

    /** Builds one component object into the view; returns the factory's result. */
    juce::Component* build (const juce::String& componentJson);

    /** A view that knows every name ("test" views), for the view manager's hook. */
    void useTestViews();

    /** Loads a developer's resource folder as a deliverable does at start-up:
        styles, icons and fonts, the types, then every view with test views. */
    void loadResourceFolder (const juce::File& folder);

    ResourceManager* resources = nullptr;
    ComponentBuilder* builder = nullptr;
    ViewManager* views = nullptr;
    std::unique_ptr<TestView> view;
};
} // namespace sv::test
