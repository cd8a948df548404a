/*
 * Checks the folder iterator against one small tree made anew for each test. A walk takes a filter
 * mask for what is reported and a descent mask for what is entered, and the two work
 * independently. WalkOf turns a walk into relative names, and InPreOrder compares these with the
 * expected names without relying on the order in which the system lists a folder. Further tests
 * cover links that lead back up the tree, empty or missing folders, and comparison of iterators.
 */
#include "GFileSystemIterator.h"
#include "GFileTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Walk = std::vector<std::string>;

/// The fixture tree (hidden entries marked h):
///   tree/a.txt  tree/h.txt(h)  tree/empty/  tree/sub/b.txt  tree/sub/deep/c.txt  tree/hsub(h)/d.txt
///   tree/link.lnk -> other/    other/o.txt
class GFileSystemIteratorTest : public GFileTestBase
{
protected:
    void SetUp() override
    {
        GFileTestBase::SetUp();
        // Parents come before their children, since CreateDirectoryW makes one level only.
        for (const char* folder : {"tree", "tree/empty", "tree/sub", "tree/sub/deep", "tree/hsub", "other"})
            ASSERT_TRUE(CreateDirectoryW(W(Native(Path(folder))), nullptr)) << folder;
        for (const char* file : {"tree/a.txt", "tree/h.txt", "tree/sub/b.txt", "tree/sub/deep/c.txt",
                                 "tree/hsub/d.txt", "other/o.txt"})
            ASSERT_TRUE(WriteWhole(Native(Path(file)), file)) << file;
        for (const char* hidden : {"tree/h.txt", "tree/hsub"})
            ASSERT_TRUE(SetFileAttributesW(W(Native(Path(hidden))), GetFileAttributesW(W(Native(Path(hidden)))) |
                                                                        FILE_ATTRIBUTE_HIDDEN));
        // The alias is named without an extension; on disk it becomes tree/link.lnk, the name the
        // walks expect.
        GFileSystem::CreateAlias(Path("tree/link"), Path("other"), GString(""));
    }

    /// The entries of a walk, relative to the test folder, in the order given.
    Walk WalkOf(const GPathName& folder, int32_t filter, int32_t descent)
    {
        Walk entries;
        for (GFileSystemIterator it(folder, filter, descent); it != GFileSystemIterator::cEnd; ++it) {
            entries.push_back(Relative(*it));
            // The fixture has about a dozen entries, so 100 is far beyond a correct walk and keeps
            // a looping one from hanging the test.
            if (entries.size() > 100) break;  // a walk that does not end
        }
        return entries;
    }

    /// The walk with each folder's entries sorted by name, the walk's own order of nesting kept:
    /// the system may list the entries of a folder in any order, but a folder comes before its
    /// content, and that content comes as one run right after it.
    static ::testing::AssertionResult InPreOrder(const Walk& walk, Walk expected)
    {
        for (size_t i = 0; i < walk.size(); ++i) {
            // The slash at the end keeps siblings apart: "tree/sub/" matches tree/sub/deep but
            // would not match a neighbour such as tree/sub2.
            const std::string prefix = walk[i] + "/";
            size_t end = i + 1;
            while (end < walk.size() && walk[end].compare(0, prefix.size(), prefix) == 0) ++end;
            // After the run has ended, no later entry may lie inside the same folder. The order
            // sub, sub/b.txt, empty, sub/deep fails here, because sub/deep comes after the run was
            // broken.
            for (size_t j = end; j < walk.size(); ++j)
                if (walk[j].compare(0, prefix.size(), prefix) == 0)
                    return ::testing::AssertionFailure() << walk[j] << " is not in the run after " << walk[i];
        }
        // Nesting is settled by now, so both lists are sorted and compared as wholes. An entry
        // reported twice still makes them differ.
        Walk sortedWalk = walk;
        std::sort(sortedWalk.begin(), sortedWalk.end());
        std::sort(expected.begin(), expected.end());
        if (sortedWalk != expected) {
            std::string text;
            for (const std::string& e : walk) text += e + " ";
            return ::testing::AssertionFailure() << "walked: " << text;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(GFileSystemIteratorTest, FilterAndDescentMasks)
{
    const char* const top[] = {"tree/a.txt", "tree/h.txt", "tree/empty", "tree/sub", "tree/hsub", "tree/link.lnk"};
    struct Row { const char* name; int32_t filter; int32_t descent; Walk expected; };
    // Masks are sums of 1 files, 2 folders, 4 links and 8 hidden: 9 reports plain and hidden
    // files, 10 enters plain and hidden folders, 6 enters folders and links. Descent 4 alone
    // reports the link's target but does not go into it, because that takes bit 2 as well.
    const std::vector<Row> rows = {
        {"everything, no descent", -1, 0, Walk(std::begin(top), std::end(top))},
        {"plain files only", 1, 0, {"tree/a.txt"}},
        {"hidden files too", 9, 0, {"tree/a.txt", "tree/h.txt"}},
        {"folders only", 2, 0, {"tree/empty", "tree/sub"}},
        {"links only", 4, 0, {"tree/link.lnk"}},
        {"into folders", -1, 2,
         {"tree/a.txt", "tree/h.txt", "tree/empty", "tree/sub", "tree/sub/b.txt", "tree/sub/deep", "tree/sub/deep/c.txt",
          "tree/hsub", "tree/link.lnk"}},
        {"into hidden folders", -1, 10,
         {"tree/a.txt", "tree/h.txt", "tree/empty", "tree/sub", "tree/sub/b.txt", "tree/sub/deep", "tree/sub/deep/c.txt",
          "tree/hsub", "tree/hsub/d.txt", "tree/link.lnk"}},
        {"files of unreported folders", 1, 2, {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deep/c.txt"}},
        {"link target, not its content", -1, 4,
         {"tree/a.txt", "tree/h.txt", "tree/empty", "tree/sub", "tree/hsub", "tree/link.lnk", "other"}},
        {"link target and its content", 7, 6,
         {"tree/a.txt", "tree/empty", "tree/sub", "tree/sub/b.txt", "tree/sub/deep", "tree/sub/deep/c.txt",
          "tree/link.lnk", "other", "other/o.txt"}},
        {"files through the link", 1, 6, {"tree/a.txt", "tree/sub/b.txt", "tree/sub/deep/c.txt", "other/o.txt"}},
        {"the link without its target folder", 4, 4, {"tree/link.lnk"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Walk walk = WalkOf(Path("tree"), r.filter, r.descent);
        EXPECT_TRUE(InPreOrder(walk, r.expected));
        // A link's target comes right after the link.
        const auto link = std::find(walk.begin(), walk.end(), "tree/link.lnk");
        const auto target = std::find(walk.begin(), walk.end(), "other");
        // Rows that leave out the link or its target have no pair to compare.
        if (link != walk.end() && target != walk.end()) {
            EXPECT_EQ(target, link + 1);
        }
    }
}

TEST_F(GFileSystemIteratorTest, EmptyMissingAndLinkedFolders)
{
    EXPECT_TRUE(GFileSystemIterator(Path("tree/empty"), -1, -1) == GFileSystemIterator::cEnd);
    EXPECT_TRUE(GFileSystemIterator(Path("missing"), -1, -1) == GFileSystemIterator::cEnd);
    // A path that runs through a file is treated like a missing folder: the walk is empty and
    // nothing is thrown.
    EXPECT_TRUE(GFileSystemIterator(Path("tree/a.txt/x"), -1, -1) == GFileSystemIterator::cEnd);
    EXPECT_FALSE(GFileSystemIterator(Path("tree/empty"), -1, -1).CurrentFileOrFolderIsValid());
    // A link as the folder: its target is walked.
    EXPECT_EQ(WalkOf(Path("tree/link.lnk"), -1, 0), Walk{"other/o.txt"});
    // A relative path is refused by the constructor itself, before any step is taken.
    EXPECT_EQ(ExceptionIDOf([] { GFileSystemIterator(GPathName("tree"), -1, 0); }), 40068);
}

TEST_F(GFileSystemIteratorTest, LinksBackUpTheTreeEndTheWalk)
{
    // One link leads to the root of the walk and the other to itself.
    GFileSystem::CreateAlias(Path("tree/sub/deep/up"), Path("tree"), GString(""));
    GFileSystem::CreateAlias(Path("tree/self"), Path("tree/self.lnk"), GString(""));
    const Walk walk = WalkOf(Path("tree"), 7, 6);
    // Each link is reported once, but tree does not appear again as the target of up.lnk, and
    // self.lnk adds no target at all.
    EXPECT_TRUE(InPreOrder(walk, {"tree/a.txt", "tree/empty", "tree/sub", "tree/sub/b.txt", "tree/sub/deep",
                                  "tree/sub/deep/c.txt", "tree/sub/deep/up.lnk", "tree/link.lnk", "other",
                                  "other/o.txt", "tree/self.lnk"}));
}

TEST_F(GFileSystemIteratorTest, IteratorsCompareByEntryAndState)
{
    // Two separate iterators over the same folder with the same masks: equality rests on where
    // they stand, not on shared state.
    GFileSystemIterator a(Path("tree"), -1, 2), b(Path("tree"), -1, 2);
    EXPECT_TRUE(a == b);
    ++a;
    EXPECT_TRUE(a != b);
    ++b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a->GetCrossPlatformString(), (*b).GetCrossPlatformString());
    while (a != GFileSystemIterator::cEnd) ++a;
    EXPECT_FALSE(a.CurrentFileOrFolderIsValid());
    // A default-constructed iterator equals the end, whichever folder the finished one had walked.
    EXPECT_TRUE(a == GFileSystemIterator());
    EXPECT_TRUE(a != b);
    ++a;  // stays at the end
    EXPECT_TRUE(a == GFileSystemIterator::cEnd);
}

} // namespace
