// ZipSupport/ZipArchive.h - reading a zip archive entry by entry.
#ifndef ZIPSUPPORT_ZIPARCHIVE_H
#define ZIPSUPPORT_ZIPARCHIVE_H
#include "ZipLayout.h"

#include <QByteArray>
#include <QObject>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

QT_FORWARD_DECLARE_CLASS(QIODevice)

namespace Harbrix {

/// Walks an archive's entries in central-directory order, decodes each name into Unicode (the
/// private Unicode path record first, then UTF-8, then CP437) and extracts the current entry to
/// a folder or to memory, optionally with the archive's password (traditional encryption).
/// Navigation and memory extraction log failures; extraction to a folder keeps a translated
/// last-error text. Nothing throws.
///
/// Usual order: construct, StartIterate, then while not AtEnd: GetCurrentFileName, optionally
/// ExtractCurrent or ExtractCurrentToMemory, Next.
class ZipArchive : public QObject
{
    Q_OBJECT

public:
    /// Touches no file; the path is kept with native separators.
    explicit ZipArchive(const QString& archivePath);
    ~ZipArchive() override;

    bool OpenArchive();
    /// Puts the iteration on the first entry and returns the number of entries (0 when the
    /// archive cannot be opened).
    int StartIterate();
    /// False at the end, or when the next entry cannot be reached.
    bool Next();
    bool AtEnd() const;
    void StopIterate();
    int GetCurrentIndex() const;
    /// Still the last entry's name once the iteration has ended; empty after a failed read.
    QString GetCurrentFileName() const;
    bool ReadCurrentFileInfo();
    static bool ReadUnicodePathField(const char* extra, int length, QString& name);

    /// What the last ExtractCurrent did: the item it wrote, the folders it made (relative to the
    /// destination) and, when replaced files are kept, where the file it replaced now is.
    struct Extraction
    {
        QString path;
        bool folder = false;
        QStringList createdFolders;
        QString keptOld;
    };

    /// Writes the current entry below the folder. A name that would lead outside the folder is
    /// refused, and so is a path through a link or into another mount below it. The file is
    /// written beside its name and takes it only once whole and checked: whatever fails, a
    /// file that had the name stays as it was and no partial file is left. Refused before anything
    /// is written: a wrong password, an entry recorded larger than ZipLimits::fileEntryBytes or
    /// expanding past its ratio, and a record whose local header names another entry or whose data
    /// overlaps another entry's.
    bool ExtractCurrent(const QString& destinationFolder, const QString& password);
    /// Keeps each file that an extraction replaces (see Extraction::keptOld); the caller
    /// removes or restores it.
    void SetKeepReplaced(bool keep);
    /// Asked between the blocks of an entry; true stops its extraction as a failure.
    void SetStopCheck(std::function<bool()> stop);
    const Extraction& LastExtraction() const;
    /// The entry's bytes; a null array when anything fails, the CRC check included, and for an
    /// entry recorded larger than ZipLimits::memoryEntryBytes (8 MiB unless moved). A complete
    /// empty entry gives an empty array that is not null.
    QByteArray ExtractCurrentToMemory(const QString& password);
    /// Whether ExtractCurrent would extract the entry, writing nothing and keeping no bytes: the
    /// same name check, then the whole entry read through its CRC check. Only what the disk does
    /// (a folder that cannot be made, a full disk) is not tried.
    bool TestCurrent(const QString& password);
    /// The first entry whose name matches the pattern exactly, as ExtractCurrentToMemory.
    QByteArray ExtractMatchingToMemory(const QRegExp& pattern, const QString& password);
    /// Every name in directory order; leaves the iteration at its end.
    QStringList GetFileList();
    const QString& GetLastError() const;
    void CloseArchive();

private:
    /// Reads the current entry to its end and checks its CRC; the bytes go to `sink` when there
    /// is one. Failures are logged under `context`.
    bool ReadCurrent(const QString& password, QIODevice* sink, uint64_t sizeLimit, const QString& context);
    /// The text for a code of ZipEntryReader::Open.
    QString OpenError(int code) const;
    bool ExtractCurrentInto(int folder, const QString& leaf, const QString& targetPath, const QString& password);

    QString mArchivePath;
    void* mUnzip = nullptr;
    ZipLayout mLayout;
    int mCurrentIndex = 0;
    int mEntryCount = 0;
    uint32_t mNameLength = 0;
    uint32_t mExtraLength = 0;
    uint32_t mExternalAttributes = 0;
    QString mCurrentName;
    QString mLastError;
    Extraction mExtraction;
    bool mKeepReplaced = false;
    std::function<bool()> mStopCheck;
};

} // namespace Harbrix

#endif // ZIPSUPPORT_ZIPARCHIVE_H
