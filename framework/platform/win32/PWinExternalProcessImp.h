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
    /// quoted by QuoteArgument and a blank, and it is the application name. A batch file (a
    /// HasStartType of "bat" or "cmd") is run by the command interpreter: the line becomes
    /// "cmd /c " and the same line in double quotes, each argument in plain quotes, and
    /// `throughInterpreter` is set. False, and nothing to run, when the path or an argument holds
    /// a zero unit (the system would cut the line there), or when the path or an argument of a
    /// batch file holds a quote, "%", "!" or a line break, or its line passes the interpreter's
    /// 8191 units: none of these reaches a batch file unchanged.
    static bool MakeCommandLine(const GPathName& executable, const GTable<GString>& arguments,
                                bool argumentsAreQuoted, GString& line, bool& throughInterpreter);
    /// The text as one word that CommandLineToArgvW splits back whole: in quotes, each quote
    /// escaped, and the backslashes before a quote, the closing one too, doubled.
    static GString QuoteArgument(const GString& text);
    /// Whether `isType` accepts a lower-case extension by which the system may decide how the
    /// file starts or opens: that of the leaf up to a stream name, and that of the stream name,
    /// each without the trailing dots and blanks the system drops.
    static bool HasStartType(const GPathName& path, bool (*isType)(const GString& extension));
    static bool IsBatchType(const GString& extension);
    /// The command interpreter of the system folder; empty when that folder is unknown.
    static GPathName InterpreterPath();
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
