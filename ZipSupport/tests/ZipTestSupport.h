// ZipSupport/tests/ZipTestSupport.h - folders, files, outside tools and a recording logger.
#ifndef ZIPSUPPORT_TESTS_ZIPTESTSUPPORT_H
#define ZIPSUPPORT_TESTS_ZIPTESTSUPPORT_H
#include "ILogInterface.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << bytes.size() << " bytes"; }
QT_END_NAMESPACE

inline QString FixturePath(const char* name)
{
    return QStringLiteral(ZIP_TEST_DATA "/") + QLatin1String(name);
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

/// Every file and folder below `root`, relative to it, sorted.
inline QStringList TreeOf(const QString& root)
{
    QStringList items;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) items.append(QDir(root).relativeFilePath(it.next()));
    items.sort();
    return items;
}

/// Runs an outside program; the exit code, or -1 when it did not run to its end.
inline int RunTool(const QString& program, const QStringList& arguments, const QString& folder = QString(),
                   QByteArray* output = nullptr)
{
    QProcess process;
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return -1;
    if (output) *output = process.readAllStandardOutput();
    return process.exitCode();
}

/// Each test works in a folder of its own below the private temporary folder.
class ZipTestFolder : public ::testing::Test
{
protected:
    QString Path(const QString& relative) const { return mFolder.filePath(relative); }
    QTemporaryDir mFolder{QDir::tempPath() + QStringLiteral("/zip-tests-XXXXXX")};
};

/// Keeps what is logged while it lives.
class RecordingLogger : public Harbrix::ILogInterface
{
public:
    void LogMessage(Severity severity, const QString& message, const QString& context) override
    {
        lines.push_back({severity, message + QStringLiteral(" @ ") + context});
    }
    bool Has(const QString& text) const
    {
        for (const auto& line : lines) {
            if (line.second == text) return true;
        }
        return false;
    }
    std::vector<std::pair<Severity, QString>> lines;
};

#endif // ZIPSUPPORT_TESTS_ZIPTESTSUPPORT_H
