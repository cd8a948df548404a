// compat/win32/include/io.h - the C runtime's descriptors over Windows handles, and its access
// test and permission change on UTF-16 paths.
#ifndef COMPAT_WIN32_IO_H
#define COMPAT_WIN32_IO_H

#include "minwindef.h"

#include <cstdint>
#include <cstdio>

/// A descriptor that takes over a file handle: the handle is closed here, and a file opened to
/// be deleted on close is gone once the descriptor (or a stream on it) is closed.
int _open_osfhandle(intptr_t handle, int flags);
int _close(int descriptor);
FILE* _fdopen(int descriptor, const char* mode);

// The permission bits of _wchmod; Windows' headers give them in <sys/stat.h>.
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

/// 0 when the path exists and allows `mode` (0 existence, 2 writing, 4 reading, 6 both), else -1
/// with errno ENOENT or EACCES (EINVAL for another mode). As on Windows only the read-only
/// attribute refuses writing, and never on a folder: no owner or access list counts, so root is
/// refused a read-only file like anyone else.
int _waccess(LPCWSTR path, int mode);
/// Sets the read-only attribute unless `mode` holds _S_IWRITE, and clears it otherwise. 0, or -1
/// with errno ENOENT or EACCES.
int _wchmod(LPCWSTR path, int mode);

#endif // COMPAT_WIN32_IO_H
