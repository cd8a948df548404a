// ZipSupport/UnzipThread.h - extracting a whole archive on a worker thread.
#ifndef ZIPSUPPORT_UNZIPTHREAD_H
#define ZIPSUPPORT_UNZIPTHREAD_H
#include "ZipArchive.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <vector>

namespace Harbrix {

/// Extracts an archive (without a password) into a folder and reports through queued signals.
/// When an entry fails it emits NotifyError and waits for the interface's Answer: 2 skips the
/// entry, 3 stops, 4 takes back what this run did (removes the files and folders it created and
/// gives back the files it replaced) and stops, anything else tries the entry again. A failed
/// entry leaves a file it would have replaced as it was. Stop ends the run between entries or
/// inside one, as the answer 3 does. NotifyError is emitted while the worker holds its lock, so
/// its receiver must live in another thread. The archive is closed when the run ends; the owner
/// waits for the thread to finish before destroying the object.
class UnzipThread : public QThread
{
    Q_OBJECT

public:
    enum Answer { SkipEntry = 2, Stop = 3, StopAndRemove = 4 };

    UnzipThread(const QString& archivePath, const QString& destinationFolder);
    ~UnzipThread() override;

    /// Emits NotifyError and waits for an answer given after it; an answer given before it
    /// does not count.
    int WaitForAnswer(const QString& error);
    /// The interface's answer to the last NotifyError; safe from any thread.
    void SetAnswer(int answer);
    /// Asks the run to stop as soon as it can; safe from any thread.
    void RequestStop();

Q_SIGNALS:
    void InitProgress(int inNumFiles);
    void Progress(int inIndex, QString inFileName);
    void DoneProgress();
    void NotifyError(QString inError);

protected:
    void run() override;

private:
    struct Step
    {
        QString name;
        ZipArchive::Extraction extraction;
    };
    /// Undoes the steps, the last first: created files go, replaced ones come back, and the
    /// folders the run made go where they are empty again.
    void TakeBack(const std::vector<Step>& steps);

    QWaitCondition mAnswered;
    int mAnswer = 0;
    ZipArchive mArchive;
    QString mDestinationFolder;
    QMutex mMutex;
    bool mHasAnswer = false;
    std::atomic<bool> mStopRequested{false};
};

} // namespace Harbrix

#endif // ZIPSUPPORT_UNZIPTHREAD_H
