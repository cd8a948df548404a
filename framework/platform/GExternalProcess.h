// framework/platform/GExternalProcess.h - another program, started here or attached by ID.
#ifndef FRAMEWORK_PLATFORM_GEXTERNALPROCESS_H
#define FRAMEWORK_PLATFORM_GEXTERNALPROCESS_H

#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GExternalProcessImp;

/// Starts a program (a batch file through the command interpreter) or attaches to a running
/// process, then tests it, reads its exit code, changes its priority, terminates it or lets it
/// go. Destroying the object closes its handles and never ends the process. One thread at a time.
class GExternalProcess
{
public:
    GExternalProcess(const GExternalProcess&) = delete;
    GExternalProcess& operator=(const GExternalProcess&) = delete;
    /// Nice-style levels; any other value means normal priority.
    enum Priority : int32_t {
        cRealtimePriority = -20,
        cHighPriority = -19,
        cAboveNormalPriority = -10,
        cNormalPriority = 0,
        cBelowNormalPriority = 10,
        cIdlePriority = 20
    };

    /// No process yet.
    GExternalProcess();
    /// Attached to a running process; nothing is opened until needed.
    explicit GExternalProcess(int32_t processID);
    ~GExternalProcess();

    /// Starts the program with the arguments, each quoted by the Windows rules; a ".bat" or
    /// ".cmd" file (any case) runs through the system's command interpreter. With
    /// `argumentsAreQuoted`, an argument that already forms one well-quoted word is passed as it
    /// stands. An empty working folder means the current one. False, starting nothing, when the
    /// program does not exist, the path or an argument holds a zero unit, an argument of a batch
    /// file holds a quote, "%", "!" or a line break (none of which reaches it unchanged), or the
    /// start fails.
    bool Run(const GPathName& executable, const GTable<GString>& arguments, bool showWindow, bool argumentsAreQuoted,
             const GPathName& workingFolder);
    /// False once the process has ended (its exit code is then kept), after DetachProcess, and
    /// when the process cannot be asked.
    bool IsRunning() const;
    /// The exit code seen by IsRunning; 0 before.
    int32_t GetReturnValue() const;
    bool SetPriority(Priority priority);
    /// Ends the process with exit code 0; false when it cannot be opened or ended.
    bool TerminateProcess();
    /// Closes the handles; the ID stays readable.
    void DetachProcess();
    /// 0 when there is no process.
    int32_t GetProcessID() const;
    GTable<int32_t> GetChildProcessIDs() const;

private:
    GExternalProcessImp* mImp;
};

/// The platform part of GExternalProcess, one operation per facade operation.
class GExternalProcessImp
{
public:
    virtual ~GExternalProcessImp() = default;
    GExternalProcessImp(const GExternalProcessImp&) = delete;
    GExternalProcessImp& operator=(const GExternalProcessImp&) = delete;

    virtual bool Run(const GPathName& executable, const GTable<GString>& arguments, bool showWindow,
                     bool argumentsAreQuoted, const GPathName& workingFolder) = 0;
    virtual bool IsRunning() = 0;
    virtual int32_t GetReturnValue() const = 0;
    virtual bool SetPriority(GExternalProcess::Priority priority) = 0;
    virtual bool TerminateProcess() = 0;
    virtual void DetachProcess() = 0;
    virtual int32_t GetProcessID() const = 0;
    virtual GTable<int32_t> GetChildProcessIDs() const = 0;

protected:
    GExternalProcessImp() = default;
};

#endif // FRAMEWORK_PLATFORM_GEXTERNALPROCESS_H
