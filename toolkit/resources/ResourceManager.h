#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace sv
{
/** Fonts, the global style and the view descriptions of a deliverable, loaded
    from its embedded resources or from a developer's resource folder. */
class ResourceManager final
{
public:
    ResourceManager() = default;

    /** Loads fonts, the global style and the view descriptions. */
    void loadResources();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResourceManager)
};
} // namespace sv
