/*
 * Pins down the text that a path class stores and returns for given inputs, mostly by walking
 * tables of literal rows. Setters normalise what they are given, so expected values are normalised
 * portable text, with "/" between components, unless a getter for another form is called. A root
 * name such as "C:" or "//server" makes a path absolute, and many rows check that no operation
 * turns a relative path into an absolute one by accident.
 */
#include "GException.h"
#include "GPathName.h"
#include "GPlatformTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GPathNameTest : public GPlatformTestBase
{
};

TEST_F(GPathNameTest, NormalisesOnEverySet)
{
    struct Row { const char* in; const char* stored; };
    // A ".." removes the name before it and stays when there is none: in "a/../../b" the first
    // takes away "a", the second finds nothing and remains, giving "../b". The root is not
    // removed, so "C:/a/b/../.." ends at "C:/".
    const Row rows[] = {
        {"./a", "a"}, {".", ""}, {"a/..", ""}, {"./", ""},
        {"C:/a/./b/../c", "C:/a/c"}, {"a/b/", "a/b"}, {"a/../../b", "../b"},
        {"//server/share/..", "//server/"}, {"C:/a/b/../..", "C:/"},
        // Kept as they are: empty components, leading "..", roots.
        {"a//b", "a//b"}, {"../..", "../.."}, {"/..", "/.."}, {"C:/..", "C:/.."}, {"C:/", "C:/"},
        {"/", "/"}, {"//server/", "//server/"}, {"//", "//"}, {"a//..", "a//.."},
        // Every empty component goes at the end, so that a second pass finds nothing to do.
        {"a//", "a"}, {"C:/a//", "C:/a"}, {"a/b///", "a/b"}, {"C://", "C://"}, {"C:///", "C://"},
        // A backslash is an ordinary character of the portable form.
        {"a\\..", "a\\.."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(Text(GPathName(r.in)), r.stored);
        GPathName set;
        set.SetCrossPlatformString(GString(r.in));
        EXPECT_EQ(Text(set), r.stored);
        EXPECT_EQ(Text(set.GetNormalizedPortablePathFrom(GString(r.in))), r.stored);
    }
}

TEST_F(GPathNameTest, NormalisingKeepsTheRootAndIsIdempotent)
{
    // What the removals bring together never becomes a root: a "." stays in front of it (or at
    // the end, against a final ":").
    struct Row { const char* in; const char* stored; };
    // Taking "a/.." out of "a/../C:/Windows" would leave "C:/Windows", an absolute path made from
    // a relative one; the "./" in front prevents that. In "x/b:/" the trailing "/" cannot simply
    // go, as a final ":" would read as a volume name, so "/." is kept behind it.
    const Row rows[] = {
        {"a/../C:/Windows", "./C:/Windows"}, {"./C:/x", "./C:/x"}, {"./C:.", "./C:."}, {"./C:", "./C:"},
        {"a/..///server/share", ".///server/share"}, {"a/..//x", ".//x"}, {"/./", "/"},
        {"/a/..//server/x", "/.//server/x"}, {"/a/../:x", "/./:x"}, {"C:a/..//x", "C:.//x"},
        {"x/b:/.", "x/b:/."}, {"x/b:/", "x/b:/."}, {"a/../b:/", "./b:/."}, {"/a/../b:/.", "/b:/."},
        {"a/../C:b", "./C:b"}, {"a/../..", ".."}, {"./a:b/..", ""},
        // Roots that were there stay as they are.
        {"C:./x", "C:x"}, {"//server/./x", "//server/x"}, {"C:/./C:/x", "C:/C:/x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        const GPathName once(r.in);
        EXPECT_EQ(Text(once), r.stored);
        EXPECT_EQ(Text(GPathName(once.GetCrossPlatformString())), r.stored);
        GPathName raw;
        raw.SetMachOPathString(GString(r.in));
        // Relative means without a root name and nothing more, so the "/" stored for "/./" is
        // relative although it has a root directory.
        EXPECT_EQ(raw.IsRelative(), !GPathName(r.stored).HasRootName());
    }
    EXPECT_TRUE(GPathName("a/../C:/Windows").IsRelative());
    EXPECT_FALSE(GPathName("a/../C:/Windows").HasRootDirectory());
    GPathName native;
    native.SetNativePathString(GString("a\\..\\C:\\Windows"));
    EXPECT_EQ(Text(native), "./C:/Windows");
    EXPECT_EQ(Text(native.GetNativePathString()), ".\\C:\\Windows");
}

TEST_F(GPathNameTest, RootLeafAndBranchOfEachShape)
{
    struct Row
    {
        const char* path;
        const char* rootName;
        const char* rootDirectory;
        const char* leaf;
        const char* branch;
        bool relative;
        bool hasBranch;
        int32_t components;
    };
    // The "/" after a root name belongs to the root: the branch of "C:/dir" is "C:/", and a bare
    // root is its own branch. "C:a" has no root directory, so its branch is "C:" with no slash
    // added. Components are counted after the root, which makes "//server/share/a" two.
    const Row rows[] = {
        {"C:/dir/a.txt", "C:", "/", "a.txt", "C:/dir", false, true, 2},
        {"C:/dir", "C:", "/", "dir", "C:/", false, true, 1},
        {"C:/", "C:", "/", "", "C:/", false, true, 0},
        {"C:a", "C:", "", "a", "C:", false, true, 1},
        {"C:", "C:", "", "", "C:", false, true, 0},
        {"//server/share/a", "//server", "/", "a", "//server/share", false, true, 2},
        {"//server/share", "//server", "/", "share", "//server/", false, true, 1},
        {"//server", "//server", "", "", "//server", false, true, 0},
        {"/dir/a", "", "/", "a", "/dir", true, true, 2},
        {"/a", "", "/", "a", "/", true, true, 1},
        {"dir/a", "", "", "a", "dir", true, true, 2},
        {"a", "", "", "a", "", true, false, 1},
        {"Volume:", "Volume:", "", "", "Volume:", false, true, 0},
        {"", "", "", "", "", true, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        const GPathName path(r.path);
        EXPECT_EQ(Text(path.GetCrossPlatformRootNameString()), r.rootName);
        EXPECT_EQ(Text(path.GetRootName()), r.rootName);
        EXPECT_EQ(Text(path.GetCrossPlatformRootDirectoryString()), r.rootDirectory);
        // Asks whether the expected text is non-empty. That equivalence fails for "//", which has
        // a test of its own.
        EXPECT_EQ(path.HasRootName(), *r.rootName != 0);
        EXPECT_EQ(path.HasRootDirectory(), *r.rootDirectory != 0);
        EXPECT_EQ(Text(path.GetRootPath()), std::string(r.rootName) + r.rootDirectory);
        EXPECT_EQ(Text(path.GetLeaf()), r.leaf);
        EXPECT_EQ(path.HasLeaf(), *r.leaf != 0);
        EXPECT_EQ(Text(path.GetBranch()), r.branch);
        EXPECT_EQ(path.IsRelative(), r.relative);
        EXPECT_EQ(path.HasBranch(), r.hasBranch);
        EXPECT_EQ(path.GetNumberOfComponents(), r.components);
    }
}

TEST_F(GPathNameTest, TheEmptyPath)
{
    const GPathName empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.IsRelative());
    EXPECT_FALSE(empty.HasRootPath());
    EXPECT_EQ(Text(empty.GetNativePathString()), ".");
    EXPECT_TRUE(GPathName::cEmptyPathName.IsEmpty());
    EXPECT_EQ(empty, GPathName::cEmptyPathName);

    GPathName path("C:/a");
    path.Clear();
    EXPECT_TRUE(path.IsEmpty());
}

// HasRootName cannot be answered by looking for root name text: "//" has a root name with no
// characters, followed by a root directory.
TEST_F(GPathNameTest, TwoSlashesHaveARootNameOfLengthZero)
{
    const GPathName path("//");
    EXPECT_TRUE(path.HasRootName());
    EXPECT_EQ(Text(path.GetCrossPlatformRootNameString()), "");
    EXPECT_TRUE(path.HasRootDirectory());
    EXPECT_FALSE(path.HasLeaf());
}

TEST_F(GPathNameTest, ComponentCountEndsOnAKeptTrailingSeparator)
{
    // Normalisation keeps the second "/" of "C://", whose branch is itself.
    struct Row { const char* path; int32_t components; };
    // Separators at the end or between names add no component: "C:/a//b//" is stored as "C:/a//b"
    // and counts "a" and "b", so 2.
    const Row rows[] = {{"C://", 0},        {"C:///", 0}, {"C:/a//", 1}, {"a//", 1},
                        {"C:/a//b//", 2},   {"//server/share//", 1},   {"/a//", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(GPathName(r.path).GetNumberOfComponents(), r.components);
    }
}

TEST_F(GPathNameTest, MachOBranchFollowsTheLastSlashOnly)
{
    struct Row { const char* path; const char* branch; };
    // Root names play no part here: "//server" is cut at its second slash and gives "/", and "C:a"
    // has no slash and gives an empty text, where GetBranch returns "//server" and "C:". A slash
    // that belongs to the root stays, as in "C:/a".
    const Row rows[] = {{"//server", "/"}, {"C:/a/b", "C:/a"}, {"C:/a", "C:/"}, {"a", ""},
                        {"C:/", "C:/"}, {"", ""}, {"/a", "/"}, {"C:a", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(Text(GPathName(r.path).GetMachOBranch()), r.branch);
    }
}

TEST_F(GPathNameTest, RelativePartAfterTheRoot)
{
    EXPECT_EQ(Text(GPathName("C:/a/b").GetRelativePath()), "a/b");
    EXPECT_EQ(Text(GPathName("//server/share/a").GetRelativePath()), "share/a");
    EXPECT_EQ(Text(GPathName("C:/").GetRelativePath()), "");
    EXPECT_EQ(Text(GPathName("a/b").GetRelativePath()), "a/b");
    // The part after "/" that reads as a drive on its own stays relative.
    EXPECT_EQ(Text(GPathName("/C:/x").GetRelativePath()), "./C:/x");
    // Only "C:" is left after the root, and it needs both guards: "./" against reading it as a
    // drive and "/." against the final ":". With "sh/" in front, as in the next line, the second
    // is enough.
    EXPECT_EQ(Text(GPathName("//srv/C:").GetRelativePath()), "./C:/.");
    EXPECT_EQ(Text(GPathName("//srv/sh/C:").GetRelativePath()), "sh/C:/.");
    EXPECT_EQ(Text(GPathName("//srv/C:/x").GetRelativePath()), "./C:/x");
    EXPECT_TRUE(GPathName("//srv/C:/x").GetRelativePath().IsRelative());
}

TEST_F(GPathNameTest, ExtensionsOfLeaves)
{
    struct Row { const char* path; const char* extension; const char* withoutExtension; bool hasExtension; };
    // The last dot of the leaf divides it, so "a.tar.gz" gives "a.tar" and "gz". A leading dot as
    // in ".profile" starts no extension. "a." has an extension of length zero: HasExtension is
    // true though the text is empty, so the text alone cannot tell it from "a".
    const Row rows[] = {
        {"C:/d/a.tar.gz", "gz", "a.tar", true}, {"C:/d/.profile", "", ".profile", false},
        {"a.", "", "a", true}, {"a", "", "a", false}, {"a.b.c", "c", "a.b", true},
        {"C:/", "", "", false}, {"dir.x/a", "", "a", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        const GPathName path(r.path);
        EXPECT_EQ(Text(path.GetExtension()), r.extension);
        EXPECT_EQ(Text(path.GetLeafWithoutExtension()), r.withoutExtension);
        EXPECT_EQ(path.HasExtension(), r.hasExtension);
    }
}

TEST_F(GPathNameTest, ReplacesLeavesAndExtensions)
{
    struct Row
    {
        const char* path;
        const char* name;
        const char* leaf;
        const char* extension;
        const char* withoutExtension;
    };
    // The last three columns are the results of replacing the leaf, the extension and the leaf
    // without extension by the same name. A path with no leaf, such as "C:/", gains one from the
    // first and third calls but is left alone by the second. ".cfg" has no extension, so the new
    // one is added behind it.
    const Row rows[] = {
        {"C:/dir/a.txt", "b", "C:/dir/b", "C:/dir/a.b", "C:/dir/b.txt"},
        {"/a", "b", "/b", "/a.b", "/b"},
        {"a", "b", "b", "a.b", "b"},
        {"C:/", "b", "C:/b", "C:/", "C:/b"},
        {"", "b", "b", "", "b"},
        // The leaf of a drive-relative path follows the ":" directly, which stays.
        {"C:a.txt", "b", "C:b", "C:a.b", "C:b.txt"},
        {"a.", "b", "b", "a.b", "b"},
        {".cfg", "b", "b", ".cfg.b", "b"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        GPathName leaf(r.path);
        leaf.ReplaceLeaf(GString(r.name));
        EXPECT_EQ(Text(leaf), r.leaf);
        GPathName extension(r.path);
        extension.ReplaceExtension(GString(r.name));
        EXPECT_EQ(Text(extension), r.extension);
        GPathName without(r.path);
        without.ReplaceLeafWithoutExtension(GString(r.name));
        EXPECT_EQ(Text(without), r.withoutExtension);
    }

    GPathName native("C:/dir/a");
    native.ReplaceLeaf(GString("x\\y"));  // the new name is in native form
    EXPECT_EQ(Text(native), "C:/dir/x/y");
    GPathName empty("a.txt");
    // An empty extension still writes its dot, so "a.txt" becomes "a." and not "a".
    empty.ReplaceExtension(GString());
    EXPECT_EQ(Text(empty), "a.");
    // What is left is stored normalised, as by every setter.
    struct Normalised { const char* path; const char* name; const char* result; };
    const Normalised normalised[] = {{"a", ".\\x", "x"}, {"a", "b\\", "b"}, {"dir//a", "", "dir"}, {"a", "x\\..", ""}};
    for (const Normalised& r : normalised) {
        SCOPED_TRACE(std::string(r.path) + " with " + r.name);
        GPathName path(r.path);
        path.ReplaceLeaf(GString(r.name));
        EXPECT_EQ(Text(path), r.result);
    }
}

TEST_F(GPathNameTest, JoinsRelativePaths)
{
    struct Row { const char* left; const char* right; const char* joined; };
    // A separator is put between the sides even if the right one begins with "/", so "C:/a" and
    // "/x" give "C:/a//x"; after "C:/" none is added. The joined text is normalised as a whole,
    // which lets "../c" remove the "b" of the left side.
    const Row rows[] = {
        {"C:/a", "b/c", "C:/a/b/c"}, {"C:/", "b", "C:/b"}, {"C:/a", "/x", "C:/a//x"},
        {"", "a/./b/", "a/b"}, {"C:/a", "", "C:/a"}, {"C:/a/b", "../c", "C:/a/c"}, {"a", "..", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.left) + " + " + r.right);
        EXPECT_EQ(Text(GPathName(r.left) / GPathName(r.right)), r.joined);
        GPathName path(r.left);
        path /= GPathName(r.right);
        EXPECT_EQ(Text(path), r.joined);
    }
    for (const char* absolute : {"D:/x", "//server/x", "D:"}) {
        SCOPED_TRACE(absolute);
        GPathName path("C:/a");
        EXPECT_EQ(ExceptionIDOf([&] { path /= GPathName(absolute); }), 40066);
        // A refused join has no partial effect: after the exception the left path is as it was.
        EXPECT_EQ(Text(path), "C:/a");
        EXPECT_EQ(ExceptionIDOf([&] { (void)(GPathName("C:/a") / GPathName(absolute)); }), 40066);
    }
}

TEST_F(GPathNameTest, RelativePathFromABase)
{
    struct Row { const char* path; const char* base; const char* relative; };
    // The common leading components, compared without case, are dropped, and each component left
    // in the base becomes a "..". For "C:/a/b/c" from "C:/a/x" the common part is "C:/a", "x"
    // gives one "..", and "b/c" follows.
    const Row rows[] = {
        {"C:/a/b/c", "C:/a/x", "../b/c"}, {"C:/A/b", "c:/a", "b"}, {"C:/a", "C:/a", ""},
        {"C:/a", "C:/a/b/c", "../.."}, {"//srv/sh/a", "//SRV/sh/b/c", "../../a"}, {"/a/b", "/a", "b"},
        {"C:/a//b", "C:/a", "b"}, {"C:/a/C:/x", "C:/a", "./C:/x"}, {"C:/a/b:", "C:/a", "./b:/."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " from " + r.base);
        EXPECT_EQ(Text(GPathName(r.path).GetRelativePathFrom(GPathName(r.base))), r.relative);
    }
    // Two different roots throw 40033; a relative path against an absolute one, in either order,
    // throws 40067.
    EXPECT_EQ(ExceptionIDOf([] { GPathName("C:/a").GetRelativePathFrom(GPathName("D:/a")); }), 40033);
    EXPECT_EQ(ExceptionIDOf([] { GPathName("a/b").GetRelativePathFrom(GPathName("C:/")); }), 40067);
    EXPECT_EQ(ExceptionIDOf([] { GPathName("C:/").GetRelativePathFrom(GPathName("a/b")); }), 40067);
}

TEST_F(GPathNameTest, StartsWithWholeComponents)
{
    struct Row { const char* path; const char* prefix; bool starts; };
    // A match must end at a component border, so "C:/a" is no prefix of "C:/ab". The empty path is
    // a prefix of itself but not of "a".
    const Row rows[] = {
        {"C:/a/b", "C:/a", true}, {"C:/a/b", "C:/", true}, {"C:/ab", "C:/a", false},
        {"C:/Temp/x", "c:/temp", true}, {"C:/Temp2", "C:/Temp", false}, {"C:/A", "c:/a", true},
        {"C:/a", "C:/a/b", false}, {"", "", true}, {"a", "", false}, {"//srv/sh", "//", true},
        {"C:/a", "//", false}, {"/dir", "//", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.path) + " with " + r.prefix);
        EXPECT_EQ(GPathName(r.path).StartsWith(GPathName(r.prefix)), r.starts);
    }
}

TEST_F(GPathNameTest, EqualityAndHashIgnoreCase)
{
    const GPathName upper("C:/Dir/File.TXT");
    const GPathName lower("c:/dir/file.txt");
    EXPECT_TRUE(upper == lower);
    EXPECT_FALSE(upper != lower);
    EXPECT_TRUE(upper.Equals(lower));
    // Paths that compare equal must hash equal, or lookups in a hash table would miss them; the
    // hash therefore has to ignore case as the comparison does.
    EXPECT_EQ(upper.GetHash(), lower.GetHash());
    EXPECT_NE(GPathName("C:/a"), GPathName("C:/b"));
    EXPECT_NE(GPathName("C:/a").GetHash(), GPathName("C:/b").GetHash());
    // The stored case is the caller's.
    EXPECT_EQ(Text(upper), "C:/Dir/File.TXT");

    GPathName copy(upper);
    EXPECT_EQ(Text(copy), "C:/Dir/File.TXT");
    copy = GPathName("x");
    EXPECT_EQ(Text(copy), "x");
    EXPECT_EQ(Text(upper), "C:/Dir/File.TXT");
}

TEST_F(GPathNameTest, WindowsForms)
{
    struct Row { const char* native; const char* portable; const char* back; };
    // The long-path prefix is stripped on the way in and not put back: "\\?\UNC\srv\sh\x" returns
    // as "\\srv\sh\x". Both kinds of slash are accepted as separators, so "C:/mixed\forms" comes
    // back with backslashes throughout.
    const Row rows[] = {
        {"C:\\dir\\..\\x", "C:/x", "C:\\x"},
        {"\\\\?\\C:\\dir", "C:/dir", "C:\\dir"},
        {"\\\\?\\UNC\\srv\\sh\\x", "//srv/sh/x", "\\\\srv\\sh\\x"},
        {"\\\\server\\share", "//server/share", "\\\\server\\share"},
        {"dir\\a\\", "dir/a", "dir\\a"},
        {"C:/mixed\\forms", "C:/mixed/forms", "C:\\mixed\\forms"},
        {"", "", "."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.native);
        GPathName path;
        path.SetNativePathString(GString(r.native));
        EXPECT_EQ(Text(path), r.portable);
        EXPECT_EQ(Text(path.GetNativePathString()), r.back);
        EXPECT_EQ(Text(path.GetWin32PathString()), r.back);
        EXPECT_EQ(Text(path.GetLegacyPlatformString()), r.back);
        GPathName win32;
        win32.SetWin32PathString(GString(r.native));
        EXPECT_EQ(win32, path);
        GPathName legacy;
        legacy.SetLegacyPlatformString(GString(r.native));
        EXPECT_EQ(legacy, path);
    }
}

TEST_F(GPathNameTest, DIForms)
{
    // Both directions: the portable form, its DI form.
    struct Row { const char* portable; const char* di; };
    // A single letter after the first "/" is read as a drive, as in "/C", and a longer name as a
    // server, as in "/xy". A portable path that begins with one "/" gets a second, so "/C" becomes
    // "//C" and cannot be taken for the drive.
    const Row rows[] = {
        {"C:/dir", "/C/dir"}, {"C:", "/C"}, {"//server/share", "/server/share"}, {"", "./"},
        {"..", "../"}, {"/dir", "//dir"}, {"a/b", "a/b"},
        // "//" is the DI form of "/", not a drive named "/".
        {"/", "//"}, {"//xy", "/xy"}, {"/C", "//C"}, {"./C:/x", "./C:/x"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.portable);
        EXPECT_EQ(Text(GPathName(r.portable).GetDIPathString()), r.di);
        GPathName path("stale");
        path.SetDIPathString(GString(r.di));
        EXPECT_EQ(Text(path), r.portable);
    }
    GPathName path("C:/a");
    EXPECT_EQ(ExceptionIDOf([&] { path.SetDIPathString(GString("http://host/a")); }), 40090);
    EXPECT_EQ(ExceptionIDOf([&] { path.SetDIPathString(GString("ftp://host/a")); }), 40090);
    EXPECT_EQ(Text(path), "C:/a");
    // Only an exact, case-sensitive start counts.
    path.SetDIPathString(GString("HTTP://x"));
    EXPECT_EQ(Text(path), "HTTP://x");
    path.SetDIPathString(GString("a/http://x"));
    EXPECT_EQ(Text(path), "a/http://x");
}

TEST_F(GPathNameTest, URLsOfAbsolutePaths)
{
    struct Row { const char* path; const char* url; };
    const Row rows[] = {
        {"C:/My Files/a.pdf", "file:///C:/My%20Files/a.pdf"},
        {"C:/a b.pdf", "file:///C:/a%20b.pdf"},
        {"//server/share/a", "file:////server/share/a"},
        {"C:/100%/#", "file:///C:/100%/#"},  // nothing but spaces is escaped
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(Text(GPathName(r.path).GetURLPathString()), r.url);
    }
}

TEST_F(GPathNameTest, ClassicMacForms)
{
    struct Row { const char* portable; const char* cfm; };
    // The separator becomes ":" and a ":" inside a name becomes "/", so "a:b/c" turns into
    // ":a/b:c". A relative path of several components starts with ":", while a single name does
    // not.
    const Row toCFM[] = {
        {"a/b", ":a:b"}, {"..", "::"}, {"../a", "::a"}, {"a", "a"}, {"a:b/c", ":a/b:c"},
        {"/Volumes/Disk/a", "/Volumes/Disk:a"}, {"/", "/:"}, {"", ""},
    };
    for (const Row& r : toCFM) {
        SCOPED_TRACE(r.portable);
        EXPECT_EQ(Text(GPathName(r.portable).GetCFMPathString()), r.cfm);
    }
    // Not simply the first table reversed: "Disk:a:b", with no leading ":", starts at a volume and
    // reads as "Disk/a/b", while a relative "a/b" is written ":a:b".
    const Row fromCFM[] = {
        {"a/b", ":a:b"}, {"..", "::"}, {"../a", "::a"}, {"a", "a"}, {"Disk/a/b", "Disk:a:b"},
        {"a:b/c", ":a/b:c"}, {"", ""},
    };
    for (const Row& r : fromCFM) {
        SCOPED_TRACE(r.cfm);
        GPathName path("stale");
        path.SetCFMPathString(GString(r.cfm));
        EXPECT_EQ(Text(path), r.portable);
    }
}

TEST_F(GPathNameTest, MachOFormIsThePortableText)
{
    GPathName path;
    path.SetMachOPathString(GString("/Users/x/./a/"));
    EXPECT_EQ(Text(path), "/Users/x/a");
    EXPECT_EQ(Text(path.GetMachOPathString()), "/Users/x/a");
}

TEST_F(GPathNameTest, ReplacesRoots)
{
    struct Row { const char* path; const char* root; const char* result; };
    // The whole old root, name and directory, goes before the new one is put in front, so
    // "C:/dir/a" with "D:/x" keeps "dir/a" and gives "D:/x/dir/a". No slash is added after a bare
    // "C:", which leaves the drive-relative "C:dir/a".
    const Row rootPaths[] = {
        {"dir/a", "C:", "C:dir/a"}, {"dir/a", "C:/", "C:/dir/a"}, {"C:/dir/a", "D:/x", "D:/x/dir/a"},
        {"", "C:/", "C:/"}, {"/dir", "//srv/sh", "//srv/sh/dir"}, {"C:/a", "", "a"},
        // A volume name that begins with "/" is all root: nothing of it is left.
        {"/Disk:", "", ""}, {"/Disk:", "D:/", "D:/"},
    };
    for (const Row& r : rootPaths) {
        SCOPED_TRACE(std::string(r.path) + " with " + r.root);
        GPathName text(r.path);
        text.SetCrossPlatformRootPathString(GString(r.root));
        EXPECT_EQ(Text(text), r.result);
        GPathName path(r.path);
        path.SetRootPath(GPathName(r.root));
        EXPECT_EQ(Text(path), r.result);
    }
    // Only the name changes here and the root directory stays: "C:/a" with an empty name gives
    // "/a", where replacing the root path gave "a".
    const Row rootNames[] = {
        {"C:/a", "D:", "D:/a"}, {"//srv/sh/a", "E:", "E:/sh/a"}, {"a", "C:", "C:a"}, {"C:/a", "", "/a"},
    };
    for (const Row& r : rootNames) {
        SCOPED_TRACE(std::string(r.path) + " with " + r.root);
        GPathName text(r.path);
        text.SetCrossPlatformRootNameString(GString(r.root));
        EXPECT_EQ(Text(text), r.result);
        GPathName path(r.path);
        path.SetRootName(GPathName(r.root));
        EXPECT_EQ(Text(path), r.result);
    }
}

TEST_F(GPathNameTest, ValidFileNames)
{
    struct Row { int32_t platforms; const char* in; const char* out; };
    // The first column is a set of bits, each with its own forbidden characters: 1 replaces ":", 2
    // replaces "/", and 3 replaces both, while 0 changes nothing. Each forbidden character becomes
    // one underscore, so the length stays the same.
    const Row rows[] = {
        {4, "a:b/c?d", "a_b_c_d"}, {4, "\\*?\"<>|", "_______"}, {1, "a:b/c", "a_b/c"},
        {2, "a:b/c", "a:b_c"}, {8, "a:b/c", "a:b_c"}, {0, "a:b/c?", "a:b/c?"}, {3, "a:b/c?", "a_b_c?"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        GString name(r.in);
        GPathName::CreateValidFileName(name, r.platforms, u'_');
        EXPECT_EQ(Text(name), r.out);
    }
}

} // namespace
