/*
 * Checks how GVariableMgr expands, extracts and lists %Name% variables. A subclass answers the
 * virtual getters with fixed values, so most expected texts can be written out literally, while
 * folder texts are asked of GFileSystem at run time. The tests send text through the fixture's
 * Expand, which folds success and failure into one string, and call GetVar directly where a single
 * value differs from its form in a path.
 */
#include "GVariableMgr.h"

#include "GFileSystem.h"
#include "GStringPoolTestSupport.h"
#include "GPrefTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The Windows headers map GetUserName to GetUserNameW, which would rename the member.
#undef GetUserName

namespace {

/// The product's side: a fixed clock, a user, a document and one custom variable.
class GTestVariables : public GVariableMgr
{
public:
    GTestVariables(bool friendly, VariableCategories categories) : GVariableMgr(friendly, categories) {}

    GDateTime GetCurrentDateTime() const override
    {
        GDateTime moment(false);
        // 15 March 2026, 14:30:05, one hour ahead of UTC. The %Date% row expects 2026-03-15 from
        // it.
        moment.SetFromPDFDateTime(GBuffer("D:20260315143005+01'00'"));
        return moment;
    }
    void GetUserName(GString& value) const override { value = U8(mUser); }
    void GetUserCompany(GString& value) const override { value = GString("Company"); }
    void GetCurrentDocumentName(GString& value) const override { value = U8(mDocument); }
    void GetUniqueID(GString& value) const override { value = GString("0042"); }
    bool GetCustomVariable(const GString& name, GString& value) const override
    {
        // Names arrive with their percent signs. The others go on to the base class, so an unknown
        // name such as %Dat% gets the base's answer.
        if (!(name == GString("%Project%"))) return GVariableMgr::GetCustomVariable(name, value);
        value = GString("Proj");
        return true;
    }

    // Public and read at each getter call, so a test can change them between two expansions of the
    // same object.
    std::string mUser = "Ann";
    std::string mDocument = "Report";
};

class GVariableMgrTest : public GStringPoolTestBase
{
protected:
    void SetUp() override
    {
        GStringPoolTestBase::SetUp();
        GDateTime::Initialize();
    }
    // 0 gives the desktop folder, any other number the special path -2, which the tests compare
    // with %Temp%.
    static std::string Folder(int32_t which)
    {
        GPathName folder;
        if (which == 0) GFileSystem::GetDesktopFolder(folder);
        else folder = GFileSystem::GetSpecialPath(-2);
        return Utf8(folder.GetLegacyPlatformString());
    }
    /// The expansion, or "<false>".
    static std::string Expand(const GVariableMgr& variables, const std::string& text)
    {
        // The old content shows whether a failed expansion empties its result: if it does not, the
        // answer is "<false, not emptied>", which no row expects.
        GString result("stale");
        if (!variables.ExpandVars(U8(text), result)) return result.IsEmpty() ? "<false>" : "<false, not emptied>";
        return Utf8(result);
    }
};

TEST_F(GVariableMgrTest, ExpandsVariablesPercentSignsAndFolders)
{
    GTestVariables variables(false, GVariableMgr::cAllVariables);
    const std::string desktop = Folder(0), temp = Folder(1);
    // A folder variable gets a separator only where the text brings none, so both %Desktop% rows
    // end in one backslash. An unclosed name, an unknown one or one in the wrong case fails the
    // whole text, even when plain characters precede it, as in "x%Da".
    const struct {
        const char* text;
        std::string expanded;
    } rows[] = {
        {"a%%b", "a%b"},
        {"%%", "%"},
        {"%Desktop%\\f.pdf", desktop + "\\f.pdf"},
        {"%Desktop%f.pdf", desktop + "\\f.pdf"},
        {"%Date%", "2026-03-15"},
        {"%User Name% at %User Company% #%Unique ID%", "Ann at Company #0042"},
        {"%Project%\\x", "Proj\\x"},
        {"x%Da", "<false>"},
        {"%Dat%", "<false>"},
        {"%date%", "<false>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Expand(variables, row.text), row.expanded);
    }
    GString value;
    // On failure GetVar hands back the name itself, whereas ExpandVars leaves an empty result.
    EXPECT_FALSE(variables.GetVar(GString("%Dat%"), value));
    EXPECT_EQ(Utf8(value), "%Dat%");
    EXPECT_TRUE(variables.IsPathVar(GString("%Temp%")));
    EXPECT_FALSE(variables.IsPathVar(GString("%Date%")));

    GTestVariables textOnly(false, GVariableMgr::cTextVariables);
    EXPECT_EQ(Expand(textOnly, "%Temp%"), "<false>") << "not selected: left to the custom variables";
    EXPECT_FALSE(textOnly.IsPathVar(GString("%Temp%")));
    // SelectVars replaces the selection and does not add to it: %Temp% now expands and %Date% no
    // longer does.
    textOnly.SelectVars(GVariableMgr::cPathVariables);
    EXPECT_EQ(Expand(textOnly, "%Temp%\\x"), temp + "\\x");
    EXPECT_EQ(Expand(textOnly, "%Date%"), "<false>");
}

TEST_F(GVariableMgrTest, NamesInPathsCannotLeaveTheirFolder)
{
    GTestVariables variables(false, GVariableMgr::cAllVariables);
    const std::string temp = Folder(1);
    // Separators and reserved characters each become one underscore, so "a:b*c?" keeps its length.
    // Dots stay when other characters remain, but a name that is just ".." turns into "__", as it
    // would otherwise still mean the parent folder.
    const struct {
        const char* document;
        const char* leaf;
    } rows[] = {
        {"..\\..\\Windows\\evil", ".._.._Windows_evil"},
        {"../up", ".._up"},
        {"..", "__"},
        {"a:b*c?\"<>|", "a_b_c_____"},
        {"Plain name", "Plain name"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.document);
        variables.mDocument = row.document;
        EXPECT_EQ(Expand(variables, "%Temp%\\%Current Document Name%.pdf"), temp + "\\" + row.leaf + ".pdf");
    }
    variables.mUser = "x/y";
    GString value;
    EXPECT_TRUE(variables.GetVar(GString("%User Name%"), value));
    EXPECT_EQ(Utf8(value), "x/y") << "the value itself, where no path is built";
    // ExpandVars cleans the value even when the text holds no folder variable.
    EXPECT_EQ(Expand(variables, "%User Name%"), "x_y");

    // With the friendly flag GetVar cleans the value too, which the object above left as "x/y".
    GTestVariables friendly(true, GVariableMgr::cAllVariables);
    friendly.mUser = "x/y";
    EXPECT_TRUE(friendly.GetVar(GString("%User Name%"), value));
    EXPECT_EQ(Utf8(value), "x_y");
    EXPECT_TRUE(friendly.GetVar(GString("%Time%"), value));
    EXPECT_EQ(Utf8(value).find(':'), std::string::npos) << Utf8(value);
    EXPECT_TRUE(friendly.GetVar(GString("%Temp%"), value));
    EXPECT_EQ(Utf8(value), temp) << "folders keep their separators";
}

TEST_F(GVariableMgrTest, ExtractAndListVariables)
{
    GTestVariables variables(false, GVariableMgr::cAllVariables);
    GTable<GString> names;
    // The old entry must be gone afterwards: ExtractVars empties the table before it fills it.
    names.Append(GString("old"));
    // Repeated names are kept. After the second %Date% the pair "%%" is a literal percent sign,
    // and "%Unclosed" has no end, so two names remain.
    variables.ExtractVars(U8("%Date%-x-%Date%%%%Unclosed"), names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(Utf8(names[0]), "%Date%");
    EXPECT_EQ(Utf8(names[1]), "%Date%");

    GTable<GString> all;
    variables.GetVars(all);
    EXPECT_EQ(all.GetCount(), 11);
    GDict<GString, GString> values;
    // Unlike ExtractVars, this overload adds to what is there: 11 variables and the kept entry
    // make 12.
    values.Put(GString("kept"), GString("yes"));
    variables.GetVars(values);
    EXPECT_EQ(values.GetCount(), 12);
    EXPECT_EQ(Utf8(*values.GetValuePtr(GString("%User Company%"))), "Company");
}

} // namespace
