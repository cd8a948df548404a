// framework/core/tests/GMemoryLimitTestSupport.h - checks that run within a bound on memory.
#ifndef FRAMEWORK_CORE_TESTS_GMEMORYLIMITTESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GMEMORYLIMITTESTSUPPORT_H

#include <cstdint>
#include <functional>

#ifndef _WIN32
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

/// Runs the check, natively in a child process whose data (every private writable mapping,
/// the sanitizer's allocations included) may grow by at most `bytes`: an allocation past that
/// kills the child, so the result is only 0 when the check returned 0 within the bound (a
/// child still running after a minute is killed as failed). Under
/// Windows the check runs in this process, unbounded.
inline int RunWithMemoryLimit(uint64_t bytes, const std::function<int()>& check)
{
#ifdef _WIN32
    (void)bytes;
    return check();
#else
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        uint64_t dataKB = 0;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::strncmp(line, "VmData:", 7) == 0) dataKB = std::strtoull(line + 7, nullptr, 10);
            std::fclose(status);
        }
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(dataKB * 1024 + bytes);
        if (dataKB == 0 || ::setrlimit(RLIMIT_DATA, &limit) != 0) ::_exit(120);
        // A sanitizer that runs out of memory while reporting may never end: the alarm ends it.
        ::alarm(60);
        // _exit: the child must not run the parent's exit work (its test root among it).
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

#endif // FRAMEWORK_CORE_TESTS_GMEMORYLIMITTESTSUPPORT_H
