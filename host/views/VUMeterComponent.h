#pragma once

#include "toolkit/components/ShowingWatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace sv
{
/** The level meter of component type "InputMeter": two segmented bars, the
    left input level on top and the right one below, read from the audio
    manager. Paints only lit segments (the view shows through elsewhere). The
    timer runs only while the meter is showing. */
class VUMeterComponent final : public juce::Component,
                               private juce::Timer
{
public:
    /** Left and right input levels as the audio manager stores them: RMS
        values, -100 for silence. */
    struct Levels
    {
        float left = -100.0f, right = -100.0f;
    };

    /** Where the levels come from; by default the process-wide audio manager
        (silence when there is none). */
    using LevelSource = std::function<Levels()>;

    /** Period of the repaint timer. */
    static constexpr int timerIntervalMs = 33;

    /** Period of the timer while both inputs are silent and the bars are clear. */
    static constexpr int silentIntervalMs = 100;

    /** Number of segments per bar. */
    static constexpr int numSegments = 15;

    /** Threshold of segment k in decibels: lit for a level above it. */
    static constexpr std::array<float, numSegments> thresholdsDb { -100.0f, -60.0f, -40.0f, -28.0f, -20.0f, -16.0f, -12.0f, -8.0f,
                                                                   -4.0f, -2.0f, 0.0f, 2.0f, 4.0f, 6.0f, 8.0f };

    explicit VUMeterComponent (LevelSource source = {});
    ~VUMeterComponent() override;

    /** True once the meter reads the levels (the factory sets it); while
        false it shows silence. */
    bool metering = false;

    /** 20 log10 (v), at least -100, for v > 0; -100 otherwise. */
    static float toDecibels (float value) noexcept;

    /** Number of segments lit for a level in decibels (0 to 15). */
    static int litSegments (float levelDb) noexcept;

    /** The colour of segment k: #2DA6F4 at the left through #DD01B3 to #FF8A28 at the right. */
    juce::Colour segmentColour (int k) const noexcept { return colours[(size_t) k]; }

    /** True while the repaint timer runs (tests). */
    bool isMetering() const noexcept { return isTimerRunning(); }

    /** Period of the running timer in milliseconds (tests). */
    int meteringPeriodMs() const noexcept { return getTimerInterval(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    Levels currentLevels() const;
    int barLength (float levelDb) const noexcept;
    void updateTimer();
    void timerCallback() override;

    LevelSource levelSource;
    bool clearPending = true;
    float lastLeftDb = -100.0f;
    float lastRightDb = -100.0f;
    juce::ColourGradient segmentColours;
    std::array<juce::Colour, numSegments> colours;
    std::unique_ptr<ShowingWatcher> showingWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeterComponent)
};
} // namespace sv
