// plugin/tests/GPackageTestSupport.h - Parcelon packages made at test start by our own zip writer,
// the fixture packages, and what reads leave on disk, seen through the host paths of the
// stand-in's drives (native build only, like the zip layer).
#ifndef PLUGIN_TESTS_GPACKAGETESTSUPPORT_H
#define PLUGIN_TESTS_GPACKAGETESTSUPPORT_H

#include "GFileSystem.h"
#include "GRegistryTestSupport.h"
#include "GUnicodeEncoding.h"
#include "ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <w32host.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

/// Entry names and contents, in the order they are written.
using GEntries = std::vector<std::pair<std::string, std::string>>;

/// Writes the package file at `package` (a host path), each entry with its parent folders'
/// entries first; the contents pass through the scratch file `source`. The package's path as the
/// framework names it.
inline GPathName MakeTestPackage(const QString& package, const QString& source, const GEntries& entries,
                                 const char* password)
{
    Harbrix::ZipArchiver writer(package);
    EXPECT_TRUE(writer.StartWriting(false, QString::fromLatin1(password), 6));
    for (const auto& entry : entries) {
        QFile file(source);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(entry.second.data(), qint64(entry.second.size()));
        file.close();
        EXPECT_TRUE(writer.AddFileWithFolders(source, QString::fromStdString(entry.first)));
    }
    EXPECT_TRUE(writer.FinishWriting());
    GPathName path;
    path.SetNativePathString(U8("Z:" + package.toStdString()));
    return path;
}

/// The host file that the stand-in's path names.
inline std::string TestHostPath(const GPathName& path)
{
    const GBuffer units = path.GetNativePathString().GetBuffer(GUnicodeEncoding::GetInstance());
    return W32HostPath(std::u16string(reinterpret_cast<const char16_t*>(units.GetPtr()), size_t(units.GetLength() / 2)).c_str());
}

/// A file of tests/data, through the drive that shows the host's root.
inline GPathName TestFixturePath(const char* leaf)
{
    GPathName path;
    path.SetNativePathString(U8(std::string("Z:") + PLUGIN_TEST_DATA + "/" + leaf));
    return path;
}

/// The fixture "zip-full.pkg" with the first data byte of its settings entry flipped, written at
/// `package` (a host path): it opens and lists, and the entry fails its inflation or CRC check.
inline GPathName MakeDamagedTestPackage(const QString& package)
{
    QFile source(QString::fromStdString(TestHostPath(TestFixturePath("zip-full.pkg"))));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const QByteArray name("PrinterFiles/Press Quality.joboptions");
    const int at = bytes.indexOf(name);  // the local header's name comes first
    EXPECT_GT(at, 30);
    if (at > 30) {
        const int extra = uint8_t(bytes[at - 2]) | (uint8_t(bytes[at - 1]) << 8);
        const int data = at + name.size() + extra + 12;  // past the encryption header
        bytes[data] = char(bytes[data] ^ 0x5A);
    }
    QFile file(package);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    GPathName path;
    path.SetNativePathString(U8("Z:" + package.toStdString()));
    return path;
}

/// The file's bytes; "<missing>" when it cannot be read.
inline std::string TestFileContents(const GPathName& path)
{
    QFile file(QString::fromStdString(TestHostPath(path)));
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

/// The names in a folder, of the kinds asked for.
inline std::set<std::string> TestFolderEntries(const GPathName& folder, QDir::Filters filters)
{
    const QDir dir(QString::fromStdString(TestHostPath(folder)));
    std::set<std::string> names;
    for (const QString& name : dir.entryList(filters | QDir::NoDotAndDotDot)) names.insert(name.toStdString());
    return names;
}

/// The folders in the temporary folder: what the reads made and left.
inline std::set<std::string> TestTempFolders()
{
    return TestFolderEntries(GFileSystem::GetSpecialPath(-2), QDir::Dirs);
}

#endif // PLUGIN_TESTS_GPACKAGETESTSUPPORT_H
