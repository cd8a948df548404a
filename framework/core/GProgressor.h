// framework/core/GProgressor.h - the display model that a progress centre drives.
#ifndef FRAMEWORK_CORE_GPROGRESSOR_H
#define FRAMEWORK_CORE_GPROGRESSOR_H

#include "GString.h"

#include <cstdint>

/// A value out of a maximum, and a text. Displays derive from it and redraw in the *Self
/// notifications, which run only when the stored field really changes.
class GProgressor
{
public:
    virtual ~GProgressor();

    int32_t GetValue() const { return mValue; }
    int32_t GetMaximum() const { return mMaximum; }
    const GString& GetText() const { return mText; }

    /// Raises the value and notifies; a value not above the current one is ignored, so threads
    /// that report from their own progress never move the display backwards.
    void SetValue(int32_t value);
    /// Stores the value and notifies, also when it is lower or the same.
    void ForceValue(int32_t value);
    /// Back to -1, without notification; the next SetValue of 0 or more notifies again.
    void ResetValue() { mValue = -1; }
    /// Raises the value to the maximum (notifying) when it is below it.
    void SetToMaximum();
    /// Stores a changed maximum and notifies.
    void SetMaximum(int32_t maximum);
    /// Stores a changed text and notifies.
    void SetText(const GString& text);

protected:
    /// Value and maximum -1, empty text.
    GProgressor() = default;
    GProgressor(const GProgressor& other) = default;
    GProgressor& operator=(const GProgressor& other) = default;

    virtual void ValueChangedSelf() {}
    virtual void MaximumChangedSelf() {}
    virtual void SetTextSelf() {}

private:
    int32_t mValue = -1;
    int32_t mMaximum = -1;
    GString mText;
};

/// Shows the percentage on standard output, each new one over the last on the same line.
class GConsoleProgressor : public GProgressor
{
public:
    GConsoleProgressor() = default;

protected:
    /// Prints "%3d%%" and four backspaces, the percentage truncated (and limited to the int
    /// range); nothing while the maximum is 0, for which there is no percentage.
    void ValueChangedSelf() override;
};

#endif // FRAMEWORK_CORE_GPROGRESSOR_H
