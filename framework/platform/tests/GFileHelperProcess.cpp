// A second process for the platform tests: it makes one Windows file call and reports the
// result as its exit code (0 for success, else the last error), so that tests can see what
// another process sees of their sharing modes, locks and drive settings.
//   open <path> <access hex> <share hex> <disposition>
//   lock|read|write <path> <offset> <length>
//   wnet <local path> <expected universal name>: 100 when the drive is not a network drive
#include <windows.h>
#include <winnetwk.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The helper's own codes start at 100, above the range of Windows errors that Result passes
// through, so a test can tell a refused call from a wrong command line by the exit code alone.
constexpr int cNotNetworkDrive = 100;
constexpr int cWrongName = 101;
constexpr int cBadArguments = 102;

// Each byte becomes one UTF-16 unit of the same value. The cast through unsigned char stops a
// negative char from being sign-extended: byte E9 gives 00E9, not FFE9.
std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (const char* p = text; *p; ++p) wide += char16_t(static_cast<unsigned char>(*p));
    return wide;
}

const WCHAR* W(const std::u16string& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }

// Parsing ends at the first character that is no digit of the base, and an empty text gives 0. The
// 99 for other characters is above both bases in use, so the digit test also ends the loop for
// them. "1f" in base 16 gives 1 * 16 + 15 = 31.
uint64_t Number(const char* text, unsigned base)
{
    uint64_t value = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        const unsigned digit = c >= '0' && c <= '9' ? unsigned(c - '0')
                             : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                             : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10) : 99;
        if (digit >= base) break;
        value = value * base + digit;
    }
    return value;
}

// Call this directly after the Windows call, before anything else can replace the last error.
// Errors 1 to 99 go out unchanged, such as 32 for a sharing violation; the rest become 103.
int Result(BOOL ok)
{
    if (ok) return 0;
    const DWORD error = GetLastError();
    return error > 0 && error < 100 ? int(error) : cBadArguments + 1;
}

int RangeCall(const std::string& verb, const std::u16string& path, uint64_t offset, uint64_t length)
{
    // Sharing both reading and writing keeps this open from adding a conflict of its own; it still
    // fails when another handle denies either access.
    HANDLE file = CreateFileW(W(path), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Result(FALSE);
    BOOL ok;
    if (verb == "lock") {
        // Offset and length are passed as low and high halves: 0x100000002 becomes 2 and 1. The
        // lock ends with the handle, so the call only tells whether the range could be locked at
        // that moment.
        ok = LockFile(file, DWORD(offset), DWORD(offset >> 32), DWORD(length), DWORD(length >> 32));
    } else {
        LARGE_INTEGER at;
        at.QuadPart = (long long)offset;
        std::vector<char> buffer(length ? size_t(length) : 1, 'x');
        DWORD done = 0;
        ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
             (verb == "read" ? ReadFile(file, buffer.data(), DWORD(length), &done, nullptr)
                             : WriteFile(file, buffer.data(), DWORD(length), &done, nullptr));
    }
    // The error has to be read before CloseHandle, which may set another one.
    const int result = Result(ok);
    CloseHandle(file);
    return result;
}

int UniversalName(const std::u16string& local, const std::u16string& expected)
{
    // GetDriveTypeW wants the root with its backslash, hence three characters such as "Q:\".
    const std::u16string root = local.substr(0, 3);
    if (GetDriveTypeW(W(root)) != DRIVE_REMOTE) return cNotNetworkDrive;
    // The one-byte probe is meant to fail with ERROR_MORE_DATA, which leaves the needed byte count
    // in size for the real call. WNet functions return their error instead of setting the last
    // error, so Result can't be used here.
    DWORD size = 1;
    char probe[1];
    DWORD result = WNetGetUniversalNameW(W(local), UNIVERSAL_NAME_INFO_LEVEL, probe, &size);
    if (result != ERROR_MORE_DATA) return result < 100 ? int(result) : cBadArguments + 1;
    std::vector<char> buffer(size * 2);
    result = WNetGetUniversalNameW(W(local), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    if (result != NO_ERROR) return result < 100 ? int(result) : cBadArguments + 1;
    const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
    // lpUniversalName points at text inside the buffer, so the structure and its string are valid
    // only while the buffer lives.
    const std::u16string name(reinterpret_cast<const char16_t*>(info->lpUniversalName));
    return name == expected ? 0 : cWrongName;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return cBadArguments;
    const std::string verb = argv[1];
    const std::u16string path = Widen(argv[2]);
    // Access and share are hexadecimal but the disposition is decimal: "80000000 1 3" asks for
    // GENERIC_READ, FILE_SHARE_READ and OPEN_EXISTING. A verb with the wrong number of arguments
    // matches no branch and ends in cBadArguments.
    if (verb == "open" && argc == 6) {
        HANDLE file = CreateFileW(W(path), DWORD(Number(argv[3], 16)), DWORD(Number(argv[4], 16)), nullptr,
                                  DWORD(Number(argv[5], 10)), FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Result(FALSE);
        CloseHandle(file);
        return 0;
    }
    if ((verb == "lock" || verb == "read" || verb == "write") && argc == 5)
        return RangeCall(verb, path, Number(argv[3], 10), Number(argv[4], 10));
    if (verb == "wnet" && argc == 4) return UniversalName(path, Widen(argv[3]));
    return cBadArguments;
}
