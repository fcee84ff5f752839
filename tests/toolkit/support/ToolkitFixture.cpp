/*
 * Test helpers for the toolkit: accessors for the two linked embedded resource sets, JSON parsing
 * that accepts single quotes, a square icon, and snapshots of components. The ToolkitTest fixture
 * creates the process-wide resource manager, component builder and view manager in SetUp and
 * destroys them in reverse order in TearDown.
 */
#include "tests/toolkit/support/ToolkitFixture.h"

#include "toolkit/config/ConfigStore.h"
#include "toolkit/core/ProcessWide.h"

#include <HostResources.h>
#include <RelayResources.h>

namespace sv::test
{
EmbeddedResources hostResources()
{
    return { HostResources::getNamedResource, HostResources::namedResourceList, HostResources::namedResourceListSize };
}

EmbeddedResources relayResources()
{
    return { RelayResources::getNamedResource, RelayResources::namedResourceList, RelayResources::namedResourceListSize };
}

juce::var json (const juce::String& text)
{
    // Every single quote becomes a double quote, so {'A': 'x'} parses as {"A": "x"}; an apostrophe
    // inside a value is converted as well.
    return juce::JSON::parse (text.replaceCharacter ('\'', '"'));
}

juce::DynamicObject::Ptr object (const juce::String& text)
{
    // Yields a null pointer when the text is not a JSON object, such as an array or text that
    // fails to parse.
    return json (text).getDynamicObject();
}

std::unique_ptr<juce::Drawable> squareIcon()
{
    const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect x="0" y="0" width="10" height="10" fill="#123456"/></svg>)";
    return juce::Drawable::createFromImageData (svg, std::strlen (svg));
}

juce::Image render (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

void ToolkitTest::SetUp()
{
    // The configuration and embedded set are cleared before the services are created, so a test
    // never sees what an earlier test left behind.
    ConfigStore::release();
    setEmbeddedResources ({});
    resources = &ProcessWide<ResourceManager>::create();
    builder = &ProcessWide<ComponentBuilder>::create();
    views = &ProcessWide<ViewManager>::create();
    view = std::make_unique<TestView>();
    view->setBounds (0, 0, 400, 300);
}

void ToolkitTest::TearDown()
{
    // The view goes first, and the main content is cleared, before the managers it may refer to
    // are destroyed.
    view.reset();
    ViewManager::setMainContentComponent (nullptr);
    ProcessWide<ViewManager>::destroy();
    ProcessWide<ComponentBuilder>::destroy();
    ProcessWide<ResourceManager>::destroy();
    ConfigStore::release();
    setEmbeddedResources ({});
}

void ToolkitTest::addStyle (const juce::String& jsonText)
{
    resources->addJsonDocument (json (jsonText));
}

void ToolkitTest::loadResourceFolder (const juce::File& folder)
{
    ConfigStore::instance().set ("LOCATION_OF_RESOURCE_FOLDER", folder.getFullPathName());
    resources->loadResources();
    builder->registerTypes();
    useTestViews();
    views->loadAllViews();
}

juce::Component* ToolkitTest::build (const juce::String& componentJson)
{
    return builder->createComponent (view.get(), nullptr, object (componentJson));
}

void ToolkitTest::useTestViews()
{
    views->setCreateViewHook ([] (const juce::String&) -> ViewComponent* { return new TestView(); });
}
} // namespace sv::test
