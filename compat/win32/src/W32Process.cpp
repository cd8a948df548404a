// Child processes: CreateProcessW over posix_spawn with the Windows command-line rules, waits on
// process handles through a pidfd, and exit codes.
#include "W32Internal.h"
#include "W32ProcessObjects.h"

#include <winerror.h>

#include <cerrno>
#include <climits>
#include <map>
#include <sys/resource.h>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr DWORD cQueryRights = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION;

// What is known of a process, shared by every handle on it.
struct ProcessState
{
    std::mutex lock;
    pid_t pid = 0;
    int pidfd = -1;
    bool child = false;  // started here, so its exit status can be reaped
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool terminated = false;
    DWORD terminateCode = 0;
    DWORD priorityClass = NORMAL_PRIORITY_CLASS;

    ~ProcessState()
    {
        if (pidfd >= 0) ::close(pidfd);
    }

    // Whether the process has ended, reaping a child; call with the lock held. Another
    // program's end is seen through its pidfd, but its exit code is not known.
    bool Poll()
    {
        if (ended) return true;
        if (!child) {
            struct pollfd ready = {pidfd, POLLIN, 0};
            ended = pidfd >= 0 ? ::poll(&ready, 1, 0) > 0 : ::kill(pid, 0) != 0 && errno == ESRCH;
            return ended;
        }
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done != pid) return false;
        ended = true;
        if (terminated) exitCode = terminateCode;
        else if (WIFEXITED(status)) exitCode = DWORD(WEXITSTATUS(status));
        else exitCode = DWORD(128 + WTERMSIG(status));
        return true;
    }

    DWORD Wait(DWORD milliseconds)
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (Poll()) return WAIT_OBJECT_0;
            }
            if (milliseconds == 0) return WAIT_TIMEOUT;
            const int slice = milliseconds == INFINITE || milliseconds > 1000 ? 1000 : int(milliseconds);
            struct pollfd ready = {pidfd, POLLIN, 0};
            const int result = pidfd >= 0 ? ::poll(&ready, 1, slice) : ::poll(nullptr, 0, slice);
            if (result < 0 && errno != EINTR) {
                w32::SetLastErrorFromErrno();
                return WAIT_FAILED;
            }
            if (result == 0 && milliseconds != INFINITE) milliseconds -= DWORD(slice);
        }
    }
};

// The children started here that have not been reaped, so that OpenProcess of one shares its
// state; a reaped child's ID may be reused by another program.
std::mutex sChildrenLock;
std::map<DWORD, std::shared_ptr<ProcessState>> sChildren;

std::shared_ptr<ProcessState> ChildState(DWORD pid)
{
    std::lock_guard<std::mutex> guard(sChildrenLock);
    const auto found = sChildren.find(pid);
    if (found == sChildren.end()) return nullptr;
    {
        std::lock_guard<std::mutex> stateGuard(found->second->lock);
        if (!found->second->Poll()) return found->second;
    }
    sChildren.erase(found);
    return nullptr;
}

struct ProcessObject : w32::ProcessHandleObject
{
    std::shared_ptr<ProcessState> state;

    DWORD Wait(DWORD milliseconds) override
    {
        if (!(access & SYNCHRONIZE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        return state->Wait(milliseconds);
    }
};

// The primary thread's handle: waiting on it waits for the process.
struct ThreadObject : w32::KernelObject
{
    std::shared_ptr<ProcessState> process;
    DWORD Wait(DWORD milliseconds) override { return process->Wait(milliseconds); }
};

// The state behind a handle that carries one of the rights; null with the last error set.
std::shared_ptr<ProcessState> StateFor(HANDLE handle, DWORD rights)
{
    auto process = w32::LookUp<ProcessObject>(handle);
    if (!process) return nullptr;
    if (!(process->access & rights)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return process->state;
}

// The nice value nearest to a priority class.
int NiceOf(DWORD priorityClass)
{
    switch (priorityClass) {
    case IDLE_PRIORITY_CLASS: return 19;
    case BELOW_NORMAL_PRIORITY_CLASS: return 10;
    case ABOVE_NORMAL_PRIORITY_CLASS: return -5;
    case HIGH_PRIORITY_CLASS: return -10;
    case REALTIME_PRIORITY_CLASS: return -20;
    default: return 0;
    }
}

// Splits a command line by the Windows run-time rules: 2n backslashes and a quote give n
// backslashes and toggle quoting, 2n+1 give n and a literal quote, "" inside quotes is a quote.
// The program name, first, ends at its closing quote or at white space, without escapes.
std::vector<std::u16string> SplitCommandLine(const std::u16string& line)
{
    std::vector<std::u16string> words;
    size_t i = 0;
    const size_t n = line.size();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    std::u16string word;
    if (i < n && line[i] == u'"') {
        const size_t end = line.find(u'"', i + 1);
        word = line.substr(i + 1, (end == std::u16string::npos ? n : end) - i - 1);
        i = end == std::u16string::npos ? n : end + 1;
    } else {
        while (i < n && !blank(line[i])) word += line[i++];
    }
    words.push_back(word);
    for (;;) {
        while (i < n && blank(line[i])) ++i;
        if (i >= n) break;
        word.clear();
        bool quoted = false;
        while (i < n && (quoted || !blank(line[i]))) {
            if (line[i] == u'\\') {
                size_t slashes = 0;
                while (i < n && line[i] == u'\\') { ++slashes; ++i; }
                if (i < n && line[i] == u'"') {
                    word.append(slashes / 2, u'\\');
                    if (slashes % 2) { word += u'"'; ++i; }
                } else {
                    word.append(slashes, u'\\');
                }
            } else if (line[i] == u'"') {
                if (quoted && i + 1 < n && line[i + 1] == u'"') { word += u'"'; i += 2; }
                else { quoted = !quoted; ++i; }
            } else {
                word += line[i++];
            }
        }
        words.push_back(word);
    }
    return words;
}

bool IsExecutable(const std::string& host)
{
    struct stat info;
    return ::stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(host.c_str(), X_OK) == 0;
}

// The host file of the program: a Windows path, tried as given and with ".exe" added, or a bare
// name searched on the host's PATH.
bool FindProgram(const std::u16string& name, bool addExtension, std::string& host)
{
    std::vector<std::u16string> candidates;
    const size_t leaf = name.find_last_of(u"\\/") + 1;
    const bool hasExtension = name.find(u'.', leaf) != std::u16string::npos;
    if (addExtension && !hasExtension) candidates.push_back(name + u".exe");
    candidates.push_back(name);
    const bool bare = name.find_first_of(u"\\/:") == std::u16string::npos;
    for (const std::u16string& candidate : candidates) {
        if (bare) {
            const std::string file = w32::ToUtf8(candidate.c_str());
            const std::string path = w32::Setting("PATH", "/usr/bin:/bin");
            for (size_t start = 0; start <= path.size();) {
                size_t end = path.find(':', start);
                if (end == std::string::npos) end = path.size();
                const std::string folder = path.substr(start, end - start);
                start = end + 1;
                if (!folder.empty() && IsExecutable(folder + "/" + file)) {
                    host = folder + "/" + file;
                    return true;
                }
            }
            continue;
        }
        w32::ResolvedPath resolved;
        if (w32::ResolvePath(candidate.c_str(), resolved) && resolved.exists && IsExecutable(resolved.host)) {
            host = resolved.host;
            return true;
        }
    }
    return false;
}

std::vector<std::string> EnvironmentBlock(const void* block, bool unicode)
{
    std::vector<std::string> variables;
    if (unicode) {
        const char16_t* p = static_cast<const char16_t*>(block);
        for (; *p; p += std::char_traits<char16_t>::length(p) + 1) variables.push_back(w32::ToUtf8(p));
    } else {
        for (const char* p = static_cast<const char*>(block); *p; p += std::char_traits<char>::length(p) + 1)
            variables.push_back(p);
    }
    return variables;
}

// The part of the command interpreter the stand-in plays: "cmd /c" followed by one batch file
// and its arguments. The outer quotes of the line go as the interpreter drops them; a quote
// toggles quoting and stays in its word; every argument reaches the batch file without its
// surrounding quotes, as %~1 gives it. The batch file runs under /bin/sh, so a test's batch file
// holds commands both understand. Command operators, escapes and variables outside what it
// plays (an unquoted & | < > ^, any %) refuse the line with ERROR_NOT_SUPPORTED: the stand-in
// never runs a command chain.
bool InterpreterLine(const std::u16string& line, std::string& program, std::vector<std::string>& arguments)
{
    size_t i = 0;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    // The interpreter's own name, then its switch.
    if (i < line.size() && line[i] == u'"') i = std::min(line.find(u'"', 1), line.size() - 1) + 1;
    else while (i < line.size() && !blank(line[i])) ++i;
    while (i < line.size() && blank(line[i])) ++i;
    if (line.compare(i, 2, u"/c") != 0 && line.compare(i, 2, u"/C") != 0) return false;
    std::u16string rest = line.substr(i + 2);
    const size_t first = rest.find_first_not_of(u" \t");
    rest.erase(0, first == std::u16string::npos ? rest.size() : first);
    if (!rest.empty() && rest[0] == u'"') {
        rest.erase(0, 1);
        const size_t last = rest.rfind(u'"');
        if (last != std::u16string::npos) rest.erase(last, 1);
    }
    std::vector<std::u16string> words;
    std::u16string word;
    bool quoted = false, inWord = false;
    for (char16_t c : rest) {
        if (c == u'%' || (!quoted && std::u16string(u"&|<>^").find(c) != std::u16string::npos)) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        }
        if (!quoted && blank(c)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        if (c == u'"') quoted = !quoted;
        word += c;
        inWord = true;
    }
    if (inWord) words.push_back(word);
    if (words.empty()) return false;
    std::u16string batch;
    for (char16_t c : words[0])
        if (c != u'"') batch += c;
    w32::ResolvedPath resolved;
    if (!w32::ResolvePath(batch.c_str(), resolved) || !resolved.exists || !S_ISREG(resolved.info.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    program = "/bin/sh";
    arguments = {"sh", resolved.host};
    for (size_t n = 1; n < words.size(); ++n) {
        std::u16string argument = words[n];
        if (!argument.empty() && argument.front() == u'"') argument.erase(0, 1);
        if (!argument.empty() && argument.back() == u'"') argument.pop_back();
        arguments.push_back(w32::ToUtf8(argument.c_str()));
    }
    return true;
}

bool IsInterpreterName(const std::u16string& name)
{
    return w32::EqualNoCase(name, u"cmd") || w32::EqualNoCase(name, u"cmd.exe");
}

// The interpreter named by its place in the system folder, where Windows keeps it.
bool IsInterpreterPath(const std::u16string& name)
{
    WCHAR folder[MAX_PATH + 1];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH &&
           w32::EqualNoCase(name, std::u16string(reinterpret_cast<const char16_t*>(folder), length) + u"\\cmd.exe");
}

// Windows starts a program named ".bat" or ".cmd" (any case) through the interpreter.
bool IsBatchName(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    if (dot == std::u16string::npos || name.find_first_of(u"\\/", dot) != std::u16string::npos) return false;
    const std::u16string extension = name.substr(dot);
    return w32::EqualNoCase(extension, u".bat") || w32::EqualNoCase(extension, u".cmd");
}

} // namespace

namespace w32 {

std::shared_ptr<ProcessHandleObject> OpenProcessObject(DWORD pid, DWORD access)
{
    auto object = std::make_shared<ProcessObject>();
    object->pid = pid;
    object->access = access;
    object->state = ChildState(pid);
    if (!object->state) {
        object->state = std::make_shared<ProcessState>();
        object->state->pid = pid_t(pid);
        object->state->pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, id_t(pid));
        if (errno == 0)
            object->state->priorityClass = nice >= 19 ? IDLE_PRIORITY_CLASS
                                           : nice > 0 ? BELOW_NORMAL_PRIORITY_CLASS
                                           : nice == 0 ? NORMAL_PRIORITY_CLASS
                                           : nice > -10 ? ABOVE_NORMAL_PRIORITY_CLASS
                                           : nice > -20 ? HIGH_PRIORITY_CLASS
                                                        : REALTIME_PRIORITY_CLASS;
    }
    return object;
}

} // namespace w32

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation)
{
    if ((!applicationName && !commandLine) || !processInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a command line the program's name alone is the child's only argument, spaces and all.
    const std::vector<std::u16string> words = commandLine ? SplitCommandLine(commandLine)
                                                          : std::vector<std::u16string>{applicationName};
    std::string program;
    std::vector<std::string> arguments;
    // A batch file given as the program runs as "cmd /c" and the line, quoted when it holds quotes.
    std::u16string interpreterLine = commandLine ? std::u16string(commandLine) : std::u16string();
    bool interpreted = !applicationName && IsInterpreterName(words[0]);
    if (applicationName && IsInterpreterPath(applicationName)) {
        interpreted = true;
    } else if (applicationName && IsBatchName(applicationName)) {
        const std::u16string line = commandLine ? interpreterLine : u"\"" + std::u16string(applicationName) + u"\"";
        interpreterLine = line.find(u'"') == std::u16string::npos ? u"cmd /c " + line : u"cmd /c \"" + line + u"\"";
        interpreted = true;
    }
    if (!interpreted &&
        (applicationName ? FindProgram(applicationName, false, program) : FindProgram(words[0], true, program))) {
        for (const std::u16string& word : words) arguments.push_back(w32::ToUtf8(word.c_str()));
    } else if (!interpreted) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    } else if (!InterpreterLine(interpreterLine, program, arguments)) {
        if (GetLastError() != ERROR_NOT_SUPPORTED && GetLastError() != ERROR_FILE_NOT_FOUND)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string folder;
    if (currentDirectory) {
        w32::ResolvedPath resolved;
        if (!w32::ResolvePath(currentDirectory, resolved)) return FALSE;
        if (!resolved.exists || !S_ISDIR(resolved.info.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        folder = resolved.host;
    }

    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    std::vector<char*> envp;
    if (environment) {
        variables = EnvironmentBlock(environment, creationFlags & CREATE_UNICODE_ENVIRONMENT);
        for (std::string& variable : variables) envp.push_back(&variable[0]);
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(),
                                     environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        SetLastError(result == ENOEXEC ? DWORD(ERROR_BAD_EXE_FORMAT) : w32::ErrorFromErrno(result));
        return FALSE;
    }

    auto state = std::make_shared<ProcessState>();
    state->pid = pid;
    state->child = true;
    state->pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    {
        std::lock_guard<std::mutex> guard(sChildrenLock);
        sChildren[DWORD(pid)] = state;
    }
    auto process = std::make_shared<ProcessObject>();
    process->pid = DWORD(pid);
    process->access = PROCESS_ALL_ACCESS;
    process->state = state;
    auto thread = std::make_shared<ThreadObject>();
    thread->process = state;
    processInformation->hProcess = w32::AddHandle(process);
    processInformation->hThread = w32::AddHandle(std::move(thread));
    processInformation->dwProcessId = DWORD(pid);
    processInformation->dwThreadId = DWORD(pid);  // the main thread's ID is the process's
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode)
{
    auto state = StateFor(handle, cQueryRights);
    if (!state) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->Poll() && !state->child && !state->terminated) {
        SetLastError(ERROR_ACCESS_DENIED);  // another program's exit code is not known here
        return FALSE;
    }
    *exitCode = state->ended ? (state->child ? state->exitCode : state->terminateCode) : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode)
{
    auto state = StateFor(handle, PROCESS_TERMINATE);
    if (!state) return FALSE;
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->Poll()) {
        SetLastError(ERROR_ACCESS_DENIED);  // as Windows answers for a process that has ended
        return FALSE;
    }
    if (::kill(state->pid, SIGKILL) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    state->terminated = true;
    state->terminateCode = exitCode;
    return TRUE;
}

BOOL SetPriorityClass(HANDLE handle, DWORD priorityClass)
{
    auto state = StateFor(handle, PROCESS_SET_INFORMATION);
    if (!state) return FALSE;
    if (priorityClass != IDLE_PRIORITY_CLASS && priorityClass != BELOW_NORMAL_PRIORITY_CLASS &&
        priorityClass != NORMAL_PRIORITY_CLASS && priorityClass != ABOVE_NORMAL_PRIORITY_CLASS &&
        priorityClass != HIGH_PRIORITY_CLASS && priorityClass != REALTIME_PRIORITY_CLASS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(state->lock);
    state->priorityClass = priorityClass;
    // The host may refuse a higher priority to an unprivileged process; the class stays recorded.
    ::setpriority(PRIO_PROCESS, id_t(state->pid), NiceOf(priorityClass));
    return TRUE;
}

DWORD GetPriorityClass(HANDLE handle)
{
    auto state = StateFor(handle, cQueryRights);
    if (!state) return 0;
    std::lock_guard<std::mutex> guard(state->lock);
    return state->priorityClass;
}

LPWSTR GetEnvironmentStringsW()
{
    std::u16string block;
    for (char** variable = environ; *variable; ++variable) {
        block += w32::ToUtf16(*variable);
        block += u'\0';
    }
    block += u'\0';
    auto* copy = static_cast<WCHAR*>(std::malloc(block.size() * sizeof(WCHAR)));
    if (!copy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::copy(block.begin(), block.end(), copy);
    return copy;
}

BOOL FreeEnvironmentStringsW(LPWSTR block)
{
    std::free(block);
    return TRUE;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string wanted(reinterpret_cast<const char16_t*>(name));
    for (char** variable = environ; *variable; ++variable) {
        const std::u16string entry = w32::ToUtf16(*variable);
        const size_t equals = entry.find(u'=');
        if (equals == std::u16string::npos || !w32::EqualNoCase(entry.substr(0, equals), wanted)) continue;
        const std::u16string value = entry.substr(equals + 1);
        if (!buffer || size <= value.size()) return DWORD(value.size() + 1);
        std::copy(value.begin(), value.end(), buffer);
        buffer[value.size()] = 0;
        return DWORD(value.size());
    }
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    if (!name || !*name || std::char_traits<char16_t>::find(name, std::char_traits<char16_t>::length(name), u'=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string wanted(reinterpret_cast<const char16_t*>(name));
    std::vector<std::string> names;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry(*variable);
        const size_t equals = entry.find('=');
        if (equals != std::string::npos && w32::EqualNoCase(w32::ToUtf16(entry.substr(0, equals)), wanted))
            names.push_back(entry.substr(0, equals));
    }
    for (const std::string& found : names) ::unsetenv(found.c_str());
    if (value && ::setenv(w32::ToUtf8(name).c_str(), w32::ToUtf8(value).c_str(), 1) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}
