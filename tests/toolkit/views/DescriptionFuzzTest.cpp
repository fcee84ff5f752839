// Random and mutated view descriptions and styles, for a bounded number of
// rounds: loading must build what it can and never crash or hang, keep every
// component within the clamped coordinates, and build the same text the same
// way each time.
#include "tests/toolkit/support/ToolkitFixture.h"
#include "toolkit/components/DescriptionValues.h"
#include "toolkit/config/SettingsStore.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/core/StateStore.h"
#include "toolkit/resources/JsonText.h"

#include <typeinfo>

namespace sv::test
{
namespace
{
class DescriptionGenerator final
{
public:
    // The seed fixes the whole sequence of draws, so every run produces the same descriptions in
    // the same order.
    explicit DescriptionGenerator (juce::int64 seed) : random (seed) {}

    juce::String description()
    {
        // Ten equally likely cases: one deeply nested unclosed text, one mutated view, one
        // truncated random value, and seven well-formed view or style texts through the default.
        switch (random.nextInt (10))
        {
            case 0:  return deepNesting();
            case 1:  return mutated (view (0));
            // Cuts the serialized value at a random length from 0 to 399 characters, so longer
            // texts usually end in the middle of a token.
            case 2:  return juce::JSON::toString (value (0), true).substring (0, random.nextInt (400));
            default: return juce::JSON::toString (random.nextBool() ? view (0) : style(), true);
        }
    }

    /** A parsed description as it may never come from text (infinite numbers). */
    juce::var document() { return random.nextBool() ? view (0) : style(); }

private:
    // Builds a {"View": ...} document whose fields mix valid, miscased, empty and wrongly typed
    // values; depth is passed on to the components and stray values.
    juce::var view (int depth)
    {
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty ("Name", pick ({ "Main", "Win", "A", "" }));
        object->setProperty ("Type", pick ({ "Main", "main", "Window", 7 }));
        object->setProperty ("Width", number());
        object->setProperty ("Height", number());
        object->setProperty ("BackgroundColor", pick ({ "PrimaryBackgroundColor", "Self", "#123456", juce::var() }));
        object->setProperty ("Resizeable-Vertical", pick ({ true, "yes", 1 }));
        // The component list key is sometimes lower-case.
        object->setProperty (pick ({ "Component", "component" }).toString(), components (depth));

        juce::DynamicObject::Ptr root (new juce::DynamicObject());
        // One view in eight is a random value instead of an object.
        root->setProperty ("View", random.nextInt (8) == 0 ? value (depth) : juce::var (object.get()));

        // Half of the views carry their own Global block, taken from a freshly generated style.
        if (random.nextBool())
            root->setProperty ("Global", style()["Global"]);

        return root.get();
    }

    // A style document: Global values that include a name mapped to itself and a nested value, and
    // a Component block whose Type and Style name S1, S2 or S3.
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
        // One time in six, each of the two blocks is a random value rather than an object.
        root->setProperty ("Global", random.nextInt (6) == 0 ? value (2) : juce::var (global.get()));
        root->setProperty ("Component", random.nextInt (6) == 0 ? value (2) : juce::var (styleObject.get()));
        return root.get();
    }

    juce::var components (int depth)
    {
        // Past depth 4, and one time in six, a random value stands in for the list.
        if (depth > 4 || random.nextInt (6) == 0)
            return value (depth + 1);

        juce::Array<juce::var> list;

        // The list has 0 to 5 entries, and one entry in eight is a random value.
        for (int i = random.nextInt (6); --i >= 0;)
            list.add (random.nextInt (8) == 0 ? value (depth + 1) : component (depth + 1));

        return list;
    }

    juce::var component (int depth)
    {
        // Keys every component may get, including the lower-case variants type and x.
        static const juce::StringArray commonKeys { "Type", "Name", "X", "Y", "Width", "Height", "Style", "Group", "Color",
                                                    "Outline-Color", "Background-Opacity", "Color-Opacity", "Border-Radius",
                                                    "Anchor-Top", "Anchor-Bottom", "Component", "Text", "Color-Darker",
                                                    "Justification", "Opacity", "Font-Height", "Font-Weight", "Font-Kerning",
                                                    "Visible", "File", "Gradient", "type", "x" };
        // The widget types' own keys, each type's list drawn from more often
        // for its own type but offered to every type.
        static const juce::StringArray buttonKeys { "Option", "Toggle", "LoadingSpinner", "Remember-State", "Icon", "OnClick",
                                                    "Default-State", "FillButton", "DrawOutline", "Toggle-Color", "Toggle-Icon-Color",
                                                    "Toggle-Text-Color", "Spinner-Color", "Setting", "Font-Alignment", "Font-Color",
                                                    "Disabled-Font-Color", "Disabled-Font-Opacity", "Border-Opacity", "Tooltip" };
        static const juce::StringArray inputKeys { "Hint", "Input-Restriction", "OnChangeTimer", "OnChange", "OnEnter", "Multiline",
                                                   "Enabled", "Read-Only", "ClearInputOnEnter", "IndentX", "Border-Color",
                                                   "Background-Color", "Option", "Justification", "Text" };
        static const juce::StringArray comboKeys { "Menu-Item", "Editable", "Popup-Color", "Font-Color", "Background-Color", "OnChange" };
        static const juce::StringArray containerKeys { "Background-Fill-Top-Color", "Background-Fill-Top-Opacity",
                                                       "Background-Fill-Top-Amount", "Group", "Border-Radius" };

        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        // Button, Input, Combo and Container appear twice, so they are drawn more often;
        // lower-case and unknown types are mixed in.
        const auto type = pick ({ "SVG", "Text", "Box", "Unknown", "svg", "Input", "Button", "button", "Combo", "Container",
                                  "LoadingSpinner", "Button", "Input", "Combo", "Container" }).toString();
        object->setProperty ("Type", type);

        // Only Button is matched ignoring case, so "button" gets the button keys, while "svg",
        // "Text" and the other types fall back to the common keys.
        const auto& ownKeys = type.equalsIgnoreCase ("Button") ? buttonKeys
                            : type == "Input"                  ? inputKeys
                            : type == "Combo"                  ? comboKeys
                            : type == "Container"              ? containerKeys
                                                               : commonKeys;
        // Each extra key comes, one time in five each, from the button, input or combo lists, from
        // the type's own list, or from the common list.
        const auto keyFrom = [this, &ownKeys]
        {
            switch (random.nextInt (5))
            {
                case 0:  return buttonKeys[random.nextInt (buttonKeys.size())];
                case 1:  return inputKeys[random.nextInt (inputKeys.size())];
                case 2:  return comboKeys[random.nextInt (comboKeys.size())];
                case 3:  return ownKeys[random.nextInt (ownKeys.size())];
                default: return commonKeys[random.nextInt (commonKeys.size())];
            }
        };

        // Most components are placed and named, so that bounds and references count.
        object->setProperty ("Name", pick ({ "A", "B", "Name", "Code", "A~B", "Label", "" }));
        // X is a number half the time; otherwise it is a reference-like text such as "Name.x" or a
        // malformed one such as "...".
        object->setProperty ("X", random.nextBool() ? number() : pick ({ "A.", "B.", "Name.x", "Label.", "1.5", "..." }));
        object->setProperty ("Y", number());
        object->setProperty ("Width", number());
        object->setProperty ("Height", number());

        // Adds 0 to 11 extra keys; a key that is drawn twice keeps its last value.
        for (int i = random.nextInt (12); --i >= 0;)
        {
            const auto key = keyFrom();
            object->setProperty (key, keyValue (key, depth));
        }

        return object.get();
    }

    juce::var keyValue (const juce::String& key, int depth)
    {
        // One value in five ignores its key and is random, so every key also receives wrongly
        // typed input.
        if (random.nextInt (5) == 0)
            return value (depth);

        if (key == "Component")            return components (depth);
        if (key == "Gradient")             return gradient();
        if (key == "Menu-Item")            return menu (depth);
        if (key == "Icon")                 return icon();
        if (key == "X" || key == "x")      return random.nextBool() ? number() : pick ({ "A.", "Main.x", "1.5", "..." });
        if (key == "Name")                 return pick ({ "A", "B", "Name", "Code", "A~B", "", 7 });
        if (key == "Group")                return pick ({ "Row", "row", "Tabs", "", 3 });
        if (key == "Option")               return pick ({ "Checkbox", "checkbox", "Password", "Require:Name~Code", "Require:Name~Name",
                                                          "Require:Label", "require:Nowhere", "Require:", "Require:~", "Sideways", 1 });
        if (key == "Toggle" || key == "FillButton" || key == "DrawOutline" || key == "Read-Only" || key == "Enabled")
            return pick ({ "true", "TRUE", "false", "1", 1, true, "maybe" });
        if (key == "Input-Restriction")    return pick ({ "BPM", "bpm", "Digits", "", 12 });
        if (key == "Justification")        return pick ({ "Top-Left", "top-left", "Centred", 4 });
        if (key == "Default-State")        return pick ({ "On", "on", "Off", true });
        // Catches every key ending in Color that was not matched above, such as Outline-Color or
        // Toggle-Color, with valid and malformed colours, a Global name, or a number.
        if (key.endsWith ("Color"))        return pick ({ "#FF0000", "80FFFFFF", "PrimaryBackgroundColor", "zz", "", 5 });
        // OnChangeTimer gets a number; the other keys starting with On get action texts.
        if (key.startsWith ("On"))         return key == "OnChangeTimer" ? number() : pick ({ "Nowhere", "", "A~B", 3 });

        // Any other key gets a number or one of a few loose texts.
        return random.nextBool() ? number() : pick ({ "Square", "true", "", "0.5", "PrimaryBackgroundColor" });
    }

    // File names the stored square, an unknown name, an empty text or a number; File-Toggled and
    // each of the two position blocks are present half the time.
    juce::var icon()
    {
        juce::DynamicObject::Ptr object (new juce::DynamicObject());
        object->setProperty ("File", pick ({ "Square", "Missing", "", 5 }));

        if (random.nextBool())
            object->setProperty ("File-Toggled", pick ({ "Square", "Missing" }));

        for (const auto* key : { "Icon-Position", "Font-Position" })
        {
            if (random.nextBool())
                continue;

            juce::DynamicObject::Ptr place (new juce::DynamicObject());

            for (const auto* side : { "X", "Y", "Width", "Height" })
                place->setProperty (side, random.nextInt (4) == 0 ? value (3) : number());

            object->setProperty (key, place.get());
        }

        return object.get();
    }

    /** Popup entries: nested, empty, deep, or not entries at all. */
    juce::var menu (int depth)
    {
        // One menu in eight is a chain of 0 to 199 nested levels.
        if (random.nextInt (8) == 0)
            return deepMenu (random.nextInt (200));

        juce::Array<juce::var> items;

        // Past depth 6 the list is empty, which ends the recursion through nested Menu-Item
        // entries.
        for (int i = depth > 6 ? 0 : random.nextInt (5); --i >= 0;)
        {
            juce::DynamicObject::Ptr item (new juce::DynamicObject());
            item->setProperty ("Text", pick ({ "First", "---", "", "Second", 5 }));

            if (random.nextBool())
                item->setProperty ("OnClick", pick ({ "Nowhere", "Nowhere~with fields", "" }));

            if (random.nextInt (3) == 0)
                item->setProperty ("Menu-Item", menu (depth + 1));

            items.add (random.nextInt (8) == 0 ? value (depth + 1) : juce::var (item.get()));
        }

        return items;
    }

    // Builds from the inside out: each level wraps the previous array as its Menu-Item, so depth 3
    // gives [Level 2 > Level 1 > Level 0 > []], and depth 0 gives an empty array.
    juce::var deepMenu (int depth)
    {
        juce::var inner = juce::Array<juce::var>();

        for (int i = 0; i < depth; ++i)
        {
            juce::DynamicObject::Ptr item (new juce::DynamicObject());
            item->setProperty ("Text", "Level " + juce::String (i));
            item->setProperty ("Menu-Item", inner);
            inner = juce::Array<juce::var> { juce::var (item.get()) };
        }

        return inner;
    }

    // A gradient with 0 to 3 colour stops under Color; one time in five, a stop or the whole
    // object is replaced by a random value.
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
        // Past depth 5 only cases 0 to 3 can be drawn, so a value no longer produces arrays or
        // components.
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

    // Mostly extreme numbers: plus or minus 1e300, infinity, 0 down to -999, or any 64-bit
    // integer; only two draws in six give an ordinary value from 0 to 600.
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
        // Draws one of the choices uniformly.
        return *(choices.begin() + random.nextInt ((int) choices.size()));
    }

    juce::String deepNesting()
    {
        // Opens up to 4999 nested array and object levels and never closes them, so the text is
        // both unbalanced and deep.
        const auto depth = random.nextInt (5000);
        return "{\"View\": {\"Component\": " + juce::String::repeatedString ("[{\"Type\": \"Text\", \"Component\": ", depth);
    }

    juce::String mutated (const juce::var& original)
    {
        auto text = juce::JSON::toString (original, true);

        // Overwrites 0 to 7 characters at random positions, each with a random code from 0 to 127,
        // control characters included.
        for (int i = random.nextInt (8); --i >= 0 && text.isNotEmpty();)
        {
            const auto at = random.nextInt (text.length());
            text = text.substring (0, at) + juce::String::charToString ((juce::juce_wchar) random.nextInt (128)) + text.substring (at + 1);
        }

        return text;
    }

    // The generator's only state; every draw advances it.
    juce::Random random;
};

/** What a load built, in component-list order. */
struct BuiltComponent
{
    juce::String name;
    // An implementation-defined type name from typeid; it only has to match between two builds in
    // the same process.
    std::string type;
    juce::Rectangle<int> bounds;

    // Two entries match when name, type and bounds all agree, which lets EXPECT_EQ compare whole
    // lists.
    bool operator== (const BuiltComponent& other) const
    {
        return name == other.name && type == other.type && bounds == other.bounds;
    }
};

// Lets gtest print each entry of a list that does not match.
std::ostream& operator<< (std::ostream& stream, const BuiltComponent& built)
{
    return stream << built.name << " (" << built.type << ") " << built.bounds.toString();
}

// An input whose name holds "~" gets a fresh identifier after it at each build.
juce::String withoutFreshIdentifier (const juce::String& name)
{
    // Keeps the text up to and including the last "~", so "A~B~x1" becomes "A~B~"; names without
    // "~" stay as they are.
    return name.containsChar ('~') ? name.upToLastOccurrenceOf ("~", true, false) : name;
}

/** Builds the description with a view manager of its own and checks that
    every built component and the view stay within the clamped limits. */
std::vector<BuiltComponent> buildAndCheck (const juce::var& document, int round)
{
    // A local manager rather than the process-wide one, so each build starts without the views of
    // earlier rounds.
    ViewManager manager;
    ViewComponent* built = nullptr;
    // The hook records the last view it created; if loading creates none, the pointer stays null.
    manager.setCreateViewHook ([&built] (const juce::String&) -> ViewComponent* { return built = new TestView(); });
    manager.loadView (document);

    std::vector<BuiltComponent> tree;

    // A description that builds no view yields an empty list.
    if (built == nullptr)
        return tree;

    const auto limit = (int) maxDescriptionCoordinate;
    EXPECT_TRUE (built->getWidth() <= limit && built->getHeight() <= limit) << "round " << round;

    for (const auto& component : built->components)
    {
        const auto bounds = component->getBounds();
        // Positions are clamped; a button's shape adds one pixel to its size.
        EXPECT_TRUE (std::abs (bounds.getX()) <= limit && std::abs (bounds.getY()) <= limit
                     && bounds.getWidth() <= limit + 1 && bounds.getHeight() <= limit + 1)
            << "round " << round << ": " << component->getName() << " at " << bounds.toString();

        // Names lose their fresh suffix, so two loads of one text compare equal.
        tree.push_back ({ withoutFreshIdentifier (component->getName()), typeid (*component).name(), bounds });
    }

    return tree;
}

class DescriptionFuzzTest : public ToolkitTest
{
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Adds the state and flag stores and a settings store with empty storage parameters, on
        // top of the base fixture's services.
        ProcessWide<StateStore>::create();
        ProcessWide<FlagStore>::create();
        settingsStore().setStorageParameters ({});
        builder->registerTypes();
        // The generator's icons and keys name "Square", so some of them resolve to this drawable.
        builder->storeIcon ("Square", squareIcon());
        builder->registerType ("Box", [] (ComponentBuilder& b, ViewComponent* v, juce::Component* parent, juce::DynamicObject::Ptr o)
        {
            auto box = std::make_unique<juce::Component>();
            ComponentSpec spec;
            b.parseCommonProperties (spec, box.get(), v, o);
            // The full name from the common properties becomes the component's name, which
            // buildAndCheck records.
            box->setName (spec.fullName);
            return ComponentBuilder::addToView (v, parent, std::move (box), true);
        });
    }

    void TearDown() override
    {
        // The base tear-down destroys the view and managers first; the stores and settings files
        // go after, and then the settings folder is removed.
        ToolkitTest::TearDown();
        ProcessWide<FlagStore>::destroy();
        ProcessWide<StateStore>::destroy();
        settingsStore().closeFiles();
        settingsFolder().deleteRecursively();
    }

    void freshViewManager()
    {
        // The hook is set on a manager instance, so the replacement needs useTestViews again.
        ProcessWide<ViewManager>::destroy();
        views = &ProcessWide<ViewManager>::create();
        useTestViews();
    }
};

TEST_F (DescriptionFuzzTest, RandomDescriptionsBuildWhatTheyCan)
{
    // Fixed seeds keep every run the same; more rounds only take longer.
    constexpr auto rounds = 1000;
    constexpr juce::int64 seed = 0x5eed;
    // A fixed seed.
    DescriptionGenerator generator (seed);

    for (int round = 0; round < rounds; ++round)
    {
        // A fresh resource manager every 50 rounds limits the filed documents; after the loop only
        // those of the last 50 rounds remain.
        if (round % 50 == 0)
        {
            ProcessWide<ResourceManager>::destroy();
            resources = &ProcessWide<ResourceManager>::create();
        }

        // Even rounds go through text and are built twice for comparison; odd rounds file a parsed
        // object directly, which can hold infinities that no text yields.
        if (round % 2 == 0)
        {
            // The same text loaded twice builds the same tree.
            const auto text = generator.description();
            const auto first = buildAndCheck (parseJsonText (text), round);
            const auto second = buildAndCheck (parseJsonText (text), round);
            EXPECT_EQ (first, second) << "round " << round;
            // Filed so that the final pass can load and show the views it holds.
            resources->addJsonDocument (parseJsonText (text));
        }
        else
        {
            const auto document = generator.document();
            resources->addJsonDocument (document);
            buildAndCheck (document, round);
        }

        // Stops at the first failing round instead of repeating its failures.
        if (HasFailure())
            break;
    }

    // What was built also lays out and paints (a clipped part of it).
    freshViewManager();
    ViewManager::setMainContentComponent (view.get());
    views->loadAllViews();

    // Each filed View document is shown by its name; a null record is skipped.
    for (const auto& document : resources->getJsonList ("View"))
    {
        const auto name = document["View"]["Name"].toString();

        if (auto* record = views->showView (name))
        {
            // Caps the size at 300 by 300 and paints only the top-left 50 by 50 corner, so even
            // huge views stay cheap to render.
            record->view->setSize (juce::jmin (record->view->getWidth(), 300), juce::jmin (record->view->getHeight(), 300));
            record->view->createComponentSnapshot ({ 0, 0, 50, 50 });
        }
    }
}
} // namespace
} // namespace sv::test
