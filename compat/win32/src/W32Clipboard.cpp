// The clipboard and the global memory blocks it takes, kept in the process.
#include "W32Internal.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// What an HGLOBAL points to: a header kept apart from the data, so a handle must go through
// GlobalLock to reach the bytes.
struct GlobalBlock
{
    size_t size;
    void* bytes;
};

struct Clipboard
{
    std::mutex lock;
    // Zero means nobody has it open. The mutex covers a single call, while this field holds the
    // claim from OpenClipboard to CloseClipboard.
    DWORD openThread = 0;
    // Owns the blocks: they outlive CloseClipboard and are freed when replaced or emptied.
    std::map<UINT, HGLOBAL> formats;
};

Clipboard& TheClipboard()
{
    static Clipboard sClipboard;
    return sClipboard;
}

/// Whether the calling thread has the clipboard open; sets the error when not.
bool OpenHere(const Clipboard& clipboard)
{
    if (clipboard.openThread == GetCurrentThreadId()) return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, ULONG_PTR bytes)
{
    // A request for 0 bytes becomes 1, because malloc(0) may return null and would pass for
    // exhausted memory; GlobalSize then reports 1.
    const size_t size = bytes ? size_t(bytes) : 1;
    void* memory = (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!memory) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return new GlobalBlock{size, memory};
}

LPVOID GlobalLock(HGLOBAL memory)
{
    if (!memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<GlobalBlock*>(memory)->bytes;
}

BOOL GlobalUnlock(HGLOBAL memory) { return FALSE; }  // FALSE: the block is no longer locked

// Accepts null, which SetClipboardData relies on for a format that had no block yet.
HGLOBAL GlobalFree(HGLOBAL memory)
{
    if (memory) {
        auto* block = static_cast<GlobalBlock*>(memory);
        std::free(block->bytes);
        delete block;
    }
    return nullptr;
}

ULONG_PTR GlobalSize(HGLOBAL memory) { return memory ? static_cast<GlobalBlock*>(memory)->size : 0; }

BOOL OpenClipboard(HWND)
{
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.lock);
    // The same thread may open it again, but opens are not counted: one CloseClipboard ends them
    // all.
    if (clipboard.openThread != 0 && clipboard.openThread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboard.openThread = GetCurrentThreadId();
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.lock);
    if (!OpenHere(clipboard)) return FALSE;
    clipboard.openThread = 0;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.lock);
    if (!OpenHere(clipboard)) return FALSE;
    for (auto& entry : clipboard.formats) GlobalFree(entry.second);
    clipboard.formats.clear();
    return TRUE;
}

// On success the clipboard takes over the block, so the caller must not free it; after a failure
// it still belongs to the caller.
HANDLE SetClipboardData(UINT format, HANDLE memory)
{
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.lock);
    if (!OpenHere(clipboard)) return nullptr;
    if (!memory) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGLOBAL& slot = clipboard.formats[format];
    // Setting the handle already stored must not free it, or the slot would keep a dangling
    // pointer.
    if (slot != memory) GlobalFree(slot);
    slot = memory;
    return memory;
}

// The handle returned stays the clipboard's and dies with EmptyClipboard or a replacement. A
// missing format gives null without setting an error.
HANDLE GetClipboardData(UINT format)
{
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.lock);
    if (!OpenHere(clipboard)) return nullptr;
    const auto found = clipboard.formats.find(format);
    return found == clipboard.formats.end() ? nullptr : found->second;
}

// Needs no open clipboard. The caller's order decides: with formats 1 and 13 stored, the list {13,
// 1} gives 13.
int GetPriorityClipboardFormat(UINT* formats, int count)
{
    Clipboard& clipboard = TheClipboard();
    const std::lock_guard<std::mutex> guard(clipboard.lock);
    if (clipboard.formats.empty()) return 0;
    for (int i = 0; formats && i < count; ++i)
        if (clipboard.formats.count(formats[i])) return int(formats[i]);
    return -1;
}
