// compat/win32/src/W32NamedObjects.h - the user's own folders of the stand-in's state, names
// and lifetime of the named kernel objects (file mappings and mutexes), and the session settings
// their namespaces come from.
#ifndef COMPAT_WIN32_SRC_W32NAMEDOBJECTS_H
#define COMPAT_WIN32_SRC_W32NAMEDOBJECTS_H

#include <windows.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace w32 {

// Sessions (W32Sessions.cpp).

/// The current process's session: W32_SESSION, default 1.
DWORD CurrentSession();
/// The machine's sessions: W32_SESSIONS in its order (default 0 and 1), the current one added
/// at the end when the setting lacks it.
std::vector<DWORD> SessionList();

// Security of named objects (W32Security.cpp).

/// The host user that stands for the local system account: S-1-5-18, as every host user is
/// S-1-5-<uid>.
constexpr uid_t cSystemUid = 18;

/// The host users other than the creator that the DACL of creation attributes lets open the
/// object: those of its allowed entries that name a user. Without attributes, or without a DACL,
/// the token's default DACL holds: the creator and the system account.
std::vector<uid_t> ObjectGrantees(const SECURITY_ATTRIBUTES* attributes);

// The user's own folders (W32NamedObjects.cpp).

/// Opens a folder of the stand-in's state, making it (0700 whatever the umask, open to
/// `grantees` through its access list) when it is missing, and checks it: a folder, not a link,
/// of a `trusted` owner, that admits nobody but `allowed`. A folder of this user's that is too
/// open is closed first; one of anyone else is never changed. The descriptor, or -1 with the
/// last error set (ERROR_ACCESS_DENIED for a folder not to be trusted); `owner` is its owner.
int OpenSecureFolder(const std::string& path, const std::function<bool(uid_t)>& trusted,
                     const std::vector<uid_t>& grantees, const std::vector<uid_t>& allowed, uid_t& owner);
/// OpenSecureFolder without keeping the descriptor.
bool SecureFolder(const std::string& path, const std::function<bool(uid_t)>& trusted, const std::vector<uid_t>& grantees,
                  const std::vector<uid_t>& allowed, uid_t& owner);
/// Whether an open file of the stand-in's state may be used: a regular file of a `trusted`
/// owner that nobody else may reach but the users its access list names.
bool IsTrustedFile(int fd, const std::function<bool(uid_t)>& trusted);
/// The user's folder for the stand-in's state outside its root: `XDG_RUNTIME_DIR`/w32 when that
/// is the user's own closed folder, else /dev/shm/w32-<uid> (/tmp without /dev/shm), made and
/// checked as OpenSecureFolder does (the system account may pass). False with the last error
/// set when it is refused, which is reported once naming the folder and `setting`, the
/// setting that moves the part asked for.
bool UserStateFolder(const char* setting, std::string& path);
/// Tells the user once per process that a folder of the stand-in's state is refused and which
/// `settings` move it.
void ReportRefusedFolder(const std::string& path, const char* settings);

// Named objects (W32NamedObjects.cpp).

/// The host file of a named object of one kind (`suffix`: ".map", ".mutex"). False with the last
/// error set for a name in no namespace (ERROR_PATH_NOT_FOUND) or an empty leaf name
/// (ERROR_INVALID_NAME).
bool NamedObjectPath(const char16_t* name, const char* suffix, std::string& path);

/// Opens the object's file, or creates it when `create` is set and no live object has that
/// name; `initialise` prepares a new file (size, contents) and returns false with the last
/// error set when it cannot. A new file is 0600 whatever the umask, and each of `grantees` gets
/// read and write access through the file's access list. Runs under the object root's lock, so
/// a new object is complete before anyone else sees it. The returned descriptor holds a shared
/// lock that marks this handle as a holder; -1 with the last error set on failure
/// (ERROR_FILE_NOT_FOUND when the object does not exist and may not be created,
/// ERROR_ACCESS_DENIED when the file or a folder of the objects is not ours to trust).
///
/// The object root is a folder of the user (mode 0700; the system account may enter through
/// its access list), and so is each namespace folder in it (of the root's owner or of the
/// system account, open to both). Both are checked on every open: a folder that is a link,
/// that another user owns (a system account process also trusts root's), or that anyone else
/// may enter is refused, so that no other user reads a block or plants one.
int OpenNamedObject(const std::string& path, bool create, const std::function<bool(int)>& initialise, bool& created,
                    const std::vector<uid_t>& grantees = {});
/// Closes a descriptor of OpenNamedObject; when no other handle in any process holds the object,
/// its file goes, and the name is free for a new object.
void CloseNamedObject(const std::string& path, int fd);

} // namespace w32

#endif // COMPAT_WIN32_SRC_W32NAMEDOBJECTS_H
