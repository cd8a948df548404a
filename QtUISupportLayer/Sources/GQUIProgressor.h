// QtUISupportLayer/Sources/GQUIProgressor.h - the framework's progress in a small modeless window.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIPROGRESSOR_H
#define QTUISUPPORTLAYER_SOURCES_GQUIPROGRESSOR_H
#include "GProgressor.h"
#include "GQUIWindow.h"
#include "GString.h"

#include <cstdint>

class QLabel;
class QProgressBar;

/// A 250 × 70 window near the bottom-right corner of the screen under the mouse cursor: the
/// progressor's text over a bar. Determinate, the bar follows the value at most once per
/// thousandth of the range; indeterminate (wanted, and Windows XP or later), every value moves
/// an animation of 0 to 99 one step. Shown as a run on construction. UI thread only.
class GQUIProgressor : public GQUIWindow, public GProgressor
{
    Q_OBJECT

public:
    GQUIProgressor(bool indeterminateWanted, const GString& title);
    ~GQUIProgressor() override;

    bool IsIndeterminate() const { return mIndeterminate; }

protected:
    void ValueChangedSelf() override;
    void MaximumChangedSelf() override;
    void SetTextSelf() override;

private:
    /// The first value above a thousandth-of-the-range step beyond the current value; with no
    /// positive maximum there is no range, and every value updates.
    void ComputeNextUpdateValue();

    QProgressBar* mBar;
    QLabel* mLabel;
    int64_t mNextUpdateValue = 0;
    bool mIndeterminate;
    int32_t mAnimationStep = 0;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIPROGRESSOR_H
