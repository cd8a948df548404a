// compat/host/tests/HostTestSupport.h - folders of the host's tests and their Windows names.
#ifndef COMPAT_HOST_TESTS_HOSTTESTSUPPORT_H
#define COMPAT_HOST_TESTS_HOSTTESTSUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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

} // namespace standin

#endif // COMPAT_HOST_TESTS_HOSTTESTSUPPORT_H
