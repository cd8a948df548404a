// framework/geometry/GScreenColor.h - a display colour of three doubles with integer, gray, HSV
// and text views.
#ifndef FRAMEWORK_GEOMETRY_GSCREENCOLOR_H
#define FRAMEWORK_GEOMETRY_GSCREENCOLOR_H

#include "GString.h"

#include <cstdint>

/// Red, green and blue, each nominally 0 to 1. Nothing is clamped: values outside stay as they are.
class GScreenColor
{
public:
    GScreenColor() = default;
    /// A gray.
    explicit GScreenColor(double gray) { Set(gray); }
    GScreenColor(double red, double green, double blue) { Set(red, green, blue); }
    /// Each component / 255.
    GScreenColor(int32_t red, int32_t green, int32_t blue);
    /// All 0, then the text form is read.
    explicit GScreenColor(const GString& text) { SetFromString(text); }

    double GetRed() const { return mRed; }
    double GetGreen() const { return mGreen; }
    double GetBlue() const { return mBlue; }
    void GetRGB(double& red, double& green, double& blue) const;
    /// Component × 255 rounded half away from zero.
    int32_t GetRedIntValue() const;
    int32_t GetGreenIntValue() const;
    int32_t GetBlueIntValue() const;

    void Clear() { Set(0, 0, 0); }
    void Set(double gray) { Set(gray, gray, gray); }
    void Set(double red, double green, double blue);

    /// 0.3 × red + 0.59 × green + 0.11 × blue.
    double GetGray() const;
    /// Hue, saturation and value in 0 to 1; a chroma of 0.0001 or less is a gray (hue and
    /// saturation 0).
    void GetHSV(double& hue, double& saturation, double& value) const;
    /// A hue of 1 gives the same colour as a hue of 0.
    void SetHSV(double hue, double saturation, double value);

    /// "%1.9g %1.9g %1.9g" in ASCII.
    void ToString(GString& out) const;
    GString ToString() const;
    /// All 0, then as many components as the text holds ("%lf %lf %lf"), in order.
    void SetFromString(const GString& text);

private:
    double mRed = 0;
    double mGreen = 0;
    double mBlue = 0;
};

/// Each component AreEqual under the current precision and type.
bool operator==(const GScreenColor& a, const GScreenColor& b);
bool operator!=(const GScreenColor& a, const GScreenColor& b);

#endif // FRAMEWORK_GEOMETRY_GSCREENCOLOR_H
