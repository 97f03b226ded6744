#pragma once

#include <QRect>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tunetrawl {

// The main window's outer position and size in twips, as the settings keep them.
struct WindowGeometry
{
    static constexpr float kTwipsPerPixel = 15;

    float top = 0;
    float left = 0;
    float width = 0;
    float height = 0;

    static WindowGeometry fromFrame(const QRect &frame)
    {
        return {float(frame.y()) * kTwipsPerPixel, float(frame.x()) * kTwipsPerPixel,
                float(frame.width()) * kTwipsPerPixel, float(frame.height()) * kTwipsPerPixel};
    }
    static int toPixels(float twips) { return int(std::lround(twips / kTwipsPerPixel)); }

    // A stored value is kept within these bounds: far beyond any screen (20000 pixels),
    // yet small enough that no pixel arithmetic can overflow.
    static constexpr float kMaxTwips = 300000;
    static float saneSize(float twips) { return std::clamp(twips, 0.0f, kMaxTwips); }
    static float sanePosition(float twips) { return std::clamp(twips, -kMaxTwips, kMaxTwips); }
};

// What a load found: a value that did not convert is absent, and the window keeps
// its designed value for it.
struct StoredGeometry
{
    std::optional<float> top;
    std::optional<float> left;
    std::optional<float> width;
    std::optional<float> height;
};

} // namespace tunetrawl
