// Feeds arbitrary text to every setter of GPathName and checks every getter on what was stored.
// The first byte picks the setter, the rest is the text (one UTF-16 unit a byte, bytes from 0x80
// on standing for units beyond ASCII), and a line feed in it starts a second text for the
// operations that take one. Checked: what a setter stores is normalised (normalising it again
// gives the same), and has the root (root name and root directory) of the text it came from, so
// that no relative text becomes a drive or share path; every text form reads back through its
// setter to the same path, where the form can hold it; and the path-valued getters and the
// editing operations give normalised paths.
#include "GASCIIEncoding.h"
#include "GException.h"
#include "GPathName.h"
#include "GUnicodeEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

/// A text seen through the Windows syntax rules as it is, unnormalised.
class RawPath : public PWin32PathNameImp
{
public:
    explicit RawPath(const GString& text) : mText(text) {}
    void SetCrossPlatformString(const GString& text) override { mText = text; }
    int32_t RootLength() const { return GetStartPositionRelativePath(); }

private:
    const GString& GetPortablePath() const override { return mText; }
    void ConvertPortableToWin32(const GString& portable, GString& native) const override { native = portable; }
    void ConvertWin32ToPortable(const GString& native, GString& portable) const override { portable = native; }

    GString mText;
};

GString Units(const uint8_t* data, size_t size)
{
    std::vector<uint16_t> units;
    for (size_t i = 0; i < size; ++i) units.push_back(data[i] < 0x80 ? data[i] : uint16_t(0x100 + data[i]));
    return GString(reinterpret_cast<const unsigned char*>(units.data()), static_cast<int32_t>(2 * units.size()),
                   GUnicodeEncoding::GetInstance(), false);
}

bool IsNormalised(const GPathName& path)
{
    return GPathName(path.GetCrossPlatformString()).GetCrossPlatformString() == path.GetCrossPlatformString();
}

bool BeginsWith(const GString& text, const char* start)
{
    int32_t i = 0;
    for (; start[i] != 0; ++i)
        if (i >= text.GetLength() || text[i] != static_cast<GUniChar>(start[i])) return false;
    return true;
}

/// The stored path keeps the root of the text it was made from, character for character.
void CheckRootKept(const GString& portable, const GPathName& path)
{
    const RawPath raw(portable);
    const RawPath stored(path.GetCrossPlatformString());
    Check(raw.HasRootName() == stored.HasRootName());
    Check(raw.HasRootDirectory() == stored.HasRootDirectory());
    Check(raw.RootLength() == stored.RootLength());
    const int32_t n = raw.RootLength();
    Check(portable.GetSubstring(0, n) == path.GetCrossPlatformString().GetSubstring(0, n));
    Check(path.IsRelative() == raw.IsRelative());
}

/// Every text form of the path reads back to it, where the form can hold it.
void CheckForms(const GPathName& path)
{
    const GString& portable = path.GetCrossPlatformString();
    const bool backslash = portable.FindFirst(u'\\', 0) != -1;

    // A "\" is an ordinary character of the portable form but a separator of the native one,
    // and "//?/" reads as the long-path prefix.
    GPathName native;
    native.SetNativePathString(path.GetNativePathString());
    if (!backslash && !BeginsWith(portable, "//?/")) Check(native.GetCrossPlatformString() == portable);
    Check(path.GetLegacyPlatformString() == path.GetNativePathString());
    Check(path.GetWin32PathString() == path.GetNativePathString());
    Check(IsNormalised(native));

    GPathName machO;
    machO.SetMachOPathString(path.GetMachOPathString());
    Check(machO.GetCrossPlatformString() == portable);

    // DI has no drive-relative form ("C:x"), writes "///x" (an empty server) as "/x" does, a
    // server of one letter ("//C/x") as that drive, and the "drive" "/:" as a UNC path.
    GPathName di;
    di.SetDIPathString(path.GetDIPathString());
    const bool driveRelative = portable.GetLength() >= 2 && portable[1] == u':' &&
                               ((portable.GetLength() > 2 && !path.HasRootDirectory()) || portable[0] == u'/');
    const bool shortServer = BeginsWith(portable, "//") && path.GetCrossPlatformRootNameString().GetLength() <= 3;
    if (!driveRelative && !shortServer) Check(di.GetCrossPlatformString() == portable);
    Check(IsNormalised(di));

    GPathName cfm;
    cfm.SetCFMPathString(path.GetCFMPathString());
    Check(IsNormalised(cfm));

    // A UNC text needs nothing of Windows: it comes back as it was, unless it is this
    // computer's share of a drive ("\\PC\C$"), which becomes that drive.
    if (BeginsWith(portable, "//") && !backslash) {
        const GString unc = path.GetUNCPathString();
        GPathName back;
        back.SetUNCPathString(unc);
        Check(back.GetCrossPlatformString() == portable || back.GetCrossPlatformString()[1] == u':');
    }
    if (!path.IsRelative()) Check(BeginsWith(path.GetURLPathString(), "file://"));
    const GString api = path.GetWin32APIPathString();
    Check(api.GetLength() >= path.GetNativePathString().GetLength());
}

/// The getters agree with each other and give normalised paths.
void CheckParts(const GPathName& path)
{
    const GString leaf = path.GetLeaf();
    Check(leaf.FindFirst(u'/', 0) == -1);
    Check(path.HasLeaf() == !leaf.IsEmpty());
    const GString extension = path.GetExtension();
    if (!extension.IsEmpty()) {
        GString whole = path.GetLeafWithoutExtension();
        whole += u'.';
        whole += extension;
        Check(whole == leaf && path.HasExtension());
    }
    const GPathName parts[] = {path.GetBranch(),   path.GetMachOBranch(), path.GetRelativePath(),
                               path.GetRootName(), path.GetRootDirectory(), path.GetRootPath()};
    for (const GPathName& part : parts) Check(IsNormalised(part));
    // The part after the root is relative, whatever it looks like on its own.
    Check(path.GetRelativePath().IsRelative());
    Check(path.GetNumberOfComponents() >= 0);
    Check(path.StartsWith(path));
    GString upper(path.GetCrossPlatformString());
    upper.ToUpper();
    const GPathName shouted(upper);
    if (shouted.Equals(path)) Check(shouted.GetHash() == path.GetHash());
}

/// Editing with a second text gives a normalised path (or one of the documented exceptions).
void CheckEdits(const GPathName& path, const GString& text)
{
    GPathName edited(path);
    edited.ReplaceLeaf(text);
    Check(IsNormalised(edited));
    edited = path;
    edited.ReplaceExtension(text);
    Check(IsNormalised(edited));
    edited = path;
    edited.ReplaceLeafWithoutExtension(text);
    Check(IsNormalised(edited));
    edited = path;
    edited.SetRootName(GPathName(text));
    Check(IsNormalised(edited));
    edited = path;
    edited.SetRootPath(GPathName(text));
    Check(IsNormalised(edited));
    const GPathName other(text);
    try {
        edited = path / other;
        Check(other.IsRelative() && IsNormalised(edited));
    } catch (const GSimpleException&) {
        Check(!other.IsRelative());
    }
    try {
        Check(IsNormalised(path.GetRelativePathFrom(other)));
    } catch (const GSimpleException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GUnicodeEncoding::Initialize();
    GASCIIEncoding::SetInstance(new GASCIIEncoding);
    GUnicodeEncoding::SetInstance(new GUnicodeEncoding);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t* text = data + 1;
    size_t first = 0;
    while (first < size - 1 && text[first] != '\n') ++first;
    const GString input = Units(text, first);
    const GString second = first < size - 1 ? Units(text + first + 1, size - 2 - first) : GString();

    GPathName path;
    GString portable;  // what the setter stores before normalising
    try {
        switch (data[0] % 7) {
        case 0:
            path.SetCrossPlatformString(input);
            portable = input;
            break;
        case 1:
            path.SetNativePathString(input);
            path.ConvertNativeToPortable(input, portable);
            break;
        case 2:
            path.SetLegacyPlatformString(input);
            path.ConvertNativeToPortable(input, portable);
            break;
        case 3:
            path.SetWin32PathString(input);
            path.ConvertNativeToPortable(input, portable);
            break;
        case 4:
            path.SetMachOPathString(input);
            portable = input;
            break;
        case 5:
            path.SetDIPathString(input);
            GPathName::ConvertDISpecToPortable(input, portable);
            break;
        default:
            // The CFM text has no portable form outside the path; only normalisation is checked.
            path.SetCFMPathString(input);
            portable = path.GetCrossPlatformString();
            break;
        }
    } catch (const GSimpleException&) {
        Check(data[0] % 7 == 5 && (BeginsWith(input, "http://") || BeginsWith(input, "ftp://")));
        return 0;
    }
    Check(IsNormalised(path));
    Check(path.GetNormalizedPortablePathFrom(portable) == path.GetCrossPlatformString());
    CheckRootKept(portable, path);
    CheckForms(path);
    CheckParts(path);
    CheckEdits(path, second);
    return 0;
}
