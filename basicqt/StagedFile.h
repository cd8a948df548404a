// basicqt/StagedFile.h - writing a file beside its final name and putting it in place at once.
#ifndef BASICQT_STAGEDFILE_H
#define BASICQT_STAGEDFILE_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Harbrix {

/// A file written under a hidden temporary name of this process's own (".~#~<pid>_<random>_<name>")
/// in the folder of its final name, and given that name by one rename once it is whole (and, where
/// it replaces a file, on disk). Until then, and after any failure or a crash, whatever had the
/// name stays as it was.
/// Errors are kept as text (the call that failed and the system's reason); nothing throws.
class StagedFile
{
public:
    StagedFile() = default;
    /// Removes a temporary that was not committed.
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    /// The hidden temporary name this process gives to a file on its way to `name`.
    static QString TemporaryName(const QString& name);

    /// Creates the temporary for `finalPath` with the mode bits `mode` (less the umask).
    bool Open(const QString& finalPath, mode_t mode);
    /// The same in an open folder (kept open by the caller until the commit); `name` is a bare name.
    bool OpenIn(int folder, const QString& name, mode_t mode);
    /// The temporary's content becomes the final file's old content, when there is one.
    bool CopyFinalContent();

    int Descriptor() const { return mFile; }
    /// The temporary's path (for a library that opens files by name); empty inside an open folder
    /// that was given without a path.
    QString TemporaryPath() const;
    bool Write(const char* data, size_t size);
    /// Flushes the temporary to disk when it replaces a file, and renames it onto the final name.
    /// With `keptOld`, a file that had the final name is kept, whole, under a hidden name of its
    /// own, whose path (relative to the folder when it was given open) is stored there; otherwise
    /// it is cleared.
    bool Commit(QString* keptOld = nullptr);
    void Discard();
    const QString& Error() const { return mError; }

private:
    bool Create(int folder, const QString& name, mode_t mode);
    bool Fail(const char* call);

    int mFolder = -1;
    bool mOwnsFolder = false;
    int mFile = -1;
    QString mFolderPath;
    QByteArray mName;
    QByteArray mTemporary;
    QString mError;
};

/// Opens (creating missing ones when asked) the folders `components` below `root`, one step at a
/// time, never following a link and never entering another mount. Returns the last folder's
/// descriptor, or -1 with `error` set (ELOOP for a link, EXDEV for a mount point); the folders it
/// made are appended to `created`, as paths relative to `root`.
int OpenFolderBelow(const QString& root, const QStringList& components, bool create, QString& error,
                    QStringList* created = nullptr);

} // namespace Harbrix

#endif // BASICQT_STAGEDFILE_H
