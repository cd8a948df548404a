// BasicQtGui/Sources/tests/GBQModelSupportTest.cpp - reading and finding items in a tree model.
#include "GBQModelSupport.h"

#include "GQStringSupport.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

/// A  > Notes, a number (not a string) in the first row's user role, a path deeper down.
class GBQModelSupportTest : public ::testing::Test
{
protected:
    // Builds three levels, A, Notes and the path, with B as a second top row. appendRow hands each
    // item to its parent or the model, which deletes it, so the fixture frees nothing.
    void SetUp() override
    {
        auto* top = new QStandardItem(QStringLiteral("A"));
        top->setData(42, Qt::UserRole);
        auto* middle = new QStandardItem(QStringLiteral("Notes"));
        middle->appendRow(new QStandardItem(QStringLiteral("/Users/ana/Ωμέγα.txt")));
        top->appendRow(middle);
        mModel.appendRow(top);
        mModel.appendRow(new QStandardItem(QStringLiteral("B")));
    }

    QStandardItemModel mModel;
};

TEST_F(GBQModelSupportTest, OnlyAStringValueIsRead)
{
    QString text = QStringLiteral("untouched");
    // A QVariant holding 42 could be converted to the text 42, so this separates a test of the
    // stored type from a test of convertibility. A refused read leaves the output as it was.
    EXPECT_FALSE(GBQModelSupport::indexText(mModel.index(0, 0), Qt::UserRole, text));
    EXPECT_EQ(QStringLiteral("untouched"), text);
    // Here the role has no value at all, and on the next line the index itself is invalid; both
    // are refused in the same way.
    EXPECT_FALSE(GBQModelSupport::indexText(mModel.index(0, 0), Qt::ToolTipRole, text));
    EXPECT_FALSE(GBQModelSupport::indexText(QModelIndex(), text));
    EXPECT_EQ(QStringLiteral("untouched"), text);
    EXPECT_TRUE(GBQModelSupport::indexText(mModel.index(1, 0), text));
    EXPECT_EQ(QStringLiteral("B"), text);

    // The overload that reads into a path keeps the same rule: on failure the old path stays.
    GPathName path("/kept");
    EXPECT_FALSE(GBQModelSupport::indexText(mModel.index(0, 0), Qt::UserRole, path));
    EXPECT_EQ(QStringLiteral("/kept"), GQStringSupport::ToQString(path));
}

TEST_F(GBQModelSupportTest, FindingSearchesEveryLevelForTheExactText)
{
    const QModelIndex deep = GBQModelSupport::findIndex(&mModel, QStringLiteral("/Users/ana/Ωμέγα.txt"));
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(QStringLiteral("Notes"), deep.parent().data().toString());
    // Note is only the start of Notes, so a prefix or substring search would wrongly find it.
    EXPECT_FALSE(GBQModelSupport::findIndex(&mModel, QStringLiteral("Note")).isValid());
    // B exists as display text but not as a tool tip: the search looks only at the role it is
    // given.
    EXPECT_FALSE(GBQModelSupport::findIndex(&mModel, QStringLiteral("B"), Qt::ToolTipRole).isValid());

    GPathName path;
    // A round trip: the path read from the deep item, non-ASCII letters included, has to lead back
    // to that same item.
    ASSERT_TRUE(GBQModelSupport::indexText(deep, Qt::DisplayRole, path));
    EXPECT_EQ(deep, GBQModelSupport::findIndex(&mModel, path));

    QStandardItemModel empty;
    EXPECT_FALSE(GBQModelSupport::findIndex(&empty, QStringLiteral("A")).isValid());
    // A null model is a permitted argument and gives an invalid index, as an empty model does.
    EXPECT_FALSE(GBQModelSupport::findIndex(nullptr, QStringLiteral("A")).isValid());
}

} // namespace
