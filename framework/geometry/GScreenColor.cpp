/*
 * Stores a colour as three unclamped doubles and computes the integer, gray, HSV and text views
 * from them on each call. Setting from HSV or text converts first and ends in Set, so no second
 * representation has to be kept in step.
 */
#include "GScreenColor.h"

#include "GGeometryText.h"
#include "GLocalPrecisionSetter.h"
#include "GNumericSupport.h"

#include <algorithm>
#include <cmath>

GScreenColor::GScreenColor(int32_t red, int32_t green, int32_t blue)
{
    Set(red / 255.0, green / 255.0, blue / 255.0);
}

void GScreenColor::GetRGB(double& red, double& green, double& blue) const
{
    red = mRed;
    green = mGreen;
    blue = mBlue;
}

// 0.5 gives 127.5 and so 128. A component of 1.2 gives 306, so callers that need a byte must limit
// the result themselves.
int32_t GScreenColor::GetRedIntValue() const { return our_round(mRed * 255); }
int32_t GScreenColor::GetGreenIntValue() const { return our_round(mGreen * 255); }
int32_t GScreenColor::GetBlueIntValue() const { return our_round(mBlue * 255); }

void GScreenColor::Set(double red, double green, double blue)
{
    mRed = red;
    mGreen = green;
    mBlue = blue;
}

double GScreenColor::GetGray() const { return 0.3 * mRed + 0.59 * mGreen + 0.11 * mBlue; }

void GScreenColor::GetHSV(double& hue, double& saturation, double& value) const
{
    value = std::max({mRed, mGreen, mBlue});
    const double chroma = value - std::min({mRed, mGreen, mBlue});
    // For components not below 0, passing this test also means value is above 0.0001, so neither
    // division below meets a zero.
    if (chroma <= 0.0001) {
        hue = 0;
        saturation = 0;
        return;
    }
    saturation = chroma / value;
    double sextant;
    // Exact comparison works because value is a copy of one component. The colour (0.2, 0.4, 1)
    // has chroma 0.8, sextant −0.25 + 4 = 3.75 and hue 0.625.
    if (mRed == value)
        sextant = (mGreen - mBlue) / chroma;
    else if (mGreen != value)
        sextant = (mRed - mGreen) / chroma + 4;
    else
        sextant = (mBlue - mRed) / chroma + 2;
    // Only a red maximum with more blue than green gets here: (1, 0, 0.5) gives −0.5, then 5.5.
    if (sextant < 0) sextant += 6;
    hue = sextant / 6;
}

void GScreenColor::SetHSV(double hue, double saturation, double value)
{
    Set(value);
    if (!(saturation > 0)) return;
    const double e = hue * 6;
    // Limited before the cast, as an out-of-range conversion is undefined.
    const int32_t i = static_cast<int32_t>(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(e))));
    const double f = e - i;
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    // Hue 0.625, saturation 0.8 and value 1 give i = 3, f = 0.75, p = 0.2 and q = 0.4, hence (0.2,
    // 0.4, 1). Hue 1 reaches the default with f = 0, where t equals p.
    switch (i) {
    case 1: Set(q, value, p); break;
    case 2: Set(p, value, t); break;
    case 3: Set(p, q, value); break;
    case 4: Set(t, p, value); break;
    case 5: Set(value, p, q); break;
    default: Set(value, t, p); break;
    }
}

void GScreenColor::ToString(GString& out) const
{
    out = GGeometryText::FormatReal(mRed, "%1.9g");
    out += GString(" ");
    out += GGeometryText::FormatReal(mGreen, "%1.9g");
    out += GString(" ");
    out += GGeometryText::FormatReal(mBlue, "%1.9g");
}

GString GScreenColor::ToString() const
{
    GString out;
    ToString(out);
    return out;
}

void GScreenColor::SetFromString(const GString& text)
{
    // The zeros remain for components the text lacks.
    double values[3] = {0, 0, 0};
    GGeometryText::ScanReals(text, values, 3);
    Set(values[0], values[1], values[2]);
}

bool operator==(const GScreenColor& a, const GScreenColor& b)
{
    return AreEqual(a.GetRed(), b.GetRed()) && AreEqual(a.GetGreen(), b.GetGreen()) &&
           AreEqual(a.GetBlue(), b.GetBlue());
}

bool operator!=(const GScreenColor& a, const GScreenColor& b) { return !(a == b); }
