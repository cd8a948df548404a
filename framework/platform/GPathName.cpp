/*
 * Stores a path as one "/"-separated text and converts it to and from the Windows, classic Mac,
 * UNC and DI forms. Setters convert their input to the portable form first and then hand it to
 * SetCrossPlatformString, which stores and normalises it; getters convert mPath afresh. Leaf,
 * branch and root methods take positions in mPath and cut substrings there, so they count on
 * normalised text. Methods that edit a path build a new text and send it back through the same
 * storing step. Namespace-scope initialisers also hook paths into exception and message texts.
 */
#include "GPathName.h"

#include "GException.h"
#include "GExceptionLocation.h"
#include "GLngString.h"
#include "GMessageIDs.h"
#include "GStringSupport.h"
#include "GTable.h"

#include <cstring>

namespace {

GString NativePathText(const GPathName& path) { return path.GetNativePathString(); }

// The path contexts of exceptions render through this. Installed as the program starts whenever
// path names are linked in, which every path context needs, so no start-up order can miss it.
[[maybe_unused]] const bool sPathTextInstalled = (GExceptionLocation::SetPathTextHook(NativePathText), true);

// Path parameters of messages, installed the same way.
const GLngString::PathHooks cMessagePathHooks = {
    [](const GPathName& path) { return new GPathName(path); },
    [](const GString& text) { return new GPathName(text); },
    [](GPathName* path) { delete path; },
    [](const GPathName& a, const GPathName& b) { return a == b; },
    [](const GPathName& path) { return path.GetHash(); },
    [](const GPathName& path) -> const GString& { return path.GetCrossPlatformString(); },
};
[[maybe_unused]] const bool sMessagePathHooksInstalled = (GLngString::SetPathHooks(&cMessagePathHooks), true);

/// The components of `text` between its "/"s; empty ones are kept unless `dropEmpty`.
void Split(const GString& text, GUniChar separator, bool dropEmpty, GTable<GString>& components)
{
    const int32_t n = text.GetLength();
    int32_t start = 0;
    for (;;) {
        const int32_t end = text.FindFirst(separator, start);
        const int32_t stop = end == -1 ? n : end;
        // With `dropEmpty` false there is at least one component, even for an empty text, so
        // callers may read components[0] unchecked. "a//b" gives "a", "", "b", and a leading "/"
        // gives an empty first component.
        if (!dropEmpty || stop > start) components.Append(text.GetSubstring(start, stop - start));
        if (end == -1) break;
        start = end + 1;
    }
}

// Undoes Split when that kept the empty components: "", "a" becomes "/a" again, so leading and
// doubled separators survive the round trip.
GString Join(const GTable<GString>& components, GUniChar separator)
{
    GString text;
    for (int32_t i = 0; i < components.GetCount(); ++i) {
        if (i > 0) text += separator;
        text += components[i];
    }
    return text;
}

/// Whether the text begins with the ASCII text `start`, unit for unit.
bool BeginsWith(const GString& text, const char* start)
{
    const int32_t n = static_cast<int32_t>(std::strlen(start));
    if (text.GetLength() < n) return false;
    for (int32_t i = 0; i < n; ++i)
        if (text[i] != static_cast<GUniChar>(static_cast<unsigned char>(start[i]))) return false;
    return true;
}

bool IsText(const GString& text, const char* ascii)
{
    return text.GetLength() == static_cast<int32_t>(std::strlen(ascii)) && BeginsWith(text, ascii);
}

/// The position of the last "." of a leaf, or -1.
int32_t LastDot(const GString& leaf)
{
    // An empty leaf is answered first because the backward search would otherwise start at
    // position -1.
    return leaf.IsEmpty() ? -1 : leaf.FindLast(u'.', leaf.GetLength() - 1);
}

/// The components as a relative path, also where they read as a root on their own ("C:/x" as
/// the part after "/C:/x"): normalisation then keeps a "." in front or at the end.
GPathName AsRelative(const GString& components)
{
    // For "C:/x" the first attempt has a root name, so "./C:/x/." is normalised instead. Both dots
    // are removed there, the bare "C:/x" is rejected because its root differs, and "./C:/x" is
    // what stays.
    GPathName path(components);
    if (!path.HasRootName()) return path;
    GString guarded("./");
    guarded += components;
    guarded += GString("/.");
    return GPathName(guarded);
}

} // namespace

const GPathName GPathName::cEmptyPathName;

GPathName::GPathName(const GPathName& other) : PWin32PathNameImp(other), mPath(other.mPath) {}

GPathName& GPathName::operator=(const GPathName& other)
{
    mPath = other.mPath;
    return *this;
}

GPathName::GPathName(const GString& portable)
{
    // Virtual calls made during construction reach GPathName's own versions, so a derived class's
    // overrides of the storing and converting methods have no effect on text passed to this
    // constructor.
    SetCrossPlatformString(portable);
}

GPathName::GPathName(const char* portable)
{
    SetCrossPlatformString(GString(portable));
}

GPathName::~GPathName() = default;

// ---- storing and normalising

void GPathName::SetCrossPlatformString(const GString& portable)
{
    RemoveFSRef();
    // The raw text must be stored first, because Normalize reads and rewrites mPath in place.
    SetPortablePath(portable);
    Normalize();
}

const GString& GPathName::GetCrossPlatformString() const
{
    return mPath;
}

const GString& GPathName::GetPortablePath() const
{
    return mPath;
}

void GPathName::SetPortablePath(const GString& portable) const
{
    // Stores without normalising, so whoever calls this has to normalise afterwards:
    // SetCrossPlatformString calls Normalize directly, and ReplaceLeaf relies on Append to do it.
    mPath = portable;
}

GString GPathName::GetNormalizedPortablePathFrom(const GString& text) const
{
    return GPathName(text).GetCrossPlatformString();
}

void GPathName::Normalize() const
{
    if (mPath.IsEmpty()) return;
    // The root's length and kind are taken before anything is removed; they are the reference
    // against which each candidate text is checked at the end.
    const int32_t rootLength = GetStartPositionRelativePath();
    const bool rootName = HasRootName();
    const bool rootDirectory = HasRootDirectory();
    GTable<GString> components;
    // Only the part after the root is split, so a ".." cannot consume the root: "C:/../a" keeps
    // its ".." because no component stands before it.
    Split(mPath.GetSubstring(rootLength, -1), u'/', false, components);
    bool changed = false;
    int32_t i = 0;
    while (i < components.GetCount()) {
        // A ".." cancels the component before it, unless that is another ".." or an empty one.
        // Stepping back by one lets a following ".." meet its new neighbour: in "a/b/../../c" the
        // first ".." removes "b", the second then stands after "a" and removes it, and "c"
        // remains.
        if (i > 0 && IsText(components[i], "..") && !IsText(components[i - 1], "..") && !components[i - 1].IsEmpty()) {
            components.Remove(i);
            components.Remove(i - 1);
            --i;
            changed = true;
        } else if (IsText(components[i], ".")) {
            // The index stays put, since the next component has moved into this place. In "a/./.."
            // the ".." is therefore compared with "a" and cancels it.
            components.Remove(i);
            changed = true;
        } else {
            ++i;
        }
    }
    // Trailing "/"s go, all of them, so that a second pass changes nothing; "//" after the root
    // (two empty components) is kept.
    for (int32_t count = components.GetCount();
         count >= 2 && components[count - 1].IsEmpty() && !(count == 2 && components[0].IsEmpty()); --count) {
        components.Remove(count - 1);
        changed = true;
    }
    // Text that needed no removal keeps its stored string and skips the root check, as its root
    // cannot have changed.
    if (!changed) return;
    const GString root = mPath.GetSubstring(0, rootLength);
    const GString rest = Join(components, u'/');
    // What the removals bring together may read as another root: "a/../C:/x" as the drive C:,
    // "./C:." as "C:" and then "C:" alone, "a/..//x" as rooted, "x/b:/." as the volume "x/b:".
    // A "." left in front (or at the end, against a final ":") keeps such a text a component,
    // so that no path changes from relative to absolute and a second pass finds the same.
    for (int32_t guard = 0; guard < 4; ++guard) {
        // The guard is a pair of bits: 1 puts "./" in front, 2 puts "/." at the end. The rounds
        // thus try the plain text, a front dot, an end dot and both, and the first one that reads
        // with the old root is kept. For "a/../C:/x" the plain "C:/x" gains a root name and fails,
        // and "./C:/x" passes.
        GString text(root);
        if (guard & 1) text += GString("./");
        text += rest;
        if (guard & 2) text += GString("/.");
        // The candidate has to be in mPath before the test, because the root queries read the
        // stored text. With nothing left after the root no dot is needed, so "a/.." ends as the
        // empty path in the first round.
        mPath = text;
        if (rest.IsEmpty() || (GetStartPositionRelativePath() == rootLength && HasRootName() == rootName &&
                               HasRootDirectory() == rootDirectory))
            return;
    }
}

void GPathName::Append(const GString& text)
{
    if (text.IsEmpty()) return;
    if (mPath.IsEmpty()) {
        // An empty path takes the text as it is; putting a "/" before it would turn the relative
        // "a" into the rooted "/a".
        SetCrossPlatformString(text);
        return;
    }
    GString joined(mPath);
    if (joined[joined.GetLength() - 1] != u'/') joined += u'/';
    joined += text;
    // The joined text is normalised as a whole, so a ".." at the start of the appended part
    // cancels the end of the existing path: "a/b" with "../c" gives "a/c".
    SetCrossPlatformString(joined);
}

// ---- conversions

void GPathName::ConvertPortableToWin32(const GString& portable, GString& native) const
{
    if (portable.IsEmpty()) {
        // The reverse direction needs no special case: a native "." is stored as the empty path
        // because normalising removes the dot.
        native = GString(".");
        return;
    }
    native = portable;
    native.Replace(0, u'/', u'\\');
}

void GPathName::ConvertWin32ToPortable(const GString& native, GString& portable) const
{
    portable = native;
    // The longer prefix is tested first because it also begins with the shorter one.
    // "\\?\UNC\server\share" loses 8 units and gains "\\", giving "//server/share", while
    // "\\?\C:\a" loses 4 and gives "C:/a".
    if (BeginsWith(native, "\\\\?\\UNC\\")) {
        portable.Remove(0, 8);
        portable.Insert(0, GString("\\\\"));
    } else if (BeginsWith(native, "\\\\?\\")) {
        portable.Remove(0, 4);
    }
    portable.Replace(0, u'\\', u'/');
}

void GPathName::ConvertPortableToMachO(const GString& portable, GString& machO) const
{
    ConvertPortableToUNIX(portable, machO);
}

void GPathName::ConvertMachOToPortable(const GString& machO, GString& portable) const
{
    ConvertUNIXToPortable(machO, portable);
}

void GPathName::ConvertPortableToUNIX(const GString& portable, GString& unix) const
{
    unix = portable;
}

void GPathName::ConvertUNIXToPortable(const GString& unix, GString& portable) const
{
    portable = unix;
}

void GPathName::ConvertPortableToCFM(const GString& portable, GString& cfm) const
{
    cfm.Clear();
    if (portable.IsEmpty()) return;
    GTable<GString> parts;
    // Empty components are kept, so an empty first one marks a path that begins with "/" and needs
    // a volume name in front.
    Split(portable, u'/', false, parts);
    int32_t start = 0;
    if (parts[0].IsEmpty()) {
        GString volume("/");
        // "/Volumes/Disk/a" splits into "", "Volumes", "Disk", "a". The volume asked for is
        // "/Volumes/Disk", and both of its components go, the higher index first so that the lower
        // one stays valid. Any other rooted path uses the volume "/".
        if (parts.GetCount() >= 3 && IsText(parts[1], "Volumes")) {
            volume = GString("/Volumes/");
            volume += parts[2];
            parts.Remove(2);
            parts.Remove(1);
        }
        parts[0] = GetCFMVolumeName(volume);
        // The loop below starts after the volume name, so that name is not rewritten like a
        // component.
        start = 1;
        // A volume without further components gets an empty one, which makes the result end with
        // ":". Without it, the reading direction would take the name for a relative leaf.
        if (parts.GetCount() == 1) {
            parts.Append(GString());
            start = 2;
        }
    } else if (parts.GetCount() > 1 || IsText(parts[0], "..")) {
        parts.Insert(0, GString());  // a relative CFM path starts with ":"
    }
    // A final ".." needs one more separator: ".." becomes three empty parts, hence "::". With only
    // ":" the reverse conversion would drop the last empty part and lose the step up.
    if (IsText(parts[parts.GetCount() - 1], "..")) parts.Append(GString());
    for (int32_t i = start; i < parts.GetCount(); ++i) {
        // Since ":" separates components here, a ":" inside a name is written as "/": "a/b:c"
        // gives ":a:b/c". ConvertCFMToPortable swaps it back.
        if (IsText(parts[i], ".."))
            parts[i].Clear();
        else
            parts[i].Replace(0, u':', u'/');
    }
    cfm = Join(parts, u':');
}

void GPathName::ConvertCFMToPortable(const GString& cfm, GString& portable) const
{
    portable.Clear();
    if (cfm.IsEmpty()) return;
    GTable<GString> parts;
    Split(cfm, u':', false, parts);
    GString volume;
    // A leading ":" means relative, so the empty part in front goes. Otherwise the first part is a
    // volume name, provided a ":" follows it; a single name without ":" stays a relative leaf.
    if (parts[0].IsEmpty()) {
        parts.Remove(0);
    } else if (parts.GetCount() > 1) {
        volume = GetMachOVolumeName(parts[0]);
        parts.Remove(0);
    }
    // The empty part left by a final ":" is no step up and goes before the loop turns the
    // remaining empty parts into "..". So "::" gives "..", and ":a::b" gives "a/../b", which the
    // setter normalises to "b".
    if (parts.GetCount() > 0 && parts[parts.GetCount() - 1].IsEmpty()) parts.Remove(parts.GetCount() - 1);
    for (int32_t i = 0; i < parts.GetCount(); ++i) {
        if (parts[i].IsEmpty())
            parts[i] = GString("..");
        else
            parts[i].Replace(0, u'/', u':');
    }
    portable = Join(parts, u'/');
    if (volume.IsEmpty()) return;
    GString text(volume);
    // The separator is added even when no components follow, so a volume alone keeps its root
    // directory.
    if (volume[volume.GetLength() - 1] != u'/') text += u'/';
    text += portable;
    portable = text;
}

// ---- text forms

GString GPathName::GetNativePathString() const
{
    GString native;
    ConvertPortableToWin32(mPath, native);
    return native;
}

void GPathName::SetNativePathString(const GString& native)
{
    GString portable;
    ConvertWin32ToPortable(native, portable);
    SetCrossPlatformString(portable);
}

GString GPathName::GetLegacyPlatformString() const
{
    // The legacy and Win32 forms are both the native one here, so a change to the native
    // conversion reaches all three.
    return GetNativePathString();
}

void GPathName::SetLegacyPlatformString(const GString& native)
{
    SetNativePathString(native);
}

GString GPathName::GetWin32PathString() const
{
    return GetNativePathString();
}

void GPathName::SetWin32PathString(const GString& native)
{
    SetNativePathString(native);
}

GString GPathName::GetMachOPathString() const
{
    GString machO;
    ConvertPortableToMachO(mPath, machO);
    return machO;
}

void GPathName::SetMachOPathString(const GString& machO)
{
    GString portable;
    ConvertMachOToPortable(machO, portable);
    SetCrossPlatformString(portable);
}

GString GPathName::GetCFMPathString() const
{
    GString cfm;
    ConvertPortableToCFM(mPath, cfm);
    return cfm;
}

void GPathName::SetCFMPathString(const GString& cfm)
{
    GString portable;
    ConvertCFMToPortable(cfm, portable);
    SetCrossPlatformString(portable);
}

GString GPathName::GetDIPathString() const
{
    GString di;
    ConvertPortableToDISpec(mPath, di);
    return di;
}

void GPathName::SetDIPathString(const GString& di)
{
    // The check runs before anything is stored, so a rejected text leaves the path as it was. It
    // compares unit for unit, so only the lower-case schemes are caught.
    if (BeginsWith(di, "http://") || BeginsWith(di, "ftp://")) throw GSimpleException(GMessageID::cURLNotAPathName);
    GString portable;
    ConvertDISpecToPortable(di, portable);
    SetCrossPlatformString(portable);
}

GString GPathName::GetUNCPathString() const
{
    GString unc;
    ConvertPortableToUNCSpec(mPath, unc);
    return unc;
}

void GPathName::SetUNCPathString(const GString& unc)
{
    GString portable;
    ConvertUNCSpecToPortable(unc, portable);
    SetCrossPlatformString(portable);
}

GString GPathName::GetURLPathString() const
{
    GString text = mPath;
    if (IsRelative()) {
        GPathName folder;
        folder.SetNativePathString(GetCurrentFolderNative());
        text = (folder / *this).GetCrossPlatformString();
    }
    text.Replace(0, GString(" "), GString("%20"));
    GString url("file://");
    // A text starting with a drive needs this extra "/" so that the drive is not read as the host
    // part of the URL.
    if (!text.IsEmpty() && text[0] != u'/') url += u'/';
    url += text;
    return url;
}

// ---- queries

bool GPathName::IsEmpty() const
{
    return mPath.IsEmpty();
}

void GPathName::Clear()
{
    mPath.Clear();
}

bool GPathName::HasBranch() const
{
    const int32_t leaf = GetLeafStartPosition();
    if (leaf != -1) return leaf > 0;
    return HasRootDirectory() || HasRootName();
}

bool GPathName::StartsWith(const GPathName& prefix) const
{
    const int32_t n = mPath.GetLength();
    const GString& start = prefix.mPath;
    const int32_t m = start.GetLength();
    // An empty prefix matches only the empty path; it is not treated as a prefix of other paths.
    if (m == 0) return n == 0;
    if (m > n) return false;
    if (m == n) return Equals(prefix);
    // The prefix must end at a component boundary: "C:/a" is no prefix of "C:/ab".
    const GUniChar boundary = start[m - 1] == u'/' ? mPath[m - 1] : mPath[m];
    // For the prefix "C:/a" the unit tested is the one after it, index 4 in "C:/a/b". A prefix
    // like "C:/" already ends with the separator, so its own last position is tested instead.
    if (boundary != u'/') return false;
    // The front part is compared as a path, not as raw text, so that case is ignored just as in
    // Equals.
    return GPathName(mPath.GetSubstring(0, m)).Equals(prefix);
}

// ---- root parts

GString GPathName::GetCrossPlatformRootNameString() const
{
    return mPath.GetSubstring(0, GetRootNameLength());
}

GPathName GPathName::GetRootName() const
{
    return GPathName(GetCrossPlatformRootNameString());
}

GString GPathName::GetCrossPlatformRootDirectoryString() const
{
    return HasRootDirectory() ? GString("/") : GString();
}

GPathName GPathName::GetRootDirectory() const
{
    return GPathName(GetCrossPlatformRootDirectoryString());
}

GPathName GPathName::GetRootPath() const
{
    return GPathName(mPath.GetSubstring(0, GetStartPositionRelativePath()));
}

void GPathName::SetRootName(const GPathName& root)
{
    SetCrossPlatformRootNameString(root.mPath);
}

void GPathName::SetRootPath(const GPathName& root)
{
    SetCrossPlatformRootPathString(root.mPath);
}

// ---- leaf and extension

GString GPathName::GetLeaf() const
{
    const int32_t start = GetLeafStartPosition();
    if (start == -1) return GString();
    GString leaf;
    ConvertPortableToNative(mPath.GetSubstring(start, -1), leaf);
    return leaf;
}

GString GPathName::GetLeafWithoutExtension() const
{
    const GString leaf = GetLeaf();
    const int32_t dot = LastDot(leaf);
    return dot > 0 ? leaf.GetSubstring(0, dot) : leaf;
}

GString GPathName::GetExtension() const
{
    const GString leaf = GetLeaf();
    const int32_t dot = LastDot(leaf);
    if (dot <= 0 || dot == leaf.GetLength() - 1) return GString();
    return leaf.GetSubstring(dot + 1, -1);
}

bool GPathName::HasExtension() const
{
    return LastDot(GetLeaf()) > 0;
}

void GPathName::ReplaceLeaf(const GString& name)
{
    GString converted;
    ConvertNativeToPortable(name, converted);
    GString rest(mPath);
    const int32_t start = GetLeafStartPosition();
    if (start != -1) {
        rest.Remove(start, rest.GetLength() - start);
        // The "/" before the leaf is taken away because Append puts one back: "C:/a" with "b" goes
        // through "C:" to "C:/b". At start 1 the "/" is the root itself and must stay, or "/a"
        // would become the relative "b".
        if (start > 1 && rest[start - 1] == u'/') {
            rest.Remove(start - 1, 1);
        } else if (start > 0 && rest[start - 1] == u':') {
            // A drive-relative leaf ("C:a") follows the root name directly; keep the ":".
            rest += converted;
            SetCrossPlatformString(rest);
            return;
        }
    }
    // Stored normalised like every other path, the name alone included.
    if (rest.IsEmpty() || converted.IsEmpty()) {
        // Append returns at once for an empty text and would leave the stored rest unnormalised,
        // so the case of one empty side is stored directly.
        SetCrossPlatformString(rest.IsEmpty() ? converted : rest);
        return;
    }
    // The rest goes in raw, as Append normalises the joined text.
    SetPortablePath(rest);
    Append(converted);
}

void GPathName::ReplaceExtension(const GString& extension)
{
    GString leaf = GetLeaf();
    if (leaf.IsEmpty()) return;
    const int32_t dot = LastDot(leaf);
    // "a." already has its dot, so only the extension is added, which is passed without one. In
    // "a.tar.gz" just ".gz" is replaced, and a dot at position 0 is part of the name, not the
    // start of an extension.
    if (dot > 0 && dot == leaf.GetLength() - 1) {
        leaf += extension;
    } else {
        if (dot > 0) leaf.Remove(dot, leaf.GetLength() - dot);
        leaf += u'.';
        leaf += extension;
    }
    ReplaceLeaf(leaf);
}

void GPathName::ReplaceLeafWithoutExtension(const GString& name)
{
    const GString extension = GetExtension();
    // A leaf such as "a." counts as having no extension, so its final dot is not carried over.
    // Otherwise the whole `name` goes in front: "a.txt" with "b.c" gives "b.c.txt".
    if (extension.IsEmpty()) {
        ReplaceLeaf(name);
        return;
    }
    GString leaf(name);
    leaf += u'.';
    leaf += extension;
    ReplaceLeaf(leaf);
}

// ---- branches and components

GPathName GPathName::GetPartialPath(int32_t n) const
{
    if (n == -1) return *this;
    if (n == 0 || n < -1) return GPathName();
    if (n == 1) return GPathName(mPath.GetSubstring(0, 1));
    // `n` is where the leaf begins, so n - 1 also drops the "/" before it: in "C:/a/b" the leaf
    // starts at 5 and 4 units remain, "C:/a". In "C:/a" it starts at 3, the root's length, and all
    // 3 are kept, because "C:" alone would lose the root directory.
    const int32_t length = n == GetStartPositionRelativePath() ? n : n - 1;
    return GPathName(mPath.GetSubstring(0, length));
}

GPathName GPathName::GetBranch() const
{
    return GetPartialPath(GetLeafStartPosition());
}

GPathName GPathName::GetMachOBranch() const
{
    if (mPath.IsEmpty()) return *this;
    const int32_t n = mPath.GetLength();
    const int32_t slash = mPath.FindLast(u'/', n - 1);
    if (slash == -1) return GetPartialPath(0);
    // A path that ends with "/" is returned whole, so repeated calls stop changing at "C:/".
    // Otherwise the position after the slash is passed on, as GetPartialPath expects the start of
    // a leaf.
    if (slash == n - 1) return GetPartialPath(-1);
    return GetPartialPath(slash + 1);
}

GPathName GPathName::GetRelativePath() const
{
    const int32_t start = GetStartPositionRelativePath();
    if (start >= mPath.GetLength()) return GPathName();
    // What follows the root may look like a root itself, as "C:/x" does in "/C:/x"; AsRelative
    // keeps the result relative.
    return AsRelative(mPath.GetSubstring(start, -1));
}

GPathName GPathName::GetRelativePathFrom(const GPathName& base) const
{
    if (!HasRootPath() || !base.HasRootPath()) throw GSimpleException(GMessageID::cPathNotAbsolute);
    if (!GetRootName().Equals(base.GetRootName())) throw GSimpleException(GMessageID::cDifferentVolumes);
    GTable<GString> mine;
    GTable<GString> theirs;
    // Empty components are dropped here, so doubled slashes in either path do not count as levels
    // to climb.
    Split(mPath, u'/', true, mine);
    Split(base.mPath, u'/', true, theirs);
    int32_t common = 0;
    // For "C:/a/b/c" from "C:/a/x" the shared part is "C:" and "a", so `common` is 2. One ".."
    // stands for "x", then "b" and "c" follow. Equal paths leave nothing over and give the empty
    // path.
    while (common < mine.GetCount() && common < theirs.GetCount() &&
           GPathName(mine[common]).Equals(GPathName(theirs[common])))
        ++common;
    GTable<GString> relative;
    for (int32_t i = common; i < theirs.GetCount(); ++i) relative.Append(GString(".."));
    for (int32_t i = common; i < mine.GetCount(); ++i) relative.Append(mine[i]);
    return AsRelative(Join(relative, u'/'));
}

int32_t GPathName::GetNumberOfComponents() const
{
    const int32_t rootLength = GetStartPositionRelativePath();
    GPathName path(*this);
    int32_t count = 0;
    // Leaves are peeled off until only the root is left: "C:/a/b", "C:/a", "C:/" counts 2. Each
    // round shortens the text, either by a leaf or by one trailing "/", so the loop ends.
    while (path.mPath.GetLength() > rootLength) {
        GPathName branch = path.GetBranch();
        if (branch.mPath.GetLength() >= path.mPath.GetLength()) {
            // No leaf although longer than the root: a trailing "/" that normalisation kept.
            path.mPath.Remove(path.mPath.GetLength() - 1, 1);
            continue;
        }
        path = branch;
        ++count;
    }
    return count;
}

GPathName& GPathName::operator/=(const GPathName& relative)
{
    // Checked before appending, so the left path is unchanged when this throws.
    if (!relative.IsRelative()) throw GSimpleException(GMessageID::cPathNotRelative);
    Append(relative.mPath);
    return *this;
}

GPathName operator/(const GPathName& left, const GPathName& right)
{
    GPathName joined(left);
    joined /= right;
    return joined;
}

bool operator==(const GPathName& a, const GPathName& b)
{
    return a.Equals(b);
}

void GPathName::CreateValidFileName(GString& name, int32_t platforms, GUniChar replacement)
{
    // The bits may be combined, and a character wanted by several platforms is listed once. With 2
    // and the replacement "_", "a:b/c" becomes "a:b_c"; with 4 it becomes "a_b_c".
    GString forbidden;
    if (platforms & (1 | 4)) forbidden += u':';
    if (platforms & (2 | 4 | 8)) forbidden += u'/';
    if (platforms & 4) forbidden += GString("\\*?\"<>|");
    for (int32_t i = 0; i < forbidden.GetLength(); ++i) name.Replace(0, forbidden[i], replacement);
}
