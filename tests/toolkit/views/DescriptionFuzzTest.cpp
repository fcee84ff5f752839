// Random and mutated view descriptions and styles, for a bounded number of
// rounds: loading must build what it can and never crash or hang.
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/resources/JsonText.h"

namespace sv::test
{
namespace
{
class DescriptionGenerator final
{
public:
    explicit DescriptionGenerator (juce::int64 seed) : random (seed) {}

    juce::String description()
    {
        switch (random.nextInt (10))
        {
            case 0:  return deepNesting();
            case 1:  return mutated (view (0));
            case 2:  return juce::JSON::toString (value (0), true).substring (0, random.nextInt (400));
            default: return juce::JSON::toString (random.nextBool() ? view (0) : style(), true);
        }
    }

    /** A parsed description as it may never come from text (infinite numbers). */
    juce::var document() { return random.nextBool() ? view (0) : style(); }

private:
    juce::var view (int depth)
    {
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty ("Name", pick ({ "Main", "Win", "A", "" }));
        object->setProperty ("Type", pick ({ "Main", "main", "Window", 7 }));
        object->setProperty ("Width", number());
        object->setProperty ("Height", number());
        object->setProperty ("BackgroundColor", pick ({ "PrimaryBackgroundColor", "Self", "#123456", juce::var() }));
        object->setProperty ("Resizeable-Vertical", pick ({ true, "yes", 1 }));
        object->setProperty (pick ({ "Component", "component" }).toString(), components (depth));

        juce::DynamicObject::Ptr root (new juce::DynamicObject());
        root->setProperty ("View", random.nextInt (8) == 0 ? value (depth) : juce::var (object.get()));

        if (random.nextBool())
            root->setProperty ("Global", style()["Global"]);

        return root.get();
    }

    juce::var style()
    {
        juce::DynamicObject::Ptr global (new juce::DynamicObject());
        global->setProperty ("PrimaryBackgroundColor", pick ({ "#1D1734", "PrimaryBackgroundColor", 5 }));
        global->setProperty ("Self", "Self");
        global->setProperty ("Nested", value (1));

        juce::DynamicObject::Ptr styleObject (new juce::DynamicObject());
        styleObject->setProperty ("Type", pick ({ "S1", "S2" }));
        styleObject->setProperty ("Style", pick ({ "S1", "S2", "S3" }));
        styleObject->setProperty ("Component", components (3));

        juce::DynamicObject::Ptr root (new juce::DynamicObject());
        root->setProperty ("Global", random.nextInt (6) == 0 ? value (2) : juce::var (global.get()));
        root->setProperty ("Component", random.nextInt (6) == 0 ? value (2) : juce::var (styleObject.get()));
        return root.get();
    }

    juce::var components (int depth)
    {
        if (depth > 4 || random.nextInt (6) == 0)
            return value (depth + 1);

        juce::Array<juce::var> list;

        for (int i = random.nextInt (6); --i >= 0;)
            list.add (random.nextInt (8) == 0 ? value (depth + 1) : component (depth + 1));

        return list;
    }

    juce::var component (int depth)
    {
        static const juce::StringArray keys { "Type", "Name", "X", "Y", "Width", "Height", "Style", "Group", "Color",
                                              "Outline-Color", "Background-Opacity", "Color-Opacity", "Border-Radius",
                                              "Anchor-Top", "Anchor-Bottom", "Component", "Text", "Color-Darker",
                                              "Justification", "Opacity", "Font-Height", "Font-Weight", "Font-Kerning",
                                              "Visible", "File", "Gradient", "type", "x" };
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty ("Type", pick ({ "SVG", "Text", "Box", "Unknown", "svg" }));

        for (int i = random.nextInt (10); --i >= 0;)
        {
            const auto key = keys[random.nextInt (keys.size())];

            if (key == "Component")
                object->setProperty (key, components (depth));
            else if (key == "Gradient")
                object->setProperty (key, gradient());
            else if (key == "X" || key == "x")
                object->setProperty (key, random.nextBool() ? number() : pick ({ "A.", "Main.x", "1.5", "..." }));
            else
                object->setProperty (key, random.nextInt (3) == 0 ? value (depth) : number());
        }

        return object.get();
    }

    juce::var gradient()
    {
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        juce::Array<juce::var> stops;

        for (int i = random.nextInt (4); --i >= 0;)
        {
            juce::DynamicObject::Ptr stop (new juce::DynamicObject());
            stop->setProperty ("Color", pick ({ "FF8A28", "#80FFFFFF", "zz", 3 }));
            stop->setProperty ("Percentage", number());
            stops.add (random.nextInt (5) == 0 ? value (3) : juce::var (stop.get()));
        }

        object->setProperty ("Color", stops);
        return random.nextInt (5) == 0 ? value (3) : juce::var (object.get());
    }

    juce::var value (int depth)
    {
        switch (random.nextInt (depth > 5 ? 4 : 6))
        {
            case 0:  return number();
            case 1:  return pick ({ "", "Square", "PrimaryTextColor", "<version>", "false", "Centered" });
            case 2:  return random.nextBool();
            case 3:  return {};
            case 4:  return juce::Array<juce::var> { value (depth + 1), value (depth + 1) };
            default: return component (depth + 1);
        }
    }

    juce::var number()
    {
        switch (random.nextInt (6))
        {
            case 0:  return 1.0e300 * (random.nextBool() ? 1 : -1);
            case 1:  return std::numeric_limits<double>::infinity();
            case 2:  return -random.nextInt (1000);
            case 3:  return (juce::int64) random.nextInt64();
            default: return random.nextDouble() * 600.0;
        }
    }

    juce::var pick (std::initializer_list<juce::var> choices)
    {
        return *(choices.begin() + random.nextInt ((int) choices.size()));
    }

    juce::String deepNesting()
    {
        const auto depth = random.nextInt (5000);
        return "{\"View\": {\"Component\": " + juce::String::repeatedString ("[{\"Type\": \"Text\", \"Component\": ", depth);
    }

    juce::String mutated (const juce::var& original)
    {
        auto text = juce::JSON::toString (original, true);

        for (int i = random.nextInt (8); --i >= 0 && text.isNotEmpty();)
        {
            const auto at = random.nextInt (text.length());
            text = text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) random.nextInt (128)) + text.substring (at + 1);
        }

        return text;
    }

    juce::Random random;
};

class DescriptionFuzzTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        builder->registerTypes();
        builder->storeIcon ("Square", squareIcon());
        builder->registerType ("Box", [] (ComponentBuilder& b, ViewComponent* v, juce::Component* parent, juce::DynamicObject::Ptr o)
        {
            auto box = std::make_unique<juce::Component>();
            ComponentSpec spec;
            b.parseCommonProperties (spec, box.get(), v, o);
            box->setName (spec.fullName);
            return ComponentBuilder::addToView (v, parent, std::move (box), true);
        });
    }

    void freshViewManager()
    {
        ProcessWide<ViewManager>::destroy();
        views = &ProcessWide<ViewManager>::create();
        useTestViews();
    }
};

TEST_F (DescriptionFuzzTest, RandomDescriptionsBuildWhatTheyCan)
{
    // Fixed seeds keep every run the same; more rounds only take longer.
    constexpr auto rounds = 1500;
    constexpr juce::int64 seed = 0x5eed;
    DescriptionGenerator generator (seed);

    for (int round = 0; round < rounds; ++round)
    {
        if (round % 50 == 0)
        {
            freshViewManager();
            ProcessWide<ResourceManager>::destroy();
            resources = &ProcessWide<ResourceManager>::create();
        }

        const auto document = round % 2 == 0 ? parseJsonText (generator.description()) : generator.document();
        resources->addJsonDocument (document);
        views->loadView (document);
    }

    // What was built also lays out and paints (a clipped part of it).
    freshViewManager();
    ViewManager::setMainContentComponent (view.get());
    views->loadAllViews();

    for (const auto& document : resources->getJsonList ("View"))
    {
        const auto name = document["View"]["Name"].toString();

        if (auto* record = views->showView (name))
        {
            record->view->setSize (juce::jmin (record->view->getWidth(), 300), juce::jmin (record->view->getHeight(), 300));
            record->view->createComponentSnapshot ({ 0, 0, 50, 50 });
        }
    }
}
} // namespace
} // namespace sv::test
