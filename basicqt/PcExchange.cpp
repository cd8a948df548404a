// basicqt/PcExchange.cpp - the Mac type table, read with QtXml.
#include "PcExchange.h"

#include "ILogInterface.h"

#include <QDomDocument>
#include <QFile>

namespace Harbrix {

// Reads an XML table into rows once and answers lookups between type, creator, program and
// extension by scanning those rows in order. The process has one current table: the factory
// releases the old one, and the constructor installs the object it fills. The find methods work on
// a copy of the row list, which Qt shares until a write, and leave their outputs untouched when
// they return false.
PcExchange* PcExchange::m_pInstance = nullptr;

PcExchange* PcExchange::createPcExchange(const QString& path)
{
    // Runs first, because the constructor sets the instance itself: a later release would delete
    // the new table.
    release();
    return new PcExchange(path);
}

PcExchange* PcExchange::instance()
{
    return m_pInstance;
}

void PcExchange::release()
{
    // The pointer is cleared before the delete, so instance() gives null rather than a table being
    // destroyed.
    PcExchange* old = m_pInstance;
    m_pInstance = nullptr;
    delete old;
}

PcExchange::PcExchange(const QString& path)
{
    const QString recordName = QStringLiteral("Record");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QDomDocument document;
    QDomElement row;
    if (document.setContent(&file, false))
        row = document.documentElement().firstChildElement(recordName);
    // An unparsable document and one without a Record under its root both end here; the table is
    // then empty.
    if (row.isNull())
        log_assert(QStringLiteral("Can't read mac file types / extension correspondance table"),
                   QStringLiteral("Harbrix::PcExchange::PcExchange"));
    for (; !row.isNull(); row = row.nextSiblingElement(recordName)) {
        // A missing attribute reads as a null text.
        auto text = [&row](const char* name) {
            const QDomAttr attribute = row.attributeNode(QString::fromLatin1(name));
            return attribute.isNull() ? QString() : attribute.value();
        };
        records.append(Record{text("PCExtension"), text("Type"), text("Creator"), text("Program")});
    }
    file.close();
    m_pInstance = this;
}

PcExchange::~PcExchange()
{
    // Copies can be made, and destroying one must leave the current table installed.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

bool PcExchange::findExtension(const QString& type, const QString& creator, QString& extension) const
{
    const QList<Record> rows = records;
    QString fallback;
    for (const Record& row : rows) {
        if (row.type != type)
            continue;
        if (row.creator == creator) {
            extension = row.extension;
            return true;
        }
        if (row.creator == QLatin1String("????"))
            fallback = row.extension;
    }
    if (fallback.isEmpty())
        return false;
    extension = fallback;
    return true;
}

bool PcExchange::findExtension(const QString& program, QString& extension) const
{
    const QList<Record> rows = records;
    for (const Record& row : rows)
        if (row.program == program) {
            extension = row.extension;
            return true;
        }
    return false;
}

bool PcExchange::findFileTypeAndCreator(const QString& extension, QString& type, QString& creator) const
{
    const QList<Record> rows = records;
    const QString wanted = extension.toLower();
    for (const Record& row : rows)
        if (row.extension.toLower() == wanted) {
            type = row.type;
            creator = row.creator;
            return true;
        }
    return false;
}

QStringList PcExchange::getAllEntries() const
{
    QStringList programs;
    // Duplicate and empty programs stay in the list, one entry per row.
    for (const Record& row : records)
        programs.append(row.program);
    return programs;
}

} // namespace Harbrix
