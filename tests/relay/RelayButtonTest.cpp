// The relay's own hover step of toolkit buttons, on rendered pixels.
#include "toolkit/widgets/ShapeButtonExt.h"

#include <gtest/gtest.h>

namespace sv::test
{
namespace
{
juce::Colour hoveredFill (juce::Colour base)
{
    ShapeButtonExt button ("Button.B", base, base);
    juce::Path shape;
    shape.addRectangle (0.0f, 0.0f, 20.0f, 10.0f);
    button.setShape (shape, true, true, false);
    button.fillButton = true;
    button.setVisible (true);

    // JUCE's own path for a pointer entering the button.
    static_cast<juce::Component&> (button).mouseEnter ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                         &button, &button, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false });
    EXPECT_TRUE (button.isOver());

    const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (10, 5);
}

TEST (RelayButtonTest, HoveredFillGoesToFullBrightnessAtThreeTimesTheOpacity)
{
    struct Case { juce::uint32 fill; juce::uint32 expected; int tolerance; };
    const Case cases[] = {
        // The host's step gives 0xFF737373 (brighter of the darkened fill): the relay turns it white.
        { 0xFF6A6A6A, 0xFFFFFFFF, 0 },
        // Darkened and brightened (86, 64, 53): hue and saturation kept at full brightness, alpha times three.
        { 0x30402010, 0x90FFBE9D, 4 },
        // Alpha below 2 is left alone, from 2 on tripled (too faint to read the colour back).
        { 0x01402010, 0x01FFFFFF, 255 },
        { 0x02402010, 0x06FFFFFF, 255 },
    };

    for (const auto& c : cases)
    {
        const auto pixel = hoveredFill (juce::Colour (c.fill));
        const auto expected = juce::Colour (c.expected);
        EXPECT_NEAR (pixel.getAlpha(), expected.getAlpha(), 1) << std::hex << c.fill;
        EXPECT_NEAR (pixel.getRed(), expected.getRed(), c.tolerance) << std::hex << c.fill;
        EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), c.tolerance) << std::hex << c.fill;
        EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), c.tolerance) << std::hex << c.fill;
    }
}
} // namespace
} // namespace sv::test
