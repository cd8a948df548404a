// framework/core/GProgress.h - the scope of one weighted sub-task of a long operation.
#ifndef FRAMEWORK_CORE_GPROGRESS_H
#define FRAMEWORK_CORE_GPROGRESS_H

#include "GProgressCenter.h"

/// Starts a sub-task on the installed centre and stops it at the end of the scope; with no
/// centre installed it does nothing. The constructor throws GAbortException when the user has
/// cancelled; nothing is then left open.
///
///     GProgress whole(1.0);
///     { GProgress half(0.5); ReadInput(); }
class GProgress
{
public:
    explicit GProgress(double weight)
    {
        if (GProgressCenter* center = GProgressCenter::GetInstance()) center->Start(weight);
    }
    ~GProgress()
    {
        if (GProgressCenter* center = GProgressCenter::GetInstance()) center->Stop();
    }
    GProgress(const GProgress&) = delete;
    GProgress& operator=(const GProgress&) = delete;
};

#endif // FRAMEWORK_CORE_GPROGRESS_H
