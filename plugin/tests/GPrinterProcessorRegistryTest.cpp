/*
 * Checks the printer-processor registry and the free functions built on it against a real
 * preference file at the registry path. Most tests first write a hand-made UTF-16 text there, then
 * list, look up, change or remove entries, and read the outcome back through a newly made registry
 * or as raw text through the preference layer. The raw route matters because it also shows damaged
 * values and keys that the registry's own calls pass over. The later tests run a second process
 * that writes the same file, and replace the file with cut or unreadable bytes.
 */
#include "GPrinterProcessorRegistry.h"

#include "GChildProcessTestSupport.h"
#include "GException.h"
#include "GPluginTestSupport.h"
#include "GPrefSharedFileModule.h"
#include "GRegistryTestSupport.h"
#include "GUnicodeEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The registry as the printer processor writes it, by hand: each value is an entry's dictionary
// text, escaped inside the preference text. Damage of the kinds another writer leaves: a value
// that is no dictionary, one cut short, one that is empty.
const char* const cGolden = R"(#BEGINPREFS

"PrinterProcessorRegistry"
#BEGINDICT
"k-full" "#BEGINDICT\n\"ActorName\" \"Full\"\n\"ApplicationPath\" \"C:/Parcelons/Full/Full.exe\"\n\"ContextFilePath\" \"C:/Parcelons/Full/full.pkg\"\n\"IsVirtualPrinter\" \"true\"\n\"IsPlugin\" \"true\"\n\"PDFSettings\" \"Press Quality\"\n\"ParcelonName\" \"Full Parcelon\"\n\"ParcelonIconPath\" \"C:/Parcelons/Full/icon.png\"\n\"Vendor\" \"kept\"\n#ENDDICT\n"
"k-off" "#BEGINDICT\n\"ActorName\" \"Off\"\n\"IsPlugin\" \"false\"\n\"ContextFilePath\" \"C:/Parcelons/off.pkg\"\n#ENDDICT\n"
"k-caps" "#BEGINDICT\n\"ActorName\" \"Caps\"\n\"IsPlugin\" \"TRUE\"\n#ENDDICT\n"
"NoActor" "#BEGINDICT\n\"IsPlugin\" \"true\"\n\"PDFSettings\" \"Smallest\"\n#ENDDICT\n"
"k-bad" "not a dictionary"
"k-cut" "#BEGINDICT\n\"ActorName\" \"Cut\"\n\"IsPlugin\" \"tr"
"k-none" ""
"k-dup1" "#BEGINDICT\n\"ActorName\" \"Dup\"\n\"IsPlugin\" \"true\"\n\"PDFSettings\" \"One\"\n#ENDDICT\n"
"k-dup2" "#BEGINDICT\n\"ActorName\" \"Dup\"\n\"IsPlugin\" \"true\"\n\"PDFSettings\" \"Two\"\n#ENDDICT\n"
"k-empty" "#BEGINDICT\n\"ActorName\" \"EmptySettings\"\n\"IsPlugin\" \"true\"\n\"PDFSettings\" \"\"\n#ENDDICT\n"
"k-nocontext" "#BEGINDICT\n\"ActorName\" \"NoContext\"\n\"IsPlugin\" \"true\"\n#ENDDICT\n"
"k-unicode" "#BEGINDICT\n\"ActorName\" \"Zürich Ω\"\n\"IsPlugin\" \"true\"\n#ENDDICT\n"
#ENDDICT

#ENDPREFS
)";

// Puts the names in a fixed order, so that tests can compare whole lists without relying on the
// order the registry returns. Duplicates stay in. The sort is by UTF-8 byte, so "Zürich Ω" comes
// after the names compared with it here.
std::vector<std::string> Sorted(const GTable<GString>& names)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < names.GetCount(); ++i) out.push_back(Utf8Of(names[i]));
    std::sort(out.begin(), out.end());
    return out;
}

/// The group as the file holds it now, read by the preference layer alone.
GDict<GBuffer, GString> FileEntries()
{
    // The values come back as unparsed dictionary texts, damaged ones included. The result is a
    // copy taken now: a test that changes the registry must call this again to see the change.
    GPrefSharedFileModule file(GPrinterProcessorRegistry::GetRegistryPath(), GUnicodeEncoding::GetInstance());
    GDict<GBuffer, GString> entries;
    file.GetGroupPreferences(GBuffer("PrinterProcessorRegistry"), entries);
    return entries;
}

class GPrinterProcessorRegistryTest : public GRegistryTestBase
{
protected:
    // Replaces the whole registry file, so it goes before the first registry call of a test. The
    // byte-order mark is written in front of the text.
    void WriteGolden() { WriteBytes(GPrinterProcessorRegistry::GetRegistryPath(), Utf16WithMark(cGolden)); }
};

// The plug-in flag is set so that ListPluginParcelons offers the entry until a test clears it. The
// fields not set here keep the entry's defaults.
GPrinterProcessorEntry SampleEntry(const char* package)
{
    GPrinterProcessorEntry entry;
    entry.mApplicationPath = GPathName("C:/Apps/p.exe");
    entry.mContextFilePath = GPathName(package);
    entry.mIsPlugin = true;
    entry.mPDFSettings = "High Quality";
    entry.mParcelonName = "Sample";
    return entry;
}

} // namespace

TEST_F(GPrinterProcessorRegistryTest, GoldenFileListsExactlyItsPluginParcelonsOnce)
{
    WriteGolden();
    GTable<GString> names;
    ASSERT_TRUE(ListPluginParcelons(names));
    // Of the twelve values three cannot be read (k-bad, k-cut, k-none), which leaves nine. "Off"
    // and "Caps" drop out because their IsPlugin is not exactly "true", and the two "Dup" entries
    // count once: six names. "NoActor" has no ActorName and is listed under its key.
    EXPECT_EQ((std::vector<std::string>{"Dup", "EmptySettings", "Full", "NoActor", "NoContext", "Zürich Ω"}),
              Sorted(names));

    GPrinterProcessorRegistry registry;
    GTable<GString> all;
    ASSERT_TRUE(registry.ListNames(all));
    // The damaged values are passed over; the duplicate name is listed for each of its entries.
    EXPECT_EQ((std::vector<std::string>{"Caps", "Dup", "Dup", "EmptySettings", "Full", "NoActor", "NoContext", "Off",
                                        "Zürich Ω"}),
              Sorted(all));
}

TEST_F(GPrinterProcessorRegistryTest, GetFillsEveryFieldAndDefaultsTheMissingOnes)
{
    WriteGolden();
    GPrinterProcessorRegistry registry;
    GPrinterProcessorEntry full;
    ASSERT_TRUE(registry.Get("Full", full));
    EXPECT_EQ("C:/Parcelons/Full/Full.exe", Utf8Of(full.mApplicationPath));
    EXPECT_EQ("C:/Parcelons/Full/full.pkg", Utf8Of(full.mContextFilePath));
    EXPECT_EQ("C:/Parcelons/Full/icon.png", Utf8Of(full.mParcelonIconPath));
    EXPECT_TRUE(full.mIsVirtualPrinter);
    EXPECT_TRUE(full.mIsPlugin);
    EXPECT_EQ("Press Quality", Utf8Of(full.mPDFSettings));
    EXPECT_EQ("Full Parcelon", Utf8Of(full.mParcelonName));

    GPrinterProcessorEntry byKey;
    // The dictionary key finds the same entry as the ActorName "Full" does.
    ASSERT_TRUE(registry.Get("k-full", byKey));
    EXPECT_EQ("Press Quality", Utf8Of(byKey.mPDFSettings));

    GPrinterProcessorEntry noContext;
    ASSERT_TRUE(registry.Get("NoContext", noContext));
    EXPECT_TRUE(noContext.mContextFilePath.IsEmpty());
    EXPECT_FALSE(noContext.mIsVirtualPrinter);

    GPrinterProcessorEntry caps;
    ASSERT_TRUE(registry.Get("Caps", caps));
    // The file says "TRUE"; the flag is compared with its case, so this reads as false.
    EXPECT_FALSE(caps.mIsPlugin);

    GPrinterProcessorEntry none;
    // The value of k-cut still holds a whole ActorName, but a dictionary cut before its end is
    // refused as a whole, so the name finds nothing.
    EXPECT_FALSE(registry.Get("Cut", none));
    EXPECT_FALSE(registry.Get("k-bad", none));
    EXPECT_FALSE(registry.Get("full", none));  // names compare exactly
    EXPECT_TRUE(registry.Get(U8("Zürich Ω"), none));
}

TEST_F(GPrinterProcessorRegistryTest, DisplayNameIsThePDFSettingsOrTheKey)
{
    WriteGolden();
    // A start value that no entry has, so that a call which leaves its output alone can be told
    // from one that writes it.
    GString text("unchanged");
    EXPECT_TRUE(GetParcelonDisplayName("Full", text));
    EXPECT_EQ("Press Quality", Utf8Of(text));
    EXPECT_TRUE(GetParcelonDisplayName("EmptySettings", text));
    // PDFSettings is present but empty, which counts the same as missing: the name passed in is
    // the fallback, not the dictionary key "k-empty".
    EXPECT_EQ("EmptySettings", Utf8Of(text));
    // Set again because the successful calls above wrote to it; the two failing calls below must
    // leave it as it is.
    text = "unchanged";
    EXPECT_FALSE(GetParcelonDisplayName("", text));
    EXPECT_FALSE(GetParcelonDisplayName("Nobody", text));
    EXPECT_EQ("unchanged", Utf8Of(text));
}

TEST_F(GPrinterProcessorRegistryTest, RemoveFromListKeepsTheEntryAndEveryUnknownKey)
{
    WriteGolden();
    const GDict<GBuffer, GString> before = FileEntries();
    EXPECT_FALSE(RemoveParcelonFromList(""));
    EXPECT_FALSE(RemoveParcelonFromList("Nobody"));
    ASSERT_TRUE(RemoveParcelonFromList("Full"));

    GTable<GString> names;
    ListPluginParcelons(names);
    const std::vector<std::string> offered = Sorted(names);
    EXPECT_EQ(0, std::count(offered.begin(), offered.end(), "Full"));
    GPrinterProcessorEntry entry;
    // A new registry object, so the cleared flag is seen as stored in the file and not as state
    // kept by another object.
    ASSERT_TRUE(GPrinterProcessorRegistry().Get("Full", entry));
    EXPECT_FALSE(entry.mIsPlugin);
    EXPECT_EQ("Press Quality", Utf8Of(entry.mPDFSettings));

    const GDict<GBuffer, GString> after = FileEntries();
    const std::string full = Utf8Of(*after.GetValuePtr(GBuffer("k-full")));
    EXPECT_NE(std::string::npos, full.find("\"IsPlugin\" \"false\"")) << full;
    // Vendor is not among the entry fields these tests read, so only the raw text can show that
    // the change kept it.
    EXPECT_NE(std::string::npos, full.find("\"Vendor\" \"kept\"")) << full;
    // Every other entry, the damaged ones included, is as it was.
    EXPECT_EQ(before.GetCount(), after.GetCount());
    // Equal counts, together with every old key being found again, prove that no key was lost and
    // none was added.
    GDictIterator<GBuffer, GString> it(before);
    const GBuffer* key;
    const GString* value;
    while (it.Next(key, value)) {
        if (*key == GBuffer("k-full")) continue;
        // Must stop the test on a missing key, as the next line dereferences the pointer.
        ASSERT_TRUE(after.GetValuePtr(*key));
        EXPECT_EQ(Utf8Of(*value), Utf8Of(*after.GetValuePtr(*key)));
    }
}

TEST_F(GPrinterProcessorRegistryTest, DuplicateNamesActOnOneEntryOnly)
{
    WriteGolden();
    GPrinterProcessorRegistry registry;
    GPrinterProcessorEntry first;
    ASSERT_TRUE(registry.Get("Dup", first));
    // Starts from the stored entry so that the update differs from it in PDFSettings alone.
    GPrinterProcessorEntry changed = first;
    changed.mPDFSettings = "Changed";
    ASSERT_TRUE(registry.Update("Dup", changed));
    GDict<GBuffer, GString> entries = FileEntries();
    const std::string one = Utf8Of(*entries.GetValuePtr(GBuffer("k-dup1")));
    const std::string two = Utf8Of(*entries.GetValuePtr(GBuffer("k-dup2")));
    // The sum is 1 only when exactly one of the two texts changed: 0 would mean the update was
    // lost, 2 that it hit both. Which of the two it is stays open.
    EXPECT_EQ(1, int(one.find("Changed") != std::string::npos) + int(two.find("Changed") != std::string::npos));

    ASSERT_TRUE(registry.Remove("Dup"));
    entries = FileEntries();
    // Again exactly one of the pair may be gone. It need not be the one that was updated.
    EXPECT_EQ(1, int(entries.GetValuePtr(GBuffer("k-dup1")) != nullptr) +
                     int(entries.GetValuePtr(GBuffer("k-dup2")) != nullptr));
}

TEST_F(GPrinterProcessorRegistryTest, AddUpdateRemoveAndClear)
{
    GPrinterProcessorRegistry registry;
    GTable<GString> names;
    EXPECT_FALSE(registry.ListNames(names));  // no file yet
    ASSERT_TRUE(registry.Add("A", SampleEntry("C:/p/a.pkg")));
    ASSERT_TRUE(registry.Add("B", SampleEntry("C:/p/b.pkg")));
    const GDict<GBuffer, GString> entries = FileEntries();
    ASSERT_EQ(2, entries.GetCount());
    GDictIterator<GBuffer, GString> it(entries);
    const GBuffer* key;
    const GString* value;
    while (it.Next(key, value)) EXPECT_EQ(32, key->GetLength());  // unique-ID hex keys

    GPrinterProcessorEntry b;
    ASSERT_TRUE(GPrinterProcessorRegistry().Get("B", b));
    EXPECT_EQ("C:/p/b.pkg", Utf8Of(b.mContextFilePath));
    EXPECT_EQ("Sample", Utf8Of(b.mParcelonName));

    // Despite the variable's name the entry stays "B"; only its context file path differs from the
    // one added before.
    GPrinterProcessorEntry renamed = SampleEntry("C:/p/c.pkg");
    // Update does not create an entry for a name it cannot find.
    EXPECT_FALSE(registry.Update("Nobody", renamed));
    ASSERT_TRUE(registry.Update("B", renamed));
    GPrinterProcessorEntry c;
    EXPECT_TRUE(GPrinterProcessorRegistry().Get("B", c));
    EXPECT_EQ("C:/p/c.pkg", Utf8Of(c.mContextFilePath));

    EXPECT_FALSE(registry.Remove("Nobody"));
    ASSERT_TRUE(registry.Remove("A"));
    ASSERT_TRUE(GPrinterProcessorRegistry().ListNames(names));
    EXPECT_EQ(std::vector<std::string>{"B"}, Sorted(names));

    registry.Clear();
    EXPECT_FALSE(GPrinterProcessorRegistry().ListNames(names));
    // The table still held "B" from the listing above, so a count of 0 shows that a failed
    // ListNames also empties its output.
    EXPECT_EQ(0, names.GetCount());
}

// A change reads the file again under the exclusive hold and writes only its own entry, so a
// printer processor's entries written meanwhile are never lost.
TEST_F(GPrinterProcessorRegistryTest, SecondProcessAddingWhileThisOneRemovesLosesNothing)
{
    constexpr int cCount = 25;
    {
        GPrinterProcessorRegistry registry;
        for (int i = 0; i < cCount; ++i) registry.Add(U8("p-" + std::to_string(i)), SampleEntry("C:/p/p.pkg"));
    }
    // From here both processes write the same file at once: the child adds c-0 to c-24 while the
    // loop below works through p-0 to p-24.
    GChildProcess writer(G_REGISTRY_HELPER_PATH, {"add", "c", std::to_string(cCount)});
    for (int i = 0; i < cCount; ++i) {
        const GString name = U8("p-" + std::to_string(i));
        // Odd numbers are removed and even ones only taken off the plug-in list, so both kinds of
        // change compete with the other process: 12 removals and 13 flag changes.
        if (i % 2)
            EXPECT_TRUE(GPrinterProcessorRegistry().Remove(name)) << i;
        else
            EXPECT_TRUE(RemoveParcelonFromList(name)) << i;
    }
    // Waits for the child to end. Listing before that could miss entries it had yet to add.
    ASSERT_EQ(0u, writer.Finish());

    GTable<GString> all;
    GPrinterProcessorRegistry().ListNames(all);
    const std::vector<std::string> names = Sorted(all);
    GTable<GString> offered;
    ListPluginParcelons(offered);
    const std::vector<std::string> plugins = Sorted(offered);
    // For example, p-3 was removed and is in neither list, p-4 is still in the full list but no
    // longer offered, and c-3 and c-4 are in both. A lost write by either process breaks one of
    // these counts.
    for (int i = 0; i < cCount; ++i) {
        const std::string c = "c-" + std::to_string(i);
        const std::string p = "p-" + std::to_string(i);
        EXPECT_EQ(1, std::count(names.begin(), names.end(), c)) << c;
        EXPECT_EQ(1, std::count(plugins.begin(), plugins.end(), c)) << c;
        EXPECT_EQ(i % 2 ? 0 : 1, std::count(names.begin(), names.end(), p)) << p;
        EXPECT_EQ(0, std::count(plugins.begin(), plugins.end(), p)) << p;
    }
}

TEST_F(GPrinterProcessorRegistryTest, CacheNumberIsTheFirstFolderBelowTheCache)
{
    GPathName cache = GFileSystem::GetSpecialPath(53);
    cache /= GPathName("Parcelon/Cache");
    struct Case {
        const char* relative;
        int32_t number;
    };
    // The number may be the last part of the path ("12"). A first folder that is no number gives
    // 0, and so does a path that leaves the cache through "..", even with a number further down.
    for (const Case& c : {Case{"7/job.pdf", 7}, Case{"12", 12}, Case{"abc/x", 0}, Case{"../Other/3/x", 0}}) {
        GPathName path = cache;
        path /= GPathName(c.relative);
        EXPECT_EQ(c.number, GetParcelonCacheNumber(path)) << c.relative;
    }
    // The cache folder itself has nothing below it, so it has no number. Paths outside the cache
    // and relative paths give the same 0, which therefore means "none".
    EXPECT_EQ(0, GetParcelonCacheNumber(cache));
    EXPECT_EQ(0, GetParcelonCacheNumber(GPathName("Q:/Elsewhere/7/x")));
    EXPECT_EQ(0, GetParcelonCacheNumber(GPathName("relative/7")));
}

// A registry file that another writer damaged reads as far as it is whole, and a change writes
// a sound file; bytes that are no text at all are never overwritten: a change throws the
// preference layer's error and leaves the file to its writer.
TEST_F(GPrinterProcessorRegistryTest, DamagedFilesReadAsFarAsTheyAreWhole)
{
    // The first case searches for k-dup1 in UTF-16, with the two bytes of the mark taken off the
    // search text, and cuts 5 bytes into the match: after two whole characters and half of the
    // third.
    const std::string golden = Utf16WithMark(cGolden);
    const struct {
        const char* name;
        // A string with its own length, because the contents hold NUL bytes that would end a plain
        // C string early.
        std::string bytes;
        bool changeable;
    } cases[] = {{"cut in a value", golden.substr(0, golden.find(Utf16WithMark("k-dup1").substr(2)) + 5), true},
                 {"odd length", golden.substr(0, golden.size() - 1), true},
                 {"mark only", "\xFF\xFE", true},
                 {"empty", "", true},
                 {"no text", std::string("\x00\xff\x13#BEGINDICT\"\"\"\\", 14), false}};
    for (const auto& c : cases) {
        const GPathName path = GPrinterProcessorRegistry::GetRegistryPath();
        WriteBytes(path, c.bytes);
        GTable<GString> names;
        // The result is not checked, since it may differ by case; what counts is that listing a
        // damaged file does not throw.
        ListPluginParcelons(names);
        GPrinterProcessorEntry entry;
        EXPECT_FALSE(GPrinterProcessorRegistry().Get("New", entry)) << c.name;
        if (!c.changeable) {
            // Reading these bytes above just found nothing, but a change has to write, and it
            // throws instead of replacing what it cannot read.
            EXPECT_THROW(GPrinterProcessorRegistry().Add("New", SampleEntry("C:/p/n.pkg")), GException) << c.name;
            std::string bytes;
            ASSERT_TRUE(ReadWholeFile(Utf8Of(path.GetNativePathString()), bytes));
            EXPECT_EQ(c.bytes, bytes) << c.name;
            // Kept as it was, the file would refuse every later test's registrations too.
            GFileSystem::RemoveFile(path);
            continue;
        }
        // Each step uses a registry object of its own, so the added entry has to pass through the
        // file to be found and then removed.
        EXPECT_TRUE(GPrinterProcessorRegistry().Add("New", SampleEntry("C:/p/n.pkg"))) << c.name;
        EXPECT_TRUE(GPrinterProcessorRegistry().Get("New", entry)) << c.name;
        EXPECT_TRUE(GPrinterProcessorRegistry().Remove("New")) << c.name;
    }
}
