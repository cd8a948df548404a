/*
 * Checks the security attributes that PWin32ObjectSecurity hands out: a non-inheritable descriptor
 * whose access list holds two full-access entries, the current user's and the system account's.
 * The helpers build the two expected SIDs as byte vectors, and the test copies each entry's SID
 * into the same form, so the lists compare by value and in order, user first.
 */
#include "win32/PWin32ObjectSecurity.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> SidBytes(PSID sid)
{
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

std::vector<unsigned char> CurrentUserSid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    // Fails on purpose: with no buffer, the call just stores the needed size.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, user.data(), size, &size));
    CloseHandle(token);
    // The SID lies inside the local buffer, so its bytes are copied out before that buffer goes.
    return SidBytes(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
}

std::vector<unsigned char> SystemSid()
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 1, 18, 0, 0, 0, 0, 0, 0, 0, &sid));
    std::vector<unsigned char> bytes = SidBytes(sid);
    FreeSid(sid);
    return bytes;
}

TEST(PWin32ObjectSecurityTest, OnlyTheUserAndTheSystemAccountGetAccess)
{
    PWin32ObjectSecurity security;
    const auto* attributes = static_cast<const SECURITY_ATTRIBUTES*>(security.GetAttributes());
    ASSERT_NE(nullptr, attributes);
    EXPECT_EQ(sizeof(SECURITY_ATTRIBUTES), attributes->nLength);
    EXPECT_FALSE(attributes->bInheritHandle);
    const auto* descriptor = static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor);
    ASSERT_NE(nullptr, descriptor);
    // Reading the field directly holds for an absolute descriptor, where it is a pointer, not an
    // offset.
    PACL dacl = descriptor->Dacl;
    ASSERT_NE(nullptr, dacl);  // a null DACL would let everyone in
    ASSERT_EQ(2, dacl->AceCount);
    std::vector<std::vector<unsigned char>> granted;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, &entry));
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        EXPECT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
        EXPECT_EQ(static_cast<ACCESS_MASK>(GENERIC_ALL), ace->Mask);
        granted.push_back(SidBytes(const_cast<DWORD*>(&ace->SidStart)));
    }
    EXPECT_EQ((std::vector<std::vector<unsigned char>>{CurrentUserSid(), SystemSid()}), granted);
}

} // namespace
