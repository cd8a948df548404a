// QtUISupportLayer/Sources/tests/GQUICollapsibleGroupTest.cpp - the separators between collapsed
// frames of a shown group, real clicks on the frames' buttons, duplicates refused.
#include "GQUICollapsibleGroup.h"

#include "GException.h"
#include "GQUICollapsibleFrame.h"
#include "GQUIExpandCollapseButton.h"
#include "GQUILineWidget.h"
#include "GQUITestSupport.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

/// A shown group of collapsed frames with the pane IDs 1, 2, 3 (added in the order 2, 1, 3, so
/// that pane-ID order and layout order differ).
class GQUICollapsibleGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int id : {2, 1, 3}) {
            auto* frame = new GQUICollapsibleFrame(&mGroup, QStringLiteral("Open %1").arg(id),
                                                   QStringLiteral("Closed %1").arg(id), false, id);
            frame->SetContentWidget(new QLabel(QStringLiteral("Content of %1").arg(id)));
            mGroup.AddFrame(frame);
        }
        mGroup.resize(240, 200);
        ASSERT_TRUE(ShowActive(&mGroup));
        mGroup.SetItemExpanded(99, false); // no frame: the separators are worked out for the shown group
    }

    GQUILineWidget* SeparatorAbove(int paneID)
    {
        // Each frame follows its separator in the layout.
        QLayout* layout = mGroup.layout();
        for (int i = 1; i < layout->count(); ++i)
            if (layout->itemAt(i)->widget() == mGroup.GetFrame(paneID))
                return dynamic_cast<GQUILineWidget*>(layout->itemAt(i - 1)->widget());
        return nullptr;
    }
    /// "+" for a shown separator, "-" for a hidden one, by pane ID 1, 2, 3.
    std::string Separators()
    {
        std::string shown;
        for (int id : {1, 2, 3}) shown += SeparatorAbove(id) && !SeparatorAbove(id)->isHidden() ? "+" : "-";
        return shown;
    }

    GQUICollapsibleGroup mGroup;
};

TEST_F(GQUICollapsibleGroupTest, SeparatorsStandBetweenCollapsedFrames)
{
    const struct {
        const char* step;
        std::function<void(GQUICollapsibleGroup&)> action;
        const char* separators;
    } cases[] = {
        {"all collapsed", [](GQUICollapsibleGroup&) {}, "-++"},
        {"2 expanded", [](GQUICollapsibleGroup& g) { g.SetItemExpanded(2, true); }, "---"},
        {"2 collapsed again", [](GQUICollapsibleGroup& g) { g.SetItemExpanded(2, false); }, "-++"},
        {"2 hidden", [](GQUICollapsibleGroup& g) {
             g.GetFrame(2)->hide();
             g.SetItemExpanded(99, true);
         }, "--+"},
        {"2 shown, 1 expanded", [](GQUICollapsibleGroup& g) {
             g.GetFrame(2)->show();
             g.SetItemExpanded(1, true);
         }, "--+"},
    };
    for (const auto& c : cases) {
        c.action(mGroup);
        EXPECT_EQ(c.separators, Separators()) << c.step;
    }
    const GQUILineWidget* separator = SeparatorAbove(3);
    EXPECT_EQ(2, separator->GetLineWidth());
    SaveScreenshot(&mGroup, "GQUICollapsibleGroup");
}

TEST_F(GQUICollapsibleGroupTest, AClickOnAFrameButtonRecomputesAndSignals)
{
    QSignalSpy changed(&mGroup, &GQUICollapsibleGroup::ItemStateChanged);
    auto* button = mGroup.GetFrame(2)->findChild<GQUIExpandCollapseButton*>();
    ASSERT_NE(nullptr, button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ(2, changed.at(0).at(0).toInt());
    EXPECT_TRUE(changed.at(0).at(1).toBool());
    EXPECT_EQ("---", Separators());
}

TEST_F(GQUICollapsibleGroupTest, ADuplicatePaneIDOrNullFrameIsRefused)
{
    const int items = mGroup.layout()->count();
    const int children = mGroup.children().size();
    auto* duplicate = new GQUICollapsibleFrame(nullptr, QStringLiteral("Again"), QStringLiteral("Again"), false, 2);
    EXPECT_THROW(mGroup.AddFrame(duplicate), GCustomException);
    EXPECT_THROW(mGroup.AddFrame(nullptr), GCustomException);
    EXPECT_EQ(items, mGroup.layout()->count());
    EXPECT_NE(duplicate, mGroup.GetFrame(2));
    EXPECT_EQ(nullptr, duplicate->parent());
    EXPECT_EQ(children, mGroup.children().size()); // no separator made for it
    delete duplicate;
    EXPECT_EQ(nullptr, mGroup.GetFrame(99));
}

} // namespace
