/*
 * Turns file-system questions and changes into calls of the Windows file API, the shell and COM.
 * Nothing is kept between calls: a path is converted to its wide form, the Windows call is made,
 * and a failure's last error is sorted into a plain answer or an exception. Creation and removal
 * build on the existence tests, which in turn build on the link test, so a shell link to a folder
 * is treated as a folder throughout. Attribute operations act on the entry itself or, through
 * ResolveAlias, on a link's target. Reading and writing links needs COM initialised on the calling
 * thread.
 */
#include "PWin32FileSystemImp.h"

#include "GMessageIDs.h"
#include "PWin32Error.h"

#include "GBuffer.h"
#include "GException.h"
#include "GExceptionLocation.h"
#include "GFileSystemSupport.h"
#include "GFileType.h"
#include "GPathName.h"
#include "GString.h"
#include "PSystem.h"
#include "PWin32Support.h"
#include "PWin32SystemException.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <memory>

// The Windows headers map CreateFile to CreateFileW, which would rename the member below.
#undef CreateFile

namespace {

/// Units of the buffers for paths from the system.
constexpr DWORD cPathUnits = 32766;
// SHGetFolderPathW is given no buffer length and expects room for MAX_PATH (260) units, so this
// must not shrink.
constexpr DWORD cShellPathUnits = 260;
/// Links followed in a row before a chain of links counts as a loop.
constexpr int32_t cMaxLinkDepth = 32;
/// A missing path, or a call that failed without saying why.
bool IsMissing(uint32_t code)
{
    const GErrorKind kind = PWin32ErrorKind(code);
    return kind == GErrorKind::None || kind == GErrorKind::NotFound;
}

/// The attributes of the path itself; false for a missing path, and for one that refuses every
/// query when its extension is "sys" (system files such as the paging file).
bool ReadOwnAttributes(const GPathName& path, DWORD& attributes)
{
    // The attributes are those of the entry itself: nothing here follows a shell link, which lets
    // IsAlias and IsReparsePoint judge the entry under its own name.
    const PWin32WideString wide(path);
    attributes = ::GetFileAttributesW(W(wide));
    if (attributes != INVALID_FILE_ATTRIBUTES) return true;
    // Saved first, because the extension test that follows could disturb the thread's last error.
    const uint32_t code = ::GetLastError();
    if (IsMissing(code) || path.GetExtension() == GString("sys")) return false;
    PWin32ThrowError(code);
}

/// Stops at a failed result code and reports it; success codes such as S_FALSE go on.
void CheckStep(HRESULT result)
{
    // FAILED is true for negative codes: S_FALSE (1) passes, while E_FAIL (0x80004005) goes on to
    // PWin32CheckHResult. Calling that function directly would stop at S_FALSE too, as
    // CopyShellLink does on purpose.
    if (FAILED(result)) PWin32CheckHResult(static_cast<int32_t>(result));
}

} // namespace

// ---- well-known folders

void PWin32FileSystemImp::GetSHFolder(int32_t csidl, GPathName& folder)
{
    WCHAR buffer[cShellPathUnits] = {};
    // The comparison is with S_OK and not through FAILED, so S_FALSE, the shell's answer for a
    // folder that does not exist, throws as well. The caller's path is then left as it was.
    if (::SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, buffer) != S_OK)
        throw GSimpleException(GMessageID::cShellError);
    folder.SetNativePathString(FromWide(buffer));
}

void PWin32FileSystemImp::GetUserHomeFolder(GPathName& folder) { GetSHFolder(CSIDL_PROFILE, folder); }
void PWin32FileSystemImp::GetUserDocumentsFolder(GPathName& folder) { GetSHFolder(CSIDL_PERSONAL, folder); }
// In a 32-bit process on 64-bit Windows this number yields the x86 folder, the same as
// GetApplicationsFolder32.
void PWin32FileSystemImp::GetApplicationsFolder(GPathName& folder) { GetSHFolder(CSIDL_PROGRAM_FILES, folder); }
void PWin32FileSystemImp::GetApplicationsFolder32(GPathName& folder) { GetSHFolder(CSIDL_PROGRAM_FILESX86, folder); }
void PWin32FileSystemImp::GetGlobalPreferenceFolder(GPathName& folder) { GetSHFolder(CSIDL_COMMON_APPDATA, folder); }
// Same shell folder as GetGlobalPreferenceFolder; a change to one of the two separates data that
// callers now find in one place. The per-user pair below shares CSIDL_APPDATA in the same way.
void PWin32FileSystemImp::GetCommonAppDataFolder(GPathName& folder) { GetSHFolder(CSIDL_COMMON_APPDATA, folder); }
void PWin32FileSystemImp::GetUserPreferenceFolder(GPathName& folder) { GetSHFolder(CSIDL_APPDATA, folder); }
void PWin32FileSystemImp::GetUserApplicationDataFolder(GPathName& folder) { GetSHFolder(CSIDL_APPDATA, folder); }
// CSIDL_DESKTOPDIRECTORY is the directory on disk; CSIDL_DESKTOP would name the root of the
// shell's namespace.
void PWin32FileSystemImp::GetDesktopFolder(GPathName& folder) { GetSHFolder(CSIDL_DESKTOPDIRECTORY, folder); }
void PWin32FileSystemImp::GetGlobalSystemFolder(GPathName& folder) { GetSHFolder(CSIDL_WINDOWS, folder); }
void PWin32FileSystemImp::GetSystemFolder(GPathName& folder) { GetSHFolder(CSIDL_SYSTEM, folder); }

void PWin32FileSystemImp::GetGlobalTempFolder(GPathName& folder)
{
    const std::unique_ptr<WCHAR[]> buffer(new WCHAR[cPathUnits]);
    const DWORD length = ::GetTempPathW(cPathUnits, buffer.get());
    // On success the length excludes the closing zero, so it is below the buffer size. A value at
    // or above it is the size that would have been needed, and the buffer holds no path. Both
    // failures clear the result instead of throwing, so a caller has to test for an empty path.
    if (length == 0 || length >= cPathUnits) {
        folder.Clear();
        return;
    }
    folder.SetNativePathString(PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(buffer.get()),
                                                          static_cast<int32_t>(length)));
}

void PWin32FileSystemImp::GetCurrentFolder(GPathName& folder)
{
    const std::unique_ptr<WCHAR[]> buffer(new WCHAR[cPathUnits]);
    const DWORD length = ::GetCurrentDirectoryW(cPathUnits, buffer.get());
    if (length == 0) PWin32CheckError(::GetLastError());
    // As with the temporary folder, a length this large is the size required and not a path, but
    // here it throws.
    if (length >= cPathUnits) PWin32ThrowError(ERROR_INSUFFICIENT_BUFFER);
    folder.SetNativePathString(PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(buffer.get()),
                                                          static_cast<int32_t>(length)));
}

void PWin32FileSystemImp::GetApplicationPath(GPathName& path)
{
    path.SetNativePathString(GString(PSystem::CreateModulePathUnicode(), GUnicodeEncoding::GetInstance(), false));
}

void PWin32FileSystemImp::GetDllPath(GPathName& path)
{
    path.SetNativePathString(GString(PSystem::CreateDLLPathUnicode(), GUnicodeEncoding::GetInstance(), false));
}

void PWin32FileSystemImp::GetResourceFolder(GPathName& folder)
{
    GPathName module;
    // Starts from the module's own file and not from the program's, so a DLL in "C:/App/Plugins"
    // looks in "C:/App/Plugins/Resources" even when the program runs from "C:/App".
    GetDllPath(module);
    folder = module.GetBranch();
    folder /= GPathName("Resources");
}

void PWin32FileSystemImp::GetDebugFolder(GPathName& folder)
{
    GetGlobalTempFolder(folder);
    if (FileExists(folder))
        folder.ReplaceLeaf(GString("HarbrixDebug"));
    else
        folder /= GPathName("HarbrixDebug");
}

// ---- existence

bool PWin32FileSystemImp::FolderExists(const GPathName& path) { return FolderExistsFollowing(path, cMaxLinkDepth); }

bool PWin32FileSystemImp::FolderExistsFollowing(const GPathName& path, int32_t linksLeft)
{
    if (path.IsEmpty()) return true;
    const GExceptionLocation location(path);
    const PWin32WideString wide(path);
    const DWORD attributes = ::GetFileAttributesW(W(wide));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const uint32_t code = ::GetLastError();
        if (IsMissing(code)) return false;
        PWin32ThrowError(code);
    }
    // Tested before the link question, so a real folder is answered without asking the shell.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    if (!IsAliasWithAttributes(path, attributes)) return false;
    // A link may name itself or a link that leads back to it.
    if (linksLeft <= 0) return false;
    // An exception from reading the link goes on to the caller here; FileExists catches it for its
    // own reading of the link.
    GPathName target;
    GetAliasTarget(path, target);
    // The count starts at 32 and drops by one per link, so 32 links are followed; a 33rd finds
    // linksLeft at 0 and gives false. This bounds the recursion for a link that leads back to
    // itself.
    return FolderExistsFollowing(target, linksLeft - 1);
}

bool PWin32FileSystemImp::FileExists(const GPathName& path)
{
    const GExceptionLocation location(path);
    const PWin32WideString wide(path);
    const DWORD attributes = ::GetFileAttributesW(W(wide));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const uint32_t code = ::GetLastError();
        if (IsMissing(code)) return false;
        PWin32ThrowError(code);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    if (!IsAliasWithAttributes(path, attributes)) return true;
    GPathName target;
    try {
        GetAliasTarget(path, target);
    } catch (const GException&) {
        // A link whose target cannot be read still exists as a file on disk, so it counts as one,
        // and RemoveFile can delete it.
        return true;
    }
    // FolderExists starts its own count of 32 links, so a chain of links is followed to its end
    // and a loop ends as "no folder", which makes the link a file.
    return !FolderExists(target);
}

// ---- creation

bool PWin32FileSystemImp::CreateFolder(const GPathName& path)
{
    const GExceptionLocation location(path);
    GPathName branch = path.GetBranch();
    // A bare name such as "Logs" has no branch; its parent is the current folder.
    if (branch.IsEmpty()) GetCurrentFolder(branch);
    // A root is its own branch. This is what ends the recursion: without it, a path on a missing
    // drive would call CreateFolder with the same path forever.
    const bool isRoot = path == branch;
    if (!FolderExists(branch)) {
        if (isRoot) throw GSimpleException(GMessageID::cInvalidPath);
        // Works upwards, then creates on the way back. For "C:/a/b/c" with just "C:/a" present,
        // the call for c calls itself for b, which finds a and makes b; then c is made.
        CreateFolder(branch);
    }
    if (isRoot) return false;
    const PWin32WideString wide(path);
    if (::CreateDirectoryW(W(wide), nullptr)) return true;
    const uint32_t code = ::GetLastError();
    if (PWin32ErrorKind(code) == GErrorKind::Exists) {
        // The folder was not looked for beforehand, so an existing one shows up here, as does one
        // that another process made a moment ago. If the name belongs to something other than a
        // folder, the error is thrown.
        if (FolderExists(path)) return false;
        PWin32ThrowError(code);
    }
    PWin32CheckError(code);
    // Reached when PWin32CheckError accepts the code without throwing; no folder was made by this
    // call.
    return false;
}

bool PWin32FileSystemImp::CreateFile(GPathName& path, const GFileType* type, bool replaceExtension)
{
    // A null type leaves the extension alone even with replaceExtension. The caller's path keeps
    // its new extension even if no file is then created.
    if (replaceExtension && type) path.ReplaceExtension(type->GetExtension());
    return CreateFile(static_cast<const GPathName&>(path));
}

bool PWin32FileSystemImp::CreateFile(const GPathName& path)
{
    const GExceptionLocation location(path);
    GPathName branch = path.GetBranch();
    if (branch.IsEmpty()) GetCurrentFolder(branch);
    if (!FolderExists(branch)) CreateFolder(branch);
    const PWin32WideString wide(path);
    // CREATE_NEW tests and creates in one step, so an existing file is never emptied, and of two
    // processes racing for the name just one gets true.
    HANDLE file = ::CreateFileW(W(wide), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return true;
    }
    const uint32_t code = ::GetLastError();
    const GErrorKind kind = PWin32ErrorKind(code);
    if (kind == GErrorKind::None || kind == GErrorKind::Exists) return false;
    PWin32ThrowError(code);
}

// ---- removal

bool PWin32FileSystemImp::RemoveFile(const GPathName& path)
{
    const GExceptionLocation location(path);
    if (!FileExists(path)) {
        // FileExists is also false for a link to a folder. Such a link is left in place with the
        // answer false; RemoveFolderOnly is the operation that deletes it.
        if (!IsAlias(path)) return false;
        GPathName target;
        GetAliasTarget(path, target);
        if (FolderExists(target)) return false;
    }
    const bool readOnly = GetFileAttribute(path, FILE_ATTRIBUTE_READONLY, false);
    // DeleteFileW refuses a read-only file. The attribute is changed on the path itself
    // (followAlias false), so deleting a link leaves its target's attributes alone.
    if (readOnly) SetFileAttribute(path, FILE_ATTRIBUTE_READONLY, false, false);

    const PWin32WideString wide(path);
    if (::DeleteFileW(W(wide))) {
        // The name stays while another process still has the file open.
        for (int32_t round = 0; round < 20; ++round) {
            if (::GetFileAttributesW(W(wide)) == INVALID_FILE_ATTRIBUTES &&
                PWin32ErrorKind(::GetLastError()) == GErrorKind::NotFound)
                break;
            // Twenty rounds of 50 ms bound the wait to about a second. The result is true even if
            // the name is still there afterwards, so a caller that reuses the name at once can
            // still find it taken.
            PSystem::MilliSleep(50);
        }
        return true;
    }
    // Must be read before the attribute is restored, since SetFileAttribute makes Windows calls
    // that can replace the last error.
    const uint32_t code = ::GetLastError();
    if (readOnly) SetFileAttribute(path, FILE_ATTRIBUTE_READONLY, true, false);
    if (IsMissing(code)) return false;
    PWin32ThrowError(code);
}

bool PWin32FileSystemImp::RemoveFolderOnly(const GPathName& path)
{
    const GExceptionLocation location(path);
    if (!FolderExists(path)) {
        if (!IsAlias(path)) return false;
        GPathName target;
        // A link to an existing file belongs to RemoveFile and is refused here. AliasHasTarget
        // turns a failure to read the target into false, so such a link goes on to removal.
        if (AliasHasTarget(path, target) && FileExists(target)) return false;
    }
    const bool readOnly = GetFileAttribute(path, FILE_ATTRIBUTE_READONLY, false);
    if (readOnly) SetFileAttribute(path, FILE_ATTRIBUTE_READONLY, false, false);

    const PWin32WideString wide(path);
    if (::RemoveDirectoryW(W(wide))) return true;
    uint32_t code = ::GetLastError();
    // A folder link is a file on disk, so RemoveDirectoryW rejects it with ERROR_DIRECTORY and the
    // link file is deleted instead. The IsAlias test keeps an ordinary file from being deleted
    // this way.
    if (code == ERROR_DIRECTORY && IsAlias(path)) {
        if (::DeleteFileW(W(wide))) return true;
        code = ::GetLastError();
    }
    // For a folder that was read-only the error code is dropped, whatever it was: the caller gets
    // false and no exception.
    if (readOnly) {
        SetFileAttribute(path, FILE_ATTRIBUTE_READONLY, true, false);
        return false;
    }
    if (IsMissing(code)) return false;
    PWin32ThrowError(code);
}

void PWin32FileSystemImp::MoveFileToTrash(const GPathName& path) { MoveToTrash(path); }

void PWin32FileSystemImp::MoveFolderToTrash(const GPathName& path) { MoveToTrash(path); }

void PWin32FileSystemImp::MoveToTrash(const GPathName& path)
{
    const GExceptionLocation location(path);
    // Only fixed volumes keep a recycle bin; elsewhere the shell would delete for good.
    const PWin32WideString native(path);
    const std::unique_ptr<WCHAR[]> root(new WCHAR[cPathUnits]);
    if (!::GetVolumePathNameW(W(native), root.get(), cPathUnits)) PWin32ThrowError(::GetLastError());
    // Checked before the shell is called, so a refused entry is untouched. The root is the
    // volume's mount point, so a volume mounted inside a folder is judged by its own drive type.
    if (::GetDriveTypeW(root.get()) != DRIVE_FIXED) throw PWin32SystemException(ERROR_NOT_SUPPORTED);
    // The shell takes a list of names, each ending with a zero, closed by one more zero.
    GString list = path.GetNativePathString();
    // This is the first of the two closing zeros; the wide string's own terminator is the second.
    // Without it the shell would read on past the end of the string as if more names followed.
    list += static_cast<GUniChar>(0);
    const PWin32WideString wide(list);
    SHFILEOPSTRUCTW operation = {};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = W(wide);
    operation.pTo = nullptr;
    // FOF_ALLOWUNDO is what sends the entry to the recycle bin; without it FO_DELETE removes for
    // good. The silent flags suppress the shell's own messages, leaving the return value to report
    // a failure.
    operation.fFlags = FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOCONFIRMMKDIR |
                       FOF_NOERRORUI;
    operation.hNameMappings = nullptr;
    operation.lpszProgressTitle = nullptr;
    if (::SHFileOperationW(&operation) != 0) throw GSimpleException(GMessageID::cShellError);
}

// ---- attributes

bool PWin32FileSystemImp::GetFileAttribute(const GPathName& path, uint32_t mask, bool followAlias)
{
    const GExceptionLocation location(path);
    // Following an alias brings in the path check of ResolveAlias and any exception from reading
    // the link; without followAlias neither applies.
    const PWin32WideString wide(followAlias ? ResolveAlias(path) : path);
    const DWORD attributes = ::GetFileAttributesW(W(wide));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        PWin32CheckError(::GetLastError());
        // When PWin32CheckError lets the code pass, the attribute counts as not set.
        return false;
    }
    return (attributes & mask) != 0;
}

void PWin32FileSystemImp::SetFileAttribute(const GPathName& path, uint32_t mask, bool set, bool followAlias)
{
    const GExceptionLocation location(path);
    const PWin32WideString wide(followAlias ? ResolveAlias(path) : path);
    const DWORD attributes = ::GetFileAttributesW(W(wide));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        PWin32CheckError(::GetLastError());
        return;
    }
    // The other attributes are kept. With 0x21 (archive and read-only) and mask 0x01, clearing
    // gives 0x20; setting the bit on 0x20 gives 0x21 again.
    const DWORD changed = set ? attributes | mask : attributes & ~DWORD(mask);
    if (changed == attributes) return;
    if (!::SetFileAttributesW(W(wide), changed)) PWin32CheckError(::GetLastError());
}

bool PWin32FileSystemImp::IsHidden(const GPathName& path) { return GetFileAttribute(path, FILE_ATTRIBUTE_HIDDEN, false); }

void PWin32FileSystemImp::SetHidden(const GPathName& path, bool hidden)
{
    SetFileAttribute(path, FILE_ATTRIBUTE_HIDDEN, hidden, false);
}

PWin32FileSystemImp::LockedStatus PWin32FileSystemImp::GetObjectLocked(const GPathName& path)
{
    return GetFileAttribute(path, FILE_ATTRIBUTE_READONLY, true) ? cLocked : cNotLocked;
}

void PWin32FileSystemImp::SetObjectLocked(const GPathName& path, bool locked)
{
    SetFileAttribute(path, FILE_ATTRIBUTE_READONLY, locked, true);
}

PWin32FileSystemImp::LockedStatus PWin32FileSystemImp::GetAliasObjectLocked(const GPathName& path)
{
    return GetFileAttribute(path, FILE_ATTRIBUTE_READONLY, false) ? cLocked : cNotLocked;
}

void PWin32FileSystemImp::SetAliasObjectLocked(const GPathName& path, bool locked)
{
    SetFileAttribute(path, FILE_ATTRIBUTE_READONLY, locked, false);
}

bool PWin32FileSystemImp::FileInUse(const GPathName& path)
{
    const PWin32WideString wide(ResolveAlias(path));
    // Share mode 0 asks for exclusive use, so a handle held elsewhere makes the open fail. A
    // folder also reports true, because CreateFileW opens folders just with
    // FILE_FLAG_BACKUP_SEMANTICS. The answer describes this moment: the handle is closed again
    // before returning.
    HANDLE file = ::CreateFileW(W(wide), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    ::CloseHandle(file);
    return false;
}

// ---- shell links

bool PWin32FileSystemImp::IsAlias(const GPathName& path)
{
    const GExceptionLocation location(path);
    DWORD attributes = 0;
    return ReadOwnAttributes(path, attributes) && IsAliasWithAttributes(path, attributes);
}

bool PWin32FileSystemImp::IsReparsePoint(const GPathName& path)
{
    const GExceptionLocation location(path);
    DWORD attributes = 0;
    // GetFileAttributesW does not follow a symbolic link, so the bit seen is that of the entry and
    // not of what it points to.
    return ReadOwnAttributes(path, attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool PWin32FileSystemImp::IsAliasWithAttributes(const GPathName& path, uint32_t attributes)
{
    // An exact comparison, not a bit test: a folder with a further attribute, such as 0x11
    // (read-only), goes on to the extension test and, if named "x.lnk", to the shell.
    if (attributes == FILE_ATTRIBUTE_DIRECTORY) return false;
    // Comes before the shell query because that is far slower, and the existence tests run through
    // here for ordinary files.
    if (path.GetExtension() != GString("lnk")) return false;
    const PWin32WideString wide(path);
    SHFILEINFOW info = {};
    if (::SHGetFileInfoW(W(wide), 0, &info, sizeof info, SHGFI_ATTRIBUTES) == 0)
        throw GSimpleException(GMessageID::cShellError);
    return (info.dwAttributes & SFGAO_LINK) != 0;
}

void PWin32FileSystemImp::GetAliasTarget(const GPathName& link, GPathName& target)
{
    const GExceptionLocation location(link);
    const PWin32WideString native(link.GetNativePathString());
    PWin32ComPtr<IShellLinkW> shellLink;
    PWin32ComPtr<IPersistFile> file;
    // The order is fixed: the link object is created, its file interface loads the link, Resolve
    // looks for the target, and then GetPath reads it. `target` is assigned at the very end, so a
    // failing step leaves it unchanged.
    CheckStep(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.Out()));
    CheckStep(shellLink->QueryInterface(IID_IPersistFile, file.Out()));
    CheckStep(file->Load(W(native), 0));
    CheckStep(shellLink->Resolve(::GetDesktopWindow(), SLR_NO_UI | SLR_ANY_MATCH));
    const std::unique_ptr<WCHAR[]> buffer(new WCHAR[cPathUnits]);
    // The new array is uninitialised and CheckStep lets S_FALSE pass, which GetPath may return
    // without a path. The zero makes that an empty target instead of stray memory.
    buffer[0] = 0;
    CheckStep(shellLink->GetPath(buffer.get(), static_cast<int>(cPathUnits), nullptr, 0));
    target.SetNativePathString(FromWide(buffer.get()));
}

bool PWin32FileSystemImp::AliasHasTarget(const GPathName& link, GPathName& target)
{
    try {
        GetAliasTarget(link, target);
    } catch (const GException&) {
        return false;
    }
    // A link to something without a file path, such as a shell object, can be read and still yield
    // nothing, hence the second test.
    return !target.IsEmpty();
}

void PWin32FileSystemImp::CreateAlias(GPathName& link, const GPathName& target, const GString& description)
{
    const GExceptionLocation location(GMessageID::cCreatingAlias, link, target);
    // Appended and not substituted: "notes.txt" becomes "notes.txt.lnk". This has to precede
    // linkNative, which takes the name the file is saved under.
    if (link.GetExtension() != GString("lnk")) link.ReplaceLeaf(link.GetLeaf() + GString(".lnk"));
    const PWin32WideString targetNative(target.GetNativePathString());
    const PWin32WideString text(description);
    const PWin32WideString linkNative(link.GetNativePathString());
    PWin32ComPtr<IShellLinkW> shellLink;
    PWin32ComPtr<IPersistFile> file;
    CheckStep(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.Out()));
    shellLink->SetPath(W(targetNative));
    shellLink->SetDescription(W(text));
    CheckStep(shellLink->QueryInterface(IID_IPersistFile, file.Out()));
    CheckStep(file->Save(W(linkNative), TRUE));
}

void PWin32FileSystemImp::FindRealExecutable(const GPathName& path, GPathName& result) { result = path; }

void PWin32FileSystemImp::CopyShellLink(const GPathName& source, const GPathName& destination)
{
    const GExceptionLocation location(source);
    const PWin32WideString sourceNative(source.GetNativePathString());
    const PWin32WideString destinationNative(destination.GetNativePathString());
    PWin32ComPtr<IShellLinkW> shellLink;
    PWin32ComPtr<IPersistFile> file;
    // Unlike the other link steps, even a success code other than S_OK stops the copy.
    PWin32CheckHResult(
        ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.Out()));
    PWin32CheckHResult(shellLink->QueryInterface(IID_IPersistFile, file.Out()));
    PWin32CheckHResult(file->Load(W(sourceNative), 0));
    // Nothing resolves the link between Load and Save, so a link whose target has gone can be
    // copied too.
    PWin32CheckHResult(file->Save(W(destinationNative), TRUE));
}

GPathName PWin32FileSystemImp::ResolveAlias(const GPathName& path)
{
    // Applies to paths that are no links as well, so FileInUse and the attribute operations that
    // follow links share this check.
    GFileSystemSupport::ThrowIfRelative(path);
    if (!IsAlias(path)) return path;
    GPathName target;
    // A link that cannot be read throws here; the link itself is not returned in its place.
    GetAliasTarget(path, target);
    return target;
}
