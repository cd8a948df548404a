// BasicQtGui/Sources/tests/CardMouseTest.cpp - a card's link button on a shown owner widget,
// under the real mouse: clicks and the owner's cursor.
#include "BaseCard.h"
#include "ViewButton.h"

#include "GBQTestSupport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// The view of one card: it paints the card over its whole area and hands the mouse to the card's
/// link button, as a list view of cards would.
class CardView : public QWidget
{
public:
    CardView()
    {
        setMouseTracking(true);
        resize(300, 100);
        mCard.anchor(mCard.pictureItem(), BaseCard::cLeft, 10);
        mCard.anchor(mCard.pictureItem(), BaseCard::cTop, 10);
        mCard.anchor(mCard.barItem(), BaseCard::cLeft, 10);
        mCard.anchor(mCard.barItem(), BaseCard::cBottom, 10);
        mCard.anchor(mCard.linkItem(), BaseCard::cRight, 20);
        mCard.anchor(mCard.linkItem(), BaseCard::cTop, 10);
        mCard.setGeometry(rect());
    }

    GBQTestCard& card() { return mCard; }
    QPoint linkCentre() const
    {
        const ViewButton* link = mCard.linkItem();
        return QPoint(static_cast<int>(link->x() + link->width() / 2), static_cast<int>(link->y() + link->height() / 2));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        mCard.paint(&painter, rect());
    }
    void mousePressEvent(QMouseEvent* event) override { mCard.linkItem()->mousePress(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { mCard.linkItem()->mouseRelease(event); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (mCard.linkItem()->updateHover(event)) update();
        mCard.linkItem()->mouseMove(event);
    }

private:
    GBQTestCard mCard{this};
};

class CardMouseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mView));
        ASSERT_TRUE(mView.card().linkItem()->isVisible());
    }

    CardView mView;
    QSignalSpy mClicks{mView.card().linkItem(), &ViewButton::click};
};

TEST_F(CardMouseTest, AClickNeedsThePressAndTheReleaseInside)
{
    const QPoint link = mView.linkCentre();
    QTest::mousePress(&mView, Qt::LeftButton, Qt::NoModifier, link);
    QTest::mouseRelease(&mView, Qt::LeftButton, Qt::NoModifier, QPoint(150, 80));
    EXPECT_EQ(0, mClicks.count());
    QTest::mouseClick(&mView, Qt::LeftButton, Qt::NoModifier, link);
    EXPECT_EQ(1, mClicks.count());
    QTest::mouseRelease(&mView, Qt::LeftButton, Qt::NoModifier, link);
    EXPECT_EQ(1, mClicks.count()) << "a release without its press";

    mView.card().linkItem()->setEnabled(false);
    QTest::mouseClick(&mView, Qt::LeftButton, Qt::NoModifier, link);
    EXPECT_EQ(1, mClicks.count()) << "disabled";
}

// The pointer really moves (QTest warps it), so its events arrive when the X server sends them.
TEST_F(CardMouseTest, TheCursorIsThePointingHandOnlyOverTheLink)
{
    const auto movedTo = [&](QPoint point, Qt::CursorShape shape, bool hovered) {
        QTest::mouseMove(&mView, point);
        return QTest::qWaitFor([&] {
            return mView.cursor().shape() == shape && mView.card().linkItem()->isHovered() == hovered;
        }, 5000);
    };
    EXPECT_TRUE(movedTo(QPoint(150, 50), Qt::ArrowCursor, false));
    EXPECT_TRUE(movedTo(mView.linkCentre(), Qt::PointingHandCursor, true));
    mView.update();
    QTest::qWait(50);
    SaveScreenshot(mView.grab().toImage(), QStringLiteral("card-link-hovered"));
    EXPECT_TRUE(movedTo(QPoint(150, 52), Qt::ArrowCursor, false));

    // A disabled link is no link for the cursor.
    mView.card().linkItem()->setEnabled(false);
    EXPECT_TRUE(movedTo(mView.linkCentre(), Qt::ArrowCursor, true));
}

} // namespace
