// basicqt/tests/MacTypeTestSupport.h - a recording logger and byte files for the Mac type tests.
#ifndef BASICQT_TESTS_MACTYPETESTSUPPORT_H
#define BASICQT_TESTS_MACTYPETESTSUPPORT_H
#include "ILogInterface.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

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

#endif // BASICQT_TESTS_MACTYPETESTSUPPORT_H
