// framework/platform/GPathName.h - file and folder names in one portable form.
#ifndef FRAMEWORK_PLATFORM_GPATHNAME_H
#define FRAMEWORK_PLATFORM_GPATHNAME_H

#include "GString.h"
#include "win32/PWin32PathNameImp.h"

#include <cstdint>

/// A path held as one portable text whose components are separated by "/": "C:/dir/a.txt",
/// "//server/share/a", "dir/a", ".." or the empty path (the current folder). Every setter turns
/// its form into the portable text and normalises it: "." components go, a component other than
/// ".." goes together with a ".." after it, and trailing "/"s are dropped, so "a/b/" holds "a/b"
/// and "a/../../b" holds "../b"; empty components ("a//b") stay, and so does "C://". The root
/// (root name and root directory) stays what it was: where the removals would bring a root into
/// view, a "." stays in front ("a/../C:/x" holds "./C:/x") or at the end ("x/b:/." is no volume
/// name "x/b:"). Normalising twice gives what normalising once gave. A backslash in a portable
/// text is an ordinary character. Comparison and hashing ignore the case of A-Z.
///
/// A value without a lock; its const operations may convert the text to 16-bit units in place,
/// so one object must not be used by several threads at once.
class GPathName : public PWin32PathNameImp
{
public:
    static const GPathName cEmptyPathName;

    GPathName() = default;
    GPathName(const GPathName& other);
    GPathName& operator=(const GPathName& other);
    /// A portable text, stored as by SetCrossPlatformString.
    GPathName(const GString& portable);
    GPathName(const char* portable);
    ~GPathName() override;

    // Text forms. The getters compute their form on each call.

    /// Stores the portable text and normalises it.
    void SetCrossPlatformString(const GString& portable) override;
    virtual const GString& GetCrossPlatformString() const;

    /// The Windows form: "C:\dir", "\\server\share"; "." for the empty path.
    GString GetNativePathString() const;
    void SetNativePathString(const GString& native);
    GString GetLegacyPlatformString() const;
    void SetLegacyPlatformString(const GString& native);
    GString GetWin32PathString() const;
    void SetWin32PathString(const GString& native);
    /// The UNIX-style form, which is the portable text itself.
    GString GetMachOPathString() const;
    void SetMachOPathString(const GString& machO);
    /// Classic Mac form with ":" between components: "a/b" gives ":a:b", ".." gives "::".
    GString GetCFMPathString() const;
    void SetCFMPathString(const GString& cfm);
    /// The DI form of PDF file paths: "C:/dir" gives "/C/dir".
    GString GetDIPathString() const;
    /// Throws GSimpleException 40090 for a text that begins with "http://" or "ftp://".
    void SetDIPathString(const GString& di);
    /// See PWin32PathNameImp::ConvertPortableToUNCSpec; throws PWin32SystemException.
    GString GetUNCPathString() const;
    void SetUNCPathString(const GString& unc);
    /// "file://" and the absolute portable text with each space as "%20": "C:/a b" gives
    /// "file:///C:/a%20b", "//server/share/a" gives "file:////server/share/a". A relative path
    /// is taken from the current folder.
    GString GetURLPathString() const;

    /// The portable text of GPathName(text).
    virtual GString GetNormalizedPortablePathFrom(const GString& text) const;

    // Queries

    bool IsEmpty() const;
    void Clear();
    bool HasRootPath() const { return HasRootName() || HasRootDirectory(); }
    bool HasLeaf() const { return GetLeafStartPosition() != -1; }
    /// Something precedes the leaf; without a leaf, a root name or root directory.
    bool HasBranch() const;
    /// Whether the path lies at or under `prefix`, by whole components ignoring case:
    /// "C:/a/b" starts with "C:/a" and "C:/", "C:/ab" does not start with "C:/a".
    bool StartsWith(const GPathName& prefix) const;

    // Root parts

    GString GetCrossPlatformRootNameString() const;
    GPathName GetRootName() const;
    /// "/" when the path has a root directory, else empty.
    GString GetCrossPlatformRootDirectoryString() const;
    GPathName GetRootDirectory() const;
    GPathName GetRootPath() const;
    void SetRootName(const GPathName& root);
    void SetRootPath(const GPathName& root);

    // Leaf and extension

    /// The last component; empty when the path ends with "/" or ":" or is a bare server.
    GString GetLeaf() const;
    /// The leaf up to its last "."; the whole leaf when that dot is at position 0 or absent.
    GString GetLeafWithoutExtension() const;
    /// The text after the leaf's last "." when that dot is neither first nor last: "a.tar.gz"
    /// gives "gz", ".profile" and "a." give nothing.
    GString GetExtension() const;
    /// The leaf's last "." is past position 0; true for "a." although GetExtension is empty.
    bool HasExtension() const;
    /// Replaces the leaf (or appends `name` when there is none); `name` is in native form.
    void ReplaceLeaf(const GString& name);
    /// "a.txt" gives "a.pdf", "a" and "a." give "a.pdf", ".cfg" gives ".cfg.pdf".
    void ReplaceExtension(const GString& extension);
    /// Replaces the leaf and keeps the extension.
    void ReplaceLeafWithoutExtension(const GString& name);

    // Branches and components

    /// The path without its leaf: "C:/a/b" gives "C:/a", "C:/a" gives "C:/", "a" the empty
    /// path; a path without leaf gives itself.
    GPathName GetBranch() const;
    /// The parent by the last "/" alone: "//server" gives "/".
    GPathName GetMachOBranch() const;
    /// The path after its root path.
    GPathName GetRelativePath() const;
    /// The relative path from `base` to this path: "C:/a/b/c" from "C:/a/x" gives "../b/c".
    /// Throws GSimpleException 40067 when either path has no root, 40033 when the root names
    /// differ.
    GPathName GetRelativePathFrom(const GPathName& base) const;
    /// The number of components after the root path: "C:/a/b" and "a/b" have 2, "C:/" has 0. A
    /// trailing "/" that normalisation kept ("C://") adds none.
    int32_t GetNumberOfComponents() const;

    /// Appends a relative path with a "/" between: "C:/a" and "/x" give "C:/a//x". Throws
    /// GSimpleException 40066 when `relative` has a root name.
    GPathName& operator/=(const GPathName& relative);

    /// Replaces in `name` the characters the platforms forbid by `replacement`: ":" for the bits
    /// 1 and 4, "/" for 2, 4 and 8, and for 4 also "\", "*", "?", '"', "<", ">" and "|".
    static void CreateValidFileName(GString& name, int32_t platforms, GUniChar replacement);

private:
    const GString& GetPortablePath() const override;
    void ConvertPortableToWin32(const GString& portable, GString& native) const override;
    void ConvertWin32ToPortable(const GString& native, GString& portable) const override;
    virtual void ConvertPortableToMachO(const GString& portable, GString& machO) const;
    virtual void ConvertMachOToPortable(const GString& machO, GString& portable) const;
    virtual void ConvertPortableToCFM(const GString& portable, GString& cfm) const;
    virtual void ConvertCFMToPortable(const GString& cfm, GString& portable) const;
    virtual void ConvertPortableToUNIX(const GString& portable, GString& unix) const;
    virtual void ConvertUNIXToPortable(const GString& unix, GString& portable) const;
    /// The text becomes the stored string unchanged.
    virtual void SetPortablePath(const GString& portable) const;

    void Normalize() const;
    /// Appends `text` with a "/" between, unless the path is empty or already ends with "/".
    void Append(const GString& text);
    /// n = -1: the path; 0 or below -1: empty; 1: the first character; otherwise the first n-1
    /// characters, or n when n is the root path's length (so "C:/" keeps its "/").
    GPathName GetPartialPath(int32_t n) const;

    // Const setters normalise: a change of representation, not of the path.
    mutable GString mPath;
};

G_DECLARE_RELOCATABLE(GPathName);

/// The left path joined with the relative right one; throws GSimpleException 40066 when the
/// right one has a root name.
GPathName operator/(const GPathName& left, const GPathName& right);
bool operator==(const GPathName& a, const GPathName& b);
inline bool operator!=(const GPathName& a, const GPathName& b) { return !(a == b); }

/// Holds a path for its lifetime. Windows paths have no file reference to cache, so it keeps
/// nothing else.
class GPathNameCacheEnabler
{
public:
    explicit GPathNameCacheEnabler(const GPathName& path) : mPath(path) { mPath.StartCaching(); }
    ~GPathNameCacheEnabler() { mPath.StopCaching(); }
    GPathNameCacheEnabler(const GPathNameCacheEnabler&) = delete;
    GPathNameCacheEnabler& operator=(const GPathNameCacheEnabler&) = delete;

private:
    const GPathName& mPath;
};

#endif // FRAMEWORK_PLATFORM_GPATHNAME_H
