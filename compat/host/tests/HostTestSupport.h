// compat/host/tests/HostTestSupport.h - folders of the host's tests and their Windows names, the
// host program run as a user runs it, and the stand-in printer processor beside it.
#ifndef COMPAT_HOST_TESTS_HOSTTESTSUPPORT_H
#define COMPAT_HOST_TESTS_HOSTTESTSUPPORT_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace standin {

/// A new empty folder under the test process's own temporary folder.
inline std::filesystem::path MakeTestFolder(const std::string& name)
{
    static int sCount = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      (name + "-" + std::to_string(getpid()) + "-" + std::to_string(++sCount));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The Windows name of a host path: drive Z is the host's root.
inline std::string WindowsPath(const std::filesystem::path& path)
{
    std::string text = "Z:" + path.string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

/// What a program run printed on standard output and error, and its exit status (-1 when it
/// did not exit by itself).
struct ProgramRun
{
    int status;
    std::string output;
};

/// Runs a shell command line, its standard error joined to its output.
inline ProgramRun RunProgram(const std::string& commandLine)
{
    ProgramRun run{-1, {}};
    FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char chunk[512];
    size_t n = 0;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

/// The stand-in printer processor as a second process, on a folder of its own; the constructor
/// waits until it has registered (IsReady), the destructor asks it to stop and waits for it.
class PrinterProcessorRun
{
public:
    PrinterProcessorRun(const std::string& program, const std::filesystem::path& folder) : mFolder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string windowsFolder = WindowsPath(folder);
        mProcess = fork();
        if (mProcess == 0) {
            execl(program.c_str(), program.c_str(), windowsFolder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 500 && mProcess > 0 && !IsReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~PrinterProcessorRun()
    {
        if (mProcess <= 0) return;
        WriteText(mFolder / "stop", "");
        int status = 0;
        waitpid(mProcess, &status, 0);
    }
    PrinterProcessorRun(const PrinterProcessorRun&) = delete;
    PrinterProcessorRun& operator=(const PrinterProcessorRun&) = delete;

    bool IsReady() const { return !ReadText(mFolder / "ready.txt").empty(); }
    const std::filesystem::path& GetFolder() const { return mFolder; }

private:
    std::filesystem::path mFolder;
    pid_t mProcess = -1;
};

} // namespace standin

#endif // COMPAT_HOST_TESTS_HOSTTESTSUPPORT_H
