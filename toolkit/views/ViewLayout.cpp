/*
 * Runs the layout passes that follow building: buttons that require inputs are registered as
 * listeners on them, grouped buttons and containers are ordered by x and told their place in the
 * group, and only then are anchor distances captured, so they read the final bounds.
 */
#include "toolkit/views/ViewLayout.h"

#include "toolkit/core/NameKey.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/widgets/ContainerComponent.h"
#include "toolkit/widgets/RoundedRectPath.h"
#include "toolkit/widgets/ShapeButtonExt.h"
#include "toolkit/widgets/TextEditorExt.h"

#include <algorithm>
#include <map>
#include <vector>

namespace sv
{
namespace
{
struct GroupMember
{
    ShapeButtonExt* button = nullptr;
    ContainerComponent* container = nullptr;

    // Exactly one of the two pointers is set, as every member below is made with the other one
    // null; component() returns whichever it is.
    juce::Component& component() const { return button != nullptr ? static_cast<juce::Component&> (*button) : *container; }
};

void applyGroupPlace (const GroupMember& member, bool first, bool last)
{
    if (auto* button = member.button)
    {
        const auto radius = (int) button->borderRadius;
        // The four corner flags come from first and last, so a lone member gets all four; setShape
        // also resizes the button to fit the path.
        button->setShape (makeRoundedRectPath (button->getBounds().toFloat(), radius, first, last, last, first),
                          true, true, false);
        button->repaint();
        return;
    }

    member.container->firstInGroup = first;
    member.container->lastInGroup = last;
    member.container->repaint();
}
} // namespace

void finishViewLayout (ViewComponent& view)
{
    for (auto* component : view.findComponentsOfType ("Button"))
        if (auto* button = dynamic_cast<ShapeButtonExt*> (component); button != nullptr && ! button->requiredInputs.empty())
            linkRequiredInputs (button, view);

    layoutButtonGroups (view);
    view.captureAnchors();
}

void linkRequiredInputs (ShapeButtonExt* button, ViewComponent& view)
{
    // Names are matched by name part through findComponent; a name with no matching TextEditorExt
    // is skipped.
    for (const auto& name : button->requiredInputs)
        if (auto* input = dynamic_cast<TextEditorExt*> (view.findComponent (name)))
            input->addListener (button); // JUCE's listener list ignores a second add
}

void layoutButtonGroups (ViewComponent& view)
{
    // Keyed by the exact group text, so letter case tells groups apart.
    std::map<NameKey, std::vector<GroupMember>> groups;

    for (auto* component : view.findComponentsOfType ("Button"))
        if (auto* button = dynamic_cast<ShapeButtonExt*> (component); button != nullptr && button->group.isNotEmpty())
            groups[nameKey (button->group)].push_back ({ button, nullptr });

    for (auto* component : view.findComponentsOfType ("Container"))
        if (auto* container = dynamic_cast<ContainerComponent*> (component); container != nullptr && container->group.isNotEmpty())
            groups[nameKey (container->group)].push_back ({ nullptr, container });

    for (auto& [key, members] : groups)
    {
        // The stable sort keeps buttons before containers, each in build order, when x is equal.
        // Example: buttons at x 10, 90 and 50 become 10, 50, 90; only 10 is first and only 90 is
        // last.
        std::stable_sort (members.begin(), members.end(), [] (const GroupMember& a, const GroupMember& b)
        {
            return a.component().getX() < b.component().getX();
        });

        for (size_t i = 0; i < members.size(); ++i)
            applyGroupPlace (members[i], i == 0, i + 1 == members.size());
    }
}
} // namespace sv
