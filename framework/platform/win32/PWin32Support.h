// framework/platform/win32/PWin32Support.h - what the layer's Windows code shares: UTF-16 texts
// in the Windows character type, and holders of handles and COM interfaces.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32SUPPORT_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32SUPPORT_H

// Included by the layer's .cpp files that call Windows, never by a header: it brings in
// <windows.h>, which stays out of every header.

#include "GString.h"
#include "PWin32WideString.h"

#include <windows.h>

#include <cstdint>

/// The zero-terminated units of a wide string as Windows takes them.
inline LPCWSTR W(const PWin32WideString& text) { return reinterpret_cast<LPCWSTR>(text.Get()); }
/// A literal of UTF-16 units (u"...") as Windows takes it.
inline LPCWSTR W(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }

/// A zero-terminated text from Windows as a Unicode text, kept exactly.
inline GString FromWide(const WCHAR* units) { return PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(units)); }
/// `count` units from Windows.
inline GString FromWide(const WCHAR* units, int32_t count)
{
    return PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(units), count);
}

/// Owns a kernel handle and closes it on every way out. Null and INVALID_HANDLE_VALUE hold
/// nothing.
class PWin32Handle
{
public:
    PWin32Handle() = default;
    explicit PWin32Handle(HANDLE handle) : mHandle(handle) {}
    ~PWin32Handle() { Close(); }
    PWin32Handle(const PWin32Handle&) = delete;
    PWin32Handle& operator=(const PWin32Handle&) = delete;

    HANDLE Get() const { return mHandle; }
    bool IsValid() const { return mHandle && mHandle != INVALID_HANDLE_VALUE; }
    /// Closes the handle now; the result of CloseHandle (true when there was none).
    bool Close()
    {
        const bool closed = !IsValid() || ::CloseHandle(mHandle);
        mHandle = nullptr;
        return closed;
    }

private:
    HANDLE mHandle = nullptr;
};

/// Holds one COM interface and releases it on every way out.
template <class T>
class PWin32ComPtr
{
public:
    PWin32ComPtr() = default;
    ~PWin32ComPtr()
    {
        if (mPointer) mPointer->Release();
    }
    PWin32ComPtr(const PWin32ComPtr&) = delete;
    PWin32ComPtr& operator=(const PWin32ComPtr&) = delete;

    T* operator->() const { return mPointer; }
    T* Get() const { return mPointer; }
    /// Where a creating call stores the interface.
    void** Out() { return reinterpret_cast<void**>(&mPointer); }

private:
    T* mPointer = nullptr;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32SUPPORT_H
