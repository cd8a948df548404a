// plugin/tests/GPackageTestSupport.h - Parcelon packages made at test start by our own zip writer
// (native build only, like the zip layer).
#ifndef PLUGIN_TESTS_GPACKAGETESTSUPPORT_H
#define PLUGIN_TESTS_GPACKAGETESTSUPPORT_H

#include "GRegistryTestSupport.h"
#include "ZipArchiver.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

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

#endif // PLUGIN_TESTS_GPACKAGETESTSUPPORT_H
