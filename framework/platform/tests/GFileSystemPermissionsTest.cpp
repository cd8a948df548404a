/*
 * Checks the permission, writability, copying and ownership calls of GFileSystem on real files and
 * folders. The fixture records the current user's SID before each test. A test then changes rights
 * through the facade and compares two views: the raw DACL entries for that SID, and the rights the
 * facade itself reports. As user type, 8 selects the current user, 7 Everyone and 1 the owner,
 * while 2 and 4 are the group and others. Several tests skip themselves under Wine, where file
 * security behaves differently.
 */
#include "GFileSystem.h"
#include "GFileTestSupport.h"
#include "GWineTestSupport.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#undef CreateFile

namespace {

// The parts of an access control entry that the tests compare; the SID is left out because entries
// are already filtered by it.
struct Entry
{
    BYTE type;
    BYTE flags;
    DWORD mask;
};

/// Permissions and ownership through the facade, read back through the DACL itself.
class GFileSystemPermissionsTest : public GFileTestBase
{
protected:
    void SetUp() override
    {
        GFileTestBase::SetUp();
        HANDLE token = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        // A SID has no fixed length, so this first call, with no buffer, is expected to fail and
        // only reports the size that the second call needs.
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
        CloseHandle(token);
        const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        // The SID pointer leads into the local buffer, which ends with this method, so the bytes
        // themselves are copied.
        mUser.assign(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
    }

    // A failed assertion here leaves only this helper: the failure is recorded, but the calling
    // test runs on.
    void MakeFile(const GPathName& path) { ASSERT_TRUE(WriteWhole(Native(path), "x")); }
    /// The entries of the DACL that name the identifier, in order, without those inherited.
    std::vector<Entry> EntriesFor(const GPathName& path, const std::vector<BYTE>& sid)
    {
        std::vector<Entry> entries;
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        const std::u16string name = Native(path);
        EXPECT_EQ(GetNamedSecurityInfoW(W(name), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                        nullptr, &descriptor),
                  DWORD(ERROR_SUCCESS));
        // A null DACL yields an empty list instead of a crash.
        for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            EXPECT_TRUE(GetAce(dacl, i, &ace));
            // Allowed and denied entries share one layout, so this cast reads the mask and SID of
            // both; the header's type tells them apart afterwards.
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            const BYTE* aceSid = reinterpret_cast<const BYTE*>(&allowed->SidStart);
            // The lengths are compared first, so that std::equal never reads past the end of a
            // shorter SID.
            if (!(allowed->Header.AceFlags & INHERITED_ACE) && GetLengthSid(const_cast<BYTE*>(aceSid)) == sid.size() &&
                std::equal(sid.begin(), sid.end(), aceSid))
                entries.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask});
        }
        // The DACL lies inside this block, so it may be freed only once the loop has copied out
        // the values.
        LocalFree(descriptor);
        return entries;
    }
    /// The current user's rights as the facade reads them: "rwx" with "-" for a missing right.
    std::string Rights(const GPathName& path, int32_t userType)
    {
        // An exception from GetPermissions passes straight through, which lets a test wrap this
        // helper in SystemErrorOf.
        bool read = false, write = false, execute = false;
        GFileSystem::GetPermissions(path, userType, &read, &write, &execute);
        return std::string(read ? "r" : "-") + (write ? "w" : "-") + (execute ? "x" : "-");
    }

    std::vector<BYTE> mUser;
};

TEST_F(GFileSystemPermissionsTest, TheCurrentUserGetsTheExactMasksAndReadsThemBack)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps a file's DACL only as its Unix mode bits";
    // The two masks of a row share no bits and together give the full mask of the rwx row: for
    // r--, 0x120089 | 0x0D0176 = 0x1F01FF. A right that is not granted is therefore denied
    // outright, not just left out.
    const struct Row
    {
        const char* rights;
        bool read, write, execute;
        DWORD allowed, denied;  // 0: no such entry
    } rows[] = {
        {"r--", true, false, false, 0x120089, 0x0D0176},
        {"-w-", false, true, false, 0x1F0156, 0x0000A9},
        {"--x", false, false, true, 0x1200A0, 0x0D015F},
        {"rwx", true, true, true, 0x1F01FF, 0},
        {"---", false, false, false, 0, 0x1F01FF},
    };
    for (const bool folder : {false, true}) {
        // Entries set on a folder must pass on to the files and folders inside it; a file has
        // nothing to pass them to, so its flags stay 0.
        const BYTE inheritance = folder ? OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE : 0;
        for (const Row& row : rows) {
            // Each case gets its own object, such as "fr--" or "dr--", so no entries from an
            // earlier row can linger.
            const std::string leaf = std::string(folder ? "d" : "f") + row.rights;
            SCOPED_TRACE(leaf);
            if (folder) ASSERT_TRUE(GFileSystem::CreateFolder(Path(leaf)));
            else MakeFile(Path(leaf));
            GFileSystem::SetPermissions(Path(leaf), 8, row.read, row.write, row.execute);
            // Order matters: Windows evaluates entries from first to last, so the denied entry has
            // to come before the allowed one.
            std::vector<Entry> expected;
            if (row.denied) expected.push_back({ACCESS_DENIED_ACE_TYPE, inheritance, row.denied});
            if (row.allowed) expected.push_back({ACCESS_ALLOWED_ACE_TYPE, inheritance, row.allowed});
            const std::vector<Entry> entries = EntriesFor(Path(leaf), mUser);
            // This must stop the test on a mismatch, since the loop below indexes both lists by
            // the same counter.
            ASSERT_EQ(entries.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(entries[i].type, expected[i].type);
                EXPECT_EQ(entries[i].flags, expected[i].flags);
                EXPECT_EQ(entries[i].mask, expected[i].mask);
            }
            EXPECT_EQ(Rights(Path(leaf), 8), row.rights);
        }
    }
}

TEST_F(GFileSystemPermissionsTest, GroupAndOthersHaveNoWindowsEquivalent)
{
    MakeFile(Path("f.txt"));
    const std::vector<Entry> before = EntriesFor(Path("f.txt"), mUser);
    // Setting these types is accepted but changes nothing for the user, whereas reading them below
    // raises an error.
    GFileSystem::SetPermissions(Path("f.txt"), 2, false, false, false);
    GFileSystem::SetPermissions(Path("f.txt"), 4, false, false, false);
    EXPECT_EQ(EntriesFor(Path("f.txt"), mUser).size(), before.size());
    EXPECT_EQ(Rights(Path("f.txt"), 8), "rwx");
    for (const int32_t type : {2, 4, 16}) {
        SCOPED_TRACE(type);
        // The generic failure code E_FAIL does not fit a positive int32_t, hence the cast to the
        // signed type.
        EXPECT_EQ(SystemErrorOf([&] { Rights(Path("f.txt"), type); }), int32_t(0x80004005));
    }
    // A relative path fails with the facade's own exception, a missing file with the system error
    // for file not found.
    EXPECT_EQ(ExceptionIDOf([&] { GFileSystem::SetPermissions(GPathName("f.txt"), 8, true, true, true); }), 40068);
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::SetPermissions(Path("missing"), 8, true, true, true); }), 2);
}

TEST_F(GFileSystemPermissionsTest, EveryoneAndTheOwnerReadTheirEffectiveRights)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine's GetEffectiveRightsFromAclW answers every right for any trustee";
    MakeFile(Path("f.txt"));
    GFileSystem::SetPermissions(Path("f.txt"), 7, true, false, true);
    // Only Everyone was given entries, yet all three answers lose the write right, because the
    // owner and the current user belong to Everyone too.
    EXPECT_EQ(Rights(Path("f.txt"), 7), "r-x");
    EXPECT_EQ(Rights(Path("f.txt"), 1), "r-x");
    EXPECT_EQ(Rights(Path("f.txt"), 8), "r-x");
    GFileSystem::SetPermissions(Path("f.txt"), 1, true, true, true);
    // Everyone's denied entry still holds.
    EXPECT_EQ(Rights(Path("f.txt"), 1), "r-x");
}

TEST_F(GFileSystemPermissionsTest, WritableCombinesTheAttributeWithTheWriteRight)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps a file's DACL only as its Unix mode bits";
    MakeFile(Path("f.txt"));
    EXPECT_TRUE(GFileSystem::IsWritable(Path("f.txt")));
    const std::u16string name = Native(Path("f.txt"));
    ASSERT_TRUE(SetFileAttributesW(W(name), FILE_ATTRIBUTE_READONLY));
    // The DACL still grants writing here, so the attribute alone is enough to make the file
    // unwritable.
    EXPECT_FALSE(GFileSystem::IsWritable(Path("f.txt")));

    // Now both obstacles are in place, the read-only attribute and a denied write right.
    // SetWritable has to remove both and leave reading as it was, which turns "r--" into "rw-".
    GFileSystem::SetPermissions(Path("f.txt"), 8, true, false, false);
    GFileSystem::SetWritable(Path("f.txt"), true);
    EXPECT_FALSE(GetFileAttributesW(W(name)) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Rights(Path("f.txt"), 8), "rw-");
    EXPECT_TRUE(GFileSystem::IsWritable(Path("f.txt")));

    GFileSystem::SetWritable(Path("f.txt"), false);
    EXPECT_TRUE(GetFileAttributesW(W(name)) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Rights(Path("f.txt"), 8), "r--");
    EXPECT_FALSE(GFileSystem::IsWritable(Path("f.txt")));
    // Windows refuses to delete a read-only file, so the attribute is dropped before the test
    // ends.
    SetFileAttributesW(W(name), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(GFileSystemPermissionsTest, CopyingTakesTheDaclAsItIs)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps a file's DACL only as its Unix mode bits";
    MakeFile(Path("f.txt"));
    ASSERT_TRUE(GFileSystem::CreateFolder(Path("d")));
    GFileSystem::SetPermissions(Path("f.txt"), 8, true, false, false);
    GFileSystem::CopyPermissions(Path("f.txt"), Path("d"));
    const std::vector<Entry> entries = EntriesFor(Path("d"), mUser);
    ASSERT_EQ(entries.size(), 2u);
    // SetPermissions would have put inheritance flags on a folder's entries. Zero shows that the
    // file's entries were carried over unchanged, with the masks of the "r--" case.
    EXPECT_EQ(entries[0].flags, 0);
    EXPECT_EQ(entries[0].mask, DWORD(0x0D0176));
    EXPECT_EQ(entries[1].mask, DWORD(0x120089));
    EXPECT_EQ(Rights(Path("d"), 8), "r--");
}

TEST_F(GFileSystemPermissionsTest, TheCreatorIsTheOwner)
{
    if (RunsUnderWine()) GTEST_SKIP() << "Wine's CheckTokenMembership does not find the owner it reports for a file";
    MakeFile(Path("f.txt"));
    EXPECT_TRUE(GFileSystem::CheckIfOwner(Path("f.txt")));
    // The file is no link, so the alias variant has to give the same answer.
    EXPECT_TRUE(GFileSystem::CheckAliasIfOwner(Path("f.txt")));
    EXPECT_EQ(SystemErrorOf([&] { GFileSystem::CheckIfOwner(Path("missing")); }), 2);
}

} // namespace
