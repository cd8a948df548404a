// compat/win32/include/process.h - the C runtime's thread start.
#ifndef COMPAT_WIN32_PROCESS_H
#define COMPAT_WIN32_PROCESS_H
#include <cstdint>
/// Starts a detached thread running start(arg); returns (uintptr_t)-1 and sets errno on failure.
uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* arg);
int _getpid();
#endif // COMPAT_WIN32_PROCESS_H
