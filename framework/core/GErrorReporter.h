// framework/core/GErrorReporter.h - the replaceable sink for error texts.
#ifndef FRAMEWORK_CORE_GERRORREPORTER_H
#define FRAMEWORK_CORE_GERRORREPORTER_H

#include "GString.h"

/// Receives the texts of handled errors. The default reports nothing; a subclass shows or logs
/// them. No locking: install a reporter before other threads can report.
class GErrorReporter
{
public:
    GErrorReporter() = default;
    virtual ~GErrorReporter() = default;
    GErrorReporter(const GErrorReporter&) = delete;
    GErrorReporter& operator=(const GErrorReporter&) = delete;

    virtual void Report(const GString& text) const;

    /// The installed reporter; a default one is made and installed when there is none.
    static GErrorReporter* GetInstance();
    /// Deletes the installed reporter and installs `reporter`, which then belongs to the
    /// framework; null leaves none, so the next GetInstance makes a default one. Passing the
    /// installed reporter itself is not allowed.
    static void SetInstance(GErrorReporter* reporter);

private:
    static GErrorReporter* sInstance;
};

#endif // FRAMEWORK_CORE_GERRORREPORTER_H
