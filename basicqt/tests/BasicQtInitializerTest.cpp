/*
 * Starts and stops the library's process-wide objects and checks what is installed, refused and
 * removed: the global logger, the file handler, the Mac type table, the Japanese-environment flag
 * and the support layers. These objects outlive a single test, so a test that installs something
 * takes it away again before it ends. Loggers handed to Initialize() record what they are told,
 * which shows both the refusals and who hears of them.
 */
#include "BasicQtInitializer.h"

#include "FileHandler.h"
#include "GBasicFrameworkLayer.h"
#include "ILogInterface.h"
#include "ManageableThread.h"
#include "PcExchange.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Harbrix;

namespace {

// Keeps what is told to it directly; not in the registry.
class NoticeLog : public ILogInterface
{
public:
    explicit NoticeLog(int* deleted = nullptr) : ILogInterface(false), mDeleted(deleted) {}
    ~NoticeLog() override
    {
        // The counter belongs to the test and has to outlive the logger; it proves the deletion
        // once the pointer itself can no longer be used.
        if (mDeleted) ++*mDeleted;
    }
    void LogMessage(Severity severity, const QString& message, const QString& context) override
    {
        mNotices.append(QString::number(severity) + QStringLiteral("|") + context + QStringLiteral("|") + message);
    }
    QStringList mNotices;
    int* mDeleted;
};

TEST(BasicQtInitializerTest, InitializeTellsItsLoggerWhatIsRefused)
{
    int deleted = 0;
    auto* first = new NoticeLog(&deleted);
    // The table cannot be read, yet the logger and the file handler are in place afterwards: a bad
    // path costs a notice, not the rest of the start-up.
    BasicQtInitializer::Initialize(QStringLiteral("/no/such/table.txt"), first);
    EXPECT_EQ(first, ILogInterface::GetGlobalLogger());
    EXPECT_NE(nullptr, FileHandler::GetInstance());
    ASSERT_EQ(1, first->mNotices.size());
    EXPECT_EQ(QStringLiteral("3|/no/such/table.txt|Cannot initialize Mac file type correspondence table: invalid "
                             "file path '/no/such/table.txt'"),
              first->mNotices.at(0));

    // This logger lives on the stack, so the test relies on a refused logger not being taken over.
    // It still hears the refusal and the bad path itself, hence two notices.
    NoticeLog second;
    BasicQtInitializer::Initialize(QString(), &second);
    EXPECT_EQ(first, ILogInterface::GetGlobalLogger());
    ASSERT_EQ(2, second.mNotices.size());
    EXPECT_EQ(QStringLiteral("2||BasicQt global logger is already initialized"), second.mNotices.at(0));
    EXPECT_TRUE(second.mNotices.at(1).startsWith(QStringLiteral("3||")));

    // Finalize() deletes the installed logger, so first must not be used after this line.
    BasicQtInitializer::Finalize();
    EXPECT_EQ(nullptr, ILogInterface::GetGlobalLogger());
    EXPECT_EQ(1, deleted);
    BasicQtInitializer::Initialize(QString(), nullptr);  // no logger: nothing to tell
    EXPECT_EQ(nullptr, ILogInterface::GetGlobalLogger());
}

TEST(BasicQtInitializerTest, TheMacTypeTableLivesFromInitializeToFinalize)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("types.xml"));
    QFile table(path);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("<T><Record Type=\"PDF \" Creator=\"????\" PCExtension=\".pdf\" Program=\"Reader\"/></T>");
    table.close();
    auto* logger = new NoticeLog;
    BasicQtInitializer::Initialize(path, logger);
    const PcExchange* installed = PcExchange::instance();
    ASSERT_NE(nullptr, installed);
    EXPECT_EQ(QStringList(QStringLiteral("Reader")), installed->getAllEntries());
    NoticeLog second;
    BasicQtInitializer::Initialize(path, &second);
    EXPECT_EQ(installed, PcExchange::instance());
    // value() gives an empty string when there is no second notice, so the comparison fails
    // instead of reading past the end. Entry 0 belongs to the logger.
    EXPECT_EQ(QStringLiteral("2||Mac file type correspondence table is already initialized"), second.mNotices.value(1));
    BasicQtInitializer::Finalize();
    EXPECT_EQ(nullptr, PcExchange::instance());
    EXPECT_EQ(nullptr, ILogInterface::GetGlobalLogger());
}

TEST(BasicQtInitializerTest, JapaneseEnvironmentIsOffUntilSet)
{
    EXPECT_FALSE(EncodeEnvironment::runningInJapaneseEnvironment());
    EncodeEnvironment::setRunningInJapaneseEnvironment(true);
    EXPECT_TRUE(EncodeEnvironment::runningInJapaneseEnvironment());
    EncodeEnvironment::setRunningInJapaneseEnvironment(false);
}

TEST(BasicQtInitializerTest, ManageableThreadIsAThreadOfItsOwnName)
{
    const QMetaObject& meta = ManageableThread::staticMetaObject;
    EXPECT_STREQ("ManageableThread", meta.className());
    EXPECT_EQ(&QThread::staticMetaObject, meta.superClass());
    // The offset is the index of the first method a class adds itself; when it equals the count,
    // the class adds none. Properties work the same way.
    EXPECT_EQ(meta.methodOffset(), meta.methodCount());
    EXPECT_EQ(meta.propertyOffset(), meta.propertyCount());
}

std::atomic<int> sInside{0};
std::atomic<int> sMostInside{0};
std::atomic<int> sStarts{0};

bool SlowStart()
{
    const int inside = ++sInside;
    if (inside > sMostInside) sMostInside = inside;
    // The sleep holds the start open long enough for the other thread to arrive. Overlapping
    // starts would raise sInside to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ++sStarts;
    --sInside;
    return true;
}
void Stop() {}

// Two threads' starts of the framework run one after the other.
TEST(BasicQtInitializerTest, SafeInitializersOfTwoThreadsTakeTurns)
{
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JPEG, SlowStart, Stop);
    auto use = [] {
        const BasicFrameworkSafeInitializer guard;
        EXPECT_TRUE(guard.initialized);
    };
    std::thread a(use), b(use);
    a.join();
    b.join();
    // The registration is process-wide and is cleared here.
    GBasicFrameworkLayer::SetSupportLayer(GBasicFrameworkLayer::JPEG, nullptr, nullptr);
    EXPECT_EQ(2, sStarts.load());
    EXPECT_EQ(1, sMostInside.load());
}

} // namespace
