#include "PWinExternalProcessImp.h"

#include "GFileSystem.h"
#include "GProcessInfo.h"
#include "PWin32WideString.h"

#include <windows.h>

#include <vector>

namespace {

constexpr GUniChar cQuote = u'"';
constexpr GUniChar cBackslash = u'\\';

/// Whether the text is one word that the Windows rules split off whole: it starts and ends
/// with a quote, and every quote between them is escaped by an odd run of backslashes.
bool IsQuotedWord(const GString& text)
{
    const int32_t n = text.GetLength();
    if (n < 2 || text[0] != cQuote || text[n - 1] != cQuote) return false;
    int32_t backslashes = 0;
    for (int32_t i = 1; i < n - 1; ++i) {
        if (text[i] == cBackslash) {
            ++backslashes;
            continue;
        }
        if (text[i] == cQuote && backslashes % 2 == 0) return false;
        backslashes = 0;
    }
    return backslashes % 2 == 0;
}

/// The argument as one word by the Windows rules: in quotes, each quote escaped, and the
/// backslashes before a quote (also the closing one) doubled.
GString QuoteWord(const GString& text)
{
    GString out;
    out += cQuote;
    int32_t backslashes = 0;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const GUniChar c = text[i];
        if (c == cBackslash) {
            ++backslashes;
            continue;
        }
        const int32_t escaped = c == cQuote ? 2 * backslashes + 1 : backslashes;
        for (int32_t k = 0; k < escaped; ++k) out += cBackslash;
        out += c;
        backslashes = 0;
    }
    for (int32_t k = 0; k < 2 * backslashes; ++k) out += cBackslash;
    out += cQuote;
    return out;
}

/// The interpreter expands variables even inside quotes and ends a command at a line break.
bool IsSafeForInterpreter(const GString& text)
{
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const GUniChar c = text[i];
        if (c == u'%' || c == u'\r' || c == u'\n' || c == 0) return false;
    }
    return true;
}

/// Quoted for the interpreter, where each quote toggles quoting: quotes between the outer ones
/// come in adjacent pairs, so that nothing between the outer quotes is ever unquoted.
bool IsQuotedForInterpreter(const GString& text)
{
    const int32_t n = text.GetLength();
    if (n < 2 || text[0] != cQuote || text[n - 1] != cQuote) return false;
    for (int32_t i = 1; i < n - 1; ++i) {
        if (text[i] != cQuote) continue;
        if (i + 1 >= n - 1 || text[i + 1] != cQuote) return false;
        ++i;
    }
    return true;
}

GString QuoteForInterpreter(const GString& text)
{
    GString out;
    out += cQuote;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        if (text[i] == cQuote) out += cQuote;
        out += text[i];
    }
    out += cQuote;
    return out;
}

} // namespace

PWinExternalProcessImp::PWinExternalProcessImp(int32_t processID) : mProcessID(processID)
{
}

PWinExternalProcessImp::~PWinExternalProcessImp()
{
    CloseHandles();
}

bool PWinExternalProcessImp::MakeCommandLine(const GPathName& executable, const GTable<GString>& arguments,
                                             bool argumentsAreQuoted, GString& line, bool& throughInterpreter)
{
    GString extension = executable.GetExtension();
    extension.ToLower();
    throughInterpreter = extension == GString("bat");
    const GString path = executable.GetNativePathString();
    if (throughInterpreter && !IsSafeForInterpreter(path)) return false;

    GString words;
    words += cQuote;
    words += path;
    words += cQuote;
    words += u' ';
    for (int32_t i = 0; i < arguments.GetCount(); ++i) {
        const GString& argument = arguments[i];
        if (throughInterpreter) {
            if (!IsSafeForInterpreter(argument)) return false;
            words += argumentsAreQuoted && IsQuotedForInterpreter(argument) ? argument : QuoteForInterpreter(argument);
        } else {
            words += argumentsAreQuoted && IsQuotedWord(argument) ? argument : QuoteWord(argument);
        }
        words += u' ';
    }
    if (!throughInterpreter) {
        line = words;
        return true;
    }
    line = GString("cmd /c ");
    line += cQuote;
    line += words;
    line += cQuote;
    return true;
}

uint32_t PWinExternalProcessImp::PriorityClassOf(GExternalProcess::Priority priority)
{
    switch (priority) {
    case GExternalProcess::cRealtimePriority: return REALTIME_PRIORITY_CLASS;
    case GExternalProcess::cHighPriority: return HIGH_PRIORITY_CLASS;
    case GExternalProcess::cAboveNormalPriority: return ABOVE_NORMAL_PRIORITY_CLASS;
    case GExternalProcess::cBelowNormalPriority: return BELOW_NORMAL_PRIORITY_CLASS;
    case GExternalProcess::cIdlePriority: return IDLE_PRIORITY_CLASS;
    default: return NORMAL_PRIORITY_CLASS;
    }
}

bool PWinExternalProcessImp::Run(const GPathName& executable, const GTable<GString>& arguments, bool showWindow,
                                 bool argumentsAreQuoted, const GPathName& workingFolder)
{
    if (!GFileSystem::TryFileExists(executable)) return false;
    GString line;
    bool throughInterpreter = false;
    if (!MakeCommandLine(executable, arguments, argumentsAreQuoted, line, throughInterpreter)) return false;

    // CreateProcessW may write into the command line, so it gets a copy of its own.
    const PWin32WideString wideLine(line);
    std::vector<GUniChar> mutableLine(wideLine.Get(), wideLine.Get() + wideLine.GetLength() + 1);
    const PWin32WideString application(executable.GetNativePathString());
    const PWin32WideString folder(workingFolder.GetNativePathString());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showWindow ? SW_SHOW : SW_HIDE;
    PROCESS_INFORMATION created = {};
    const BOOL started = ::CreateProcessW(
        throughInterpreter ? nullptr : reinterpret_cast<LPCWSTR>(application.Get()),
        reinterpret_cast<LPWSTR>(mutableLine.data()), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
        workingFolder.IsEmpty() ? nullptr : reinterpret_cast<LPCWSTR>(folder.Get()), &startup, &created);
    if (!started) return false;
    CloseHandles();
    mProcess = created.hProcess;
    mThread = created.hThread;
    mProcessID = int32_t(created.dwProcessId);
    mExitCode = 0;
    mHandleRequested = true;
    return true;
}

void PWinExternalProcessImp::RequestHandle()
{
    if (mHandleRequested) return;
    mHandleRequested = true;
    if (mProcessID == 0) return;
    // Setting the priority needs its own right; a process that grants only queries still answers them.
    mProcess = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_SET_INFORMATION, FALSE, DWORD(mProcessID));
    if (!mProcess) mProcess = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, DWORD(mProcessID));
}

bool PWinExternalProcessImp::IsRunning()
{
    RequestHandle();
    if (!mProcess) return false;
    DWORD code = 0;
    if (!::GetExitCodeProcess(mProcess, &code)) return false;
    if (code == STILL_ACTIVE) return true;
    mExitCode = int32_t(code);
    return false;
}

bool PWinExternalProcessImp::SetPriority(GExternalProcess::Priority priority)
{
    RequestHandle();
    if (!mProcess) return false;
    return ::SetPriorityClass(mProcess, PriorityClassOf(priority)) != FALSE;
}

bool PWinExternalProcessImp::TerminateProcess()
{
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(mProcessID));
    if (!process) return false;
    const bool ended = ::TerminateProcess(process, 0) != FALSE;
    ::CloseHandle(process);
    return ended;
}

void PWinExternalProcessImp::DetachProcess()
{
    mHandleRequested = true;
    CloseHandles();
}

GTable<int32_t> PWinExternalProcessImp::GetChildProcessIDs() const
{
    // ID 0 is no process, not the parent of the system's first processes.
    GProcessInfo* info = GProcessInfo::GetInstance();
    return info && mProcessID != 0 ? info->GetChildProcessIDs(mProcessID) : GTable<int32_t>();
}

void PWinExternalProcessImp::CloseHandles()
{
    if (mThread && ::CloseHandle(mThread)) mThread = nullptr;
    if (mProcess && ::CloseHandle(mProcess)) mProcess = nullptr;
}
