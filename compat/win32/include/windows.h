// compat/win32/include/windows.h - the Win32 subset the PWin32 classes call, over POSIX.
// Names, argument conventions and error codes follow Windows; widths follow 32-bit Windows
// wherever a value is stored or shared (LONG and DWORD are 32 bits here too).
#ifndef COMPAT_WIN32_WINDOWS_H
#define COMPAT_WIN32_WINDOWS_H

#include <minwindef.h>
#include <winerror.h>

// Errors and handles.
DWORD GetLastError();
void SetLastError(DWORD code);
BOOL CloseHandle(HANDLE handle);

// Critical sections and interlocked operations.
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);

// Events, waits and threads.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
void Sleep(DWORD milliseconds);
[[noreturn]] void ExitProcess(UINT exitCode);

// Time.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void GetSystemTimeAsFileTime(LPFILETIME time);
DWORD GetTickCount();

// Libraries.
HMODULE LoadLibraryW(LPCWSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);

// Messages of error codes.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, void* arguments);
HLOCAL LocalFree(HLOCAL memory);

// Code pages, the ANSI code page and Unicode folding. The ANSI code page is W32_ACP (default
// 1252), read on every call; the stand-in knows code pages 1252, 932, 10000 and UTF-8.
#define CP_ACP 0
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define MAP_PRECOMPOSED 0x00000020
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
typedef DWORD LCTYPE;
UINT GetACP();
LCID GetSystemDefaultLCID();
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                        int wideSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                        int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar);
/// Only MAP_PRECOMPOSED, which normalises to Unicode form C.
int FoldStringW(DWORD mapFlags, LPCWSTR source, int sourceLength, LPWSTR target, int targetSize);

// The parts of the SDK that windows.h brings in (those left out by WIN32_LEAN_AND_MEAN, such as
// shellapi.h, shlobj.h, winnetwk.h and objbase.h, are included by their users).
#include <winnt.h>
#include <minwinbase.h>
#include <fileapi.h>
#include <processenv.h>
#include <processthreadsapi.h>
#include <sysinfoapi.h>
#include <libloaderapi.h>
#include <winbase.h>
#include <winnls.h>
#include <winuser.h>
#include <memoryapi.h>
#include <securitybaseapi.h>
#include <securityaccess.h>
#include <synchapi.h>
#include <winreg.h>
#include <timezoneapi.h>
#include <wow64apiset.h>

#endif // COMPAT_WIN32_WINDOWS_H
