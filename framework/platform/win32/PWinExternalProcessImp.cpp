#include "PWinExternalProcessImp.h"

#include "GFileSystem.h"
#include "GProcessInfo.h"
#include "PWin32Support.h"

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

} // namespace

GString PWinExternalProcessImp::QuoteArgument(const GString& text)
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

namespace {

/// The longest line the command interpreter takes; a longer one does not run as given.
constexpr int32_t cInterpreterLineLimit = 8191;

bool HoldsZero(const GString& text)
{
    for (int32_t i = 0; i < text.GetLength(); ++i)
        if (text[i] == 0) return true;
    return false;
}

/// Whether the text reaches a batch file exactly inside quotes: the interpreter expands % and !
/// variables even there, ends a command at a line break, and has no escape for a quote within
/// quotes (a doubled one arrives doubled).
bool PassesToInterpreter(const GString& text)
{
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const GUniChar c = text[i];
        if (c == u'%' || c == u'!' || c == cQuote || c == u'\r' || c == u'\n' || c == 0) return false;
    }
    return true;
}

/// The argument without the outer quotes of a caller's quoted word, when it has them.
GString WithoutOuterQuotes(const GString& text)
{
    const int32_t n = text.GetLength();
    if (n < 2 || text[0] != cQuote || text[n - 1] != cQuote) return text;
    return text.GetSubstring(1, n - 2);
}

GString InQuotes(const GString& text)
{
    GString out;
    out += cQuote;
    out += text;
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

bool PWinExternalProcessImp::HasStartType(const GPathName& path, bool (*isType)(const GString& extension))
{
    const GString native = path.GetNativePathString();
    int32_t start = 0;
    for (int32_t i = 0; i < native.GetLength(); ++i)
        if (native[i] == cBackslash || native[i] == u'/') start = i + 1;
    if (start == 0 && native.GetLength() >= 2 && native[1] == u':') start = 2;
    // The name up to a stream name, then the stream name: either may be what the system goes by.
    while (start <= native.GetLength()) {
        int32_t end = start;
        while (end < native.GetLength() && native[end] != u':') ++end;
        int32_t last = end;
        while (last > start && (native[last - 1] == u'.' || native[last - 1] == u' ')) --last;
        int32_t dot = last - 1;
        while (dot >= start && native[dot] != u'.') --dot;
        if (dot > start) {
            GString extension = native.GetSubstring(dot + 1, last - dot - 1);
            extension.ToLower();
            if (isType(extension)) return true;
        }
        start = end + 1;
    }
    return false;
}

bool PWinExternalProcessImp::IsBatchType(const GString& extension)
{
    return extension == GString("bat") || extension == GString("cmd");
}

bool PWinExternalProcessImp::MakeCommandLine(const GPathName& executable, const GTable<GString>& arguments,
                                             bool argumentsAreQuoted, GString& line, bool& throughInterpreter)
{
    throughInterpreter = HasStartType(executable, IsBatchType);
    const GString path = executable.GetNativePathString();
    // The system ends every text at a zero unit: what follows one would be lost.
    if (HoldsZero(path)) return false;
    if (throughInterpreter && !PassesToInterpreter(path)) return false;

    GString words = InQuotes(path);
    words += u' ';
    for (int32_t i = 0; i < arguments.GetCount(); ++i) {
        const GString& argument = arguments[i];
        if (HoldsZero(argument)) return false;
        if (throughInterpreter) {
            const GString text = argumentsAreQuoted ? WithoutOuterQuotes(argument) : argument;
            if (!PassesToInterpreter(text)) return false;
            words += InQuotes(text);
        } else {
            words += argumentsAreQuoted && IsQuotedWord(argument) ? argument : QuoteArgument(argument);
        }
        words += u' ';
    }
    if (!throughInterpreter) {
        line = words;
        return true;
    }
    line = GString("cmd /c ");
    line += InQuotes(words);
    return line.GetLength() <= cInterpreterLineLimit;
}

GPathName PWinExternalProcessImp::InterpreterPath()
{
    // The system's own interpreter, never one that the search order would find first in the
    // program's or the current folder.
    GUniChar folder[MAX_PATH + 1] = {};
    const UINT length = ::GetSystemDirectoryW(reinterpret_cast<LPWSTR>(folder), MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return GPathName();
    GString path = PWin32WideString::ToString(folder);
    path += GString("\\cmd.exe");
    GPathName interpreter;
    interpreter.SetNativePathString(path);
    return interpreter;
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
    const GPathName program = throughInterpreter ? InterpreterPath() : executable;
    if (program.IsEmpty()) return false;
    const PWin32WideString application(program.GetNativePathString());
    const PWin32WideString folder(workingFolder.GetNativePathString());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showWindow ? SW_SHOW : SW_HIDE;
    PROCESS_INFORMATION created = {};
    const BOOL started = ::CreateProcessW(
        W(application),
        reinterpret_cast<LPWSTR>(mutableLine.data()), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
        workingFolder.IsEmpty() ? nullptr : W(folder), &startup, &created);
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
