/*
 * Reads and writes one data stream of a file through a Win32 handle, and lists a file's alternate
 * streams through the native NtQueryInformationFile. Both opening calls meet in Open, which stores
 * the handle only once the stream's size has passed the limit. Reading, writing, moving and
 * rewinding then share that handle and its file position, and answer with a failure value while it
 * is null. AppendStreamNames does not touch that state: it works on a handle of its own.
 */
#include "PWin32ForkFile.h"

#include "GPathName.h"
#include "GString.h"
#include "PWin32Support.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t cStreamInformation = 22;  // FileStreamInformation
constexpr NTSTATUS cBufferOverflow = static_cast<NTSTATUS>(0x80000005);
constexpr NTSTATUS cInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr ULONG cFirstQueryBytes = 64;
/// Doubling stops here: no file has streams whose names need more.
constexpr ULONG cMaxQueryBytes = 64u << 20;
/// Record layout: next offset, name length, stream size, allocation size, then the name.
constexpr size_t cRecordHeaderBytes = 24;

using QueryInformationFile = decltype(&NtQueryInformationFile);

// Copies the bytes instead of dereferencing a cast pointer, so the field needs no particular
// alignment.
uint32_t Get32(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

} // namespace

PWin32ForkFile::~PWin32ForkFile()
{
    if (mHandle) ::CloseHandle(mHandle);
}

bool PWin32ForkFile::Open(const GString& streamPath, bool write)
{
    if (mHandle) return true;
    const PWin32WideString wide(streamPath);
    HANDLE handle = write ? ::CreateFileW(W(wide), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                          : ::CreateFileW(W(wide), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    // The limit is checked while the handle is still local, so a refused stream never reaches
    // mHandle and must be closed here.
    if (!::GetFileSizeEx(handle, &size) || size.QuadPart > static_cast<LONGLONG>(cMaxSize)) {
        ::CloseHandle(handle);
        return false;
    }
    mHandle = handle;
    return true;
}

bool PWin32ForkFile::OpenForReading(const GString& streamPath) { return Open(streamPath, false); }

bool PWin32ForkFile::OpenForWriting(const GString& streamPath) { return Open(streamPath, true); }

int32_t PWin32ForkFile::Read(unsigned char* bytes, uint32_t count)
{
    DWORD got = 0;
    if (!mHandle || !::ReadFile(mHandle, bytes, count, &got, nullptr)) return -1;
    return static_cast<int32_t>(got);
}

int32_t PWin32ForkFile::Write(const unsigned char* bytes, uint32_t count)
{
    if (!mHandle) return -1;
    LARGE_INTEGER zero, position;
    zero.QuadPart = 0;
    // A move by zero asks for the current position. The sum is taken in 64 bits: from 0xFFFFFFF0 a
    // count of 15 ends exactly at cMaxSize and is written, while 16 is refused before a byte goes
    // out.
    if (!::SetFilePointerEx(mHandle, zero, &position, FILE_CURRENT) ||
        position.QuadPart + static_cast<LONGLONG>(count) > static_cast<LONGLONG>(cMaxSize))
        return -1;
    DWORD written = 0;
    if (!::WriteFile(mHandle, bytes, count, &written, nullptr)) return -1;
    return static_cast<int32_t>(written);
}

int64_t PWin32ForkFile::MoveForward(uint32_t distance)
{
    LARGE_INTEGER move, position;
    move.QuadPart = distance;
    // The system does not stop at the end of the stream, so the returned place may lie beyond it.
    if (!mHandle || !::SetFilePointerEx(mHandle, move, &position, FILE_CURRENT)) return -1;
    return position.QuadPart;
}

bool PWin32ForkFile::Rewind()
{
    LARGE_INTEGER start;
    start.QuadPart = 0;
    return mHandle && ::SetFilePointerEx(mHandle, start, nullptr, FILE_BEGIN);
}

uint32_t PWin32ForkFile::GetSize() const
{
    LARGE_INTEGER size;
    if (!mHandle || !::GetFileSizeEx(mHandle, &size)) return 0;
    return static_cast<uint32_t>(size.QuadPart);  // never above cMaxSize once open
}

void PWin32ForkFile::AppendStreamNames(const GPathName& file, GTable<GString>& names)
{
    const auto query = reinterpret_cast<QueryInformationFile>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
    if (!query) return;
    const PWin32WideString wide(file);
    // Backup semantics are what lets CreateFileW open a folder, which can carry named streams too.
    HANDLE handle = ::CreateFileW(W(wide), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    const PWin32Handle closer(handle);

    std::vector<unsigned char> buffer;
    IO_STATUS_BLOCK status;
    NTSTATUS result;
    // Both statuses mean that the buffer was too small. An overflow leaves an incomplete list, so
    // the whole query is repeated with 128, 256 and more bytes. A list that still does not fit at
    // the limit leaves a nonzero result, and no name is appended.
    for (ULONG bytes = cFirstQueryBytes;; bytes *= 2) {
        // 8-byte aligned records: whole 64-bit units.
        buffer.assign(bytes, 0);
        std::memset(&status, 0, sizeof status);
        result = query(handle, &status, buffer.data(), bytes, static_cast<FILE_INFORMATION_CLASS>(cStreamInformation));
        if ((result != cBufferOverflow && result != cInfoLengthMismatch) || bytes >= cMaxQueryBytes) break;
    }
    if (result != 0 || status.Information == 0) return;

    // Each record is checked against what the system said it wrote.
    const size_t filled = status.Information < buffer.size() ? status.Information : buffer.size();
    for (size_t at = 0; at + cRecordHeaderBytes <= filled;) {
        const unsigned char* record = buffer.data() + at;
        const uint32_t next = Get32(record);
        const uint32_t nameBytes = Get32(record + 4);
        // The loop condition guarantees room for the header, so this subtraction cannot wrap. With
        // 64 bytes filled and a record at 0, a name may take up to 40 bytes.
        if (nameBytes > filled - at - cRecordHeaderBytes) break;
        const GString name = PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(record + cRecordHeaderBytes),
                                                        static_cast<int32_t>(nameBytes / 2));
        if (name != GString("::$DATA")) names.Append(name);
        if (next == 0) break;
        // The offset counts from the start of this record, not of the buffer; zero marked the last
        // record above.
        at += next;
    }
}
