// BasicQtGui/Sources/tests/GBQStringListModelTest.cpp - the model's operations, read back through
// Qt's own model signals.
#include "GBQStringListModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Each call returns a new list, so models built from it share no changes.
QStringList Letters() { return {"a", "b", "c", "d", "e"}; }

TEST(GBQStringListModelTest, IndexesAreRemovedFromTheLastRowToTheFirst)
{
    GBQStringListModel model(Letters());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The rows are given in ascending order on purpose. Removing row 1 first would move d from row
    // 3 to 2, and removing row 3 would then take e.
    model.removeIndexes({model.index(1, 0), model.index(3, 0)});
    ASSERT_EQ(2, removed.count());
    // Argument 1 of rowsRemoved is the first removed row, so the two signals show the order: 3,
    // then 1.
    EXPECT_EQ(3, removed.at(0).at(1).toInt());
    EXPECT_EQ(1, removed.at(1).at(1).toInt());
    EXPECT_EQ(QStringList({"a", "c", "e"}), model.stringList());

    // A row named twice goes once; an invalid index or one of another model removes nothing.
    GBQStringListModel other(Letters());
    // The list is now a, c, e. Removing row 0 twice would also take c, and row 2 of the other
    // model, if taken for one of this model, would take e.
    model.removeIndexes({model.index(0, 0), model.index(0, 0), QModelIndex(), other.index(2, 0)});
    EXPECT_EQ(QStringList({"c", "e"}), model.stringList());
    model.removeIndex(other.index(0, 0));
    EXPECT_EQ(QStringList({"c", "e"}), model.stringList());
}

TEST(GBQStringListModelTest, EveryOperationSignalsOneChange)
{
    GBQStringListModel model(QStringList({"pear", "apple", "fig"}));
    QSignalSpy changed(&model, &GBQStringListModel::changed);
    // The steps share one model and rely on their order. Sorting gives apple, fig, pear; kiwi is
    // added; row 0 becomes lime and is removed; ki then finds kiwi; an empty row goes in at the
    // top, and the last step replaces everything with x.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"sortAscending", [&] { model.sortAscending(); }},
        {"addUnique new", [&] { model.addUnique(QStringLiteral("kiwi")); }},
        {"setData", [&] { model.setData(model.index(0, 0), QStringLiteral("lime")); }},
        {"removeIndex", [&] { model.removeIndex(model.index(0, 0)); }},
        {"removeFirst", [&] { model.removeFirst(QStringLiteral("ki")); }},
        {"insertRows", [&] { model.insertRows(0, 1); }},
        {"setStringList", [&] { model.setStringList({"x"}); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // Clearing before each step makes the count below that step's own.
        changed.clear();
        operation();
        EXPECT_EQ(1, changed.count());
    }
    changed.clear();
    // Adding a text that is already there changes nothing, so it must not signal either.
    model.addUnique(QStringLiteral("x"));
    EXPECT_EQ(0, changed.count());
    EXPECT_EQ(QStringList({"x"}), model.stringList());
}

TEST(GBQStringListModelTest, SortingAndAddingKeepTheListInOrderWithoutDuplicates)
{
    GBQStringListModel model(QStringList({"pear", "apple"}));
    // The existing pear and the second fig of the same call are dropped. Pear stays, as the
    // comparison respects case, and new texts go to the end in the order given.
    model.addUnique(QStringList({"fig", "pear", "Pear", "fig"}));
    EXPECT_EQ(QStringList({"pear", "apple", "fig", "Pear"}), model.stringList());
    model.sortAscending();
    // The order is case-sensitive too: the capital P sorts before all the small letters.
    EXPECT_EQ(QStringList({"Pear", "apple", "fig", "pear"}), model.stringList());
}

TEST(GBQStringListModelTest, FindFirstMatchesTheStartOfARow)
{
    GBQStringListModel model(QStringList({"apple", "banana", "blueberry"}));
    // Two rows start with b; the first of them, banana in row 1, is the answer.
    EXPECT_EQ(1, model.findFirst(QStringLiteral("b")).row());
    EXPECT_EQ(2, model.findFirst(QStringLiteral("blue")).row());
    EXPECT_EQ(0, model.findFirst(QStringLiteral("APP")).row()); // Qt's starts-with ignores case
    // The letters nana occur inside banana but not at its start, so they find nothing.
    EXPECT_FALSE(model.findFirst(QStringLiteral("nana")).isValid());
    EXPECT_FALSE(model.findFirst(QStringLiteral("apple"), Qt::ToolTipRole).isValid());
    model.removeFirst(QStringLiteral("ban"));
    EXPECT_EQ(QStringList({"apple", "blueberry"}), model.stringList());
    // No row starts with cherry, and removing it leaves the two rows as they are.
    model.removeFirst(QStringLiteral("cherry"));
    EXPECT_EQ(2, model.rowCount());

    GBQStringListModel empty;
    EXPECT_FALSE(empty.findFirst(QStringLiteral("a")).isValid());
}

// The search reads the list directly; Qt's own match over the model is the reference.
TEST(GBQStringListModelTest, FindFirstAgreesWithQtsMatchOnEveryKindOfLetter)
{
    // Rows where ignoring case is delicate: the long s folds to s and the Kelvin sign to k, though
    // neither is the plain letter's other case in ASCII. The bracket would be special in a
    // pattern, and the empty row is shorter than all but the empty prefix.
    GBQStringListModel model(QStringList({"Äpfel", "ſtraße", "Kelvin", "\u212Aelvin", "[a]", "", "Zebra"}));
    for (const char* prefix : {"äP", "S", "STRASSE", "ſt", "k", "\u212A", "[A", "", "zeb", "@", "Zebras"}) {
        const QString text = QString::fromUtf8(prefix);
        SCOPED_TRACE(prefix);
        // Starting at row 0 with a limit of one hit makes match return the first fitting row,
        // which is what findFirst promises.
        const QModelIndexList hits =
            model.match(model.index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchStartsWith | Qt::MatchWrap);
        // No expected row is written down: where match finds nothing, findFirst has to return an
        // invalid index, and otherwise the very same index.
        EXPECT_EQ(hits.isEmpty() ? QModelIndex() : hits.first(), model.findFirst(text));
        // The display and edit roles hold the same text in this model, so the search gives the
        // same row for both.
        EXPECT_EQ(model.findFirst(text), model.findFirst(text, Qt::EditRole));
    }
}

} // namespace
