// ZipSupport/UnzipThread.cpp - extracting a whole archive on a worker thread.
#include "UnzipThread.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>

namespace Harbrix {

UnzipThread::UnzipThread(const QString& archivePath, const QString& destinationFolder)
    : mArchive(archivePath), mDestinationFolder(destinationFolder)
{
}

UnzipThread::~UnzipThread() = default;

void UnzipThread::run()
{
    QStringList extracted;
    Q_EMIT InitProgress(mArchive.StartIterate());
    while (!mArchive.AtEnd()) {
        const QString name = mArchive.GetCurrentFileName();
        Q_EMIT Progress(mArchive.GetCurrentIndex(), name);
        if (mArchive.ExtractCurrent(mDestinationFolder, QString())) {
            extracted.append(name);
            mArchive.Next();
            continue;
        }
        switch (WaitForAnswer(mArchive.GetLastError())) {
        case SkipEntry:
            mArchive.Next();
            break;
        case Stop:
            mArchive.StopIterate();
            break;
        case StopAndRemove:
            RemoveExtracted(QDir(mDestinationFolder), extracted);
            mArchive.StopIterate();
            break;
        default:
            break;   // the same entry again
        }
    }
    Q_EMIT DoneProgress();
}

int UnzipThread::WaitForAnswer(const QString& error)
{
    QMutexLocker lock(&mMutex);
    mHasAnswer = false;
    Q_EMIT NotifyError(error);
    while (!mHasAnswer) mAnswered.wait(&mMutex);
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

void UnzipThread::RemoveExtracted(const QDir& destination, QStringList names)
{
    names.removeDuplicates();
    names.sort();
    std::reverse(names.begin(), names.end());
    for (int k = names.size() - 1, i = 0; k >= 0; --k, ++i) {
        const QString& name = names.at(i);
        const QFileInfo item(destination.absoluteFilePath(name));
        Q_EMIT Progress(k, name);
        if (item.isDir()) {
            destination.rmdir(name);
        } else if (item.exists()) {
            QFile::remove(item.absoluteFilePath());
        }
    }
}

} // namespace Harbrix
