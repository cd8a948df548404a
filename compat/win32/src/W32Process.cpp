// Child processes: CreateProcessW over posix_spawn with the Windows command-line rules, waits on
// process handles through a pidfd, and exit codes.
#include "W32Internal.h"

#include <winerror.h>

#include <cerrno>
#include <climits>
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

struct ProcessObject : w32::KernelObject
{
    std::mutex lock;
    pid_t pid = 0;
    int pidfd = -1;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    bool terminated = false;
    DWORD terminateCode = 0;

    ~ProcessObject() override
    {
        if (pidfd >= 0) ::close(pidfd);
    }

    // Reaps the child when it has ended; call with the lock held.
    bool Poll()
    {
        if (ended) return true;
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done != pid) return false;
        ended = true;
        if (terminated) exitCode = terminateCode;
        else if (WIFEXITED(status)) exitCode = DWORD(WEXITSTATUS(status));
        else exitCode = DWORD(128 + WTERMSIG(status));
        return true;
    }

    DWORD Wait(DWORD milliseconds) override
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (Poll()) return WAIT_OBJECT_0;
            }
            if (milliseconds == 0) return WAIT_TIMEOUT;
            const int slice = milliseconds == INFINITE || milliseconds > 1000 ? 1000 : int(milliseconds);
            struct pollfd ready = {pidfd, POLLIN, 0};
            const int result = ::poll(&ready, 1, slice);
            if (result < 0 && errno != EINTR) {
                w32::SetLastErrorFromErrno();
                return WAIT_FAILED;
            }
            if (result == 0 && milliseconds != INFINITE) milliseconds -= DWORD(slice);
        }
    }
};

// The primary thread's handle: waiting on it waits for the process.
struct ThreadObject : w32::KernelObject
{
    std::shared_ptr<ProcessObject> process;
    DWORD Wait(DWORD milliseconds) override { return process->Wait(milliseconds); }
};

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

} // namespace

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
    if (!(applicationName ? FindProgram(applicationName, false, program) : FindProgram(words[0], true, program))) {
        SetLastError(ERROR_FILE_NOT_FOUND);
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

    std::vector<std::string> arguments;
    for (const std::u16string& word : words) arguments.push_back(w32::ToUtf8(word.c_str()));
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

    auto process = std::make_shared<ProcessObject>();
    process->pid = pid;
    process->pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
    auto thread = std::make_shared<ThreadObject>();
    thread->process = process;
    processInformation->hProcess = w32::AddHandle(process);
    processInformation->hThread = w32::AddHandle(std::move(thread));
    processInformation->dwProcessId = DWORD(pid);
    processInformation->dwThreadId = DWORD(pid);  // the main thread's ID is the process's
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode)
{
    auto process = w32::LookUp<ProcessObject>(handle);
    if (!process || !exitCode) {
        if (process) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(process->lock);
    process->Poll();
    *exitCode = process->exitCode;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode)
{
    auto process = w32::LookUp<ProcessObject>(handle);
    if (!process) return FALSE;
    std::lock_guard<std::mutex> guard(process->lock);
    if (process->Poll()) {
        SetLastError(ERROR_ACCESS_DENIED);  // as Windows answers for a process that has ended
        return FALSE;
    }
    process->terminated = true;
    process->terminateCode = exitCode;
    if (::kill(process->pid, SIGKILL) != 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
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
