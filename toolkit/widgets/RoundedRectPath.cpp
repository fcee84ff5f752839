#include "toolkit/widgets/RoundedRectPath.h"

namespace sv
{
juce::Path makeRoundedRectPath (juce::Rectangle<float> area, int radius,
                                bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    constexpr auto quarter = juce::MathConstants<float>::halfPi;

    // A negative radius would mirror every arc outwards.
    const auto r = (float) juce::jmax (0, radius);
    const auto d = 2.0f * r;
    const auto x = area.getX();
    const auto y = area.getY();
    const auto right = x + area.getWidth() - 1.0f;
    const auto bottom = y + area.getHeight() - 1.0f;

    // A quarter circle of radius 0 is the corner point itself (JUCE adds no
    // point for an empty arc).
    if (r <= 0.0f)
        topLeft = topRight = bottomRight = bottomLeft = false;

    juce::Path path;
    path.startNewSubPath (topLeft ? x + d : x, y);

    if (topRight)
        path.addArc (right - d, y, d, d, 0.0f, quarter);
    else
        path.lineTo (right, y);

    if (bottomRight)
        path.addArc (right - d, bottom - d, d, d, quarter, 2.0f * quarter);
    else
        path.lineTo (right, bottom);

    if (bottomLeft)
        path.addArc (x, bottom - d, d, d, 2.0f * quarter, 3.0f * quarter);
    else
        path.lineTo (x, bottom);

    if (topLeft)
        path.addArc (x, y, d, d, 3.0f * quarter, 4.0f * quarter);
    else
        path.lineTo (x, y);

    path.closeSubPath();
    return path;
}
} // namespace sv
