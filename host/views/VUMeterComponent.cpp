/*
 * Draws two segmented input-level bars and polls their levels on a timer. Each tick reads the
 * level source, converts both levels to decibels and repaints only the strip of a bar whose count
 * of lit segments changed. Once both inputs fall silent, one full repaint clears the bars and the
 * timer slows down. A ShowingWatcher calls updateTimer whenever visibility changes, so polling
 * runs only while the meter is on screen.
 */
#include "host/views/VUMeterComponent.h"

#include "host/audio/AudioManager.h"
#include "toolkit/core/ProcessWide.h"

#include <cmath>

namespace sv
{
VUMeterComponent::VUMeterComponent (LevelSource source)
    : levelSource (std::move (source)),
      segmentColours (juce::Colour (0xffff8a28), 0.0f, 0.0f, juce::Colour (0xff2da6f4), 1.0f, 0.0f, false)
{
    segmentColours.addColour (0.48, juce::Colour (0xffdd01b3));

    // Segment k samples the gradient at (14 - k) / 14, so segment 0 takes its colour from position
    // 1, segment 7 from 0.5 and segment 14 from 0.
    for (int k = 0; k < numSegments; ++k)
        colours[(size_t) k] = segmentColours.getColourAtPosition ((double) (numSegments - 1 - k) / (numSegments - 1));

    // The default source looks the audio manager up on every call, so one that appears later is
    // picked up; Levels {} stands for silence.
    if (levelSource == nullptr)
    {
        levelSource = []
        {
            if (auto* audio = ProcessWide<AudioManager>::get())
                return Levels { audio->getInputLevelLeft(), audio->getInputLevelRight() };

            return Levels {};
        };
    }

    // A meter in a hidden window stops repainting.
    showingWatcher = std::make_unique<ShowingWatcher> (*this, [this] { updateTimer(); });
    updateTimer();
}

VUMeterComponent::~VUMeterComponent()
{
    stopTimer();
}

float VUMeterComponent::toDecibels (float value) noexcept
{
    // For example, 0.1 gives -20 dB, and 0.000001 would give -120, which is clamped to -100.
    return value > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (value)) : -100.0f;
}

int VUMeterComponent::litSegments (float levelDb) noexcept
{
    int lit = 0;

    // Thresholds are tested strictly, so -100 dB lights nothing and -10 dB lights seven segments.
    for (auto threshold : thresholdsDb)
        lit += levelDb > threshold ? 1 : 0;

    return lit;
}

int VUMeterComponent::barLength (float levelDb) const noexcept
{
    return getWidth() / 14 * juce::jmin (litSegments (levelDb), 14);
}

VUMeterComponent::Levels VUMeterComponent::currentLevels() const
{
    if (! metering)
        return {};

    const auto levels = levelSource();
    return { toDecibels (levels.left), toDecibels (levels.right) };
}

void VUMeterComponent::paint (juce::Graphics& g)
{
    const auto levels = currentLevels();
    // Each segment is a column s pixels wide with a 2 px gap, the left bar in the top half and the
    // right bar in the bottom half; with width 280, segment 3 starts at x = 62 and is 18 wide.
    const int s = getWidth() / 14;
    const int h2 = getHeight() / 2;
    const auto width = (float) juce::jmax (s - 2, 0);
    const auto height = (float) juce::jmax (h2 - 4, 0);

    for (int k = numSegments - 1; k >= 0; --k)
    {
        g.setColour (colours[(size_t) k]);
        const auto x = (float) (s * k + 2);

        if (levels.left > thresholdsDb[(size_t) k])
            g.fillRoundedRectangle (x, 2.0f, width, height, 2.0f);

        if (levels.right > thresholdsDb[(size_t) k])
            g.fillRoundedRectangle (x, (float) (h2 + 2), width, height, 2.0f);
    }
}

void VUMeterComponent::resized()
{
}

void VUMeterComponent::updateTimer()
{
    // Nothing to show on screen: no repaints, no level reads.
    if (isShowing())
    {
        if (! isTimerRunning())
            startTimer (timerIntervalMs);
    }
    else
    {
        stopTimer();
    }
}

void VUMeterComponent::timerCallback()
{
    const auto levels = currentLevels();
    const int h2 = getHeight() / 2;

    if (! metering || levels.left == -100.0f || levels.right == -100.0f)
    {
        // A single full repaint wipes stale segments after silence, and clearing clearPending
        // keeps that repaint from repeating on later silent ticks.
        if (clearPending)
        {
            clearPending = false;
            repaint();
            lastLeftDb = levels.left;
            lastRightDb = levels.right;
            return;
        }
    }

    if (levels.left > -100.0f || levels.right > -100.0f)
    {
        clearPending = true;

        // A bar whose lit segments are the same would paint the same pixels.
        if (litSegments (levels.left) != litSegments (lastLeftDb))
            repaint (0, 0, juce::jmax (barLength (lastLeftDb), barLength (levels.left)) + 20, h2);

        if (litSegments (levels.right) != litSegments (lastRightDb))
            repaint (0, h2, juce::jmax (barLength (lastRightDb), barLength (levels.right)) + 20, getHeight());
    }

    lastLeftDb = levels.left;
    lastRightDb = levels.right;

    // Silence already cleared from the screen changes nothing: look less
    // often until a level appears.
    const auto quiet = ! clearPending && levels.left <= -100.0f && levels.right <= -100.0f;
    const auto interval = quiet ? silentIntervalMs : timerIntervalMs;

    // startTimer restarts the countdown, so it is called only when the period actually changes.
    if (getTimerInterval() != interval)
        startTimer (interval);
}
} // namespace sv
