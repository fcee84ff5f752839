// Start-up cost of the host's interface: resources (JSON texts and fonts),
// icons, component types and every view built from the embedded set.
// Needs an X display like the tests (xvfb-run): JUCE's windows ask for one.
#include "toolkit/components/ComponentBuilder.h"
#include "toolkit/core/ProcessWide.h"
#include "toolkit/resources/EmbeddedResources.h"
#include "toolkit/resources/ResourceManager.h"
#include "toolkit/views/ViewComponent.h"
#include "toolkit/views/ViewManager.h"

#include <HostResources.h>
#include <benchmark/benchmark.h>

namespace
{
struct BenchView final : sv::ViewComponent
{
    void viewShown() override {}
    void resetView() override {}
};

void loadAllHostViews (benchmark::State& state)
{
    sv::setEmbeddedResources ({ HostResources::getNamedResource, HostResources::namedResourceList, HostResources::namedResourceListSize });

    for (auto _ : state)
    {
        auto& resources = sv::ProcessWide<sv::ResourceManager>::create();
        auto& builder = sv::ProcessWide<sv::ComponentBuilder>::create();
        auto& views = sv::ProcessWide<sv::ViewManager>::create();

        // Windows stay off the desktop: the figure is the toolkit's, not the X server's.
        views.setCreateViewHook ([] (const juce::String&) -> sv::ViewComponent* { return new BenchView(); });
        views.setWindowHooks ([] (const juce::String& name, juce::Colour colour)
                              { return std::make_unique<juce::DocumentWindow> (name, colour, juce::DocumentWindow::closeButton, false); },
                              [] (juce::DocumentWindow& window) { window.setVisible (true); });

        resources.loadResources();
        builder.registerTypes();
        views.loadAllViews();
        benchmark::DoNotOptimize (views.findView ("Initial"));

        sv::ProcessWide<sv::ViewManager>::destroy();
        sv::ProcessWide<sv::ComponentBuilder>::destroy();
        sv::ProcessWide<sv::ResourceManager>::destroy();
    }
}
BENCHMARK (loadAllHostViews)->Unit (benchmark::kMillisecond);
} // namespace
