// framework/platform/win32/PWinExternalProcessImp.h - another program through CreateProcessW.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWINEXTERNALPROCESSIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWINEXTERNALPROCESSIMP_H

#include "GExternalProcess.h"

#include <cstdint>

/// Handles are held as void*. A process attached by ID is opened on the first IsRunning or
/// SetPriority, once: a failed open stays failed.
class PWinExternalProcessImp : public GExternalProcessImp
{
public:
    PWinExternalProcessImp() = default;
    explicit PWinExternalProcessImp(int32_t processID);
    /// Closes the handles; the process keeps running.
    ~PWinExternalProcessImp() override;

    bool Run(const GPathName& executable, const GTable<GString>& arguments, bool showWindow, bool argumentsAreQuoted,
             const GPathName& workingFolder) override;
    bool IsRunning() override;
    int32_t GetReturnValue() const override { return mExitCode; }
    bool SetPriority(GExternalProcess::Priority priority) override;
    bool TerminateProcess() override;
    void DetachProcess() override;
    int32_t GetProcessID() const override { return mProcessID; }
    GTable<int32_t> GetChildProcessIDs() const override;

    /// The command line of Run. A program is its quoted native path followed by each argument
    /// quoted by the Windows rules and a blank, and it is the application name. A batch file
    /// ("bat" extension) is run by the command interpreter: the line becomes "cmd /c " and the
    /// same line in double quotes, and `throughInterpreter` is set; its arguments are quoted by
    /// the interpreter's rules (an inner quote doubled, so that & | < > stay quoted), and false
    /// means an argument or the path holds a percent sign, a line break or a zero unit, which no
    /// quoting keeps from the interpreter.
    static bool MakeCommandLine(const GPathName& executable, const GTable<GString>& arguments,
                                bool argumentsAreQuoted, GString& line, bool& throughInterpreter);
    /// The Priority's Windows priority class.
    static uint32_t PriorityClassOf(GExternalProcess::Priority priority);

private:
    /// Opens a process attached by ID, the first time only.
    void RequestHandle();
    void CloseHandles();

    void* mProcess = nullptr;
    bool mHandleRequested = false;
    void* mThread = nullptr;
    int32_t mProcessID = 0;
    int32_t mExitCode = 0;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWINEXTERNALPROCESSIMP_H
