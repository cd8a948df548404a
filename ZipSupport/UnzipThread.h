// ZipSupport/UnzipThread.h - extracting a whole archive on a worker thread.
#ifndef ZIPSUPPORT_UNZIPTHREAD_H
#define ZIPSUPPORT_UNZIPTHREAD_H
#include "ZipArchive.h"

#include <QDir>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

namespace Harbrix {

/// Extracts an archive (without a password) into a folder and reports through queued signals.
/// When an entry fails it emits NotifyError and waits for the interface's Answer: 2 skips the
/// entry, 3 stops, 4 removes what this run extracted and stops, anything else tries the entry
/// again. NotifyError is emitted while the worker holds its lock, so its receiver must live in
/// another thread. The owner waits for the thread to finish before destroying the object.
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
    /// Removes the extracted files, and folders that are then empty, deepest names first.
    void RemoveExtracted(const QDir& destination, QStringList names);

Q_SIGNALS:
    void InitProgress(int inNumFiles);
    void Progress(int inIndex, QString inFileName);
    void DoneProgress();
    void NotifyError(QString inError);

protected:
    void run() override;

private:
    QWaitCondition mAnswered;
    int mAnswer = 0;
    ZipArchive mArchive;
    QString mDestinationFolder;
    QMutex mMutex;
    bool mHasAnswer = false;
};

} // namespace Harbrix

#endif // ZIPSUPPORT_UNZIPTHREAD_H
