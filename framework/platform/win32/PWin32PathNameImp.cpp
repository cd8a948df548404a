/*
 * Works out the parts of a portable path by scanning its text for "/" and ":", and rewrites it
 * into native, DI and UNC forms. The position methods read the current text through
 * GetPortablePath and cache nothing. The two root setters edit a copy and hand it to
 * SetCrossPlatformString, so the derived class stores and normalises it. The static conversions
 * work on their arguments; the UNC ones also ask Windows for the computer name, the drive type or
 * the network name.
 */
#include "PWin32PathNameImp.h"

#include "GPathName.h"
#include "GStringSupport.h"
#include "GUnicodeEncoding.h"
#include "PWin32Error.h"
#include "PWin32Support.h"

#include <windows.h>
#include <winnetwk.h>

#include <algorithm>
#include <memory>

namespace {

/// A long-path prefix is needed from this many UTF-16 units on (the form's byte length > 493).
constexpr int32_t cLongPathUnits = 247;
/// The units a current-folder query may return.
constexpr DWORD cMaxPathUnits = 32766;

/// The string's UTF-16 units, zero-terminated, valid while the string stays unchanged.
const WCHAR* Wide(const GString& text)
{
    text.EnsureUnicode();
    return reinterpret_cast<const WCHAR*>(static_cast<const unsigned short*>(text.GetEncodedBuffer()));
}

/// The computer's NetBIOS name; false when Windows cannot tell it (the last error says why).
bool ReadComputerName(GString& name)
{
    DWORD size = 0;
    ::GetComputerNameW(nullptr, &size);  // only the size it needs, in units with the NUL
    std::unique_ptr<WCHAR[]> buffer(new WCHAR[size + 1]);
    // length goes in as the capacity and comes back as the character count without the NUL, which
    // is the count passed to FromWide.
    DWORD length = size + 1;
    if (!::GetComputerNameW(buffer.get(), &length)) return false;
    name = FromWide(buffer.get(), static_cast<int32_t>(length));
    return true;
}

/// Every "/" of the text as "\".
GString WithBackslashes(const GString& text)
{
    GString out(text);
    out.Replace(0, u'/', u'\\');
    return out;
}

} // namespace

// ---- syntax rules

int32_t PWin32PathNameImp::GetRootNameLength() const
{
    // "C:/dir" gives 2 and "//server/share" gives 8, the index of the "/" after the server. The
    // drive test comes first, so "C:" never reaches the volume-name test, which takes the whole
    // text: "Disk:" gives 5.
    const GString& s = GetPortablePath();
    const int32_t n = s.GetLength();
    if (n >= 2 && s[1] == u':') return 2;
    if (n >= 3 && s[0] == u'/' && s[1] == u'/') {
        const int32_t end = s.FindFirst(u'/', 2);
        return end == -1 ? n : end;
    }
    if (n >= 2 && s[n - 1] == u':') return n;
    return 0;
}

bool PWin32PathNameImp::HasRootName() const
{
    const GString& s = GetPortablePath();
    const int32_t n = s.GetLength();
    return n >= 2 && (s[1] == u':' || (s[0] == u'/' && s[1] == u'/') || s[n - 1] == u':');
}

bool PWin32PathNameImp::HasRootDirectory() const
{
    const GString& s = GetPortablePath();
    const int32_t n = s.GetLength();
    // Short texts are settled first because the tests below read s[2]: "/" and "//" have a root
    // directory, "C:" has none.
    if (n <= 2) return n >= 1 && s[0] == u'/';
    if (s[1] == u':' && s[2] == u'/') return true;
    if (s[0] != u'/') return false;
    if (s[1] != u'/') return true;
    return s.FindFirst(u'/', 2) != -1;  // "//server/share" has one, "//server" has none
}

bool PWin32PathNameImp::IsRelative() const
{
    return !HasRootName();
}

int32_t PWin32PathNameImp::GetRootDirectoryLength() const
{
    return HasRootDirectory() ? 1 : 0;
}

int32_t PWin32PathNameImp::GetStartPositionRelativePath() const
{
    // A volume name that begins with "/" ("/Disk:") is the whole text and holds its "/" itself.
    return std::min(GetRootNameLength() + GetRootDirectoryLength(), GetPortablePath().GetLength());
}

int32_t PWin32PathNameImp::GetLeafStartPosition() const
{
    const GString& s = GetPortablePath();
    const int32_t n = s.GetLength();
    if (n == 0) return -1;
    const int32_t slash = s.FindLast(u'/', n - 1);
    int32_t start = 0;
    if (slash != -1) {
        if (slash == 1 && s[0] == u'/') return -1;  // a bare server name
        start = slash + 1;
    } else {
        // Without a "/" the leaf follows the last ":", so "C:dir" gives 2. When there is no ":"
        // either, FindLast returns -1 and the leaf starts at 0.
        start = s.FindLast(u':', n - 1) + 1;
    }
    // A path that ends in its separator has no leaf: "C:/" has its "/" at 2, so start is 3, equal
    // to n.
    return start >= n ? -1 : start;
}

// ---- comparison

bool PWin32PathNameImp::Equals(const PWin32PathNameImp& other) const
{
    return GStringSupport::IsEqualIgnoreCase(GetPortablePath(), other.GetPortablePath());
}

uint32_t PWin32PathNameImp::GetHash() const
{
    GString lower(GetPortablePath());
    lower.ToLower();
    return lower.GetHash();
}

// ---- forms

void PWin32PathNameImp::ConvertPortableToNative(const GString& portable, GString& native) const
{
    ConvertPortableToWin32(portable, native);
}

void PWin32PathNameImp::ConvertNativeToPortable(const GString& native, GString& portable) const
{
    ConvertWin32ToPortable(native, portable);
}

void PWin32PathNameImp::SetCrossPlatformRootNameString(const GString& root)
{
    GString text(GetPortablePath());
    // GetRootNameLength measures the stored path, which this copy still matches before the cut.
    // "D:/dir" with "C:" becomes "/dir", then "C:/dir".
    text.Remove(0, GetRootNameLength());
    text.Insert(0, root);
    SetCrossPlatformString(text);
}

void PWin32PathNameImp::SetCrossPlatformRootPathString(const GString& root)
{
    // An empty path takes root as it is; the general case below would add a "/" to "//server".
    if (GetPortablePath().IsEmpty()) {
        SetCrossPlatformString(root);
        return;
    }
    GString text(GetPortablePath());
    text.Remove(0, GetStartPositionRelativePath());
    const int32_t n = root.GetLength();
    // With root "//server", "C:/dir" is cut to "dir", becomes "/dir" and ends as "//server/dir".
    if (n > 0 && root[n - 1] != u':' && root[n - 1] != u'/') text.Insert(0, u'/');
    text.Insert(0, root);
    SetCrossPlatformString(text);
}

GString PWin32PathNameImp::GetWin32APIPathString() const
{
    GString native;
    ConvertPortableToWin32(GetPortablePath(), native);
    const int32_t n = native.GetLength();
    if (n < cLongPathUnits) return native;
    // Windows reads a prefixed form literally: only absolute forms may have it.
    if (native[0] == u'\\' && native[1] == u'\\') {
        // One of the two leading "\" goes and the other follows the inserted text:
        // "\\server\share" becomes "\\?\UNC\server\share".
        native.Remove(0, 1);
        native.Insert(0, GString("\\\\?\\UNC"));
    } else if (native[1] == u':' && native[2] == u'\\') {
        native.Insert(0, GString("\\\\?\\"));
    }
    return native;
}

GString PWin32PathNameImp::GetCurrentFolderNative()
{
    std::unique_ptr<WCHAR[]> buffer(new WCHAR[cMaxPathUnits]);
    const DWORD length = ::GetCurrentDirectoryW(cMaxPathUnits, buffer.get());
    if (length == 0) {
        const DWORD error = ::GetLastError();
        if (error != 0) PWin32ThrowError(error);
    }
    // A result above the capacity is the size Windows would need, and the buffer then holds no
    // path to convert.
    if (length >= cMaxPathUnits) PWin32ThrowError(ERROR_FILENAME_EXCED_RANGE);
    return FromWide(buffer.get(), static_cast<int32_t>(length));
}

// ---- DI

void PWin32PathNameImp::ConvertDISpecToPortable(const GString& di, GString& portable)
{
    portable = di;
    const int32_t n = di.GetLength();
    if (n >= 1 && di[0] == u'/') {
        // A "/" is no drive letter: "//" is the portable "/" (whose DI form it is), not "/:".
        if (n >= 2 && di[1] == u'/') {
            portable.Remove(0, 1);
        } else if (n == 2 || (n >= 3 && di[2] == u'/')) {  // "/C..." is the drive C:
            // "/C/dir" loses its "/" to give "C/dir", and the ":" then goes in at 1: "C:/dir".
            portable.Remove(0, 1);
            portable.Insert(1, u':');
        } else {
            portable.Insert(0, u'/');
        }
    } else if (di == GString("./")) {
        portable.Clear();
    } else if (di == GString("../")) {
        portable = GString("..");
    }
}

void PWin32PathNameImp::ConvertPortableToDISpec(const GString& portable, GString& di)
{
    di = portable;
    const int32_t n = portable.GetLength();
    if (n == 0) {
        di = GString("./");
    } else if (portable == GString("..")) {
        di = GString("../");
    } else if (n >= 2 && portable[1] == u':') {
        di.Remove(1, 1);
        di.Insert(0, u'/');
    } else if (portable[0] == u'/') {
        // "//server" drops one "/", while "/dir" gains one to become "//dir", which keeps it apart
        // from a server name.
        if (n >= 2 && portable[1] == u'/')
            di.Remove(0, 1);
        else
            di.Insert(0, u'/');
    }
}

// ---- UNC

void PWin32PathNameImp::ConvertUNCSpecToPortable(const GString& unc, GString& portable)
{
    GString text(unc);
    text.Replace(0, u'\\', u'/');
    // The slashed text is the answer for each early return below.
    portable = text;
    GString name;
    if (!ReadComputerName(name)) return;
    GString prefix("//");
    prefix += name;
    prefix += GString("/");
    if (!GPathName(text).StartsWith(GPathName(prefix))) return;
    // For a computer named PC1 the prefix is "//PC1/", so "//PC1/C$/dir" leaves "C$/dir"; the
    // drive letter, ":" and the text from index 2 give "C:/dir".
    const GString rest = text.GetSubstring(prefix.GetLength(), -1);
    if (rest.GetLength() < 2 || rest.FindFirst(u'$', 1) != 1) return;  // not a drive's share "C$"
    portable = rest.GetSubstring(0, 1);
    portable += GString(":");
    portable += rest.GetSubstring(2, -1);
}

void PWin32PathNameImp::ConvertPortableToUNCSpec(const GString& portable, GString& unc)
{
    GPathName path(portable);
    if (path.StartsWith(GPathName("//"))) {
        unc = WithBackslashes(portable);
        return;
    }
    const GString rootName = path.GetRootName().GetNativePathString();
    if (::GetDriveTypeW(Wide(rootName)) == DRIVE_FIXED) {
        GString name;
        if (!ReadComputerName(name)) PWin32ThrowError(::GetLastError());
        GString share("//");
        share += name;
        share += GString("/");
        share += rootName.GetSubstring(0, 1);
        share += GString("$");
        // Only the root name is swapped: "C:/dir" turns into "//PC1/C$/dir" and gets its "\" in
        // the next step.
        path.SetCrossPlatformRootNameString(share);
        unc = WithBackslashes(path.GetCrossPlatformString());
        return;
    }
    const GString native = path.GetNativePathString();
    unsigned char probe[1] = {};
    DWORD size = sizeof probe;
    DWORD result = ::WNetGetUniversalNameW(Wide(native), UNIVERSAL_NAME_INFO_LEVEL, probe, &size);
    // One byte cannot hold an answer, so ERROR_MORE_DATA is the expected result, with the bytes
    // needed in size; anything else is thrown as the failure.
    if (result != ERROR_MORE_DATA) PWin32ThrowError(result);
    // Twice the reported size leaves room should the second answer be longer than the first.
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[2 * size]);
    result = ::WNetGetUniversalNameW(Wide(native), UNIVERSAL_NAME_INFO_LEVEL, buffer.get(), &size);
    if (result != 0) PWin32ThrowError(result);
    const WCHAR* name = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.get())->lpUniversalName;
    int32_t length = 0;
    while (name[length]) ++length;
    unc = FromWide(name, length);
}
