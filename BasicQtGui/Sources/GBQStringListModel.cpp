/*
 * Extends Qt's string-list model with a single signal for its changes and with adding, finding and
 * removing entries by value. The methods do not emit that signal themselves: it follows from the
 * signals Qt sends when they alter the list. Removal by value or by several indexes ends in
 * removeIndex, where invalid and foreign indexes are dropped.
 */
#include "GBQStringListModel.h"

#include <algorithm>

namespace {

// An upper-case ASCII letter lies 32 below its lower-case form: 'A' is 65, 'a' is 97. Other units
// come back unchanged.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

/// QString::startsWith ignoring case, as Qt folds case, with ASCII decided on the spot: only a
/// pair with a non-ASCII unit goes to Qt's full folding.
bool StartsWithIgnoringCase(const QString& string, const QString& prefix)
{
    // The loop reads prefix.size() units from both strings, so a shorter string must not reach it.
    if (string.size() < prefix.size()) return string.startsWith(prefix, Qt::CaseInsensitive);
    const QChar* a = string.constData();
    const QChar* b = prefix.constData();
    for (int i = 0; i < prefix.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y) continue;
        // A non-ASCII unit can fold to an ASCII one, as the Kelvin sign U+212A does to k, so Qt
        // compares the strings afresh.
        if (x >= 0x80 || y >= 0x80) return string.startsWith(prefix, Qt::CaseInsensitive);
        if (AsciiLower(x) != AsciiLower(y)) return false;
    }
    return true;
}

} // namespace

GBQStringListModel::GBQStringListModel(QObject* parent) : QStringListModel(parent) { connectChanged(); }

GBQStringListModel::GBQStringListModel(const QStringList& strings, QObject* parent)
    : QStringListModel(strings, parent)
{
    connectChanged();
}

void GBQStringListModel::connectChanged()
{
    connect(this, &QAbstractItemModel::columnsInserted, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::columnsMoved, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::dataChanged, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::headerDataChanged, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::layoutChanged, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::modelReset, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::rowsInserted, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::rowsMoved, this, &GBQStringListModel::changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &GBQStringListModel::changed);
}

void GBQStringListModel::removeIndex(const QModelIndex& index)
{
    if (index.isValid() && index.model() == this) removeRows(index.row(), 1, index.parent());
}

void GBQStringListModel::sortAscending() { sort(0, Qt::AscendingOrder); }

void GBQStringListModel::addUnique(const QString& string)
{
    QStringList strings = stringList();
    if (strings.contains(string, Qt::CaseSensitive)) return;
    strings.append(string);
    // Replacing the list resets the model, so indexes obtained earlier must not be used
    // afterwards.
    setStringList(strings);
}

void GBQStringListModel::addUnique(const QStringList& strings)
{
    // Adding one by one also drops repeats within the input: a, b, a added to an empty list gives
    // a, b, with one reset for each string appended.
    for (const QString& string : strings) addUnique(string);
}

QModelIndex GBQStringListModel::findFirst(const QVariant& value, int role) const
{
    // The texts of the two string roles are the list itself: read without a QVariant per row,
    // with match's own comparison.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString text = value.toString();
        const QStringList strings = stringList();
        // An empty text is a prefix of every string and finds row 0 of a non-empty list.
        for (int row = 0; row < strings.size(); ++row)
            if (StartsWithIgnoringCase(strings.at(row), text)) return index(row, 0);
        return QModelIndex();
    }
    const QModelIndexList hits = match(index(0, 0), role, value, 1, Qt::MatchStartsWith | Qt::MatchWrap);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

void GBQStringListModel::removeFirst(const QVariant& value, int role) { removeIndex(findFirst(value, role)); }

void GBQStringListModel::removeIndexes(const QModelIndexList& indexes)
{
    QModelIndexList sorted = indexes;
    // Indexes sort by row first, which brings equal rows together as std::unique needs.
    std::sort(sorted.begin(), sorted.end());
    // A row named twice is removed once: its second removal would take the row after it.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const QModelIndex& a, const QModelIndex& b) { return a.row() == b.row(); }),
                 sorted.end());
    // For rows 1 and 3 of a, b, c, d this takes d, then b, and leaves a, c.
    for (auto it = sorted.crbegin(); it != sorted.crend(); ++it) removeIndex(*it);
}
