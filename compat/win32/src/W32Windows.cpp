// compat/win32/src/W32Windows.cpp - the process's window table: handles, parents, styles, Z order,
// the active and the focus window, and the keyboard state that GetKeyState reads.
#include <windows.h>
#include <w32windowtable.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Keeps one process-wide table of windows behind a mutex and answers the Win32 window calls from
// it. Calls that take a handle mostly look it up through Find, which also enters windows that the
// resolver vouches for. Functions whose changes listeners hear about hold the lock through
// Changes, which queues notices and delivers them after unlocking. Key states sit apart in an
// array of atomics and need no lock.
struct Window
{
    HWND parent = nullptr;
    LONG style = 0;
    RECT rect{};
    DWORD thread = 0;
    W32WindowListener listener = nullptr;
    void* context = nullptr;
    bool foreign = false;  // vouched for by the resolver, not entered by W32AddWindow
};

// Holds copies of the listener and context, not a pointer to the Window, because the entry may be
// erased once the lock is released.
struct Notice
{
    W32WindowListener listener;
    HWND window;
    int change;
    void* context;
};

struct Table
{
    std::mutex lock;
    std::map<HWND, Window> windows;
    std::vector<HWND> zOrder;  // top-level windows, topmost first
    HWND active = nullptr;
    HWND focus = nullptr;
    // Advanced by 4 before use, so the first generated handle is 0x5A000004.
    uintptr_t nextHandle = 0x5A000000u;
    // Atomic because W32SetWindowResolver stores it without taking the lock.
    std::atomic<W32WindowResolver> resolver{nullptr};
};

// Built on first call, so the table is ready even for callers that run during static
// initialisation.
Table& TheTable()
{
    static Table table;
    return table;
}

std::atomic<bool> gKeyDown[256];

/// Runs the listeners collected under the lock once it is released, so that a listener may call
/// back into the table.
class Changes
{
public:
    explicit Changes(Table& table) : mGuard(table.lock) {}
    ~Changes()
    {
        // Unlocked by hand because mGuard would otherwise be released only after this body, with
        // the listeners still running under the lock. The caller's return value is already
        // computed by then, so a listener cannot alter it.
        mGuard.unlock();
        for (const Notice& n : mNotices) n.listener(n.window, n.change, n.context);
    }
    void Add(HWND window, const Window& w, int change)
    {
        if (w.listener) mNotices.push_back({w.listener, window, change, w.context});
    }

private:
    std::unique_lock<std::mutex> mGuard;
    std::vector<Notice> mNotices;
};

/// The window behind a handle, asking the resolver about one the table does not hold; null with
/// ERROR_INVALID_WINDOW_HANDLE. Called under the table's lock.
Window* Find(Table& table, HWND handle)
{
    if (handle) {
        auto it = table.windows.find(handle);
        // Read once, so that the null test and the call below use the same resolver.
        const W32WindowResolver resolver = table.resolver;
        RECT rect{};
        if (it != table.windows.end() && !it->second.foreign) return &it->second;
        // Runs with the table's lock held, and the mutex is not recursive: a resolver must not
        // call back into functions that take it.
        const bool vouched = resolver && resolver(handle, &rect);
        if (it != table.windows.end()) {
            // A known foreign window keeps its stored rectangle and style; the resolver's
            // rectangle is used only on first entry.
            if (vouched) return &it->second;
            table.windows.erase(it);  // the toolkit's window is gone
            table.zOrder.erase(std::remove(table.zOrder.begin(), table.zOrder.end(), handle), table.zOrder.end());
            if (table.active == handle) table.active = nullptr;
            if (table.focus == handle) table.focus = nullptr;
        } else if (vouched) {
            Window& w = table.windows[handle];
            w.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
            w.rect = rect;
            w.thread = GetCurrentThreadId();
            w.foreign = true;
            // A newly met foreign window goes to the bottom of the Z order and has no listener, so
            // changes to it raise no notices.
            table.zOrder.push_back(handle);
            return &w;
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

// Climbs the parent links to the first handle without a parent or without an entry. The loop has
// no bound of its own and relies on SetParent refusing cycles.
HWND TopLevelOf(Table& table, HWND handle)
{
    for (;;) {
        auto it = table.windows.find(handle);
        if (it == table.windows.end() || !it->second.parent) return handle;
        handle = it->second.parent;
    }
}

// Removing the handle first keeps it listed once: raising C in A, B, C gives C, A, B.
void Raise(Table& table, HWND topLevel)
{
    auto& z = table.zOrder;
    z.erase(std::remove(z.begin(), z.end(), topLevel), z.end());
    z.insert(z.begin(), topLevel);
}

/// Makes the top-level window of `handle` the active one; returns the previous active window.
HWND Activate(Table& table, Changes& changes, HWND handle)
{
    const HWND top = TopLevelOf(table, handle);
    const HWND previous = table.active;
    Raise(table, top);
    table.active = top;
    // The window is raised even when it was active already, but only a change of active window is
    // announced.
    if (previous != top) changes.Add(top, table.windows[top], W32_WINDOW_ACTIVATED);
    return previous;
}

bool IsDesktop(HWND window) { return window == GetDesktopWindow(); }

} // namespace

HWND W32AddWindow(uintptr_t handle, HWND parent, LONG style, const RECT* rect, W32WindowListener listener,
                  void* context)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // Done before the look-up: the desktop as parent means a top-level window and needs no entry.
    if (IsDesktop(parent)) parent = nullptr;
    // Looks at the table only, without the resolver, so a foreign parent must have been entered by
    // an earlier call.
    if (parent && !table.windows.count(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A zero handle asks for a generated one. The counter moves on even if the handle turns out to
    // be taken and the call fails.
    HWND window = reinterpret_cast<HWND>(handle ? handle : (table.nextHandle += 4));
    if (table.windows.count(window)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return nullptr;
    }
    Window& w = table.windows[window];
    w.parent = parent;
    w.style = style;
    if (rect) w.rect = *rect;
    w.thread = GetCurrentThreadId();
    w.listener = listener;
    w.context = context;
    if (!parent) table.zOrder.push_back(window);
    return window;
}

BOOL W32RemoveWindow(HWND window)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    if (!table.windows.count(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::vector<HWND> doomed{window};
    // The list grows while it is walked, which gathers descendants level by level: removing A with
    // child B and grandchild C yields A, B, C. An index survives the vector's reallocation where
    // an iterator would not.
    for (size_t i = 0; i < doomed.size(); ++i)
        for (const auto& [handle, w] : table.windows)
            if (w.parent == doomed[i]) doomed.push_back(handle);
    for (HWND handle : doomed) {
        table.windows.erase(handle);
        table.zOrder.erase(std::remove(table.zOrder.begin(), table.zOrder.end(), handle), table.zOrder.end());
        // No other window takes over as active or focused, and no listener is told.
        if (table.active == handle) table.active = nullptr;
        if (table.focus == handle) table.focus = nullptr;
    }
    return TRUE;
}

BOOL W32SetWindowRect(HWND window, const RECT* rect)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    Window* w = Find(table, window);
    if (!w || !rect) {
        // Find has already set the error for an unknown window, so only a null rectangle is
        // reported here.
        if (w) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    w->rect = *rect;
    return TRUE;
}

void W32SetWindowResolver(W32WindowResolver resolver) { TheTable().resolver = resolver; }

void W32SetKeyState(int virtualKey, BOOL down)
{
    if (virtualKey >= 0 && virtualKey < 256) gKeyDown[virtualKey] = down != FALSE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM parameter)
{
    if (!callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Table& table = TheTable();
    std::vector<HWND> windows;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        // Works on a copy so that the lock is free while the callback runs; windows added
        // meanwhile are not visited.
        windows = table.zOrder;
    }
    // The callback may add or remove windows: those removed meanwhile are skipped.
    for (HWND window : windows) {
        {
            std::lock_guard<std::mutex> guard(table.lock);
            if (!table.windows.count(window)) continue;
        }
        if (!callback(window, parameter)) break;
    }
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const Window* w = Find(table, window);
    if (!w) return 0;
    if (processId) *processId = GetCurrentProcessId();
    return w->thread;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    Table& table = TheTable();
    Changes changes(table);
    Window* w = Find(table, window);
    if (!w) return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // Equal values mean a real change: a disabled window (true) being enabled (true), or an
    // enabled one (false) being disabled (false).
    if (wasDisabled == (enable != FALSE)) changes.Add(window, *w, W32_WINDOW_ENABLED);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const Window* w = Find(table, window);
    return w && !(w->style & WS_DISABLED);
}

HWND SetActiveWindow(HWND window)
{
    Table& table = TheTable();
    Changes changes(table);
    if (!Find(table, window)) return nullptr;
    // A child handle activates its top-level ancestor, not the child itself.
    return Activate(table, changes, window);
}

HWND GetActiveWindow()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.active;
}

BOOL BringWindowToTop(HWND window)
{
    Table& table = TheTable();
    Changes changes(table);
    Window* w = Find(table, window);
    if (!w) return FALSE;
    // Children have no place in the Z order, so the listener is told and nothing is reordered or
    // activated.
    if (w->parent) {
        changes.Add(window, *w, W32_WINDOW_RAISED);
        return TRUE;
    }
    Activate(table, changes, window);
    changes.Add(window, table.windows[window], W32_WINDOW_RAISED);
    return TRUE;
}

HWND SetFocus(HWND window)
{
    Table& table = TheTable();
    Changes changes(table);
    const HWND previous = table.focus;
    // Clearing the focus leaves the active window as it is and sends no notice.
    if (!window) {
        table.focus = nullptr;
        return previous;
    }
    Window* w = Find(table, window);
    if (!w) return nullptr;
    // Activation comes first, so listeners hear W32_WINDOW_ACTIVATED before W32_WINDOW_FOCUSED.
    Activate(table, changes, window);
    table.focus = window;
    if (previous != window) changes.Add(window, table.windows[window], W32_WINDOW_FOCUSED);
    return previous;
}

HWND GetFocus()
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.focus;
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const Window* w = Find(table, window);
    if (!w) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = w->rect;
    return TRUE;
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    Table& table = TheTable();
    Changes changes(table);
    Window* w = Find(table, window);
    if (!w) return 0;
    if (index != GWL_STYLE) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    const LONG previous = w->style;
    w->style = value;
    if (previous != value) changes.Add(window, *w, W32_WINDOW_STYLE);
    // The XOR leaves the bits that differ: going from WS_VISIBLE to WS_VISIBLE | WS_DISABLED sends
    // both the style and the enabled notice, while another style bit sends only the first.
    if ((previous ^ value) & WS_DISABLED) changes.Add(window, *w, W32_WINDOW_ENABLED);
    return previous;
}

LONG GetWindowLongA(HWND window, int index)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const Window* w = Find(table, window);
    if (!w) return 0;
    if (index != GWL_STYLE) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return w->style;
}

HWND SetParent(HWND window, HWND parent)
{
    Table& table = TheTable();
    Changes changes(table);
    if (IsDesktop(parent)) parent = nullptr;
    Window* w = Find(table, window);
    if (!w || (parent && !Find(table, parent))) return nullptr;
    w = &table.windows[window];  // the parent's look-up may have entered a window
    // Walks up from the new parent before anything is changed, so a refused call leaves the table
    // untouched.
    for (HWND up = parent; up; up = table.windows[up].parent)
        if (up == window) {  // a window cannot become its own descendant
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    const HWND previous = w->parent;
    w->parent = parent;
    auto& z = table.zOrder;
    // Only top-level windows are listed: one given a parent drops out, and one left without a
    // parent goes to the top, even if it was top-level before.
    z.erase(std::remove(z.begin(), z.end(), window), z.end());
    if (!parent) z.insert(z.begin(), window);
    // The active window must be top-level, so it stops being active once it becomes a child.
    if (table.active == window && parent) table.active = nullptr;
    if (previous != parent) changes.Add(window, *w, W32_WINDOW_PARENT);
    return previous;
}

HWND GetParent(HWND window)
{
    Table& table = TheTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const Window* w = Find(table, window);
    return w ? w->parent : nullptr;
}

SHORT GetKeyState(int virtualKey)
{
    const bool down = virtualKey >= 0 && virtualKey < 256 && gKeyDown[virtualKey];
    // -32768 sets just the high bit, which callers test as a negative value; the low toggle bit
    // stays 0.
    return down ? static_cast<SHORT>(-32768) : 0;
}
