// compat/host/tests/WindowTableTest.cpp - the stand-in's window table, as the host's main window
// and a toolkit's windows use it.
#include <windows.h>
#include <w32windowtable.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Found
{
    DWORD process;
    std::vector<HWND> windows;
};

// EnumWindows hands its LPARAM through unchanged, here the address of a Found. Returning TRUE
// keeps the enumeration going, also past windows that are skipped.
BOOL CALLBACK Collect(HWND window, LPARAM parameter)
{
    auto* found = reinterpret_cast<Found*>(parameter);
    DWORD process = 0;
    if (GetWindowThreadProcessId(window, &process) && process == found->process) found->windows.push_back(window);
    return TRUE;
}

// Keeps the order of the enumeration, topmost first, which the Z-order checks compare element by
// element.
std::vector<HWND> TopLevelWindows()
{
    Found found{GetCurrentProcessId(), {}};
    EXPECT_TRUE(EnumWindows(&Collect, reinterpret_cast<LPARAM>(&found)));
    return found.windows;
}

// The table holds a bare pointer to this as the listener's context, so it must live until the
// window is removed.
struct Heard
{
    std::vector<int> changes;
};

void Listen(HWND, int change, void* context) { static_cast<Heard*>(context)->changes.push_back(change); }

TEST(WindowTableTest, HostMainWindowIsFoundDisabledAndEnabledAgain)
{
    const RECT rect{100, 50, 900, 650};
    Heard heard;
    // A handle of 0 lets the table choose one; a nonzero value asks for that very handle.
    HWND main = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, &rect, &Listen, &heard);
    ASSERT_NE(nullptr, main);
    ASSERT_EQ(std::vector<HWND>{main}, TopLevelWindows());
    DWORD process = 0;
    EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(main, &process));
    EXPECT_EQ(GetCurrentProcessId(), process);

    EXPECT_TRUE(IsWindowEnabled(main));
    // The result tells whether the window was disabled before the call, not whether the call
    // succeeded.
    EXPECT_FALSE(EnableWindow(main, FALSE));  // it was enabled
    EXPECT_FALSE(IsWindowEnabled(main));
    EXPECT_TRUE(GetWindowLongA(main, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(EnableWindow(main, FALSE));  // it was disabled already: no change to tell
    EXPECT_TRUE(EnableWindow(main, TRUE));
    EXPECT_TRUE(IsWindowEnabled(main));
    // Three calls that succeed give two entries, as the repeated disable changes nothing.
    // Disabling and enabling report the same code, so a listener has to ask IsWindowEnabled which
    // of them happened.
    EXPECT_EQ((std::vector<int>{W32_WINDOW_ENABLED, W32_WINDOW_ENABLED}), heard.changes);

    RECT got{};
    EXPECT_TRUE(GetWindowRect(main, &got));
    EXPECT_EQ(900, got.right);
    EXPECT_TRUE(W32RemoveWindow(main));
    EXPECT_TRUE(TopLevelWindows().empty());
}

TEST(WindowTableTest, ChildrenZOrderActivationAndFocus)
{
    HWND host = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, nullptr);
    HWND other = W32AddWindow(0x1234, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, nullptr);
    ASSERT_EQ(reinterpret_cast<HWND>(0x1234), other);
    EXPECT_EQ(nullptr, W32AddWindow(0x1234, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());

    // Embedding a window: child style, then the host as parent; it leaves the top level.
    EXPECT_EQ(LONG(WS_OVERLAPPEDWINDOW), SetWindowLongA(other, GWL_STYLE, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    // SetParent returns the previous parent: null here means that there was none. The refused call
    // below also returns null, and the last error tells the two apart.
    EXPECT_EQ(nullptr, SetParent(other, host));
    EXPECT_EQ(host, GetParent(other));
    EXPECT_EQ(std::vector<HWND>{host}, TopLevelWindows());
    EXPECT_EQ(nullptr, SetParent(host, other));  // a window never becomes its own descendant
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());

    HWND second = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, nullptr);
    // The previous active window is returned, null as long as none was active; the next call
    // therefore returns host.
    EXPECT_EQ(nullptr, SetActiveWindow(host));
    EXPECT_EQ(host, SetActiveWindow(second));
    // Activation also raises the window: second was added last but now comes first.
    EXPECT_EQ((std::vector<HWND>{second, host}), TopLevelWindows());
    EXPECT_EQ(nullptr, SetFocus(other));
    EXPECT_EQ(other, GetFocus());
    EXPECT_EQ(host, GetActiveWindow());  // focus activates the child's top-level window
    EXPECT_TRUE(BringWindowToTop(second));
    EXPECT_EQ(second, GetActiveWindow());
    // Raising second changed the active window but not the focus, so other is still the one that
    // loses it here.
    EXPECT_EQ(other, SetFocus(nullptr));

    EXPECT_TRUE(W32RemoveWindow(host));  // and its child
    // FALSE alone could mean a disabled window; the last error shows that the handle is unknown,
    // so the child went with its parent.
    EXPECT_FALSE(IsWindowEnabled(other));
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    EXPECT_TRUE(W32RemoveWindow(second));
}

TEST(WindowTableTest, UnknownHandlesFailUnlessTheResolverVouchesForThem)
{
    HWND stranger = reinterpret_cast<HWND>(0x777);
    EXPECT_FALSE(EnableWindow(stranger, FALSE));
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    EXPECT_EQ(0, SetWindowLongA(stranger, GWL_STYLE, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    EXPECT_EQ(0u, GetWindowThreadProcessId(stranger, nullptr));

    // Static, because a lambda that becomes a plain function pointer can capture nothing but may
    // still read a static variable.
    static bool sAlive = true;
    W32SetWindowResolver([](HWND window, RECT* rect) -> BOOL {
        if (window != reinterpret_cast<HWND>(0x777) || !sAlive) return FALSE;
        *rect = RECT{1, 2, 3, 4};
        return TRUE;
    });
    HWND host = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW, nullptr, nullptr, nullptr);
    // The old style shows what the table assumes for a window it takes on from the resolver:
    // overlapped and visible, although nobody added it.
    EXPECT_EQ(LONG(WS_OVERLAPPEDWINDOW | WS_VISIBLE), SetWindowLongA(stranger, GWL_STYLE, WS_CHILD));
    EXPECT_EQ(nullptr, SetParent(stranger, host));
    EXPECT_EQ(host, GetParent(stranger));
    // The window is known by now, so the failure is about the index 4 and not about the handle.
    EXPECT_EQ(0, SetWindowLongA(stranger, 4, 0));
    EXPECT_EQ(DWORD(ERROR_INVALID_INDEX), GetLastError());
    sAlive = false;  // the toolkit's window is gone
    // The parent was recorded a moment ago, yet the resolver's refusal makes the call fail: an
    // adopted window is known only while the resolver vouches for it.
    EXPECT_EQ(nullptr, GetParent(stranger));
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
    // The resolver applies to the whole process; it is taken out so that later tests do not meet
    // it.
    W32SetWindowResolver(nullptr);
    EXPECT_TRUE(W32RemoveWindow(host));
}

TEST(WindowTableTest, KeyStateIsNegativeWhileDown)
{
    EXPECT_EQ(0, GetKeyState(VK_SHIFT));
    W32SetKeyState(VK_SHIFT, TRUE);
    // A key that is down has the top bit of the SHORT set, which makes the value negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(0, GetKeyState(VK_CONTROL));
    W32SetKeyState(VK_SHIFT, FALSE);
    EXPECT_EQ(0, GetKeyState(VK_SHIFT));
    EXPECT_EQ(0, GetKeyState(100000));
}

} // namespace

namespace {

// Eight threads of 200 rounds add and remove 1600 windows. The lists read in between are not
// compared, since they may hold other threads' windows; the empty list is checked after the join.
TEST(WindowTableTest, ThreadsMakeEnumerateAndChangeWindowsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Declared before the window and alive until after its removal, so the listener's
                // context stays valid throughout the round.
                Heard heard;
                HWND window = W32AddWindow(0, nullptr, WS_OVERLAPPEDWINDOW, nullptr, &Listen, &heard);
                // A new window is enabled, so disabling must return FALSE and enabling it again
                // TRUE; other answers mean that the calls of the threads mixed.
                if (!window || EnableWindow(window, FALSE) || !EnableWindow(window, TRUE)) ++failures;
                SetActiveWindow(window);
                (void)TopLevelWindows();
                // At least two changes, for the disable and the enable; more are allowed.
                if (!W32RemoveWindow(window) || heard.changes.size() < 2) ++failures;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_TRUE(TopLevelWindows().empty());
}

} // namespace
