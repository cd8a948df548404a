// Preference files that cannot be read, or read only with damage, in both file modules: nothing of
// them is written over unseen.
#include "GPrefFileModule.h"
#include "GPrefSharedFileModule.h"

#include "GException.h"
#include "GFileStreamTestSupport.h"
#include "GFileSystem.h"
#include "GPrefTestSupport.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Lets the tests run the same cases on both file modules through the common GPrefModule interface.
class GPrefUnreadFileTest : public GFileStreamTestBase
{
protected:
    /// One of the two file modules on the path.
    static std::unique_ptr<GPrefModule> Open(bool shared, const GPathName& path, const GEncoding* encoding)
    {
        if (shared) return std::make_unique<GPrefSharedFileModule>(path, encoding);
        return std::make_unique<GPrefFileModule>(path, encoding);
    }
};

// One group with a single entry of value "1", in the form the reader expects. The names are not
// escaped, so they must hold no quotes or backslashes.
std::string Group(const std::string& name, const std::string& key)
{
    return "\"" + name + "\"\r\n#BEGINDICT\r\n\"" + key + "\" \"1\"\r\n#ENDDICT\r\n";
}

// A mark at the start of the file overrules the encoding given to the module, and a doubled mark
// of the same kind is skipped as well. Otherwise the begin marker would not be recognised and the
// file would count as unreadable.
TEST_F(GPrefUnreadFileTest, AByteOrderMarkDecidesTheEncodingInBothModules)
{
    const std::string text = "#BEGINPREFS\r\n" + Group("a", "k") + Group("b", "k") + "#ENDPREFS\r\n";
    struct Row { const char* name; std::string bytes; const GEncoding* encoding; };
    const Row rows[] = {
        {"UTF-8 mark, UTF-16 module", "\xEF\xBB\xBF" + text, GUnicodeEncoding::GetInstance()},
        {"two UTF-8 marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + text, GUTF8Encoding::GetInstance()},
        {"UTF-16LE, UTF-8 module", Utf16LE(text), GUTF8Encoding::GetInstance()},
        {"two UTF-16LE marks", "\xFF\xFE" + Utf16LE(text), GUnicodeEncoding::GetInstance()},
    };
    for (bool shared : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (shared ? ", shared" : ", plain"));
            const GPathName path = Path("marks.uprefs");
            SetContents(path, row.bytes);
            std::unique_ptr<GPrefModule> module = Open(shared, path, row.encoding);
            EXPECT_EQ(Describe(*module), "a{k=1} b{k=1}");
            module->Set(B("c"), B("k"), U8("1"));
            // Writes the file in the module's own encoding, so reading it again must give the two
            // old groups as well as the new one.
            module->FlushPrefs();
            EXPECT_EQ(Describe(*Open(shared, path, row.encoding)), "a{k=1} b{k=1} c{k=1}");
            // A foreign or doubled mark is no damage, so no copy of the original is put aside.
            EXPECT_FALSE(GFileSystem::FileExists(Path("marks.uprefs.damaged")));
        }
    }
}

TEST_F(GPrefUnreadFileTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    std::string many = "#BEGINPREFS\r\n";
    // With 76 groups in the file, writing over it from a module that failed to read it would be a
    // plain loss.
    for (int i = 0; i < 76; ++i) many += Group("g" + std::to_string(i), "k");
    many += "#ENDPREFS\r\n";
    struct Row { const char* name; std::string bytes; bool unshared; };
    // In the last row the UTF-8 mark comes first and settles the encoding, so the UTF-16 bytes
    // after it do not read as preference text.
    const Row rows[] = {
        {"held unshared by another handle", many, true},
        {"no preference text", "not preferences", false},
        {"a UTF-8 mark before a UTF-16LE one", "\xEF\xBB\xBF" + Utf16LE(many), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const GPathName path = Path("user.uprefs");
        SetContents(path, row.bytes);
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (row.unshared) {
            // A share mode of zero makes Windows refuse other opens while the handle lives, so the
            // module meets a file that exists but cannot be read.
            holder = CreateFileW(W(Native(path)), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        }
        // The constructor does not throw on an unreadable file. The module looks empty but
        // remembers the failure, and the flush refuses to write even though it has a change to
        // save.
        GPrefFileModule module(path, GUTF8Encoding::GetInstance());
        module.Set(B("new"), B("k"), U8("1"));
        EXPECT_THROW(module.FlushPrefs(), GException);
        EXPECT_TRUE(module.IsDirty());
        // Closed before the comparison, since Contents could not open the file either while it is
        // held.
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EXPECT_EQ(Contents(path), row.bytes);
        if (row.unshared) {
            // Once readable, a fresh read lets the module write again, with every key.
            module.Refresh();
            // Refresh dropped the pending change along with the old state, so it has to be made
            // again. The 76 groups read now and the new one make 77.
            module.Set(B("new"), B("k"), U8("1"));
            module.FlushPrefs();
            GTable<GBuffer> names;
            GPrefFileModule(path, GUTF8Encoding::GetInstance()).GetGroupNames(names);
            EXPECT_EQ(names.GetCount(), 77);
        }
    }
    // The shared module reads again before it writes: a file it cannot read stays as it is.
    const GPathName path = Path("shared.uprefs");
    // No file exists yet, so the module starts empty and without a failed read. The unreadable
    // text appears only afterwards, and the flush has to notice it by itself.
    GPrefSharedFileModule shared(path, GUTF8Encoding::GetInstance());
    shared.Set(B("new"), B("k"), U8("1"));
    SetContents(path, "not preferences");
    EXPECT_THROW(shared.FlushPrefs(), GException);
    EXPECT_EQ(Contents(path), "not preferences");
}

TEST_F(GPrefUnreadFileTest, ADamagedGroupCostsOnlyItselfAndTheOriginalIsKept)
{
    const std::string before = "#BEGINPREFS\r\n" + Group("first", "k");
    const std::string after = Group("last", "k") + "#ENDPREFS\r\n";
    struct Row { const char* name; std::string bytes; const char* groups; };
    // The damaged group is dropped whole, even where one of its entries was complete, such as "k"
    // in the cut file. Reading must pick up again at the next group: with #ENDDICT missing, "last"
    // is the name of a group and not a key of "bad", and an unterminated quote must not swallow
    // the lines after it.
    const Row rows[] = {
        {"a missing #ENDDICT", before + "\"bad\"\r\n#BEGINDICT\r\n\"k\" \"1\"\r\n" + after, "first{k=1} last{k=1}"},
        {"a key without a value", before + "\"bad\"\r\n#BEGINDICT\r\n\"k\"\r\n#ENDDICT\r\n" + after,
         "first{k=1} last{k=1}"},
        {"an unterminated quote", before + "\"bad\"\r\n#BEGINDICT\r\n\"k\" \"1\r\n#ENDDICT\r\n" + after,
         "first{k=1} last{k=1}"},
        {"a file cut mid-dictionary", before + Group("second", "k") + "\"cut\"\r\n#BEGINDICT\r\n\"k\" \"1\"\r\n\"j",
         "first{k=1} second{k=1}"},
    };
    for (bool shared : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (shared ? ", shared" : ", plain"));
            const GPathName path = Path("damaged.uprefs");
            const GPathName kept = Path("damaged.uprefs.damaged");
            // A copy from earlier damage is already there, and the flush has to replace it with
            // the bytes of the present file.
            SetContents(kept, "an older copy");
            SetContents(path, row.bytes);
            std::unique_ptr<GPrefModule> module = Open(shared, path, GUTF8Encoding::GetInstance());
            EXPECT_EQ(Describe(*module), row.groups);
            module->Set(B("added"), B("k"), U8("1"));
            // Unlike a file that cannot be read at all, a damaged one may be written over, because
            // its original bytes go to the copy.
            module->FlushPrefs();
            EXPECT_EQ(Describe(*Open(shared, path, GUTF8Encoding::GetInstance())),
                      std::string("added{k=1} ") + row.groups);
            EXPECT_EQ(Contents(kept), row.bytes) << "the newest damaged original";
            // The file is whole now: a second write keeps no copy of it.
            GFileSystem::RemoveFile(kept);
            std::unique_ptr<GPrefModule> again = Open(shared, path, GUTF8Encoding::GetInstance());
            again->Set(B("added"), B("k"), U8("2"));
            again->FlushPrefs();
            EXPECT_FALSE(GFileSystem::FileExists(kept));
        }
    }
}

} // namespace
