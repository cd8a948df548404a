// The basic widget set against what a user would write instead: the string-list model on 100,000
// strings against Qt's QStringListModel, 1,000 painted cards against the same drawing done straight
// with QPainter, and text columns of 100,000 entries against QStringList copies.
#include "BaseCard.h"
#include "GBQStringListModel.h"
#include "TextColumn.h"
#include "TextString.h"
#include "ViewButton.h"
#include "ViewPixmap.h"
#include "ViewProgressBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace {

// Times three jobs, each as a pair of benchmarks: one through the project's own classes and one
// through plain Qt code doing the comparable work. Both halves of a pair take their input from the
// same helpers, and the random ones use fixed seeds, so they work on equal data. Input is prepared
// before the timing loop, while models and columns are built inside it because the work changes
// them. The cards are built once and repainted in every pass.
const int cStrings = 100000;
const int cAdded = 100;
const int cFound = 100;
const int cRemoved = 1000;

/// Long shared prefixes, in shuffled order, so that every comparison reads far into the strings.
const QStringList& Strings()
{
    // Built once, on the first call, which the benchmarks make while preparing their input and so
    // outside the timing. For i = 100 the string ends in section-003/entry-000100.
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
    // Odd i picks an existing string, even i makes a new one. The highest row read is 99 * 997 =
    // 98703, which must stay below cStrings.
    for (int i = 0; i < cAdded; ++i)
        added.append(i % 2 ? Strings().at(i * 997) : QStringLiteral("/Volumes/Projects/Catalogue/new-%1").arg(i));
    return added;
}

/// Prefixes of strings late in the list.
QStringList Prefixes()
{
    QStringList prefixes;
    // Counts back from the last row in steps of 13, from 99999 down to 98712, so a search from row
    // 0 has to pass nearly the whole list.
    for (int i = 0; i < cFound; ++i) prefixes.append(Strings().at(cStrings - 1 - i * 13).left(60));
    return prefixes;
}

// Distinct rows, drawn again on a repeat. They must be distinct because the peer removes them one
// at a time, and a repeated row would take out a neighbour. This ends only while cRemoved does not
// exceed cStrings.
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
        // A fresh model per pass, since the steps below change it; building it is part of the
        // measured time.
        GBQStringListModel model(Strings());
        model.addUnique(added);
        for (const QString& prefix : prefixes) benchmark::DoNotOptimize(model.findFirst(prefix));
        QModelIndexList indexes;
        // All indexes are taken before anything is removed, so the rows refer to the list as it
        // stood after the additions.
        for (int row : rows) indexes.append(model.index(row, 0));
        model.removeIndexes(indexes);
        model.sortAscending();
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_StringListModel_Ours)->Unit(benchmark::kMillisecond);

// The same steps as above with what QStringListModel offers: a search before each insertion,
// match() for the prefixes, removal row by row and a sort.
void BM_StringListModel_Peer(benchmark::State& state)
{
    const QStringList added = Additions();
    const QStringList prefixes = Prefixes();
    const QList<int> rows = RowsToRemove();
    for (auto _ : state) {
        QStringListModel model(Strings());
        for (const QString& string : added) {
            // The list comes back as an implicitly shared copy, so the cost here is the linear
            // search and not the copying.
            if (model.stringList().contains(string)) continue;
            const int row = model.rowCount();
            model.insertRows(row, 1);
            model.setData(model.index(row, 0), string);
        }
        // Stops at the first hit, searching from row 0.
        for (const QString& prefix : prefixes)
            benchmark::DoNotOptimize(model.match(model.index(0, 0), Qt::DisplayRole, prefix, 1,
                                                 Qt::MatchStartsWith | Qt::MatchWrap));
        // Highest row first, so that a removal does not shift the rows still to go: after removing
        // row 5, the old row 10 would be row 9.
        QList<int> descending = rows;
        std::sort(descending.begin(), descending.end(), std::greater<int>());
        for (int row : descending) model.removeRows(row, 1);
        model.sort(0, Qt::AscendingOrder);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_StringListModel_Peer)->Unit(benchmark::kMillisecond);

const int cCards = 1000;
const int cColumns = 20;
const QSize cCardSize(150, 60);

/// A picture, a title, a progress bar, a link and a two-entry column; the title, the entries and
/// the progress change per card in the layout hook.
class BenchCard : public BaseCard
{
public:
    BenchCard(int number, const QPixmap& picture)
        : mNumber(number)
    {
        // The order here fixes the item numbers 0 to 4, on which the casts and anchors below and
        // in updateItems rely.
        for (int kind : {cPicture, cText, cProgressBar, cButton, cTextColumn}) addItem(kind, nullptr);
        static_cast<ViewPixmap*>(item(0))->setPixmap(picture);
        setItemSize(item(0), 24, 24);
        anchor(item(0), cLeft, 4);
        anchor(item(0), cTop, 4);
        setItemSize(item(1), 110, 14);
        // Text starts at 4 + 24 + 4 = 32 from the card's left edge, the offset the peer writes out
        // by hand.
        anchor(item(1), cLeft, 4, item(0));
        anchor(item(1), cTop, 4);
        setItemSize(item(2), 80, 12);
        anchor(item(2), cLeft, 4);
        anchor(item(2), cBottom, 4);
        auto* link = static_cast<ViewButton*>(item(3));
        link->setType(ViewButton::cLink);
        link->setText(QStringLiteral("Open"));
        anchor(item(3), cRight, 4);
        anchor(item(3), cBottom, 4);
        setItemSize(item(4), 110, 30);
        anchor(item(4), cLeft, 4, item(0));
        // The column begins right under the title, at 4 + 14 = 18 from the top.
        anchor(item(4), cTop, 0, item(1));
    }

    // The cards are reused from pass to pass, so the column is emptied before its entry is added;
    // otherwise entries would pile up. The progress value stays within 0 to 100.
    void updateItems(const QRect&) override
    {
        static_cast<TextString*>(item(1))->setText(QStringLiteral("Catalogue entry number %1").arg(mNumber));
        static_cast<ViewProgressBar*>(item(2))->value(mNumber % 101);
        auto* column = static_cast<TextColumn*>(item(4));
        column->clearEntries();
        column->addEntry(QStringLiteral("Section %1").arg(mNumber % 97), 1);
    }

private:
    int mNumber;
};

// Places cards row by row: card 23 is in column 3 of row 1, at (450, 60).
QRect CardRect(int i)
{
    return QRect(QPoint((i % cColumns) * cCardSize.width(), (i / cColumns) * cCardSize.height()), cCardSize);
}

// Needs the application object first, because of the QPixmap. The largest colour value is 63 * 4 =
// 252, which fits a byte.
QPixmap Picture()
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    return QPixmap::fromImage(image);
}

// Created on first use and kept until the process ends. QApplication holds on to argc and argv,
// hence the statics, and the platform must be set before it is constructed; offscreen needs no
// display.
QApplication& Application()
{
    static int argc = 1;
    static char name[] = "basicqtgui-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

// 3000 by 3000 pixels: 20 columns of 150 and 50 rows of 60. cCards must be a multiple of cColumns,
// or the division drops the last, partly filled row.
QImage CanvasForCards()
{
    QImage canvas(cColumns * cCardSize.width(), (cCards / cColumns) * cCardSize.height(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    return canvas;
}

void BM_CardLayoutPaint_Ours(benchmark::State& state)
{
    Application();
    const QPixmap picture = Picture();
    std::vector<std::unique_ptr<BenchCard>> cards;
    for (int i = 0; i < cCards; ++i) cards.push_back(std::make_unique<BenchCard>(i, picture));
    QImage canvas = CanvasForCards();
    for (auto _ : state) {
        // The painter ends with the pass, so the canvas is free again when its pixels are read
        // after the loop.
        QPainter painter(&canvas);
        for (int i = 0; i < cCards; ++i) cards[static_cast<size_t>(i)]->paint(&painter, CardRect(i));
    }
    benchmark::DoNotOptimize(canvas.constBits());
}
BENCHMARK(BM_CardLayoutPaint_Ours)->Unit(benchmark::kMillisecond);

// The same rectangles and texts, placed by hand.
void BM_CardLayoutPaint_Peer(benchmark::State& state)
{
    Application();
    const QPixmap picture = Picture();
    QImage canvas = CanvasForCards();
    const QBrush highlight = QApplication::palette().brush(QPalette::Active, QPalette::Highlight);
    for (auto _ : state) {
        QPainter painter(&canvas);
        const QFontMetrics metrics = painter.fontMetrics();
        for (int i = 0; i < cCards; ++i) {
            const QRect r = CardRect(i);
            painter.drawPixmap(QRect(r.left() + 4, r.top() + 4, 24, 24), picture);
            const QString title = QStringLiteral("Catalogue entry number %1").arg(i);
            painter.drawText(QRect(r.left() + 32, r.top() + 4, 110, 14), Qt::TextWordWrap,
                             metrics.elidedText(title, Qt::ElideRight, 110));
            const QRect bar(r.left() + 4, r.bottom() - 15, 80, 12);
            painter.drawRect(QRect(bar.topLeft(), QPoint(bar.left() + 61, bar.bottom())));
            // Up to six blocks, rounded down by the integer division: 50 percent gives 3, 16 gives
            // none and 100 gives all 6.
            for (int k = 0; k < 6 * (i % 101) / 100; ++k) painter.fillRect(bar.left() + 2 + 10 * k, bar.top() + 2, 8, 9, highlight);
            painter.drawText(QPointF(bar.left() + 67, bar.top() + 8.4), QStringLiteral("%1%").arg(i % 101));
            QFont underlined = painter.font();
            underlined.setUnderline(true);
            // The link's font and pen must not reach the percentage and titles of the cards that
            // follow.
            painter.save();
            painter.setFont(underlined);
            painter.setPen(QColor(75, 140, 230));
            // Leaves the same margin of 4 at the right and at the bottom as the card's anchors.
            painter.drawText(QRect(r.right() - 30, r.bottom() - 18, 27, 15), Qt::AlignCenter, QStringLiteral("Open"));
            painter.restore();
            const QString entry = QStringLiteral("Section %1").arg(i % 97);
            painter.drawText(QRect(r.left() + 32, r.top() + 18 + metrics.height(), 110, metrics.height()), Qt::AlignLeft,
                             metrics.elidedText(entry, Qt::ElideRight, 110));
        }
    }
    benchmark::DoNotOptimize(canvas.constBits());
}
BENCHMARK(BM_CardLayoutPaint_Peer)->Unit(benchmark::kMillisecond);

const int cEntries = 100000;

QStringList EntryTexts()
{
    QStringList texts;
    for (int i = 0; i < cEntries; ++i) texts.append(QStringLiteral("/Volumes/Projects/Catalogue/entry-%1").arg(i, 6, 10, QLatin1Char('0')));
    return texts;
}

// A full column's entries spill into an empty one with room for all of them.
void BM_TextColumnFill_Ours(benchmark::State& state)
{
    Application();
    const QStringList texts = EntryTexts();
    // Font metrics need the application object created above.
    const int line = QFontMetrics(QFont()).height();
    for (auto _ : state) {
        TextColumn source(nullptr);
        TextColumn target(nullptr);
        // Room for two lines more than there are entries, so that height does not limit what the
        // target takes.
        target.setHeight(static_cast<float>(line) * (cEntries + 2));
        for (int i = 0; i < cEntries; ++i) source.addEntry(texts.at(i), i);
        target.fillFrom(&source);
        benchmark::DoNotOptimize(target.entries().size());
    }
}
BENCHMARK(BM_TextColumnFill_Ours)->Unit(benchmark::kMillisecond);

// Keeps texts and numbers in two parallel lists, as the column's entries carry both. Clearing the
// source lists after the append mirrors entries that move and do not stay behind.
void BM_TextColumnFill_Peer(benchmark::State& state)
{
    const QStringList texts = EntryTexts();
    for (auto _ : state) {
        QStringList source;
        QList<int> ids;
        for (int i = 0; i < cEntries; ++i) {
            source.append(texts.at(i));
            ids.append(i);
        }
        QStringList target;
        QList<int> targetIds;
        target.append(source);
        targetIds.append(ids);
        source.clear();
        ids.clear();
        benchmark::DoNotOptimize(target.size());
    }
}
BENCHMARK(BM_TextColumnFill_Peer)->Unit(benchmark::kMillisecond);

} // namespace
