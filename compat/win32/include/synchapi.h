// compat/win32/include/synchapi.h - named mutexes.
//
// Named kernel objects (mutexes here, mappings in memoryapi.h) are global to the host: a name is
// "Global\<name>", "Local\<name>" (the same as a bare name: the current session's namespace),
// or "Session\<n>\<name>" for a configured session n (wtsapi32.h); session 0's namespace is the
// global one. Names are case-sensitive; an unknown namespace or a further backslash gives
// ERROR_PATH_NOT_FOUND. Objects live as files under W32_OBJECTS (default W32_ROOT/objects when
// W32_ROOT is set, else "objects" in the user's state folder: XDG_RUNTIME_DIR/w32 when that is the
// user's own closed folder, else /dev/shm/w32-<uid>), so tests with their own root do not meet. An
// object lives while a handle to it is open in any process, a process that dies included: every
// holder keeps a shared lock on the object's file, and the closer that can make it exclusive
// removes the file. The objects folder belongs to the user (0700, checked on every open) and an
// object's file is 0600 whatever the umask: the users its DACL allows besides the creator (by
// default the system account, host user 18) open it through the file's access list; nobody
// else can.
#ifndef COMPAT_WIN32_SYNCHAPI_H
#define COMPAT_WIN32_SYNCHAPI_H

#include <minwindef.h>

#define MUTANT_QUERY_STATE 0x0001u
#define MUTANT_ALL_ACCESS (0x000F0000u | SYNCHRONIZE | MUTANT_QUERY_STATE)
#define MUTEX_ALL_ACCESS MUTANT_ALL_ACCESS
#define MUTEX_MODIFY_STATE MUTANT_QUERY_STATE

/// A mutex is recursive for its owning thread, and WaitForSingleObject takes it. When the owner
/// thread ends (or its process dies) without releasing it, the next wait returns WAIT_ABANDONED
/// and owns it. `initialOwner` takes ownership only when the mutex is new. Opening an existing
/// name sets ERROR_ALREADY_EXISTS; a new mutex sets 0. A null or empty name makes an unnamed one.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
/// ERROR_FILE_NOT_FOUND when no mutex of that name exists.
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
/// ERROR_NOT_OWNER unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE mutex);

#endif // COMPAT_WIN32_SYNCHAPI_H
