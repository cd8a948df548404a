// basicqt/tests/MacTypeTestSupport.h - a recording logger and byte files for the Mac type tests.
#ifndef BASICQT_TESTS_MACTYPETESTSUPPORT_H
#define BASICQT_TESTS_MACTYPETESTSUPPORT_H
#include "GBQCWin32Support.h"
#include "ILogInterface.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <windows.h>

/// Every message while it lives, as "message|context".
class MessageRecorder : public Harbrix::ILogInterface
{
public:
    void LogMessage(Severity severity, const QString& message, const QString& context) override
    {
        severities.append(severity);
        messages.append(message + QLatin1Char('|') + context);
    }
    QList<int> severities;
    QStringList messages;
};

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// Writes through the Windows calls: named streams, and the stand-in's folders of Windows paths.
inline void WriteWindowsFile(const QString& windowsPath, const QByteArray& bytes)
{
    HANDLE file = ::CreateFileW(GBQCWide(windowsPath), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(file, bytes.constData(), DWORD(bytes.size()), &written, nullptr));
    ::CloseHandle(file);
}

/// The file's AFP_AfpInfo stream, as a Mac file server writes it; the host's root is drive Z.
inline void WriteAfpInfo(const QString& file, const QByteArray& bytes)
{
    WriteWindowsFile(QStringLiteral("Z:") + QDir::toNativeSeparators(file) + QStringLiteral(":AFP_AfpInfo"), bytes);
}

#endif // BASICQT_TESTS_MACTYPETESTSUPPORT_H
