// Tests of Harbrix::UnzipThread: the signal sequences a receiver in the main thread sees, and
// the answers to failed entries.
#include "UnzipThread.h"
#include "ZipArchiver.h"
#include "ZipTestSupport.h"

#include <QEventLoop>
#include <QTimer>
#include <deque>

using Harbrix::UnzipThread;

namespace {

// Records the signals in the main thread and answers each NotifyError from a list.
class Receiver : public QObject
{
public:
    // The receiver is the context of each connection, so signals emitted in the worker are queued
    // and the lambdas run in the thread that created it. They arrive only while that thread's
    // event loop turns, which RunThread sees to.
    Receiver(UnzipThread& thread, std::deque<int> answers) : mAnswers(std::move(answers))
    {
        connect(&thread, &UnzipThread::InitProgress, this, [this](int n) { events.append(QStringLiteral("init %1").arg(n)); });
        connect(&thread, &UnzipThread::Progress, this,
                [this](int i, const QString& name) { events.append(QStringLiteral("progress %1 %2").arg(i).arg(name)); });
        connect(&thread, &UnzipThread::DoneProgress, this, [this] { events.append(QStringLiteral("done")); });
        connect(&thread, &UnzipThread::NotifyError, this, [this, &thread](const QString& error) {
            events.append(QStringLiteral("error"));
            // The texts are kept apart from the events, so that a test can compare the sequence
            // exactly without fixing the wording of a message.
            errors.append(error);
            // Once the list is used up the answer is Stop, so a run with more errors than a test
            // foresaw comes to an end instead of going on with a stale answer.
            const int answer = mAnswers.empty() ? UnzipThread::Stop : mAnswers.front();
            if (!mAnswers.empty()) mAnswers.pop_front();
            thread.SetAnswer(answer);
        });
    }
    QStringList events;
    QStringList errors;

private:
    std::deque<int> mAnswers;
};

QStringList RunThread(UnzipThread& thread, std::deque<int> answers, QStringList* errors = nullptr)
{
    // The receiver is connected before the thread starts, so the first signal can't be missed.
    Receiver receiver(thread, std::move(answers));
    QEventLoop loop;
    // This quit is queued to the main thread behind the worker's earlier signals, so the receiver
    // has recorded them by the time the loop ends.
    QObject::connect(&thread, &QThread::finished, &loop, &QEventLoop::quit);
    // A thread that hangs would keep the loop running for good. After 60 seconds the loop ends
    // anyway, and the wait below then reports the failure.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    thread.start();
    loop.exec();
    // The finished signal comes shortly before the thread has really ended. Waiting here matters
    // because the callers destroy the UnzipThread soon afterwards, which Qt does not allow while
    // it runs.
    EXPECT_TRUE(thread.wait(60000));
    if (errors) *errors = receiver.errors;
    return receiver.events;
}

class UnzipThreadTest : public ZipTestFolder {};

TEST_F(UnzipThreadTest, ThreeGoodEntries)
{
    WriteFile(Path("f.txt"), QByteArray("f"));
    {
        // The block destroys the writer before the thread opens the archive. FinishWriting is not
        // called here, so the test relies on that destruction to complete the file.
        Harbrix::ZipArchiver writer(Path("three.zip"));
        ASSERT_TRUE(writer.StartWriting(false, QString(), 6));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(writer.AddFile(Path("f.txt"), QLatin1String(name)));
    }
    UnzipThread thread(Path("three.zip"), Path("out"));
    EXPECT_EQ(RunThread(thread, {}), QStringList({QStringLiteral("init 3"), QStringLiteral("progress 0 a.txt"),
                                            QStringLiteral("progress 1 b.txt"), QStringLiteral("progress 2 c.txt"),
                                            QStringLiteral("done")}));
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
}

TEST_F(UnzipThreadTest, RetryThenSkipThenStop)
{
    UnzipThread thread(FixturePath("traversal.zip"), Path("out"));
    QStringList errors;
    // "../x": again, then skip; "/x": stop.
    const QStringList events = RunThread(thread, {0, UnzipThread::SkipEntry, UnzipThread::Stop}, &errors);
    // The answer 0 repeats entry 1 with the same index, SkipEntry moves on to entry 2, and Stop
    // ends the run with a closing "done". The count in "init" covers the whole archive, although
    // the last three entries are not reached.
    EXPECT_EQ(events, QStringList({QStringLiteral("init 6"), QStringLiteral("progress 0 good.txt"),
                                   QStringLiteral("progress 1 ../x"), QStringLiteral("error"),
                                   QStringLiteral("progress 1 ../x"), QStringLiteral("error"),
                                   QStringLiteral("progress 2 /x"), QStringLiteral("error"), QStringLiteral("done")}));
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("../x")));
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("good.txt")}));
}

TEST_F(UnzipThreadTest, AnAnswerGivenBeforeTheErrorDoesNotCount)
{
    UnzipThread thread(FixturePath("traversal.zip"), Path("out"));
    // If this early answer were kept, it would be taken for the first error and "progress 2 /x"
    // would follow. The expected sequence ends at entry 1 because the receiver's Stop is what
    // counts.
    thread.SetAnswer(UnzipThread::SkipEntry);
    const QStringList events = RunThread(thread, {UnzipThread::Stop});
    EXPECT_EQ(events, QStringList({QStringLiteral("init 6"), QStringLiteral("progress 0 good.txt"),
                                   QStringLiteral("progress 1 ../x"), QStringLiteral("error"), QStringLiteral("done")}));
}

TEST_F(UnzipThreadTest, StopAndRemoveTakesBackExactlyWhatWasExtracted)
{
    WriteFile(Path("f.txt"), QByteArray("f"));
    QDir().mkpath(Path("emptydir"));
    {
        Harbrix::ZipArchiver writer(Path("mixed.zip"));
        ASSERT_TRUE(writer.StartWriting(false, QString(), 6));
        ASSERT_TRUE(writer.AddFile(Path("emptydir"), QStringLiteral("dir/")));
        ASSERT_TRUE(writer.AddFile(Path("f.txt"), QStringLiteral("dir/a.txt")));
        ASSERT_TRUE(writer.AddFile(Path("emptydir"), QStringLiteral("gone/")));
        ASSERT_TRUE(writer.AddFile(Path("f.txt"), QStringLiteral("gone/b.txt")));
        ASSERT_TRUE(writer.AddFile(Path("f.txt"), QStringLiteral("top.txt")));
        // The writer accepts this name; the refusal is expected from the extraction, at index 5,
        // when five entries are already on disk.
        ASSERT_TRUE(writer.AddFile(Path("f.txt"), QStringLiteral("../evil.txt")));
        ASSERT_TRUE(writer.AddFile(Path("f.txt"), QStringLiteral("after.txt")));
    }
    // These two files exist before the run. One lies beside the extracted entries, the other
    // inside a folder that the archive also holds, so the removal has to tell its own work from
    // what was there.
    WriteFile(Path("out/pre.txt"), QByteArray("was there"));
    WriteFile(Path("out/dir/keep.txt"), QByteArray("was there"));
    UnzipThread thread(Path("mixed.zip"), Path("out"));
    const QStringList events = RunThread(thread, {UnzipThread::StopAndRemove});
    // After the error the indexes run back from 4 to 0. In reverse order a folder's files go
    // before the folder, so "gone/" is empty when its turn comes. Entry 6 shows no progress, as
    // the stop comes before it.
    EXPECT_EQ(events, QStringList({QStringLiteral("init 7"), QStringLiteral("progress 0 dir/"),
                                   QStringLiteral("progress 1 dir/a.txt"), QStringLiteral("progress 2 gone/"),
                                   QStringLiteral("progress 3 gone/b.txt"), QStringLiteral("progress 4 top.txt"),
                                   QStringLiteral("progress 5 ../evil.txt"), QStringLiteral("error"),
                                   QStringLiteral("progress 4 top.txt"), QStringLiteral("progress 3 gone/b.txt"),
                                   QStringLiteral("progress 2 gone/"), QStringLiteral("progress 1 dir/a.txt"),
                                   QStringLiteral("progress 0 dir/"), QStringLiteral("done")}));
    // The folder that still holds a file of its own stays.
    EXPECT_EQ(TreeOf(Path("out")), QStringList({QStringLiteral("dir"), QStringLiteral("dir/keep.txt"), QStringLiteral("pre.txt")}));
    // "../evil.txt" would land beside "out", where the listing of "out" above can't show it.
    EXPECT_FALSE(QFileInfo::exists(Path("evil.txt")));
}

TEST_F(UnzipThreadTest, MissingArchive)
{
    UnzipThread thread(Path("missing.zip"), Path("out"));
    // An archive that can't be opened counts as having no entries: the sequence is complete but
    // carries no error, so a receiver learns of it from the count of 0 alone.
    EXPECT_EQ(RunThread(thread, {}), QStringList({QStringLiteral("init 0"), QStringLiteral("done")}));
}

} // namespace
