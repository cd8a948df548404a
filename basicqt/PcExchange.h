// basicqt/PcExchange.h - the process's table of Mac type and creator codes to PC extensions.
#ifndef BASICQT_PCEXCHANGE_H
#define BASICQT_PCEXCHANGE_H
#include <QList>
#include <QString>
#include <QStringList>

namespace Harbrix {

/// Read once from an XML file of "Record" rows. The lookups work on a copy of the rows, so
/// several threads may look up at once; creating and releasing the table happen at start-up and
/// shut-down, while no other thread uses it.
class PcExchange
{
public:
    struct Record
    {
        QString extension;
        QString type;
        QString creator;
        QString program;
    };

    /// Replaces the current table by one read from `path`, installed even when reading failed.
    static PcExchange* createPcExchange(const QString& path);
    static PcExchange* instance();
    static void release();

    PcExchange(const PcExchange& other) = default;
    PcExchange& operator=(const PcExchange& other) = default;
    ~PcExchange();

    /// The row of exactly that type and creator, else the last row of the type whose creator is
    /// "????" when its extension is not empty.
    bool findExtension(const QString& type, const QString& creator, QString& extension) const;
    bool findExtension(const QString& program, QString& extension) const;
    /// The first row whose extension matches without regard to case.
    bool findFileTypeAndCreator(const QString& extension, QString& type, QString& creator) const;
    /// The program of every row, in table order.
    QStringList getAllEntries() const;

protected:
    /// Reads the table and makes the new object the instance.
    explicit PcExchange(const QString& path);

private:
    QList<Record> records;
    static PcExchange* m_pInstance;
};

} // namespace Harbrix

#endif // BASICQT_PCEXCHANGE_H
