// framework/platform/GFileSystemBase.h - the one way the framework touches the file system.
#ifndef FRAMEWORK_PLATFORM_GFILESYSTEMBASE_H
#define FRAMEWORK_PLATFORM_GFILESYSTEMBASE_H

#include "GFileSystemSupport.h"
#include "GPathName.h"
#include "GString.h"

/// Static operations on files, folders and aliases over a platform implementation. Every path
/// argument is checked first, in argument order: a relative path throws GSimpleException 40068
/// before anything is touched. Then the implementation's operation of the same name runs;
/// results and exceptions pass through unchanged. The folder getters check nothing.
template <class Imp>
class GFileSystemBase : public Imp
{
public:
    using LockedStatus = typename Imp::LockedStatus;

    // Well-known folders

    static void GetDebugFolder(GPathName& folder) { Imp::GetDebugFolder(folder); }
    static void GetApplicationPath(GPathName& path) { Imp::GetApplicationPath(path); }
    static void GetDllPath(GPathName& path) { Imp::GetDllPath(path); }
    static void GetCurrentFolder(GPathName& folder) { Imp::GetCurrentFolder(folder); }
    static void GetUserHomeFolder(GPathName& folder) { Imp::GetUserHomeFolder(folder); }
    static void GetUserDocumentsFolder(GPathName& folder) { Imp::GetUserDocumentsFolder(folder); }
    static void GetApplicationsFolder(GPathName& folder) { Imp::GetApplicationsFolder(folder); }
    static void Get32BitApplicationsFolder(GPathName& folder) { Imp::GetApplicationsFolder32(folder); }
    static void GetDesktopFolder(GPathName& folder) { Imp::GetDesktopFolder(folder); }
    static void GetCommonAppDataFolder(GPathName& folder) { Imp::GetCommonAppDataFolder(folder); }
    static void GetSystemFolder(GPathName& folder) { Imp::GetSystemFolder(folder); }
    static void GetResourceFolder(GPathName& folder) { Imp::GetResourceFolder(folder); }
    static void GetGlobalSystemFolder(GPathName& folder) { Imp::GetGlobalSystemFolder(folder); }

    // Existence, creation and removal

    static bool FolderExists(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::FolderExists(path);
    }
    static bool FileExists(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::FileExists(path);
    }
    static bool CreateFolder(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::CreateFolder(path);
    }
    static bool CreateFile(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::CreateFile(path);
    }
    static bool RemoveFile(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::RemoveFile(path);
    }
    static bool RemoveFolderOnly(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::RemoveFolderOnly(path);
    }
    static void MoveFileToTrash(const GPathName& path)
    {
        ThrowIfRelative(path);
        Imp::MoveFileToTrash(path);
    }
    static void MoveFolderToTrash(const GPathName& path)
    {
        ThrowIfRelative(path);
        Imp::MoveFolderToTrash(path);
    }

    // Attributes

    static bool IsHidden(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::IsHidden(path);
    }
    static void SetHidden(const GPathName& path, bool hidden)
    {
        ThrowIfRelative(path);
        Imp::SetHidden(path, hidden);
    }
    static LockedStatus GetObjectLocked(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::GetObjectLocked(path);
    }
    static void SetObjectLocked(const GPathName& path, bool locked)
    {
        ThrowIfRelative(path);
        Imp::SetObjectLocked(path, locked);
    }
    static LockedStatus GetAliasObjectLocked(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::GetAliasObjectLocked(path);
    }
    static void SetAliasObjectLocked(const GPathName& path, bool locked)
    {
        ThrowIfRelative(path);
        Imp::SetAliasObjectLocked(path, locked);
    }
    static bool IsNameLocked(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::IsNameLocked(path);
    }
    static void SetNameLocked(const GPathName& path, bool locked)
    {
        ThrowIfRelative(path);
        Imp::SetNameLocked(path, locked);
    }
    static bool FileInUse(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::FileInUse(path);
    }

    // Aliases

    static bool IsAlias(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::IsAlias(path);
    }
    /// False, never an exception, when the target cannot be read; a relative path still throws.
    static bool AliasHasTarget(const GPathName& alias, GPathName& target)
    {
        ThrowIfRelative(alias);
        return Imp::AliasHasTarget(alias, target);
    }
    static void GetAliasTarget(const GPathName& alias, GPathName& target)
    {
        ThrowIfRelative(alias);
        Imp::GetAliasTarget(alias, target);
    }
    /// The target of an alias as a new path.
    static GPathName GetAliasTarget(const GPathName& alias)
    {
        GPathName target;
        GetAliasTarget(alias, target);
        return target;
    }
    static void FindRealExecutable(const GPathName& path, GPathName& result)
    {
        ThrowIfRelative(path);
        Imp::FindRealExecutable(path, result);
    }
    /// Returns the alias path as it was made, with ".lnk" added where it lacked that extension.
    static GPathName CreateAlias(const GPathName& alias, const GPathName& target, const GString& description)
    {
        ThrowIfRelative(alias);
        ThrowIfRelative(target);
        GPathName made(alias);
        Imp::CreateAlias(made, target, description);
        return made;
    }

private:
    static void ThrowIfRelative(const GPathName& path) { GFileSystemSupport::ThrowIfRelative(path); }
};

#endif // FRAMEWORK_PLATFORM_GFILESYSTEMBASE_H
