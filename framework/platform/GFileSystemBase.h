// framework/platform/GFileSystemBase.h - the one way the framework touches the file system.
#ifndef FRAMEWORK_PLATFORM_GFILESYSTEMBASE_H
#define FRAMEWORK_PLATFORM_GFILESYSTEMBASE_H

#include "GDateTime.h"
#include "GDict.h"
#include "GException.h"
#include "GFileSystemIterator.h"
#include "GFileSystemSupport.h"
#include "GMessageIDs.h"
#include "GPathName.h"
#include "GRandom.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>
#include <mutex>

class GFileType;

/// Static operations on files, folders and aliases over a platform implementation. Every path
/// argument is checked first, in argument order: a relative path throws GSimpleException 40068
/// before anything is touched. Then the implementation's operation of the same name runs;
/// results and exceptions pass through unchanged. The folder getters check nothing.
///
/// The facade also keeps the numbered special folders, in process-wide state without a lock (one
/// thread at a time), and makes unique names, which any number of threads may do at once.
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
    /// With replaceExtension, first gives `path` the type's extension (a type must be given).
    static bool CreateFile(GPathName& path, const GFileType* type, bool replaceExtension)
    {
        ThrowIfRelative(path);
        return Imp::CreateFile(path, type, replaceExtension);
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

    // Volumes and identity

    using VolumeType = typename Imp::VolumeType;

    static VolumeType GetVolumeType(const GPathName& path, bool followAlias)
    {
        ThrowIfRelative(path);
        return Imp::GetVolumeType(path, followAlias);
    }
    static bool IsOnSameVolume(const GPathName& a, const GPathName& b)
    {
        ThrowIfRelative(a);
        ThrowIfRelative(b);
        return Imp::IsOnSameVolume(a, b);
    }
    static bool VolumeNameExists(const GString& name) { return Imp::VolumeNameExists(name); }
    static bool GetUNCPath(const GPathName& path, GPathName& unc)
    {
        ThrowIfRelative(path);
        return Imp::GetUNCPath(path, unc);
    }
    static bool IsSameFileOrFolder(const GPathName& a, const GPathName& b, bool ignored)
    {
        return Imp::IsSameFileOrFolder(a, b, ignored);
    }
    static bool IsApplication(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::IsApplication(path);
    }
    static void GetApplicationVersion(const GPathName& path, int32_t& major, int32_t& minor)
    {
        ThrowIfRelative(path);
        Imp::GetApplicationVersion(path, major, minor);
    }

    // Renaming, moving and copying

    static void RenameFile(GPathName& path, const GString& newName, const GFileType* type, bool replaceExtension)
    {
        ThrowIfRelative(path);
        Imp::RenameFile(path, newName, type, replaceExtension);
    }
    static void RenameFolder(GPathName& path, const GString& newName)
    {
        ThrowIfRelative(path);
        Imp::RenameFolder(path, newName);
    }
    static void MoveFileTo(const GPathName& source, const GPathName& destinationFolder, GPathName& result,
                           bool overwrite)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destinationFolder);
        Imp::MoveFileTo(source, destinationFolder, result, overwrite);
    }
    static void MoveFileTo(const GPathName& source, const GPathName& destinationFolder, bool overwrite)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destinationFolder);
        Imp::MoveFileTo(source, destinationFolder, overwrite);
    }
    static void MoveFolderTo(const GPathName& source, const GPathName& destinationFolder, GPathName& result,
                             bool overwrite)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destinationFolder);
        GPathName aside;
        Imp::MoveFolderTo(source, destinationFolder, result, overwrite, aside);
        // The replaced folder goes once the move is done: all its content, hidden folders
        // included, and nothing that its aliases lead to.
        if (!aside.IsEmpty()) RemoveFolder(aside, -1, cFolderBit | cHiddenBit);
    }
    static void CopyFileTo(const GPathName& source, const GPathName& destinationFolder, GPathName& result,
                           bool overwrite)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destinationFolder);
        Imp::CopyFileTo(source, destinationFolder, result, overwrite);
    }
    static void CopyAndRenameFile(const GPathName& source, const GPathName& destination, bool overwrite,
                                  bool followAlias)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destination);
        Imp::CopyAndRenameFile(source, destination, overwrite, followAlias);
    }
    static void ReplaceFileWith(const GPathName& target, const GPathName& replacement)
    {
        ThrowIfRelative(target);
        ThrowIfRelative(replacement);
        Imp::ReplaceFileWith(target, replacement);
    }
    static GPathName CreateSiblingFile(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::CreateSiblingFile(path);
    }

    // File types

    static const GFileType* GetFileTypePtr(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::GetFileTypePtr(path);
    }
    static void SetFileType(GPathName& path, const GFileType& type, bool replaceExtension)
    {
        ThrowIfRelative(path);
        Imp::SetFileType(path, type, replaceExtension);
    }

    // Dates

    static void GetCreationDateTime(const GPathName& path, GDateTime& time)
    {
        ThrowIfRelative(path);
        Imp::GetCreationDateTime(path, time);
    }
    static void SetCreationDateTime(const GPathName& path, const GDateTime& time)
    {
        ThrowIfRelative(path);
        Imp::SetCreationDateTime(path, time);
    }
    static void GetModificationDateTime(const GPathName& path, GDateTime& time)
    {
        ThrowIfRelative(path);
        Imp::GetModificationDateTime(path, time);
    }
    static void SetModificationDateTime(const GPathName& path, const GDateTime& time)
    {
        ThrowIfRelative(path);
        Imp::SetModificationDateTime(path, time);
    }

    // Permissions and ownership. User classes: 1 the owner, 2 group and 4 others (nothing on
    // Windows), 7 everyone, 8 the current user.

    static void SetPermissions(const GPathName& path, int32_t userMask, bool read, bool write, bool execute)
    {
        ThrowIfRelative(path);
        Imp::SetPermissions(path, userMask, read, write, execute);
    }
    static void SetAliasPermissions(const GPathName& path, int32_t userMask, bool read, bool write, bool execute)
    {
        ThrowIfRelative(path);
        Imp::SetAliasPermissions(path, userMask, read, write, execute);
    }
    static void GetPermissions(const GPathName& path, int32_t userType, bool* read, bool* write, bool* execute)
    {
        ThrowIfRelative(path);
        Imp::GetPermissions(path, userType, read, write, execute);
    }
    static void GetAliasPermissions(const GPathName& path, int32_t userType, bool* read, bool* write, bool* execute)
    {
        ThrowIfRelative(path);
        Imp::GetAliasPermissions(path, userType, read, write, execute);
    }
    static void CopyPermissions(const GPathName& source, const GPathName& destination)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destination);
        Imp::CopyPermissions(source, destination);
    }
    static void CopyAliasPermissions(const GPathName& source, const GPathName& destination)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destination);
        Imp::CopyAliasPermissions(source, destination);
    }
    static bool IsWritable(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::IsWritable(path);
    }
    static void SetWritable(const GPathName& path, bool writable)
    {
        ThrowIfRelative(path);
        Imp::SetWritable(path, writable);
    }
    static bool CheckIfOwner(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::CheckIfOwner(path);
    }
    static bool CheckAliasIfOwner(const GPathName& path)
    {
        ThrowIfRelative(path);
        return Imp::CheckAliasIfOwner(path);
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

    // Forms that answer false in place of a GException (a relative path included)

    static bool TryFolderExists(const GPathName& path)
    {
        try {
            return FolderExists(path);
        } catch (const GException&) {
            return false;
        }
    }
    static bool TryFileExists(const GPathName& path)
    {
        try {
            return FileExists(path);
        } catch (const GException&) {
            return false;
        }
    }
    /// True also when there was no file.
    static bool TryToRemoveFile(const GPathName& path)
    {
        try {
            RemoveFile(path);
        } catch (const GException&) {
            return false;
        }
        return true;
    }
    static bool TryMoveFileToTrash(const GPathName& path)
    {
        try {
            MoveFileToTrash(path);
        } catch (const GException&) {
            return false;
        }
        return true;
    }

    // Recursive removal. Mask bits: 1 plain files, 2 folders, 4 aliases, 8 hidden entries (-1
    // all). removeMask says what may go, descendMask where the removal goes down (2 plain
    // folders, 4 alias folders, whose targets then go too, 8 hidden folders). A junction,
    // symbolic link or mount point counts as an alias, except that entering it removes the
    // content it leads to and then the link, never the folder it names. An alias of any kind
    // that leads to a folder being removed, or above one, is never entered. A ".DS_Store" file
    // always goes.

    /// Removes what the masks allow inside the folder, then the folder when nothing is left (for
    /// an alias that descendMask does not enter, the link alone). True only when the folder is
    /// gone: a folder kept because some content could not go gives false.
    static bool RemoveFolder(const GPathName& folder, int32_t removeMask, int32_t descendMask)
    {
        ThrowIfRelative(folder);
        if (!Imp::FolderExists(folder)) return false;
        const bool reparsePoint = Imp::IsReparsePoint(folder);
        const bool alias = reparsePoint || Imp::IsAlias(folder);
        if (alias && !(descendMask & cAliasBit)) {
            Imp::RemoveFolderOnly(folder);
        } else {
            if (!RecursiveRemoveFolder(folder, removeMask, descendMask)) return false;
            RemoveFolderOrAliasWithTarget(folder, alias && !reparsePoint);
        }
        return !Imp::FolderExists(folder);
    }
    /// RemoveFolder's answer; false also where RemoveFolder throws.
    static bool TryToRemoveFolder(const GPathName& folder, int32_t removeMask, int32_t descendMask)
    {
        try {
            return RemoveFolder(folder, removeMask, descendMask);
        } catch (const GException&) {
            return false;
        }
    }
    /// Removes what the masks allow inside the folder and keeps the folder.
    static void RemoveFolderContent(const GPathName& folder, int32_t removeMask, int32_t descendMask)
    {
        ThrowIfRelative(folder);
        RecursiveRemoveFolder(folder, removeMask, descendMask);
    }
    static bool TryToRemoveFolderContent(const GPathName& folder, int32_t removeMask, int32_t descendMask)
    {
        try {
            RemoveFolderContent(folder, removeMask, descendMask);
        } catch (const GException&) {
            return false;
        }
        return true;
    }

    // Unique names. The leaf of the pattern holds a run of "X" (the one after the first "_X",
    // else the first "X"; without any, "XXXXX" is put at the end of the name, before a file's
    // extension) that becomes a zero-padded decimal number. Numbers count upwards from a random
    // start per process, one counter for files and one for folders, skipping names that exist;
    // threads at once each take numbers of their own.
    // Missing parent folders are made. No free name among the 10^n of an n-"X" run throws
    // GSimpleException 40063 and clears `result`. Only the first nine "X" of a longer run count.

    /// Makes a new empty file; `result` receives its path. With replaceExtension the file gets
    /// the type's extension.
    static void CreateUniqueFile(const GPathName& pattern, GPathName& result, const GFileType* type = nullptr,
                                 bool replaceExtension = false)
    {
        CreateUniqueObject(pattern, true, result, type, replaceExtension);
    }
    /// Makes a new folder; `result` receives its path.
    static void CreateUniqueFolder(const GPathName& pattern, GPathName& result)
    {
        CreateUniqueObject(pattern, false, result, nullptr, false);
    }

    // Copying folders. A destination at or inside the source (after following aliases, and
    // reached by any path: a second drive, a share, a link) would copy the copy again without
    // end: it throws GSimpleException 40068 before anything is copied. Junctions and symbolic
    // links inside the source are not copied: a copy never enters them.

    /// Copies the folder with its content into destinationParent; `result` is the copy. Files go
    /// through CopyFileTo (aliases copied as their targets); then the folder's modification time,
    /// permissions and lock follow. An existing copy without overwrite throws 40065.
    static void CopyFolderTo(const GPathName& source, const GPathName& destinationParent, GPathName& result,
                             bool overwrite)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destinationParent);
        const GPathName from = source;  // `result` may be the caller's source variable
        result = destinationParent;
        result /= GPathName(from.GetLeaf());
        ThrowIfInside(result, from);
        CopyFolder(from, result, overwrite);
    }
    /// Copies what the folder holds into the destination folder. Without overwrite files that
    /// exist there stay as they are; no dates, permissions or locks are copied.
    static void CopyFolderContentsTo(const GPathName& source, const GPathName& destination, bool overwrite)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destination);
        ThrowIfInside(destination, source);
        CopyContents(source, destination, overwrite);
    }
    /// The creation, then the modification time, of the resolved paths.
    static void CopyDateTimeInfo(const GPathName& source, const GPathName& destination)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destination);
        GDateTime time(false);
        Imp::GetCreationDateTime(source, time);
        Imp::SetCreationDateTime(destination, time);
        Imp::GetModificationDateTime(source, time);
        Imp::SetModificationDateTime(destination, time);
    }
    /// CopyDateTimeInfo for each entry of the source onto the destination's entry of that name, a
    /// folder after its content; the two top folders keep their own dates.
    static void CopyDateTimeInfoRecursive(const GPathName& source, const GPathName& destination)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destination);
        CopyEachEntry(source, destination, [](const GPathName& from, const GPathName& to) { CopyDateTimeInfo(from, to); });
    }
    /// The same walk with CopyPermissions.
    static void CopyPermissionsRecursive(const GPathName& source, const GPathName& destination)
    {
        ThrowIfRelative(source);
        ThrowIfRelative(destination);
        CopyEachEntry(source, destination, [](const GPathName& from, const GPathName& to) { CopyPermissions(from, to); });
    }

    /// Windows copies in one call: never.
    static bool IsBeingCopied(const GPathName& path)
    {
        ThrowIfRelative(path);
        return false;
    }

    // Special folders by number. -1 Windows folder, -2 temporary folder (empty when the system
    // names none), -3 all-users application data, -4 and -8 the user's roaming application data,
    // -5 the application's executable, -6 this module's file, -7 the Windows system folder; 11
    // the resource folder beside the module, and 7, 21, 22, 23, 52, 54 its sub-folders "CMap",
    // "FontMetrics", "lng", "ICC", "xml", "Artwork" (read through number 11, so a registration
    // of 11 made before they are first read moves them); 33 and 35 "Harbrix Prefs Folder" in the
    // all-users and in the user's application data (from the shell, whatever -3 and -4 hold); 53
    // "Harbrix" in folder -8. A default is computed when a number is first read unregistered and
    // then stays registered. Paths only: nothing is created on disk.

    /// Registers a copy of the folder under the number, replacing an earlier one; no checks.
    static void AddSpecialPath(int32_t number, const GPathName& folder) { sSpecialPaths.Put(number, folder); }
    /// The registered folder, registering the default first when the number is absent. A number
    /// without registration or default throws GSimpleException 40010 and registers nothing.
    static GPathName GetSpecialPath(int32_t number)
    {
        if (const GPathName* found = sSpecialPaths.GetValuePtr(number)) return *found;
        SetSpecialPathToDefault(number);
        if (const GPathName* found = sSpecialPaths.GetValuePtr(number)) return *found;
        throw GSimpleException(GMessageID::cNotFound);
    }
    /// Registers the number's default, replacing an earlier registration; a number without a
    /// default leaves the table unchanged.
    static void SetSpecialPathToDefault(int32_t number)
    {
        GPathName folder;
        if (ComputeDefault(number, folder)) sSpecialPaths.Put(number, folder);
    }
    static void RemoveSpecialPath(int32_t number) { sSpecialPaths.Remove(number); }
    static void RemoveAllSpecialPaths() { sSpecialPaths.RemoveAll(); }

private:
    static constexpr int32_t cFileBit = 1, cFolderBit = 2, cAliasBit = 4, cHiddenBit = 8;
    static constexpr int32_t cMaxCounterDigits = 9;

    static void ThrowIfRelative(const GPathName& path) { GFileSystemSupport::ThrowIfRelative(path); }

    /// The default of a special-folder number; false for a number without one.
    static bool ComputeDefault(int32_t number, GPathName& folder)
    {
        const char* resourceSub = nullptr;
        switch (number) {
        case -1: Imp::GetGlobalSystemFolder(folder); return true;
        case -2: Imp::GetGlobalTempFolder(folder); return true;
        case -3: Imp::GetGlobalPreferenceFolder(folder); return true;
        case -4: Imp::GetUserPreferenceFolder(folder); return true;
        case -5: Imp::GetApplicationPath(folder); return true;
        case -6: Imp::GetDllPath(folder); return true;
        case -7: Imp::GetSystemFolder(folder); return true;
        case -8: Imp::GetUserApplicationDataFolder(folder); return true;
        case 11: Imp::GetResourceFolder(folder); return true;
        case 33:
            Imp::GetGlobalPreferenceFolder(folder);
            folder /= GPathName("Harbrix Prefs Folder");
            return true;
        case 35:
            Imp::GetUserPreferenceFolder(folder);
            folder /= GPathName("Harbrix Prefs Folder");
            return true;
        case 53:
            folder = GetSpecialPath(-8);
            folder /= GPathName("Harbrix");
            return true;
        case 7: resourceSub = "CMap"; break;
        case 21: resourceSub = "FontMetrics"; break;
        case 22: resourceSub = "lng"; break;
        case 23: resourceSub = "ICC"; break;
        case 52: resourceSub = "xml"; break;
        case 54: resourceSub = "Artwork"; break;
        default: return false;
        }
        folder = GetSpecialPath(11);
        folder /= GPathName(resourceSub);
        return true;
    }

    static void CreateUniqueObject(const GPathName& pattern, bool isFile, GPathName& result, const GFileType* type,
                                   bool replaceExtension)
    {
        ThrowIfRelative(pattern);
        const GPathName parent = pattern.GetBranch();
        if (!Imp::FolderExists(parent)) Imp::CreateFolder(parent);
        GString leaf = pattern.GetLeaf();

        int32_t start = leaf.Find(GString("_X"));
        if (start >= 0)
            ++start;
        else
            start = leaf.FindFirst(GUniChar('X'));
        if (start < 0) {
            start = isFile ? pattern.GetLeafWithoutExtension().GetLength() : leaf.GetLength();
            leaf.Insert(start, GString("XXXXX"));
        }
        int32_t digits = 0;
        while (start + digits < leaf.GetLength() && leaf[start + digits] == GUniChar('X') &&
               digits < cMaxCounterDigits)
            ++digits;
        int32_t range = 1;
        for (int32_t i = 0; i < digits; ++i) range *= 10;

        for (int32_t attempt = 0; attempt < range; ++attempt) {
            int32_t rest = ClaimUniqueNumber(isFile, range);
            for (int32_t i = digits - 1; i >= 0; --i) {
                leaf.SetChar(start + i, static_cast<GUniChar>('0' + rest % 10));
                rest /= 10;
            }
            result = parent;
            result /= GPathName(leaf);
            bool made = false;
            try {
                made = isFile ? Imp::CreateFile(result, type, replaceExtension) : Imp::CreateFolder(result);
            } catch (const GException&) {
                // Taken or refused: the next number may do.
            }
            if (made) return;
        }
        result.Clear();
        throw GSimpleException(GMessageID::cNoUniqueName);
    }
    /// The counter's next number below `range`, which moves past it.
    static int32_t ClaimUniqueNumber(bool isFile, int32_t range)
    {
        const std::lock_guard<std::mutex> guard(sUniqueNumberLock);
        int32_t& next = isFile ? sNextUniqueFileNumber : sNextUniqueFolderNumber;
        if (next == -1) {
            // Processes started together read nearly the same clock; the system's random start
            // keeps them from walking the same names one after the other.
            uint32_t start;
            GRandom::GetSystemRandom(&start, sizeof start);
            next = static_cast<int32_t>(start % static_cast<uint32_t>(range));
        }
        const int32_t number = next < range ? next : 0;
        next = number + 1 < range ? number + 1 : 0;
        return number;
    }

    /// The path itself, or an alias's target.
    static GPathName Resolved(const GPathName& path)
    {
        if (!Imp::IsAlias(path)) return path;
        GPathName target;
        Imp::GetAliasTarget(path, target);
        return target;
    }

    /// Refuses a copy whose destination lies at or under the source.
    static void ThrowIfInside(const GPathName& destination, const GPathName& source)
    {
        const GPathName realSource = Resolved(source);
        GPathName realDestination = destination;
        // The first part of the destination that exists decides where it really is.
        GPathName rest;
        while (!realDestination.IsEmpty() && !Imp::FolderExists(realDestination) && realDestination.HasBranch() &&
               realDestination.GetBranch() != realDestination) {
            rest = rest.IsEmpty() ? GPathName(realDestination.GetLeaf())
                                  : GPathName(realDestination.GetLeaf()) / rest;
            realDestination = realDestination.GetBranch();
        }
        realDestination = Resolved(realDestination);
        // The same folder may be named through a second drive, a share or a link: the identity
        // of the folder and of each one above it decides, not the text.
        for (GPathName above = realDestination;; above = above.GetBranch()) {
            if (Imp::FolderExists(above) && Imp::IsSameFileOrFolder(above, realSource, false))
                throw GSimpleException(GMessageID::cInvalidPath);
            if (!above.HasBranch() || above.GetBranch() == above) break;
        }
        if (!rest.IsEmpty()) realDestination /= rest;
        if (realDestination.StartsWith(realSource)) throw GSimpleException(GMessageID::cInvalidPath);
    }

    /// Whether the entry is an alias that leads back into a folder being walked (or above one):
    /// entering it would walk the same folders again without end.
    static bool LeadsBack(const GPathName& entry, const GTable<GPathName>& inProgress)
    {
        return Imp::IsAlias(entry) && LeadsIntoRemoval(entry, inProgress);
    }

    static void CopyFolder(const GPathName& source, const GPathName& result, bool overwrite)
    {
        GTable<GPathName> inProgress;
        CopyFolder(source, result, overwrite, inProgress);
    }

    /// `inProgress` holds the real folders being copied, outermost first. An alias back into
    /// them is copied as an alias.
    static void CopyFolder(const GPathName& source, const GPathName& result, bool overwrite,
                           GTable<GPathName>& inProgress)
    {
        if (!Imp::CreateFolder(result) && !overwrite) throw GSimpleException(GMessageID::cDestinationExists);
        inProgress.Append(Resolved(source));
        GPathName scratch;
        for (GFileSystemIterator it(source, -1, 0); it != GFileSystemIterator::cEnd; ++it) {
            const GPathName entry = *it;
            if (Imp::IsReparsePoint(entry)) continue;
            GPathName copy = result;
            copy /= GPathName(entry.GetLeaf());
            if (Imp::FileExists(entry))
                Imp::CopyFileTo(entry, result, scratch, overwrite);
            else if (LeadsBack(entry, inProgress))
                Imp::CopyAndRenameFile(entry, copy, overwrite, false);
            else
                CopyFolder(entry, copy, overwrite, inProgress);
        }
        inProgress.Remove(inProgress.GetCount() - 1);
        GDateTime modified(false);
        Imp::GetModificationDateTime(source, modified);
        Imp::SetModificationDateTime(result, modified);
        Imp::CopyPermissions(source, result);
        Imp::SetObjectLocked(result, Imp::GetObjectLocked(source) == Imp::cLocked);
    }

    static void CopyContents(const GPathName& source, const GPathName& destination, bool overwrite)
    {
        GTable<GPathName> inProgress;
        CopyContents(source, destination, overwrite, inProgress);
    }

    static void CopyContents(const GPathName& source, const GPathName& destination, bool overwrite,
                             GTable<GPathName>& inProgress)
    {
        inProgress.Append(Resolved(source));
        GPathName scratch;
        for (GFileSystemIterator it(source, -1, 0); it != GFileSystemIterator::cEnd; ++it) {
            const GPathName entry = *it;
            if (Imp::IsReparsePoint(entry)) continue;
            GPathName target = destination;
            target /= GPathName(entry.GetLeaf());
            const bool leadsBack = !Imp::FileExists(entry) && LeadsBack(entry, inProgress);
            if (Imp::FileExists(entry) || leadsBack) {
                try {
                    if (leadsBack)
                        Imp::CopyAndRenameFile(entry, target, overwrite, false);
                    else
                        Imp::CopyFileTo(entry, destination, scratch, overwrite);
                } catch (const GException& e) {
                    if (!Imp::IsDestinationExistsError(e)) throw;
                }
            } else {
                Imp::CreateFolder(target);
                CopyContents(entry, target, overwrite, inProgress);
            }
        }
        inProgress.Remove(inProgress.GetCount() - 1);
    }

    template <class Copy>
    static void CopyEachEntry(const GPathName& source, const GPathName& destination, Copy copy)
    {
        GTable<GPathName> inProgress;
        CopyEachEntry(source, destination, copy, inProgress);
    }

    /// An alias back into the walk is not entered.
    template <class Copy>
    static void CopyEachEntry(const GPathName& source, const GPathName& destination, Copy copy,
                              GTable<GPathName>& inProgress)
    {
        inProgress.Append(Resolved(source));
        for (GFileSystemIterator it(source, -1, 0); it != GFileSystemIterator::cEnd; ++it) {
            const GPathName entry = *it;
            if (Imp::IsReparsePoint(entry)) continue;
            GPathName target = destination;
            target /= GPathName(entry.GetLeaf());
            if (Imp::FileExists(entry)) {
                copy(entry, target);
            } else if (Imp::FolderExists(entry) && !LeadsBack(entry, inProgress)) {
                CopyEachEntry(entry, target, copy, inProgress);
                copy(entry, target);
            }
        }
        inProgress.Remove(inProgress.GetCount() - 1);
    }

    /// Removes the folder, or for an alias the link and then its target folder.
    static void RemoveFolderOrAliasWithTarget(const GPathName& folder, bool alias)
    {
        if (alias) {
            GPathName target;
            Imp::GetAliasTarget(folder, target);
            Imp::RemoveFolderOnly(folder);
            Imp::RemoveFolderOnly(target);
        } else {
            Imp::RemoveFolderOnly(folder);
        }
    }

    static bool IsEmptyFolder(const GPathName& folder)
    {
        return GFileSystemIterator(folder, -1, 0) == GFileSystemIterator::cEnd;
    }

    /// True when everything looked at inside the folder was removed.
    static bool RecursiveRemoveFolder(const GPathName& folder, int32_t removeMask, int32_t descendMask)
    {
        GTable<GPathName> inProgress;
        return RecursiveRemoveFolder(folder, removeMask, descendMask, inProgress);
    }

    /// Whether the alias leads to a folder whose removal (or copy) is in progress, or to a folder
    /// above one: entering it would walk the same folders again without end.
    static bool LeadsIntoRemoval(const GPathName& alias, const GTable<GPathName>& inProgress)
    {
        GPathName target;
        Imp::GetAliasTarget(alias, target);
        for (int32_t i = 0; i < inProgress.GetCount(); ++i)
            if (inProgress[i].StartsWith(target)) return true;
        return false;
    }

    /// The same for a junction or symbolic link (or a mount point), whose target has no path to
    /// read here: the identity of the folder it leads to decides, against each folder in progress
    /// and each one above it.
    static bool ReparsePointLeadsIntoRemoval(const GPathName& link, const GTable<GPathName>& inProgress)
    {
        for (int32_t i = 0; i < inProgress.GetCount(); ++i) {
            for (GPathName above = inProgress[i];; above = above.GetBranch()) {
                if (Imp::IsSameFileOrFolder(link, above, false)) return true;
                if (!above.HasBranch() || above.GetBranch() == above) break;
            }
        }
        return false;
    }

    /// `inProgress` holds the real folders (link targets in place of links) whose content is
    /// being removed, outermost first.
    static bool RecursiveRemoveFolder(const GPathName& folder, int32_t removeMask, int32_t descendMask,
                                      GTable<GPathName>& inProgress)
    {
        GPathName real = folder;
        if (Imp::IsAlias(folder)) Imp::GetAliasTarget(folder, real);
        inProgress.Append(real);

        // Collected first, so that removals cannot disturb the walk.
        GTable<GPathName> entries;
        for (GFileSystemIterator it(folder, -1, 0); it != GFileSystemIterator::cEnd; ++it) entries.Append(*it);

        bool result = true;
        for (int32_t i = 0; i < entries.GetCount(); ++i) {
            const GPathName& entry = entries[i];
            const bool reparsePoint = Imp::IsReparsePoint(entry);
            const bool alias = reparsePoint || Imp::IsAlias(entry);
            const bool shellLink = alias && !reparsePoint;
            const bool hidden = Imp::IsHidden(entry);
            const bool allowed = !hidden || (removeMask & cHiddenBit);
            if (Imp::FileExists(entry)) {
                // Finder litter from shared volumes never keeps a folder alive.
                if (entry.GetLeaf() == GString(".DS_Store"))
                    Imp::RemoveFile(entry);
                else if ((removeMask & (alias ? cAliasBit : cFileBit)) && allowed)
                    Imp::RemoveFile(entry);
                else
                    result = false;
            } else if (Imp::FolderExists(entry)) {
                const int32_t kind = alias ? cAliasBit : cFolderBit;
                // A link back into the removal is taken as a link that is not entered.
                const bool leadsBack = (descendMask & kind) && alias &&
                                       (shellLink ? LeadsIntoRemoval(entry, inProgress)
                                                  : ReparsePointLeadsIntoRemoval(entry, inProgress));
                if ((descendMask & kind) && !leadsBack) {
                    if (hidden && !(descendMask & cHiddenBit))
                        result = false;
                    else if (!RecursiveRemoveFolder(entry, removeMask, descendMask, inProgress) ||
                             !(removeMask & kind) || !allowed)
                        result = false;
                    else
                        RemoveFolderOrAliasWithTarget(entry, shellLink && (descendMask & cAliasBit));
                } else if (!(removeMask & kind)) {
                    result = false;
                } else if (alias && allowed) {
                    Imp::RemoveFolderOnly(entry);
                } else if (allowed && IsEmptyFolder(entry)) {
                    Imp::RemoveFolderOnly(entry);
                } else {
                    result = false;
                }
            } else if (alias && (removeMask & cAliasBit)) {
                Imp::RemoveFile(entry);
            }
        }
        inProgress.Remove(inProgress.GetCount() - 1);
        return result;
    }

    static inline GDict<int32_t, GPathName> sSpecialPaths;
    static inline std::mutex sUniqueNumberLock;
    static inline int32_t sNextUniqueFolderNumber = -1;  // -1 until first used
    static inline int32_t sNextUniqueFileNumber = -1;
};

#endif // FRAMEWORK_PLATFORM_GFILESYSTEMBASE_H
