#include "GProgressor.h"

#include <algorithm>
#include <cstdio>

GProgressor::~GProgressor() = default;

void GProgressor::SetValue(int32_t value)
{
    if (value <= mValue) return;
    mValue = value;
    ValueChangedSelf();
}

void GProgressor::ForceValue(int32_t value)
{
    mValue = value;
    ValueChangedSelf();
}

void GProgressor::SetToMaximum()
{
    if (mValue >= mMaximum) return;
    mValue = mMaximum;
    ValueChangedSelf();
}

void GProgressor::SetMaximum(int32_t maximum)
{
    if (maximum == mMaximum) return;
    mMaximum = maximum;
    MaximumChangedSelf();
}

void GProgressor::SetText(const GString& text)
{
    if (text == mText) return;
    mText = text;
    SetTextSelf();
}

void GConsoleProgressor::ValueChangedSelf()
{
    if (GetMaximum() <= 0) return;
    // Limited so that the truncation stays defined for a value far above the maximum.
    const double percent = std::clamp(GetValue() * 100.0 / GetMaximum(), -2147483648.0, 2147483647.0);
    std::printf("%3d%%\b\b\b\b", static_cast<int>(percent));
    std::fflush(stdout);  // a line-buffered console would otherwise show nothing until a newline
}
