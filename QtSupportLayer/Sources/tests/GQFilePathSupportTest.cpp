// Tests of the paths Qt opens for framework paths: what one side makes, the other finds.
#include "GQFilePathSupport.h"

#include "GFileSystem.h"
#include "GQtTestSupport.h"
#include "GUTF8Encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(GQFilePathSupportTest, FilesMadeOnEitherSideAreFoundOnTheOther)
{
    // The blank and the accented letters, given as UTF-8 bytes, show that names cross in the right
    // encoding.
    const GPathName folder(GString("C:/Qt Paths/d\xC3\xA9j\xC3\xA0", GUTF8Encoding::GetInstance(), true));
    // Clears what an interrupted run may have left. The result is ignored, since usually there is
    // nothing to remove.
    GFileSystem::TryToRemoveFolder(folder, -1, 0);
    ASSERT_TRUE(GFileSystem::CreateFolder(folder));
    const QString host = GQFilePathSupport::ToQtFilePath(folder);
    EXPECT_TRUE(QFileInfo(host).isAbsolute());
    EXPECT_TRUE(QFileInfo(host).isDir()) << host.toStdString();
    // Only the end is compared; what stands for "C:" on the host is left open.
    EXPECT_TRUE(host.endsWith(QStringLiteral("/Qt Paths/d\u00e9j\u00e0"))) << host.toStdString();

    QFile file(QDir(host).filePath(QStringLiteral("from Qt.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("qt", 2);
    // Closed first, so that the file is complete before the framework looks for it.
    file.close();
    const GPathName back = GQFilePathSupport::FromQtFilePath(file.fileName());
    EXPECT_TRUE(back == folder / GPathName("from Qt.txt"));
    EXPECT_TRUE(GFileSystem::FileExists(back));
    EXPECT_TRUE(GQFilePathSupport::FromQtFilePath(host) == folder);

    // An empty path stays empty both ways and does not turn into some default folder.
    EXPECT_TRUE(GQFilePathSupport::ToQtFilePath(GPathName()).isEmpty());
    EXPECT_TRUE(GQFilePathSupport::FromQtFilePath(QString()).IsEmpty());
    EXPECT_TRUE(GFileSystem::TryToRemoveFolder(folder, -1, 0));
}

} // namespace
