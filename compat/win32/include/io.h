// compat/win32/include/io.h - the C runtime's descriptors over Windows handles.
#ifndef COMPAT_WIN32_IO_H
#define COMPAT_WIN32_IO_H

#include <cstdint>
#include <cstdio>

/// A descriptor that takes over a file handle: the handle is closed here, and a file opened to
/// be deleted on close is gone once the descriptor (or a stream on it) is closed.
int _open_osfhandle(intptr_t handle, int flags);
int _close(int descriptor);
FILE* _fdopen(int descriptor, const char* mode);

#endif // COMPAT_WIN32_IO_H
