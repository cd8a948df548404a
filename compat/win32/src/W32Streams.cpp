// Named data streams: "file:name:$DATA" (or "file:name") opens the stream "name" of the file,
// "file::$DATA" the file itself.
//
// Streams live in a side store that folder listing never shows: W32_STREAM_DIR (default
// W32_ROOT/streams) holds one folder per file, named after its device and inode, with the streams
// as host files in its "s" folder. The file carries the folder's token in an extended attribute
// and the folder keeps it in "owner", so the streams follow the file through renames and hard
// links, a copy starts without any, and a folder left by a deleted file is never taken for a new
// file that reuses the inode: it is emptied when that file gets its first stream.
#include "W32Internal.h"

#include <winerror.h>
#include <winternl.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace w32 {
namespace {

constexpr char cTokenName[] = "user.w32.streams";
constexpr size_t cTokenLength = 16;
constexpr ULONG cRecordHeader = offsetof(FILE_STREAM_INFORMATION, StreamName);

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

/// Splits the last component at its first ":" into the file and the stream part. False when
/// there is none; `valid` false for a malformed stream part or a type other than $DATA.
bool SplitStream(const std::u16string& path, std::u16string& file, std::u16string& stream, bool& valid)
{
    size_t leaf = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i])) leaf = i + 1;
    if (leaf == 0 && path.size() >= 2 && path[1] == u':') leaf = 2;  // "C:name" on the current folder
    const size_t colon = path.find(u':', leaf);
    if (colon == std::u16string::npos) return false;
    file = path.substr(0, colon);
    const std::u16string rest = path.substr(colon + 1);
    const size_t typeAt = rest.find(u':');
    stream = rest.substr(0, typeAt);
    valid = !file.empty() && !(leaf == colon);
    if (typeAt != std::u16string::npos) valid = valid && EqualNoCase(rest.substr(typeAt + 1), u"$DATA");
    else valid = valid && !stream.empty();
    for (char16_t c : stream) valid = valid && c >= 32 && !IsSeparator(c) && c != u':';
    valid = valid && stream != u"." && stream != u"..";
    return true;
}

std::string StoreRoot()
{
    const std::string setting = Setting("W32_STREAM_DIR");
    return setting.empty() ? StandInRoot() + "/streams" : setting;
}

std::string StoreFolder(const struct stat& info)
{
    char name[64];
    std::snprintf(name, sizeof name, "/%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return StoreRoot() + name;
}

std::string ReadToken(int fd)
{
    char token[cTokenLength];
    if (::fgetxattr(fd, cTokenName, token, sizeof token) != ssize_t(sizeof token)) return std::string();
    return std::string(token, sizeof token);
}

std::string ReadOwner(const std::string& folder)
{
    char token[cTokenLength];
    const int fd = ::open((folder + "/owner").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    const ssize_t got = ::read(fd, token, sizeof token);
    ::close(fd);
    return got == ssize_t(sizeof token) ? std::string(token, sizeof token) : std::string();
}

std::string NewToken()
{
    static const char cDigits[] = "0123456789abcdef";
    unsigned char bytes[cTokenLength / 2] = {};
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (::read(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes)) std::memset(bytes, 0, sizeof bytes);
        ::close(fd);
    }
    std::string token;
    for (unsigned char b : bytes) token += {cDigits[b >> 4], cDigits[b & 15]};
    return token;
}

void RemoveFolderFiles(const std::string& folder)
{
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
        }
        ::closedir(dir);
    }
}

/// The store folder of the file open as `fd`; with `create`, one is made (or a stale one
/// emptied). Empty when there is none, or with the last error set when it cannot be made.
std::string StoreOf(int fd, const struct stat& info, bool create)
{
    const std::string folder = StoreFolder(info);
    std::string token = ReadToken(fd);
    if (!token.empty() && ReadOwner(folder) == token) return folder;
    if (!create) return std::string();
    if (token.empty()) {
        token = NewToken();
        if (::fsetxattr(fd, cTokenName, token.data(), token.size(), XATTR_CREATE) != 0) {
            if (errno != EEXIST) {
                SetLastError(errno == ENOTSUP ? DWORD(ERROR_NOT_SUPPORTED) : SetLastErrorFromErrno());
                return std::string();
            }
            token = ReadToken(fd);  // another opener was first
            if (ReadOwner(folder) == token) return folder;
        }
    }
    RemoveFolderFiles(folder + "/s");
    if (!MakeHostFolders(folder + "/s")) {
        SetLastErrorFromErrno();
        return std::string();
    }
    const std::string part = folder + "/owner." + NewToken();
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = out >= 0 && ::write(out, token.data(), token.size()) == ssize_t(token.size());
    if (out >= 0) ::close(out);
    if (!written || ::rename(part.c_str(), (folder + "/owner").c_str()) != 0) {
        SetLastErrorFromErrno();
        ::unlink(part.c_str());
        return std::string();
    }
    return folder;
}

/// The host name of a stream in its store folder: the stored name equal to `name` ignoring
/// case, else `name` in the caller's case.
std::string StreamHostName(const std::string& streams, const std::u16string& name)
{
    const std::string wanted = ToUtf8(name.c_str());
    if (DIR* dir = ::opendir(streams.c_str())) {
        std::string found;
        while (dirent* entry = ::readdir(dir)) {
            const std::string candidate = entry->d_name;
            if (candidate == wanted) {
                found = candidate;
                break;
            }
            if (found.empty() && EqualNoCase(ToUtf16(candidate), name)) found = candidate;
        }
        ::closedir(dir);
        if (!found.empty()) return streams + "/" + found;
    }
    return streams + "/" + wanted;
}

int OpenForAttributes(const std::string& host, const struct stat& info)
{
    return ::open(host.c_str(), O_RDONLY | O_CLOEXEC | (S_ISDIR(info.st_mode) ? O_DIRECTORY : 0));
}

struct StreamRecord
{
    std::u16string name;
    long long size;
};

} // namespace

bool ResolveFileOrStream(const char16_t* fileName, DWORD disposition, ResolvedPath& out)
{
    std::u16string file, stream;
    bool valid = false;
    if (!fileName || !SplitStream(fileName, file, stream, valid)) return ResolvePath(fileName, out);
    if (!valid) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!ResolvePath(file.c_str(), out)) return false;
    if (stream.empty()) return true;  // "file::$DATA" is the file itself

    const bool creates = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    if (!out.exists) {
        if (!creates || !out.parentExists) return true;  // CreateFileW reports the missing file
        // As on Windows, a stream made on a missing file makes the file too.
        const int made = ::open(out.host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (made < 0 && errno != EEXIST) {
            SetLastErrorFromErrno();
            return false;
        }
        if (made >= 0) ::close(made);
        if (!ResolvePath(file.c_str(), out) || !out.exists) return false;
    }
    const int fd = OpenForAttributes(out.host, out.info);
    if (fd < 0) {
        SetLastErrorFromErrno();
        return false;
    }
    const std::string folder = StoreOf(fd, out.info, creates);
    const DWORD error = GetLastError();
    ::close(fd);
    out.isRoot = false;
    out.parentExists = true;
    if (folder.empty()) {
        if (creates) {
            SetLastError(error);
            return false;
        }
        out.exists = false;  // no stream at all yet
        return true;
    }
    out.host = StreamHostName(folder + "/s", stream);
    out.windows = file + u":" + stream + u":$DATA";
    out.exists = ::stat(out.host.c_str(), &out.info) == 0;
    if (!out.exists) out.info = {};
    return true;
}

} // namespace w32

NTSTATUS NtQueryInformationFile(HANDLE handle, PIO_STATUS_BLOCK status, void* information, ULONG length,
                                FILE_INFORMATION_CLASS informationClass)
{
    if (!status || (!information && length)) return STATUS_INVALID_PARAMETER;
    status->Information = 0;
    if (informationClass != FileStreamInformation) return status->Status = STATUS_NOT_IMPLEMENTED;
    const int fd = w32::DescriptorOf(handle);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) return status->Status = STATUS_INVALID_HANDLE;

    std::vector<w32::StreamRecord> records;
    if (!S_ISDIR(info.st_mode)) records.push_back({u"::$DATA", (long long)info.st_size});
    const std::string folder = w32::StoreOf(fd, info, false);
    if (!folder.empty()) {
        if (DIR* dir = ::opendir((folder + "/s").c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                struct stat stream;
                if (name == "." || name == ".." || ::stat((folder + "/s/" + name).c_str(), &stream) != 0) continue;
                records.push_back({u":" + w32::ToUtf16(name) + u":$DATA", (long long)stream.st_size});
            }
            ::closedir(dir);
        }
    }
    if (records.empty()) return status->Status = STATUS_SUCCESS;

    auto* out = static_cast<unsigned char*>(information);
    ULONG used = 0;
    FILE_STREAM_INFORMATION* previous = nullptr;
    for (const w32::StreamRecord& record : records) {
        const ULONG start = (used + 7) & ~ULONG(7);
        const ULONG nameBytes = ULONG(record.name.size() * sizeof(WCHAR));
        if (start + w32::cRecordHeader + nameBytes > length) {
            if (!previous) return status->Status = STATUS_INFO_LENGTH_MISMATCH;
            status->Information = used;
            return status->Status = STATUS_BUFFER_OVERFLOW;
        }
        auto* entry = reinterpret_cast<FILE_STREAM_INFORMATION*>(out + start);
        if (previous) previous->NextEntryOffset = ULONG(out + start - reinterpret_cast<unsigned char*>(previous));
        entry->NextEntryOffset = 0;
        entry->StreamNameLength = nameBytes;
        entry->StreamSize.QuadPart = record.size;
        entry->StreamAllocationSize.QuadPart = (record.size + 4095) / 4096 * 4096;
        std::memcpy(entry->StreamName, record.name.data(), nameBytes);
        previous = entry;
        used = start + w32::cRecordHeader + nameBytes;
    }
    status->Information = used;
    return status->Status = STATUS_SUCCESS;
}
