// File identity and executables: hard links between two names of one volume, and the kind of
// program a file holds, read from its header as the Windows loader reads it.
//
// Drive types, volume mount points and network connections come from the drive map
// (W32Paths.cpp, W32System.cpp); file identity is the host's device and inode
// (GetFileInformationByHandle in W32Files.cpp).
#include "W32Internal.h"

#include <winerror.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t cDosHeaderSize = 64;
constexpr size_t cNewHeaderOffsetField = 0x3C;
constexpr size_t cNEOperatingSystemField = 0x36;
constexpr uint16_t cPE32Magic = 0x10B, cPE64Magic = 0x20B;
constexpr uint8_t cNEForOS2 = 1;
constexpr size_t cOptionalMagicAt = 4 + 20;  // after "PE\0\0" and the file header

bool ReadAt(int fd, off_t offset, void* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, static_cast<char*>(buffer) + done, size - done, offset + off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The extension of the last component in lower case (ASCII only), without the dot.
std::u16string LowerExtension(const std::u16string& path)
{
    const size_t leaf = path.find_last_of(u"\\/");
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (leaf != std::u16string::npos && dot < leaf)) return std::u16string();
    std::u16string extension = path.substr(dot + 1);
    for (char16_t& c : extension) if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return extension;
}

// The kind of a program from its headers: an "MZ" file is a DOS program unless its new header is
// a PE image (32 or 64 bits) or a 16-bit NE module (Windows or OS/2).
bool TypeFromHeader(int fd, DWORD& type)
{
    uint8_t dos[cDosHeaderSize];
    if (!ReadAt(fd, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    type = SCS_DOS_BINARY;
    const off_t newHeader = off_t(Get32(dos + cNewHeaderOffsetField));
    uint8_t signature[4];
    if (newHeader < off_t(cDosHeaderSize) || !ReadAt(fd, newHeader, signature, 4)) return true;
    if (signature[0] == 'P' && signature[1] == 'E' && signature[2] == 0 && signature[3] == 0) {
        uint8_t magic[2];
        if (!ReadAt(fd, newHeader + off_t(cOptionalMagicAt), magic, 2)) return false;
        if (Get16(magic) == cPE32Magic) type = SCS_32BIT_BINARY;
        else if (Get16(magic) == cPE64Magic) type = SCS_64BIT_BINARY;
        else return false;
        return true;
    }
    if (signature[0] == 'N' && signature[1] == 'E') {
        uint8_t system = 0;
        if (!ReadAt(fd, newHeader + off_t(cNEOperatingSystemField), &system, 1)) return false;
        type = system == cNEForOS2 ? SCS_OS216_BINARY : SCS_WOW_BINARY;
    }
    return true;
}

} // namespace

BOOL GetBinaryTypeW(LPCWSTR applicationName, LPDWORD binaryType)
{
    if (!applicationName || !binaryType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w32::ResolvedPath path;
    if (!w32::ResolvePath(applicationName, path)) return FALSE;
    if (!path.exists) {
        SetLastError(w32::MissingPathError(path));
        return FALSE;
    }
    if (S_ISDIR(path.info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const int fd = ::open(path.host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        w32::SetLastErrorFromErrno();
        return FALSE;
    }
    DWORD type = 0;
    const bool known = TypeFromHeader(fd, type);
    ::close(fd);
    if (known) {
        *binaryType = type;
        return TRUE;
    }
    const std::u16string extension = LowerExtension(path.windows);
    if (extension == u"com" || extension == u"pif") {
        *binaryType = extension == u"com" ? SCS_DOS_BINARY : SCS_PIF_BINARY;
        return TRUE;
    }
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return FALSE;
}

BOOL CreateHardLinkW(LPCWSTR fileName, LPCWSTR existingFileName, LPSECURITY_ATTRIBUTES)
{
    w32::ResolvedPath source, target;
    if (!w32::ResolvePath(existingFileName, source) || !w32::ResolvePath(fileName, target)) return FALSE;
    if (!source.exists) {
        SetLastError(w32::MissingPathError(source));
        return FALSE;
    }
    if (S_ISDIR(source.info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (target.exists) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (!target.parentExists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::link(source.host.c_str(), target.host.c_str()) != 0) {
        SetLastError(errno == EXDEV ? DWORD(ERROR_NOT_SAME_DEVICE) : w32::SetLastErrorFromErrno());
        return FALSE;
    }
    return TRUE;
}
