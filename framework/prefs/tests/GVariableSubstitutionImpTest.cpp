/*
 * Checks that GVariableSubstitutionImp swaps folder prefixes for variables and back. The fixture
 * points the special paths at subfolders of its own test folder, so the results do not depend on
 * the machine. The first test runs rows through ToVariables and then FromVariables on the same
 * string, and the second changes the folders under an existing object.
 */
#include "GVariableSubstitutionImp.h"

#include "GFileStreamTestSupport.h"
#include "GFileSystem.h"
#include "GPrefTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GVariableSubstitutionImpTest : public GFileStreamTestBase
{
protected:
    void SetUp() override
    {
        GFileStreamTestBase::SetUp();
        GFileSystem::AddSpecialPath(-3, Path("common"));
        GFileSystem::AddSpecialPath(-4, Path("user"));
        GFileSystem::AddSpecialPath(-2, Path("temp"));
        // This folder lies inside the one registered as -3, so a path below it matches two
        // variables and the rows can show which one wins.
        GFileSystem::AddSpecialPath(11, Path("common/resources"));
    }
    void TearDown() override
    {
        // The special paths are process-wide, so they are taken out again before the base class
        // cleans up; otherwise later tests would see this fixture's folders.
        for (int32_t number : {-3, -4, -2, 11}) GFileSystem::RemoveSpecialPath(number);
        GFileStreamTestBase::TearDown();
    }
    /// The root's portable form, which the rows write as "@".
    std::string Root() const { return Utf8Of(mRoot.GetCrossPlatformString()); }
    // Replaces each @ by the root, in paths and stored forms alike, so rows without a match can
    // expect their own text back.
    std::string Expand(const std::string& row) const
    {
        std::string text;
        for (char c : row) text += c == '@' ? Root() : std::string(1, c);
        return text;
    }
};

TEST_F(GVariableSubstitutionImpTest, FoldersBecomeVariablesAndBack)
{
    struct Row {
        uint32_t types;
        const char* path;    // @ stands for the test folder
        const char* stored;
    };
    // The type mask decides which folders take part: with the resource folder alone, its own
    // variable is used in place of the enclosing folder's. Matching is case-sensitive, so "@/USER"
    // stays as it is.
    const Row rows[] = {
        {GVariableSubstitutionImp::cAllPathNameTypes, "@/user/a.txt", "%HarbrixUserPreferences%/a.txt"},
        {GVariableSubstitutionImp::cAllPathNameTypes, "@/temp/x;@/temp/y", "%SystemGlobalTemp%/x;%SystemGlobalTemp%/y"},
        // A folder inside an earlier pair's folder goes by the earlier variable.
        {GVariableSubstitutionImp::cAllPathNameTypes, "@/common/resources/f", "%HarbrixGlobalPreferences%/resources/f"},
        {GVariableSubstitutionImp::cResourceFolder, "@/common/resources/f", "%HarbrixResourceFolder%/f"},
        {GVariableSubstitutionImp::cAllPathNameTypes, "@/USER/a.txt", "@/USER/a.txt"},
        {GVariableSubstitutionImp::cSystemGlobalTemp, "@/user/a.txt", "@/user/a.txt"},
        {GVariableSubstitutionImp::cAllPathNameTypes, "plain", "plain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const GVariableSubstitutionImp substitution(static_cast<GVariableSubstitutionImp::PathNameTypes>(row.types));
        GString text = U8(Expand(row.path));
        substitution.ToVariables(text);
        EXPECT_EQ(Utf8Of(text), Expand(row.stored));
        // Works on the result of the first call, so each row must return to its starting text,
        // including those that were never changed.
        substitution.FromVariables(text);
        EXPECT_EQ(Utf8Of(text), Expand(row.path));
    }
}

TEST_F(GVariableSubstitutionImpTest, FoldersAreLookedUpAtEveryCallAndOnlyPathNamesAreProcessed)
{
    const GVariableSubstitutionImp substitution;
    EXPECT_TRUE(substitution.WillProcessStringTypes(GVariableSubstitution::cPathNameString));
    // 3 is accepted and 2 is not, so the type is tested as a set of bits and not compared as a
    // whole.
    EXPECT_TRUE(substitution.WillProcessStringTypes(static_cast<GVariableSubstitution::StringType>(3)));
    EXPECT_FALSE(substitution.WillProcessStringTypes(static_cast<GVariableSubstitution::StringType>(2)));

    GString text = U8("%HarbrixUserPreferences%/a");
    // The object already exists at this point, so a folder remembered by its constructor would
    // give "/user/a" here.
    GFileSystem::AddSpecialPath(-4, Path("moved"));
    substitution.FromVariables(text);
    EXPECT_EQ(Utf8Of(text), Root() + "/moved/a");

    // An empty folder is a prefix of every text, so it must be passed over or "abc" would gain a
    // variable.
    GFileSystem::AddSpecialPath(-2, GPathName());  // a temporary folder the system does not name
    text = U8("abc");
    substitution.ToVariables(text);
    EXPECT_EQ(Utf8Of(text), "abc");
}

} // namespace
