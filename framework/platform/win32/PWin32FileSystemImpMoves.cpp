// PWin32FileSystemImp: renaming, moving and copying files and folders.
#include "PWin32FileSystemImp.h"

#include "PWin32Error.h"

#include "GDateTime.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GFileType.h"
#include "GMessageIDs.h"
#include "GPathName.h"
#include "GString.h"
#include "PWin32Support.h"
#include "PWin32SystemException.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

/// Units of the destination's name that the name of a copy made beside it keeps.
constexpr int32_t cSiblingLeafUnits = 64;
/// Folders whose stale temporary files this process remembers having removed.
constexpr size_t cSweptFoldersKept = 256;
/// Names tried for a folder that an overwriting move puts aside.
constexpr int32_t cAsideAttempts = 1000;

/// Throws for the last error of a failed call; a failure without one is taken as done.
void ThrowLastError()
{
    const uint32_t code = ::GetLastError();
    if (code != 0) PWin32ThrowError(code);
}

bool IsReadOnly(const PWin32WideString& path)
{
    const DWORD attributes = ::GetFileAttributesW(W(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void SetReadOnly(const PWin32WideString& path, bool readOnly)
{
    const DWORD attributes = ::GetFileAttributesW(W(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) PWin32ThrowError(::GetLastError());
    const DWORD changed = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (changed != attributes && !::SetFileAttributesW(W(path), changed)) PWin32ThrowError(::GetLastError());
}

/// Whether a new name keeps a link a link by itself: it ends with ".lnk", case counting.
bool EndsWithLinkExtension(const GString& name)
{
    const int32_t length = name.GetLength();
    return length >= 4 && name.GetSubstring(length - 4, 4) == GString(".lnk");
}

/// The path with ".lnk" put after its text.
GPathName WithLinkExtension(const GPathName& path)
{
    GPathName result = path;
    result.ReplaceLeaf(path.GetLeaf() + GString(".lnk"));
    return result;
}

/// A new name, as opposed to a path: no separator, no drive or stream colon, and not only dots
/// and spaces (which Windows would read as the folder itself or its parent).
bool IsBareLeaf(const GString& name)
{
    bool onlyDots = true;
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        const GUniChar c = name[i];
        if (c == GUniChar('\\') || c == GUniChar('/') || c == GUniChar(':')) return false;
        if (c != GUniChar('.') && c != GUniChar(' ')) onlyDots = false;
    }
    return !onlyDots;
}

/// Refuses a new name that is no bare leaf, with both as the exception context.
void ThrowIfNoBareLeaf(const GPathName& path, const GString& newName)
{
    if (IsBareLeaf(newName)) return;
    const GPathName named(newName);
    const GExceptionLocation location(GMessageID::cMoving, path, named);
    throw PWin32SystemException(ERROR_INVALID_NAME);
}

/// The process ID in the name of a temporary file of this system ("~<leaf>~<ID>-<n>.tmp"), or 0.
uint32_t WriterOfTemporary(const GString& leaf)
{
    const int32_t length = leaf.GetLength();
    if (length < 9 || leaf[0] != GUniChar('~') || leaf.GetSubstring(length - 4, 4) != GString(".tmp")) return 0;
    const int32_t tilde = leaf.FindLast(GUniChar('~'), length - 5);
    if (tilde <= 0) return 0;
    uint64_t id = 0;
    int32_t i = tilde + 1;
    for (; i < length - 4 && leaf[i] >= GUniChar('0') && leaf[i] <= GUniChar('9') && id <= 0xFFFFFFFFu; ++i)
        id = id * 10 + (leaf[i] - GUniChar('0'));
    if (i == tilde + 1 || id > 0xFFFFFFFFu || leaf[i] != GUniChar('-')) return 0;
    int32_t digits = 0;
    for (++i; i < length - 4; ++i, ++digits)
        if (leaf[i] < GUniChar('0') || leaf[i] > GUniChar('9')) return 0;
    return digits > 0 ? static_cast<uint32_t>(id) : 0;
}

/// Whether the process has ended; a process that cannot be asked (another user's) is running.
bool HasEnded(uint32_t processID)
{
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processID);
    if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

void RemoveSibling(const PWin32WideString& sibling)
{
    ::SetFileAttributesW(W(sibling), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(W(sibling));
}

/// Puts the complete file `content` in the destination's place in one step (a rename within the
/// volume, replacing what is there); the error code, 0 when done. On failure the content goes
/// and the destination stays as it was.
uint32_t ReplaceWith(const PWin32WideString& content, const PWin32WideString& destination, bool overwrite)
{
    if (::MoveFileExW(W(content), W(destination), overwrite ? MOVEFILE_REPLACE_EXISTING : 0)) return 0;
    const uint32_t code = ::GetLastError();
    RemoveSibling(content);
    return code ? code : ERROR_ALREADY_EXISTS;
}

/// Copies the file into the new empty file beside the destination and then puts the copy in its
/// place; the error code, 0 when done.
uint32_t CopyBesideAndReplace(const PWin32WideString& from, const GPathName& siblingPath, const GPathName& destination,
                              bool overwrite)
{
    const PWin32WideString sibling(siblingPath);
    if (!::CopyFileW(W(from), W(sibling), FALSE)) {
        const uint32_t code = ::GetLastError();
        RemoveSibling(sibling);
        return code;
    }
    return ReplaceWith(sibling, PWin32WideString(destination), overwrite);
}

/// Clears a read-only source's attribute and opens it for deletion, which a source that cannot
/// go (a read-only volume, a folder without the write right, another handle without delete
/// sharing) refuses; the error code, 0 when it can go. On failure the attribute is back.
uint32_t ProveDeletable(const PWin32WideString& source, bool readOnly)
{
    if (readOnly && !::SetFileAttributesW(W(source), ::GetFileAttributesW(W(source)) & ~DWORD(FILE_ATTRIBUTE_READONLY)))
        return ::GetLastError() ? ::GetLastError() : ERROR_ACCESS_DENIED;
    HANDLE file = ::CreateFileW(W(source), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return 0;
    }
    const uint32_t code = ::GetLastError();
    if (readOnly) ::SetFileAttributesW(W(source), ::GetFileAttributesW(W(source)) | FILE_ATTRIBUTE_READONLY);
    return code ? code : ERROR_ACCESS_DENIED;
}

/// Renames `path` to `newPath` and then holds the new path in it; throws when the rename fails.
void RenameTo(GPathName& path, const GPathName& newPath)
{
    const PWin32WideString from(path);
    const PWin32WideString to(newPath);
    if (!::MoveFileW(W(from), W(to))) ThrowLastError();
    path = newPath;
}

} // namespace

// ---- temporary files

GPathName PWin32FileSystemImp::CreateSiblingFile(const GPathName& path)
{
    // Folder and leaf as Windows reads the path, whatever form the path name was made from.
    const GString native = path.GetNativePathString();
    const int32_t length = native.GetLength();
    const int32_t cut = std::max(native.FindLast(GUniChar('\\'), length - 1), native.FindLast(GUniChar('/'), length - 1));
    const GString folderText = native.GetSubstring(0, cut <= 2 ? cut + 1 : cut);  // "C:\" keeps its separator
    const GString separator = cut <= 2 ? GString() : GString("\\");
    GPathName folder;
    folder.SetNativePathString(folderText);
    RemoveStaleTemporaries(folder);
    // The leaf is shortened so that the name stays within the system's limit of 255 units.
    const GString leaf = native.GetSubstring(cut + 1, length - cut - 1);
    const GString shortLeaf = leaf.GetLength() > cSiblingLeafUnits ? leaf.GetSubstring(0, cSiblingLeafUnits) : leaf;
    for (int32_t attempt = 1;; ++attempt) {
        GPathName sibling;
        sibling.SetNativePathString(folderText + separator + GString("~") + shortLeaf + GString("~") +
                                    GString(std::to_string(::GetCurrentProcessId()).c_str()) + GString("-") +
                                    GString(std::to_string(attempt).c_str()) + GString(".tmp"));
        const PWin32WideString wide(sibling);
        HANDLE file = ::CreateFileW(W(wide), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return sibling;
        }
        const uint32_t code = ::GetLastError();
        if (PWin32ErrorKind(code) != GErrorKind::Exists || attempt >= cAsideAttempts)
            PWin32ThrowError(code ? code : ERROR_FILE_EXISTS);
    }
}

void PWin32FileSystemImp::RemoveStaleTemporaries(const GPathName& folder)
{
    {
        // Once per folder and process: a writer killed while this process runs leaves its file to
        // the next process, which keeps overwriting copies into a large folder linear.
        static std::mutex lock;
        static std::vector<GString> swept;
        const GString key = folder.GetNativePathString();
        const std::lock_guard<std::mutex> guard(lock);
        if (std::find(swept.begin(), swept.end(), key) != swept.end()) return;
        if (swept.size() >= cSweptFoldersKept) swept.clear();
        swept.push_back(key);
    }
    GPathName pattern = folder;
    pattern /= GPathName("~*.tmp");
    const PWin32WideString wide(pattern);
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(W(wide), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<GString> stale;
    const uint32_t self = ::GetCurrentProcessId();
    do {
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const GString leaf = FromWide(data.cFileName);
        const uint32_t writer = WriterOfTemporary(leaf);
        if (writer != 0 && writer != self && HasEnded(writer)) stale.push_back(leaf);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    for (const GString& leaf : stale) {
        GPathName path = folder;
        path /= GPathName(leaf);
        RemoveSibling(PWin32WideString(path));
    }
}

bool PWin32FileSystemImp::IsSameEntry(const GPathName& a, const GPathName& b)
{
    const GString leafA = a.GetLeaf();
    const GString leafB = b.GetLeaf();
    return !GString::IsLessThanIgnoreCase(leafA, leafB) && !GString::IsLessThanIgnoreCase(leafB, leafA) &&
           IsSameFileOrFolder(a.GetBranch(), b.GetBranch(), false);
}

bool PWin32FileSystemImp::IsDestinationExistsError(const GException& exception)
{
    if (exception.GetExceptionID() == GMessageID::cDuplicateName) return true;
    const auto* system = dynamic_cast<const PWin32SystemException*>(&exception);
    return system && system->GetSystemErrorCode() == ERROR_FILE_EXISTS;
}

// ---- renaming

void PWin32FileSystemImp::RenameFile(GPathName& path, const GString& newName, const GFileType* type,
                                     bool replaceExtension)
{
    ThrowIfNoBareLeaf(path, newName);
    GPathName newPath = path;
    newPath.ReplaceLeaf(newName);
    if (replaceExtension && type) newPath.ReplaceExtension(type->GetExtension());
    if (!EndsWithLinkExtension(newName) && IsAlias(path)) newPath = WithLinkExtension(newPath);
    const GExceptionLocation location(GMessageID::cMoving, path, newPath);
    if (!FileExists(path)) throw PWin32SystemException(ERROR_FILE_NOT_FOUND);
    RenameTo(path, newPath);
}

void PWin32FileSystemImp::RenameFolder(GPathName& path, const GString& newName)
{
    ThrowIfNoBareLeaf(path, newName);
    GPathName newPath = path;
    newPath.ReplaceLeaf(newName);
    if (!EndsWithLinkExtension(newName) && IsAlias(path)) newPath = WithLinkExtension(newPath);
    const GExceptionLocation location(GMessageID::cMoving, path, newPath);
    if (!FolderExists(path)) throw PWin32SystemException(ERROR_PATH_NOT_FOUND);
    RenameTo(path, newPath);
}

// ---- moving

void PWin32FileSystemImp::MoveFileTo(const GPathName& source, const GPathName& destinationFolder, bool overwrite)
{
    GPathName result;
    MoveFileTo(source, destinationFolder, result, overwrite);
}

void PWin32FileSystemImp::MoveFileTo(const GPathName& sourcePath, const GPathName& destinationFolder,
                                     GPathName& result, bool overwrite)
{
    const GPathName source = sourcePath;  // `result` may be the caller's source variable
    result = ResolveAlias(destinationFolder);
    result /= GPathName(source.GetLeaf());
    const GExceptionLocation location(GMessageID::cMoving, source, result);
    if (!FileExists(source)) throw PWin32SystemException(ERROR_FILE_NOT_FOUND);

    const PWin32WideString sourceWide(source);
    const PWin32WideString resultWide(result);
    bool readOnly = false;
    if (FileExists(result)) {
        // One file reached by two paths (a second drive or mount of one volume) is already there;
        // a second name of it (a hard link) in the way only loses the source's name.
        if (IsSameFileOrFolder(source, result, false)) {
            if (IsSameEntry(source, result)) return;
            if (overwrite) {
                if (!::SetFileAttributesW(W(sourceWide), FILE_ATTRIBUTE_NORMAL) || !::DeleteFileW(W(sourceWide)))
                    ThrowLastError();
                return;
            }
        }
        readOnly = IsReadOnly(resultWide);
        if (readOnly) SetReadOnly(resultWide, false);
    } else {
        CreateFolder(destinationFolder);
    }
    GDateTime created(false);
    GetCreationDateTime(source, created);

    // Within the volume a rename replaces a file in the way in one step. Across volumes the copy is
    // made beside the destination and then renamed over it, so that a copy that fails (a full
    // volume) leaves the file in the way as it was; and only once the source is known to be
    // deletable, so that a source that must stay (a read-only volume) never costs the file in
    // the way.
    uint32_t code = 0;
    bool sourceReadOnly = false;
    if (!::MoveFileExW(W(sourceWide), W(resultWide), overwrite ? MOVEFILE_REPLACE_EXISTING : 0)) {
        code = ::GetLastError();
        if (code == ERROR_NOT_SAME_DEVICE) {
            sourceReadOnly = IsReadOnly(sourceWide);
            code = ProveDeletable(sourceWide, sourceReadOnly);
            if (code == 0) {
                try {
                    code = CopyBesideAndReplace(sourceWide, CreateSiblingFile(result), result, overwrite);
                } catch (...) {
                    if (sourceReadOnly) SetReadOnly(sourceWide, true);
                    if (readOnly) SetReadOnly(resultWide, true);
                    throw;
                }
            }
            // Copied, but the original stays: no move, and both files are whole.
            if (code == 0 && !::DeleteFileW(W(sourceWide))) code = ::GetLastError() ? ::GetLastError() : ERROR_ACCESS_DENIED;
            if (code != 0 && sourceReadOnly) SetReadOnly(sourceWide, true);
        }
    }
    const bool moved = code == 0;
    if (moved) {
        readOnly = sourceReadOnly || IsReadOnly(resultWide);
        if (readOnly) SetReadOnly(resultWide, false);
        SetCreationDateTime(result, created);
    }
    if (readOnly) SetReadOnly(resultWide, true);
    if (!moved) PWin32CheckError(code);
}

void PWin32FileSystemImp::ReplaceFileWith(const GPathName& target, const GPathName& replacement)
{
    const GExceptionLocation location(GMessageID::cMoving, replacement, target);
    const PWin32WideString replacementWide(replacement);
    const PWin32WideString targetWide(target);
    if (!::MoveFileExW(W(replacementWide), W(targetWide), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        PWin32ThrowError(::GetLastError());
}

void PWin32FileSystemImp::MoveFolderTo(const GPathName& sourcePath, const GPathName& destinationFolder,
                                       GPathName& result, bool overwrite, GPathName& aside)
{
    const GPathName source = sourcePath;  // `result` may be the caller's source variable
    result = ResolveAlias(destinationFolder);
    result /= GPathName(source.GetLeaf());
    const GExceptionLocation location(GMessageID::cMoving, source, result);
    if (!FolderExists(source)) throw PWin32SystemException(ERROR_FILE_NOT_FOUND);

    const PWin32WideString resultWide(result);
    // A folder in the way is put aside rather than removed, so that a move that fails leaves it
    // as it was; it goes only once the move is done.
    aside.Clear();
    if (FolderExists(result) && IsSameEntry(source, result)) return;  // one folder by two paths
    if (!FolderExists(result)) {
        CreateFolder(destinationFolder);
    } else if (!overwrite) {
        const GExceptionLocation inTheWay(result);
        throw GSimpleException(GMessageID::cDuplicateName);
    } else {
        for (int32_t attempt = 1; aside.IsEmpty(); ++attempt) {
            GPathName candidate = result;
            candidate.ReplaceLeaf(result.GetLeaf() + GString("~") + GString(std::to_string(attempt).c_str()));
            const PWin32WideString candidateWide(candidate);
            if (::MoveFileW(W(resultWide), W(candidateWide))) {
                aside = candidate;
                continue;
            }
            const uint32_t code = ::GetLastError();
            if (PWin32ErrorKind(code) == GErrorKind::Exists && attempt < cAsideAttempts) continue;
            const PWin32SystemException error(static_cast<int32_t>(code ? code : ERROR_ALREADY_EXISTS));
            result = source;
            throw error;
        }
    }

    const PWin32WideString sourceWide(source);
    const DWORD flags = MOVEFILE_COPY_ALLOWED | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!::MoveFileExW(W(sourceWide), W(resultWide), flags)) {
        const uint32_t code = ::GetLastError();
        if (!aside.IsEmpty()) {
            const PWin32WideString asideWide(aside);
            ::MoveFileW(W(asideWide), W(resultWide));
            aside.Clear();
        }
        if (code == 0) return;
        const PWin32SystemException error(static_cast<int32_t>(code));  // its context names the destination
        result = source;
        throw error;
    }
}

bool PWin32FileSystemImp::TryFileExists(const GPathName& path)
{
    try {
        return FileExists(path);
    } catch (const GException&) {
        return false;
    }
}

// ---- copying

void PWin32FileSystemImp::CopyFileTo(const GPathName& sourcePath, const GPathName& destinationFolder,
                                     GPathName& result, bool overwrite)
{
    const GPathName source = sourcePath;  // `result` may be the caller's source variable
    result = ResolveAlias(destinationFolder);
    if (IsAlias(source)) {
        const GString leaf = source.GetLeaf();
        const int32_t dot = leaf.FindLast(GUniChar('.'), leaf.GetLength() - 1);
        result /= GPathName(dot >= 0 ? leaf.GetSubstring(0, dot) : leaf);
    } else {
        result /= GPathName(source.GetLeaf());
    }
    CopyAndRenameFile(source, result, overwrite, true);
}

void PWin32FileSystemImp::CopyAndRenameFile(const GPathName& source, const GPathName& destination, bool overwrite,
                                            bool followAlias)
{
    const GExceptionLocation location(GMessageID::cCopying, source, destination);
    const GPathName from = followAlias ? ResolveAlias(source) : source;
    GPathName to = followAlias && FileExists(destination) ? ResolveAlias(destination) : destination;
    const GPathName parent = to.GetBranch();
    if (!FolderExists(parent)) CreateFolder(parent);

    // A copy onto the file itself, reached by another path or name, has nothing to do.
    if (!IsAlias(from) && TryFileExists(to) && IsSameFileOrFolder(from, to, false)) return;
    // A file in the way is replaced only by a complete copy made beside it.
    const bool replacing = overwrite && TryFileExists(to);
    if (IsAlias(from)) {
        if (to.GetExtension() != GString("lnk")) to = WithLinkExtension(to);
        const bool inTheWay = TryFileExists(to);
        if (inTheWay && !overwrite) throw GSimpleException(GMessageID::cDuplicateName);
        if (!inTheWay) {
            CopyShellLink(from, to);
            return;
        }
        const GPathName sibling = CreateSiblingFile(to);
        const PWin32WideString siblingWide(sibling);
        try {
            CopyShellLink(from, sibling);
        } catch (...) {
            RemoveSibling(siblingWide);
            throw;
        }
        const PWin32WideString toWide(to);
        const bool readOnly = IsReadOnly(toWide);
        if (readOnly) SetReadOnly(toWide, false);
        const uint32_t code = ReplaceWith(siblingWide, toWide, true);
        if (code != 0 && readOnly) SetReadOnly(toWide, true);
        PWin32CheckError(code);
        return;
    }
    const PWin32WideString fromWide(from);
    if (replacing) {
        PWin32CheckError(CopyBesideAndReplace(fromWide, CreateSiblingFile(to), to, true));
        return;
    }
    const PWin32WideString toWide(to);
    if (!::CopyFileW(W(fromWide), W(toWide), overwrite ? FALSE : TRUE)) ThrowLastError();
}
