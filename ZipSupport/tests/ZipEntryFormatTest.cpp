// Tests of the entry format: the permission bits of the external attributes.
#include "ZipEntryFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(ZipEntryFormatTest, UnixPermissionBitsMapBothWays)
{
    struct Row { uint32_t attributes; QFile::Permissions permissions; };
    const Row rows[] = {
        {0x01000000u, QFile::ReadOwner}, {0x00800000u, QFile::WriteOwner}, {0x00400000u, QFile::ExeOwner},
        {0x00200000u, QFile::ReadGroup}, {0x00100000u, QFile::WriteGroup}, {0x00080000u, QFile::ExeGroup},
        {0x00040000u, QFile::ReadOther}, {0x00020000u, QFile::WriteOther}, {0x00010000u, QFile::ExeOther},
        {0x81ED0010u, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther},   // 0100755 with the folder bit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attributes);
        EXPECT_EQ(Harbrix::ZipEntryFormat::PermissionsFromAttributes(row.attributes), row.permissions);
        EXPECT_EQ(Harbrix::ZipEntryFormat::AttributesFromPermissions(row.permissions), row.attributes & 0x01FF0000u);
    }
    // The User permissions of Qt never come from an entry.
    EXPECT_EQ(Harbrix::ZipEntryFormat::AttributesFromPermissions(QFile::ReadUser | QFile::WriteUser), 0u);
}

} // namespace
