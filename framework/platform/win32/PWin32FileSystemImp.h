// framework/platform/win32/PWin32FileSystemImp.h - the Windows operations beneath the file-system facade.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32FILESYSTEMIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32FILESYSTEMIMP_H

#include <cstdint>

class GDateTime;
class GException;
class GFileType;
class GPathName;
class GString;

/// Well-known folders, existence, creation, removal, attributes and shell links (aliases) on
/// Windows. No state: every operation is static, and the facade GFileSystemBase derives from
/// this class to reach the protected ones.
///
/// Paths reach the file API in their Windows API form and the shell in their native form.
/// Failed Windows calls throw PWin32SystemException with the last error, failed shell calls
/// GSimpleException 40072; "not found" (2, 3) and "exists" (80, 183) are answers, not errors,
/// where the operation says so. The operations marked (context) run with their path as the
/// exception context.
///
/// A shell link is a file whose extension is exactly "lnk" (an upper-case LNK is none) and that
/// the shell marks as a link. The resolved path of a path is its link's target, or the path.
class PWin32FileSystemImp
{
public:
    /// An object is locked when its read-only attribute is set.
    enum LockedStatus
    {
        cNotLocked = 1,
        cLocked = 2
    };

    /// The kind of volume a path lives on, from the system's drive type.
    enum VolumeType
    {
        cVolumeUnknown = 0,
        cVolumeFixed = 1,
        cVolumeNetwork = 2,
        cVolumeCDROM = 3,
        cVolumeNoRoot = 4,
        cVolumeRemovable = 5,
        cVolumeRAMDisk = 6
    };

    PWin32FileSystemImp() = delete;

    /// User classes of the permission operations. Windows has no group or others: setting their
    /// rights does nothing and reading them throws E_FAIL. A mask with all of 1, 2 and 4 (7) is
    /// everyone, in addition to the owner and the current user.
    enum UserType : int32_t
    {
        cUserOwner = 1,
        cUserGroup = 2,
        cUserOthers = 4,
        cUserEveryone = 7,
        cUserCurrent = 8
    };

    /// The link test for a caller that already has the entry's file attributes. A plain folder
    /// (attributes exactly 0x10) is never asked of the shell.
    static bool IsAliasWithAttributes(const GPathName& path, uint32_t attributes);
    /// Whether the exception is a copy's refusal to replace an existing file: the system's 80,
    /// or 40015 for a link.
    static bool IsDestinationExistsError(const GException& exception);
    /// (context) Not determined (0) when no root is found: "//server" alone has none.
    /// (PWin32FileSystemImpVolumes.cpp, like the other volume queries.)
    static VolumeType GetVolumeType(const GPathName& path, bool followAlias);
    /// The path with a network drive replaced by its share; false, with `unc` the path itself,
    /// for a local drive. A UNC path is its own answer.
    static bool GetUNCPath(const GPathName& path, GPathName& unc);

protected:
    // Well-known folders. Shell folders are created when missing.

    static void GetUserHomeFolder(GPathName& folder);
    static void GetUserDocumentsFolder(GPathName& folder);
    static void GetApplicationsFolder(GPathName& folder);
    static void GetApplicationsFolder32(GPathName& folder);
    static void GetGlobalPreferenceFolder(GPathName& folder);
    static void GetCommonAppDataFolder(GPathName& folder);
    static void GetUserPreferenceFolder(GPathName& folder);
    static void GetUserApplicationDataFolder(GPathName& folder);
    static void GetDesktopFolder(GPathName& folder);
    static void GetGlobalSystemFolder(GPathName& folder);
    static void GetSystemFolder(GPathName& folder);
    /// Empty when Windows names no temporary folder.
    static void GetGlobalTempFolder(GPathName& folder);
    static void GetCurrentFolder(GPathName& folder);
    static void GetApplicationPath(GPathName& path);
    static void GetDllPath(GPathName& path);
    /// The folder of this module's file + "Resources".
    static void GetResourceFolder(GPathName& folder);
    /// "HarbrixDebug" in the temporary folder, or in place of its leaf when the temporary path
    /// names a file. Not created.
    static void GetDebugFolder(GPathName& folder);

    // Existence (context). Both follow a link: a link to a folder is a folder, any other link
    // (one whose target is missing too) a file.

    /// True for the empty path.
    static bool FolderExists(const GPathName& path);
    static bool FileExists(const GPathName& path);

    // Creation (context). Missing ancestors are created first; a missing root throws 40068.

    /// True when this call made the folder, false when one existed; a file in the way throws 183.
    static bool CreateFolder(const GPathName& path);
    /// True when this call made the (empty) file, false when one existed.
    static bool CreateFile(const GPathName& path);
    /// With replaceExtension, first gives `path` the type's extension (a type must be given).
    static bool CreateFile(GPathName& path, const GFileType* type, bool replaceExtension);

    // Removal (context). A read-only attribute is cleared for the removal and put back when the
    // removal fails.

    /// True when a file was deleted; false when there was none.
    static bool RemoveFile(const GPathName& path);
    /// True when an empty folder or a folder link went; never removes content. A folder with
    /// content throws 145, unless it was read-only: then false.
    static bool RemoveFolderOnly(const GPathName& path);
    /// Into the recycle bin of the entry's volume without any dialog. A volume that keeps none
    /// (anything but a fixed volume) refuses with 50 and keeps the entry; a failing shell
    /// throws 40072.
    static void MoveFileToTrash(const GPathName& path);
    static void MoveFolderToTrash(const GPathName& path);

    // Attributes

    /// The hidden attribute of the path itself.
    static bool IsHidden(const GPathName& path);
    /// Writes the attributes only when they change.
    static void SetHidden(const GPathName& path, bool hidden);
    /// The read-only state of the resolved path.
    static LockedStatus GetObjectLocked(const GPathName& path);
    static void SetObjectLocked(const GPathName& path, bool locked);
    /// The read-only state of the path itself, a link included.
    static LockedStatus GetAliasObjectLocked(const GPathName& path);
    static void SetAliasObjectLocked(const GPathName& path, bool locked);
    /// Windows has no name lock: false, and setting it does nothing.
    static bool IsNameLocked(const GPathName& path) { return false; }
    static void SetNameLocked(const GPathName& path, bool locked) {}

    /// Whether the resolved path cannot be opened exclusively: in use, missing and inaccessible
    /// alike.
    static bool FileInUse(const GPathName& path);

    // Shell links

    /// (context) False for a missing path, and for one whose attributes cannot be read when its
    /// extension is "sys" (the paging file).
    static bool IsAlias(const GPathName& path);
    /// (context) Whether the path itself is a junction or a symbolic link (a reparse point), which
    /// removal, copy and walk enter only where their masks ask for links; false for a missing path.
    static bool IsReparsePoint(const GPathName& path);
    /// (context) The link's target, searched for by the shell without any dialog when it moved.
    static void GetAliasTarget(const GPathName& link, GPathName& target);
    /// Whether a non-empty target could be read; never throws a GException.
    static bool AliasHasTarget(const GPathName& link, GPathName& target);
    /// Saves a link to the target, replacing a file of that name; `link` gains ".lnk" when it
    /// lacks that extension.
    static void CreateAlias(GPathName& link, const GPathName& target, const GString& description);
    /// Windows has no application bundles: the path itself.
    static void FindRealExecutable(const GPathName& path, GPathName& result);

    // Renaming, moving and copying (PWin32FileSystemImpMoves.cpp), with the two paths as the
    // exception context ("Moving %1 to %2", "Copying %1 to %2"). A shell link renamed keeps its
    // ".lnk"; a missing source throws 2 (a missing folder to rename 3).

    /// Renames within the folder; on success `path` is the new path. The new name is a bare leaf:
    /// one with a separator or a colon, or only of dots and spaces ("." and ".."), throws 123.
    /// With replaceExtension the new name takes the type's extension. A file of the new name
    /// refuses the rename (183).
    static void RenameFile(GPathName& path, const GString& newName, const GFileType* type, bool replaceExtension);
    static void RenameFolder(GPathName& path, const GString& newName);
    /// Moves the file into the folder (created when missing) under its own name; `result` is the
    /// new path. The file keeps its creation time and read-only state; a read-only file in the
    /// way is replaced with overwrite, and keeps its state when the move fails. A file in the way
    /// is replaced in one step: across volumes the copy is made beside it first, so that a move
    /// that fails leaves it as it was. Without overwrite an existing file refuses (183).
    static void MoveFileTo(const GPathName& source, const GPathName& destinationFolder, GPathName& result,
                           bool overwrite);
    static void MoveFileTo(const GPathName& source, const GPathName& destinationFolder, bool overwrite);
    /// Moves the folder with its content into the destination folder, within one volume. With
    /// overwrite a folder in the way is replaced, and stays as it was when the move fails;
    /// without, it throws 40015. After a failure `result` names the source. A folder that was
    /// in the way is left renamed beside the result, named in `aside` (empty when there was
    /// none), for the caller to remove.
    static void MoveFolderTo(const GPathName& source, const GPathName& destinationFolder, GPathName& result,
                             bool overwrite, GPathName& aside);
    /// Copies the file into the folder; a link's target is copied under the link's name without
    /// ".lnk". A file in the way is replaced by a complete copy made beside it, in one step, and
    /// stays as it was when the copy fails. Without overwrite an existing file refuses (80).
    static void CopyFileTo(const GPathName& source, const GPathName& destinationFolder, GPathName& result,
                           bool overwrite);
    /// Copies to the destination path, whose folder is made when missing. With followAlias a
    /// link's target is copied, onto the target of a link in the way; otherwise a link is copied
    /// as a link (".lnk" added to the destination when it lacks it; 40015 for a file in the way
    /// without overwrite).
    static void CopyAndRenameFile(const GPathName& source, const GPathName& destination, bool overwrite,
                                  bool followAlias);
    /// Puts the complete file `replacement` in the place of `target` in one step (a rename within
    /// the volume, replacing a file there, written through to the disk). When it fails, the
    /// target stays as it was and the replacement where it is.
    static void ReplaceFileWith(const GPathName& target, const GPathName& replacement);
    /// Makes a new empty file beside `path`, named "~<leaf>~<process ID>-<n>.tmp", for content
    /// that is to take its place once complete; returns its path. First, once per folder and
    /// process, removes the temporary files of that form in the folder whose writer has ended.
    static GPathName CreateSiblingFile(const GPathName& path);

    // File times of the resolved path (context; PWin32FileSystemImpTimes.cpp), in UTC. Reading
    // drops the milliseconds; a time written carries 777 of them. Writing needs the file
    // unshared (32 while another holds it).

    static void GetCreationDateTime(const GPathName& path, GDateTime& time);
    static void GetModificationDateTime(const GPathName& path, GDateTime& time);
    static void SetCreationDateTime(const GPathName& path, const GDateTime& time);
    static void SetModificationDateTime(const GPathName& path, const GDateTime& time);

    // File types (PWin32FileSystemImpTypes.cpp): on Windows a file's type is its extension.

    /// The registered type of the resolved path's extension (a new one for an unknown extension).
    static const GFileType* GetFileTypePtr(const GPathName& path);
    /// `path` becomes its resolved path; with replaceExtension a file whose extension differs
    /// (case counting) is renamed to the type's, and `path` follows. Nothing else changes.
    static void SetFileType(GPathName& path, const GFileType& type, bool replaceExtension);

    // Permissions and ownership (context: the path; PWin32FileSystemImpSecurity.cpp). Rights map
    // onto the DACL with the access masks read 0x120089, write 0x1F0156 and execute 0x1200A0: a
    // right granted is an allowed entry, a right refused a denied entry less the bits the granted
    // ones share; a folder's entries are inherited by objects and sub-folders. The Alias forms
    // act on the path itself, the others on its resolved path.

    static void SetAliasPermissions(const GPathName& path, int32_t userMask, bool read, bool write, bool execute);
    static void SetPermissions(const GPathName& path, int32_t userMask, bool read, bool write, bool execute);
    /// A null pointer skips that right. The owner's and everyone's rights are the DACL's
    /// effective rights; where the system cannot compute them, the current user's access.
    static void GetAliasPermissions(const GPathName& path, int32_t userType, bool* read, bool* write, bool* execute);
    static void GetPermissions(const GPathName& path, int32_t userType, bool* read, bool* write, bool* execute);
    /// The DACL as it is; owner and group stay.
    static void CopyAliasPermissions(const GPathName& source, const GPathName& destination);
    static void CopyPermissions(const GPathName& source, const GPathName& destination);
    /// Whether the calling user's token holds the owner (the user or a group of the user).
    static bool CheckAliasIfOwner(const GPathName& path);
    static bool CheckIfOwner(const GPathName& path);
    /// False for a read-only file, else the current user's write right.
    static bool IsWritable(const GPathName& path);
    /// Sets the read-only attribute and the current user's write right together.
    static void SetWritable(const GPathName& path, bool writable);

    // Volumes, UNC names and identity (PWin32FileSystemImpVolumes.cpp), applications and their
    // versions (PWin32FileSystemImpVersions.cpp). Failures give the neutral answer unless said
    // otherwise.

    /// Whether the resolved paths have the same mount point; one that cannot be found throws.
    static bool IsOnSameVolume(const GPathName& a, const GPathName& b);
    /// Windows volumes have no names to test.
    static bool VolumeNameExists(const GString& name) { return false; }
    /// Whether both name one object: equal paths, or the same volume, file index, size and
    /// modification time. `ignored` has no effect on Windows.
    static bool IsSameFileOrFolder(const GPathName& a, const GPathName& b, bool ignored);
    /// (context) A Windows, DOS or PIF program; POSIX and OS/2 programs are none.
    static bool IsApplication(const GPathName& path);
    /// (context) The first two numbers of the resolved file's version; none throws 40071.
    static void GetApplicationVersion(const GPathName& path, int32_t& major, int32_t& minor);

private:
    /// SHGetFolderPathW of the shell-folder number, creating a missing folder.
    static void GetSHFolder(int32_t csidl, GPathName& folder);
    static void MoveToTrash(const GPathName& path);
    /// Whether two paths of one file or folder (IsSameFileOrFolder) name one entry of one
    /// folder, not two names (hard links) of it.
    static bool IsSameEntry(const GPathName& a, const GPathName& b);
    static void RemoveStaleTemporaries(const GPathName& folder);
    /// Whether any bit of the mask is set in the attributes of the path, or of its resolved path.
    static bool GetFileAttribute(const GPathName& path, uint32_t mask, bool followAlias);
    static void SetFileAttribute(const GPathName& path, uint32_t mask, bool set, bool followAlias);
    /// The target of a link (one level: a link to a link gives the second link), else the path.
    static GPathName ResolveAlias(const GPathName& path);
    /// FileExists; false also when the question cannot be answered.
    static bool TryFileExists(const GPathName& path);
    /// FolderExists that follows at most linksLeft links in a row, so that a link which leads
    /// back to itself ends as "no folder".
    static bool FolderExistsFollowing(const GPathName& path, int32_t linksLeft);
    /// The drive ("C:") or the share ("//server/share") of a path; false for "//server" alone.
    static bool GetVolumeRoot(const GPathName& path, GPathName& root);
    /// Copies a link file as a link: the copy points where the original does, unresolved.
    static void CopyShellLink(const GPathName& source, const GPathName& destination);
    static void ReadFileTime(const GPathName& path, bool creation, GDateTime& time);
    static void WriteFileTime(const GPathName& path, bool creation, const GDateTime& time);
    /// Gives one trustee the rights: an allowed entry for those granted, a denied one for the rest.
    static void GrantToTrustee(const GPathName& path, bool isFolder, int32_t userType, bool read, bool write,
                               bool execute);
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32FILESYSTEMIMP_H
