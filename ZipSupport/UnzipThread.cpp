// ZipSupport/UnzipThread.cpp - extracting a whole archive on a worker thread.
#include "UnzipThread.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <cstdio>
#include <unistd.h>

namespace Harbrix {

// Walks the archive on the worker thread, extracts entry after entry and records each success as a
// step. A failed entry stops the walk in WaitForAnswer until SetAnswer or RequestStop wakes it
// from another thread. The steps allow the run to be undone; if it stands, they tell which kept
// old files to delete.
UnzipThread::UnzipThread(const QString& archivePath, const QString& destinationFolder)
    : mArchive(archivePath), mDestinationFolder(destinationFolder)
{
}

UnzipThread::~UnzipThread() = default;

void UnzipThread::run()
{
    // Replaced files must be kept from the first entry on, or TakeBack could not restore them.
    mArchive.SetKeepReplaced(true);
    mArchive.SetStopCheck([this] { return mStopRequested.load(); });
    std::vector<Step> steps;
    Q_EMIT InitProgress(mArchive.StartIterate());
    while (!mArchive.AtEnd() && !mStopRequested) {
        const QString name = mArchive.GetCurrentFileName();
        Q_EMIT Progress(mArchive.GetCurrentIndex(), name);
        if (mArchive.ExtractCurrent(mDestinationFolder, QString())) {
            steps.push_back({name, mArchive.LastExtraction()});
            mArchive.Next();
            continue;
        }
        // Folders made on the way to an entry that failed are this run's too.
        if (!mArchive.LastExtraction().createdFolders.isEmpty()) steps.push_back({QString(), mArchive.LastExtraction()});
        // A stop inside an entry also shows up as a failed extraction; nobody is to be asked about
        // that one.
        if (mStopRequested) break;
        switch (WaitForAnswer(mArchive.GetLastError())) {
        case SkipEntry:
            mArchive.Next();
            break;
        case Stop:
            mArchive.StopIterate();
            break;
        case StopAndRemove:
            TakeBack(steps);
            steps.clear();
            mArchive.StopIterate();
            break;
        default:
            break;   // the same entry again
        }
    }
    // The run stands: the files it replaced are not needed any more.
    for (const Step& step : steps)
        if (!step.extraction.keptOld.isEmpty()) QFile::remove(step.extraction.keptOld);
    mArchive.CloseArchive();
    Q_EMIT DoneProgress();
}

int UnzipThread::WaitForAnswer(const QString& error)
{
    // Held from the reset until the wait releases it, so an answer to this error can't slip in
    // before the wait and be lost.
    QMutexLocker lock(&mMutex);
    mHasAnswer = false;
    Q_EMIT NotifyError(error);
    while (!mHasAnswer && !mStopRequested) mAnswered.wait(&mMutex);
    if (!mHasAnswer) return Stop;
    mHasAnswer = false;
    return mAnswer;
}

void UnzipThread::SetAnswer(int answer)
{
    QMutexLocker lock(&mMutex);
    mAnswer = answer;
    mHasAnswer = true;
    mAnswered.wakeAll();
}

void UnzipThread::RequestStop()
{
    // The flag is atomic, but without the lock the wake could fall between the worker's check and
    // its wait, and the worker would sleep on.
    QMutexLocker lock(&mMutex);
    mStopRequested = true;
    mAnswered.wakeAll();
}

void UnzipThread::TakeBack(const std::vector<Step>& steps)
{
    const QDir destination(mDestinationFolder);
    int index = 0;
    // Steps without a name only carry folders and don't count: three named steps report 2, 1, 0.
    for (const Step& step : steps) index += step.name.isEmpty() ? 0 : 1;
    // If two entries wrote the same path, the later one is undone first, which brings back the
    // earlier one's file before that is undone in turn.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const ZipArchive::Extraction& done = it->extraction;
        if (!it->name.isEmpty()) Q_EMIT Progress(--index, it->name);
        if (!done.folder && !done.path.isEmpty()) {
            const QByteArray path = QFile::encodeName(done.path);
            if (!done.keptOld.isEmpty())
                std::rename(QFile::encodeName(done.keptOld).constData(), path.constData());
            else
                ::unlink(path.constData());
        }
        // Inner folders go before outer ones; rmdir refuses a folder that still holds something.
        for (int i = done.createdFolders.size() - 1; i >= 0; --i) destination.rmdir(done.createdFolders.at(i));
    }
}

} // namespace Harbrix
