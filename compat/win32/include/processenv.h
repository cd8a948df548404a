// compat/win32/include/processenv.h - the current folder and the environment.
#ifndef COMPAT_WIN32_PROCESSENV_H
#define COMPAT_WIN32_PROCESSENV_H

#include <minwindef.h>

/// The host's current folder in Windows form, on the drive whose folder holds it.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);
/// The process's environment as one block of NAME=value texts, each ended by a NUL, and a final NUL.
LPWSTR GetEnvironmentStringsW();
BOOL FreeEnvironmentStringsW(LPWSTR block);
/// A variable of the host's environment, its name matched ignoring case as Windows matches it:
/// the length copied, or the size needed with its NUL when the buffer is too small; 0 and
/// ERROR_ENVVAR_NOT_FOUND when there is none.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
/// Sets the variable in the host's environment, replacing one whose name differs only in case;
/// a null value removes it.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);

/// The process's arguments (from /proc/self/cmdline) joined into one line that CommandLineToArgvW
/// splits back into them: an argument with blanks, tabs or quotes, or an empty one, is quoted,
/// with backslashes doubled before a quote. The program name is quoted but never escaped.
LPWSTR GetCommandLineW();

/// Looks `fileName` (with `extension` added when it has none) up in each folder of `path`
/// (folders separated by ";"); a null path searches the system and Windows folders. The length of
/// the full path copied, or the size needed with its NUL; 0 and ERROR_FILE_NOT_FOUND when no
/// folder holds a file of that name.
DWORD SearchPathW(LPCWSTR path, LPCWSTR fileName, LPCWSTR extension, DWORD bufferLength, LPWSTR buffer,
                  LPWSTR* filePart);

#endif // COMPAT_WIN32_PROCESSENV_H
