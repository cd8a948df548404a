// Handles, the thread's last error and errno translation.
#include "W32Internal.h"

#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace w32 {
namespace {

struct HandleTable
{
    // Read-mostly: every call on a handle looks it up, so look-ups share the lock and only
    // adding and closing take it alone. The object's own reference then keeps it alive.
    std::shared_mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x100;  // multiples of 4, like real handles; never 0 or -1
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;  // outlives every static destructor
    return *table;
}

thread_local DWORD tLastError = 0;

} // namespace

DWORD KernelObject::Wait(DWORD)
{
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& table = Table();
    std::lock_guard<std::shared_mutex> guard(table.lock);
    const uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookUpHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> object;
    const auto take = [](const std::shared_ptr<KernelObject>& found, uint64_t, void* context) {
        *static_cast<std::shared_ptr<KernelObject>*>(context) = found;
    };
    if (!VisitHandle(handle, take, &object)) tLastError = ERROR_INVALID_HANDLE;
    return object;
}

bool VisitHandle(HANDLE handle,
                 void (*take)(const std::shared_ptr<KernelObject>& object, uint64_t closes, void* context),
                 void* context)
{
    HandleTable& table = Table();
    std::shared_lock<std::shared_mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) return false;
    take(it->second, gHandleCloses.load(std::memory_order_relaxed), context);
    return true;
}

DWORD ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_NOT_ENOUGH_MEMORY;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSYS: case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    default: return ERROR_INVALID_FUNCTION;
    }
}

DWORD SetLastErrorFromErrno()
{
    const DWORD code = ErrorFromErrno(errno);
    tLastError = code;
    return code;
}

std::string ToUtf8(const char16_t* text)
{
    std::string out;
    if (!text) return out;
    size_t length = 0;
    while (text[length]) ++length;
    EncodeUtf8(Utf8Errors::cEscape, text, length, out);
    return out;
}

std::u16string ToUtf16(const std::string& text)
{
    std::u16string out;
    DecodeUtf8(Utf8Errors::cEscape, reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
    return out;
}

} // namespace w32

DWORD GetLastError() { return w32::tLastError; }
void SetLastError(DWORD code) { w32::tLastError = code; }

BOOL CloseHandle(HANDLE handle)
{
    auto& table = w32::Table();
    std::shared_ptr<w32::KernelObject> object;  // destroyed outside the table lock
    {
        std::lock_guard<std::shared_mutex> guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end()) {
            w32::tLastError = ERROR_INVALID_HANDLE;
            return FALSE;
        }
        object = std::move(it->second);
        table.objects.erase(it);
        // Before the lock goes: a look-up that finds the handle under it also sees the count
        // that it had then, and one that remembered it sees the raise.
        w32::gHandleCloses.fetch_add(1, std::memory_order_release);
    }
    return TRUE;
}
