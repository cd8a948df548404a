// framework/platform/win32/PWin32PathNameImp.h - the Windows syntax of portable path names.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32PATHNAMEIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32PATHNAMEIMP_H

#include "GString.h"

#include <cstdint>

/// The Windows half of GPathName: where the root name, the root directory and the leaf of a
/// portable "/"-separated path lie, comparison ignoring case, and the Windows API, DI (the PDF
/// form of file paths) and UNC forms. It holds no data and reads the path through GetPortablePath.
/// Lengths and positions count UTF-16 units of the portable string.
///
/// Root names: "C:" (a drive), "//server" (UNC), or a whole text that ends with ":" (a volume
/// name). A path without root name is relative, "/dir" included.
class PWin32PathNameImp
{
public:
    PWin32PathNameImp() = default;
    PWin32PathNameImp(const PWin32PathNameImp&) = default;
    PWin32PathNameImp& operator=(const PWin32PathNameImp&) = default;
    virtual ~PWin32PathNameImp() = default;

    /// Stores a portable text and normalises it.
    virtual void SetCrossPlatformString(const GString& portable) = 0;

    /// A drive, a UNC server or a volume name starts the path. Exactly "//" has one, of length 0.
    bool HasRootName() const;
    /// A "/" after the root name, or at the start of a path without root name; "//server" alone
    /// has none.
    bool HasRootDirectory() const;
    /// No root name: "dir/a" and "/dir/a" are both relative.
    bool IsRelative() const;

    /// The portable strings are equal ignoring the case of A-Z.
    bool Equals(const PWin32PathNameImp& other) const;
    /// The hash of the lower-cased portable string: paths equal by Equals hash alike.
    uint32_t GetHash() const;

    /// "/" becomes "\"; an empty text gives ".".
    void ConvertPortableToNative(const GString& portable, GString& native) const;
    /// Drops a "\\?\" prefix ("\\?\UNC\" becomes "\\") and turns "\" into "/"; not normalised.
    void ConvertNativeToPortable(const GString& native, GString& portable) const;

    /// Replaces the root name by `root` and normalises.
    void SetCrossPlatformRootNameString(const GString& root);
    /// Replaces the root path (root name and root directory) by `root`, with a "/" between when
    /// `root` ends with neither ":" nor "/": "dir/a" with "C:" gives "C:dir/a".
    void SetCrossPlatformRootPathString(const GString& root);

    /// The Windows form for Windows API calls. An absolute form (drive and "\", or UNC) of 247
    /// or more units gets the long-path prefix "\\?\" ("\\?\UNC\server\..." for UNC); relative
    /// and drive-relative forms never do, since Windows would read them literally.
    GString GetWin32APIPathString() const;

    /// DI writes the drive "C:" as a first component "/C" and a UNC path "//server" as
    /// "/server": "/C/dir" gives "C:/dir", "/server/share" gives "//server/share", "./" the
    /// empty path and "../" "..".
    static void ConvertDISpecToPortable(const GString& di, GString& portable);
    static void ConvertPortableToDISpec(const GString& portable, GString& di);
    /// "\\<this computer>\C$\dir" gives "C:/dir"; every other text only has "\" turned into "/".
    static void ConvertUNCSpecToPortable(const GString& unc, GString& portable);
    /// A UNC text stays (with "\"); a path on a fixed drive goes through the computer's
    /// administrative share ("\\PC1\C$\dir"); any other path is resolved by the network. Throws
    /// PWin32SystemException when the computer name cannot be read or the network has no
    /// universal name for the path (a local, non-fixed drive or a relative path).
    static void ConvertPortableToUNCSpec(const GString& portable, GString& unc);

    /// Windows paths carry no file-system reference: these do nothing.
    void RemoveFSRef() const {}
    void StartCaching() const {}
    void StopCaching() const {}

protected:
    int32_t GetRootNameLength() const;
    /// 1 with a root directory, else 0.
    int32_t GetRootDirectoryLength() const;
    /// Root name length plus root directory length: the length of the root path, at most the
    /// length of the text.
    int32_t GetStartPositionRelativePath() const;
    /// Where the leaf begins, or -1 for an empty path, a path that ends with "/" or ":", and a
    /// bare server name ("//server").
    int32_t GetLeafStartPosition() const;

    /// Mac volume names have no meaning here: both return their argument.
    static GString GetMachOVolumeName(const GString& volume) { return volume; }
    static GString GetCFMVolumeName(const GString& volume) { return volume; }

    /// The process's current folder in Windows form. Throws PWin32SystemException when Windows
    /// cannot tell it.
    static GString GetCurrentFolderNative();

private:
    virtual const GString& GetPortablePath() const = 0;
    virtual void ConvertPortableToWin32(const GString& portable, GString& native) const = 0;
    virtual void ConvertWin32ToPortable(const GString& native, GString& portable) const = 0;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32PATHNAMEIMP_H
