#pragma once

#include <QRect>

#include <cmath>

namespace tunetrawl {

// Window lengths are kept in twips, as the stored geometry is; 15 twips make one
// device-independent pixel.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int toPixels(double twips) { return int(twips / kTwipsPerPixel); }
// Rounded up: a minimum in twips must still be met after the conversion back.
inline int toPixelsAtLeast(double twips) { return int(std::ceil(twips / kTwipsPerPixel)); }
inline constexpr double toTwips(int pixels) { return double(pixels) * kTwipsPerPixel; }
inline QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace tunetrawl
