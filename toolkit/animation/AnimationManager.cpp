#include "toolkit/animation/AnimationManager.h"

#include "toolkit/core/ProcessWide.h"

namespace sv
{
namespace
{
void setSizeInPlace (juce::Component* component, juce::Point<int> size)
{
    if (component != nullptr)
        component->setBounds (component->getX(), component->getY(), size.x, size.y);
}
} // namespace

AnimationManager::AnimationManager (Clock clockToUse)
    : clock (std::move (clockToUse))
{
}

AnimationManager::~AnimationManager()
{
    stopTimer();
}

double AnimationManager::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

float AnimationManager::ease (float p) noexcept
{
    return p * p / (2.0f * (p * p - p) + 1.0f);
}

void AnimationManager::animateComponent (juce::Component* target, juce::Component* chained,
                                         juce::Point<int> targetSize, float durationSeconds,
                                         std::function<void()> onComplete)
{
    if (auto* manager = ProcessWide<AnimationManager>::get())
        manager->add (target, chained, targetSize, durationSeconds, std::move (onComplete));
}

void AnimationManager::add (juce::Component* target, juce::Component* chained,
                            juce::Point<int> targetSize, float durationSeconds,
                            std::function<void()> onComplete)
{
    if (target == nullptr)
        return;

    auto animation = std::make_unique<Animation>();
    animation->id = nextId++;
    animation->target = target;
    animation->chained = chained;
    animation->targetSize = targetSize;
    animation->durationSeconds = (double) durationSeconds;
    animation->startSize = { target->getWidth(), target->getHeight() };
    animation->onComplete = std::move (onComplete);

    auto& added = animations[(double) animation->id];
    added = std::move (animation);
    added->startMs = now();

    if (! isTimerRunning())
        startTimer (tickIntervalMs);
}

void AnimationManager::timerCallback()
{
    finished.clear();

    // One clock reading for the whole tick: read per animation, a newer one
    // started a fraction of a millisecond after an older one of the same
    // length could end a tick before it, and the older size would remain.
    const auto tickMs = now();

    // A completion may add animations: map insertion keeps this iterator valid,
    // and the newcomers (highest ids) may take their first step in this tick,
    // from where they start (their start may be later than the tick's reading).
    for (auto& [key, animation] : animations)
    {
        auto& a = *animation;
        const auto elapsedMs = juce::jmax (0.0, tickMs - a.startMs);

        // A zero, negative or invalid duration finishes at its first tick.
        a.progress = a.durationSeconds > 0.0 ? elapsedMs / 1000.0 / a.durationSeconds : 1.0;

        if (a.progress < 1.0)
        {
            const auto e = ease ((float) a.progress);
            const juce::Point<int> size { a.startSize.x + (int) ((float) (a.targetSize.x - a.startSize.x) * e),
                                          a.startSize.y + (int) ((float) (a.targetSize.y - a.startSize.y) * e) };
            setSizeInPlace (a.target, size);
            setSizeInPlace (a.chained, size);
            continue;
        }

        // The last step lands exactly on the target size.
        setSizeInPlace (a.target, a.targetSize);
        setSizeInPlace (a.chained, a.targetSize);
        finished.push_back (key);

        if (a.onComplete)
            a.onComplete();
    }

    for (auto key : finished)
        animations.erase (key);

    if (animations.empty())
        stopTimer();
}
} // namespace sv
