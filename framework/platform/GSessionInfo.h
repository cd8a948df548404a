// framework/platform/GSessionInfo.h - the terminal-services sessions that decide in which
// namespace a kernel object lives.
#ifndef FRAMEWORK_PLATFORM_GSESSIONINFO_H
#define FRAMEWORK_PLATFORM_GSESSIONINFO_H

#include "GBuffer.h"
#include "GTable.h"

#include <cstdint>

/// The session service. Session -1 stands for the machine-wide (global) namespace.
class GSessionInfo
{
public:
    virtual ~GSessionInfo() = default;

    /// The current process's session; -1 when sessions are not used or the system does not say.
    virtual int32_t GetCurrentSessionID() const = 0;
    /// Empties the table, then -1 followed by the machine's sessions in the system's order.
    virtual void GetSessionIDs(GTable<int32_t>& ids) const = 0;
    /// The text that object names of that session start with ("Global\", "Session\<n>\" or
    /// nothing).
    virtual GBuffer GetObjectNamePrefix(int32_t sessionID) const = 0;

    /// The singleton, made on first use (without a lock) and kept until the process exits.
    static GSessionInfo* GetInstance();

protected:
    GSessionInfo() = default;
    GSessionInfo(const GSessionInfo&) = default;
    GSessionInfo& operator=(const GSessionInfo&) = default;
};

#endif // FRAMEWORK_PLATFORM_GSESSIONINFO_H
