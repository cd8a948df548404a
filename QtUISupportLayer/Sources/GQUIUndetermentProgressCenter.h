// QtUISupportLayer/Sources/GQUIUndetermentProgressCenter.h - a progress centre that keeps an
// indeterminate display moving instead of computing totals.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIUNDETERMENTPROGRESSCENTER_H
#define QTUISUPPORTLAYER_SOURCES_GQUIUNDETERMENTPROGRESSCENTER_H
#include "GProgressCenter.h"
#include "GTimer.h"

/// Every Stop, at most once per 0.05 seconds, forces the progressor's value to 1, which moves an
/// indeterminate progress window one step. UI thread only.
class GQUIUndetermentProgressCenter : public GProgressCenter
{
public:
    /// `clock` as for GTimer::SetClock: null for the performance counter.
    explicit GQUIUndetermentProgressCenter(GTimer::Clock clock = nullptr);
    ~GQUIUndetermentProgressCenter() override;

    /// ThrowIfAborted; sub-tasks have no weight here.
    void Start(double weight) override;
    void Stop() override;
    /// When aborted: clears the flag and throws GAbortException.
    void ThrowIfAborted() override;

    /// Marks the work cancelled (a Cancel button): the next Start or ThrowIfAborted throws.
    void Abort() { mAborted = true; }

private:
    bool mAborted = false;
    GTimer mTimer;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIUNDETERMENTPROGRESSCENTER_H
