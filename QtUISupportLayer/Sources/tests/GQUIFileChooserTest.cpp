// QtUISupportLayer/Sources/tests/GQUIFileChooserTest.cpp - filter texts of file types, and the
// choosers' dialogs answered as a user would.
#include "GQUIFileChooser.h"

#include "GFileType.h"
#include "GQtTestSupport.h"
#include "GStringPoolSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/// Registered once: types whose user IDs are theirs alone.
const GFileType* Type(const char* descriptor, const char* extension, int32_t userID)
{
    if (!GFileType::GetFromUserID(userID))
        GFileType::AddFileType(GString(descriptor), GString(extension), GBuffer("????"), GBuffer("????"), userID);
    return GFileType::GetFromUserID(userID);
}

class GQUIFileChooserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static const GStringPoolDataStruct rows[] = {{2021, "All Files"}};
        GStringPoolSupport::AddStringPoolData(GBuffer("enUS"), "WinAnsiEncoding", rows, 1, false);
    }
};

TEST_F(GQUIFileChooserTest, FiltersGroupExtensionsByDescriptor)
{
    const GFileType* pdf = Type("Portable Documents", "pdf", 94001);
    const GFileType* ai = Type("Portable Documents", "ai", 94002);
    const GFileType* jpg = Type("Images", "jpg", 94003);
    const GFileType* tif = Type("Images", "tif", 94004);
    const GFileType* txt = Type("Text", "txt", 94005);

    struct Case { std::vector<const GFileType*> types; QStringList entries; };
    const Case cases[] = {
        {{}, {}},
        {{pdf}, {"Portable Documents (*.pdf)"}},
        {{pdf, jpg, ai}, {"Portable Documents (*.pdf *.ai)", "Images (*.jpg)"}},
        {{tif, txt, jpg, txt}, {"Images (*.tif *.jpg)", "Text (*.txt *.txt)"}},
        {{ai, nullptr, pdf}, {"Portable Documents (*.ai *.pdf)"}},
    };
    for (const Case& c : cases) {
        GTable<const GFileType*> types;
        for (const GFileType* type : c.types) types.Append(type);
        QString filter = QStringLiteral("left over");
        GQUISupport::BuildFileFilter(types, filter);
        QStringList entries = filter.split(QStringLiteral(";;"));
        // The all-files entry comes last; the groups in the dictionary's order before it.
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(QStringLiteral("All Files(*.*)"), entries.takeLast()) << filter.toStdString();
        QStringList expected = c.entries;
        std::sort(entries.begin(), entries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, entries) << filter.toStdString();
    }
}

TEST_F(GQUIFileChooserTest, ExtensionsAndNativePaths)
{
    struct Case { const char* path; bool extension; };
    const Case cases[] = {{"C:/a/b.pdf", true}, {"C:/a.b/c", false}, {"a.", false}, {".profile", false}, {"x.tar.gz", true}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(c.extension, GQUISupport::HasExtension(GString(c.path))) << c.path;
    GPathName path("C:/old");
    GQUISupport::SetNativePath(GString("C:\\dir\\file.txt"), path);
    EXPECT_EQ(GString("C:/dir/file.txt"), path.GetCrossPlatformString());
}

} // namespace
