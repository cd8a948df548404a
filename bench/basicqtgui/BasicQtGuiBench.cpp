// The basic widget set's string-list model on 100,000 strings against Qt's QStringListModel used
// as a user would for the same work.
#include "GBQStringListModel.h"

#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

const int cStrings = 100000;
const int cAdded = 100;
const int cFound = 100;
const int cRemoved = 1000;

/// Long shared prefixes, in shuffled order, so that every comparison reads far into the strings.
const QStringList& Strings()
{
    static const QStringList strings = [] {
        QStringList list;
        for (int i = 0; i < cStrings; ++i)
            list.append(QStringLiteral("/Volumes/Projects/Catalogue/section-%1/entry-%2")
                            .arg(i % 97, 3, 10, QLatin1Char('0'))
                            .arg(i, 6, 10, QLatin1Char('0')));
        std::mt19937 random(7);
        std::shuffle(list.begin(), list.end(), random);
        return list;
    }();
    return strings;
}

/// Half new strings, half already there.
QStringList Additions()
{
    QStringList added;
    for (int i = 0; i < cAdded; ++i)
        added.append(i % 2 ? Strings().at(i * 997) : QStringLiteral("/Volumes/Projects/Catalogue/new-%1").arg(i));
    return added;
}

/// Prefixes of strings late in the list.
QStringList Prefixes()
{
    QStringList prefixes;
    for (int i = 0; i < cFound; ++i) prefixes.append(Strings().at(cStrings - 1 - i * 13).left(60));
    return prefixes;
}

QList<int> RowsToRemove()
{
    QList<int> rows;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> row(0, cStrings - 1);
    while (rows.size() < cRemoved) {
        const int r = row(random);
        if (!rows.contains(r)) rows.append(r);
    }
    return rows;
}

void BM_StringListModel_Ours(benchmark::State& state)
{
    const QStringList added = Additions();
    const QStringList prefixes = Prefixes();
    const QList<int> rows = RowsToRemove();
    for (auto _ : state) {
        GBQStringListModel model(Strings());
        model.addUnique(added);
        for (const QString& prefix : prefixes) benchmark::DoNotOptimize(model.findFirst(prefix));
        QModelIndexList indexes;
        for (int row : rows) indexes.append(model.index(row, 0));
        model.removeIndexes(indexes);
        model.sortAscending();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_StringListModel_Ours)->Unit(benchmark::kMillisecond);

void BM_StringListModel_Peer(benchmark::State& state)
{
    const QStringList added = Additions();
    const QStringList prefixes = Prefixes();
    const QList<int> rows = RowsToRemove();
    for (auto _ : state) {
        QStringListModel model(Strings());
        for (const QString& string : added) {
            if (model.stringList().contains(string)) continue;
            const int row = model.rowCount();
            model.insertRows(row, 1);
            model.setData(model.index(row, 0), string);
        }
        for (const QString& prefix : prefixes)
            benchmark::DoNotOptimize(model.match(model.index(0, 0), Qt::DisplayRole, prefix, 1,
                                                 Qt::MatchStartsWith | Qt::MatchWrap));
        QList<int> descending = rows;
        std::sort(descending.begin(), descending.end(), std::greater<int>());
        for (int row : descending) model.removeRows(row, 1);
        model.sort(0, Qt::AscendingOrder);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_StringListModel_Peer)->Unit(benchmark::kMillisecond);

} // namespace
