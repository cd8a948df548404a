// basicqt/FileHandler.h - the Qt-side file service.
#ifndef BASICQT_FILEHANDLER_H
#define BASICQT_FILEHANDLER_H

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegExp>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace Harbrix {

/// Copies, renames, moves and removes files and folder trees without leaving half-written
/// targets (hidden temporary names, repeated attempts, AppleDouble companions carried along),
/// searches, counts and measures trees, and makes temporary names and folders. It never throws
/// for a file-system failure: the result and a log line report it. Every operation is virtual
/// and every call of one operation to another goes through the table, so a derived handler
/// changes single steps; the protected hooks redirect destinations, lock folders, convert paths.
class FileHandler
{
public:
    /// The one instance, made on the first call (no lock: start-up makes that call).
    static FileHandler* GetInstance();

    virtual bool copy(const QString& source, const QString& destination, void* logContext);
    virtual bool copy(const QString& source, const QString& destination, QString& resultPath,
                      const QString& hookText, void* logContext);
    /// Renames an entry inside its own folder; the new name must be a bare name.
    virtual bool renameAddPrefix(const QString& path, const QString& newName, void* logContext);
    virtual bool copyFromReadonlyAddPrefix(const QString& source, const QString& destination,
                                           void* logContext);
    /// A missing item counts as removed. The flag has no effect.
    virtual bool remove(const QString& path, bool flag);
    virtual bool removeDotUnderscore(const QString& path);
    virtual bool rename(const QString& source, const QString& destination, bool flag, void* logContext);
    virtual bool rename(const QString& source, const QString& destination, QString& resultPath,
                        const QString& hookText, bool flag, void* logContext);
    virtual bool removeFile(const QString& path);
    virtual bool removeFolder(const QString& path);
    virtual bool cleanupFolder(const QString& folder, const QRegExp& filter);
    virtual bool cleanupFolder(const QString& folder);
    virtual QByteArray readFile(const QString& path, bool* ok);
    virtual bool moveToRecycleBin(const QString& path);
    /// Renames through the file system, refusing an existing destination.
    virtual bool renameFE(const QString& source, const QString& destination);
    virtual int countFolderItems(const QString& path);
    virtual bool checkAccess(const QString& path);
    virtual int getFileCount(const QString& path);
    virtual QStringList getFileList(const QString& path, bool files, bool folders, bool relative);
    virtual int getTopLevelFileCount(const QString& path);
    virtual uint64_t getFreeSpace(const QString& path);
    virtual int64_t getByteCount(const QString& path, bool withCompanion);
    virtual int64_t getDotUnderscoreByteCount(const QString& path);
    virtual QString createTempFolderForFile(const QString& filePath, const QString& folder);
    virtual void setLogInterface(void* logContext);
    /// Creates a new empty file of a free, randomly suffixed name and returns its path, so that
    /// no other process can take the name between the choice and the caller's use.
    virtual QString getTempFilePath(const QString& baseName, const QString& folder);
    virtual QString findFile(const QString& folder, const QString& name);
    virtual QString findFileByWildcard(const QString& folder, const QString& pattern);
    virtual QString findFileDepthFirst(const QString& folder, const QString& name, int maximumDepth,
                                       int depth);
    virtual QString splitOffSlashesFromPath(const QString& path, bool leading, bool trailing,
                                            bool toSlashes);
    virtual QString formatSize(int64_t byteCount);
    virtual bool checkSameVolume(const QString& firstPath, const QString& secondPath);
    virtual bool setRWPermissions(const QString& path);
    virtual QString getExtensionFromLink(const QString& path);
    virtual QString longFileName(const QString& path);
    virtual bool hasDiskInDrive(const QString& drive);

    // Test support
    /// The wait between repeated attempts, in milliseconds of each nominal second (1000 normally).
    static void SetWaitScale(int millisecondsPerSecond);

protected:
    FileHandler();
    virtual ~FileHandler();
    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    virtual void syncLog(void*& logContext);
    virtual bool isUncPath(const QString& path);
    virtual bool copyFile(const QString& source, const QString& destination, QString& resultPath,
                          const QString& hookText, void* logContext);
    virtual bool copyFolder(const QString& source, const QString& destination, QString& resultPath,
                            const QString& hookText, void* logContext);
    // Copies the companion of a copied file, if it has one, beside the copy.
    void copyCompanion(const QString& source, const QString& resultPath, const QString& hookText,
                       void* logContext);
    virtual bool renameFile(const QString& source, const QString& destination, QString& resultPath,
                            const QString& hookText, void* logContext);
    virtual bool renameFolder(const QString& source, const QString& destination, QString& resultPath,
                              const QString& hookText, void* logContext);
    virtual QString getVersionName(const QString& path, const QString& separator, int width);
    virtual void CopyDateTimeInfo(const QFileInfo& source, const QFileInfo& target);
    virtual bool UpdateFileDestination(QString& name, const QFileInfo& destination,
                                       const QDir& destinationFolder, const QString& hookText,
                                       void* logContext);
    virtual bool UpdateFolderDestination(QString& name, const QDir& parentFolder,
                                         const QString& destination, const QString& hookText,
                                         void* logContext);
    virtual void LockFolder(const QString& path);
    virtual void UnlockFolder(const QString& path);
    virtual QString ConvertPath(const QString& path);
    virtual void LogAssert(const QString& text, const QString& context);
    virtual void LogDebug(const QString& text, const QString& context);

private:
    friend struct std::default_delete<FileHandler>;

    /// Blocks the thread for a nominal number of milliseconds (scaled by the test seam).
    static void Wait(int milliseconds);
    /// Access preparation: adds ReadUser (and WriteUser) where missing; logs a failure.
    void PrepareAccess(const QString& path, bool write, const QString& message, const QString& context);
    /// Renames `source` to `target` through a hidden name beside it, for a target that is the
    /// source's own entry under another spelling of its name.
    bool RenameInPlace(const QString& source, const QString& target);
    /// Renames onto `target`, replacing a file there in one step and a folder once the entry has
    /// its name; `otherVolume` tells that the system refused because the two lie on different mounts.
    bool ReplaceEntry(const QString& source, const QString& target, bool& otherVolume);
    /// A copy, then the source's removal; a failure at any step leaves the destination as it was.
    bool MoveAcrossVolumes(const QString& source, const QString& destination, QString& resultPath,
                           const QString& hookText, void* logContext, const QString& context);

    QMutex mNameLock;
    void* mLogContext = nullptr;
    QMutex mFolderLock;

    static std::unique_ptr<FileHandler> sInstance;
};

} // namespace Harbrix

#endif // BASICQT_FILEHANDLER_H
