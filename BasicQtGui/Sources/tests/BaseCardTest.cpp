// BasicQtGui/Sources/tests/BaseCardTest.cpp - the anchor layout of a card, read back from the
// pixels of its picture item painted into an image.
#include "BaseCard.h"
#include "TextString.h"

#include "GBQTestSupport.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The picture is found by exact colour, so nothing else on the card may be painted in it.
const QRgb cPictureColour = qRgb(220, 30, 40);

/// Where the picture was painted; empty when it was not.
QRect PicturePlace(BaseCard& card, const QString& screenshot = QString())
{
    // PaintCard is the step that gets the card laid out and drawn; reading pixels checks the
    // result of both, not just the coordinates stored in the item.
    const QImage image = PaintCard(card);
    if (!screenshot.isEmpty()) SaveScreenshot(image, screenshot);
    return BoundingBox(image, cPictureColour);
}

// The expected places follow from a 300 by 100 card and a 40 by 20 picture. Each value is used as
// a fraction or as pixels by its size alone, as in AnchorLine, so 0.5 and 10 can be mixed on one
// item.
TEST(BaseCardTest, AnchorsPlaceTheItemByFractionOrByPixels)
{
    const struct {
        const char* name;
        std::function<void(GBQTestCard&)> anchor;
        // An empty rectangle stands for a picture that was not painted; the last two rows expect
        // it because an item anchored on one axis only has no complete position.
        QRect place;
    } cases[] = {
        {"left half, top 10", [](GBQTestCard& c) { c.anchor(c.pictureItem(), BaseCard::cLeft, 0.5f);
                                                   // Half of the 300 px width gives x = 150, while 10
                                                   // is above 1 and is therefore taken as pixels.
                                                   c.anchor(c.pictureItem(), BaseCard::cTop, 10); },
         QRect(150, 10, 40, 20)},
        {"left 10 px, top 0.5", [](GBQTestCard& c) { c.anchor(c.pictureItem(), BaseCard::cLeft, 10);
                                                     c.anchor(c.pictureItem(), BaseCard::cTop, 0.5f); },
         QRect(10, 50, 40, 20)},
        {"right 10 px, bottom 5 px", [](GBQTestCard& c) { c.anchor(c.pictureItem(), BaseCard::cRight, 10);
                                                          // Distances from the right and bottom edges count
                                                          // inwards and the item's own size comes off too: 300
                                                          // - 10 - 40 = 250 and 100 - 5 - 20 = 75.
                                                          c.anchor(c.pictureItem(), BaseCard::cBottom, 5); },
         QRect(250, 75, 40, 20)},
        {"after the bar", [](GBQTestCard& c) {
             // The bar has its constructor size of 120 by 20, so the picture starts at 10 + 120 +
             // 6 = 136 across and 10 + 20 + 4 = 34 down. The bar needs both of its own anchors
             // before its far edges can serve as targets.
             c.anchor(c.barItem(), BaseCard::cLeft, 10);
             c.anchor(c.barItem(), BaseCard::cTop, 10);
             c.anchor(c.pictureItem(), BaseCard::cLeft, 6, c.barItem());
             c.anchor(c.pictureItem(), BaseCard::cTop, 4, c.barItem()); },
         QRect(136, 34, 40, 20)},
        {"only across", [](GBQTestCard& c) { c.anchor(c.pictureItem(), BaseCard::cLeft, 10); }, QRect()},
        {"only down", [](GBQTestCard& c) { c.anchor(c.pictureItem(), BaseCard::cTop, 10); }, QRect()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A new card for each row keeps the anchors of one case from leaking into the next.
        GBQTestCard card;
        row.anchor(card);
        EXPECT_EQ(row.place, PicturePlace(card, QStringLiteral("card-anchor-") + QString::fromLatin1(row.name)));
    }
}

// One layout after a move places the items against the new rectangle.
TEST(BaseCardTest, OneLayoutUsesTheRectangleItIsGiven)
{
    GBQTestCard card;
    card.anchor(card.pictureItem(), BaseCard::cLeft, 0.5f);
    card.anchor(card.pictureItem(), BaseCard::cTop, 10);
    ASSERT_TRUE(card.layout(QRect(0, 0, 300, 100)));
    EXPECT_EQ(150, card.pictureItem()->x());
    ASSERT_TRUE(card.layout(QRect(40, 200, 200, 100)));
    // The fraction is applied to the new width and then moved by the new left edge: 40 + 0.5 * 200
    // = 140. The pixel anchor only moves with the top: 200 + 10 = 210. A factor left over from the
    // first layout would give 190 across.
    EXPECT_EQ(140, card.pictureItem()->x());
    EXPECT_EQ(210, card.pictureItem()->y());
    EXPECT_TRUE(card.pictureItem()->isVisible());
}

TEST(BaseCardTest, AnItemPastItsLimitIsHidden)
{
    // With the item at (10, 10), the widths end at 303 and 304 against a limit of 300, so an
    // overrun of 3 px is tolerated and 4 px is not. Downwards the rule is stricter: a bottom of 99
    // passes, but 99.5 and 100 do not, against a limit of 100.
    const struct {
        const char* name;
        float width;
        float height;
        bool shown;
    } cases[] = {
        {"right edge 3 px past", 293, 20, true},
        {"right edge 4 px past", 294, 20, false},
        {"bottom 1 px above", 40, 89, true},
        {"bottom half a px above", 40, 89.5f, false},
        {"bottom on the limit", 40, 90, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        GBQTestCard card;
        card.setItemSize(card.pictureItem(), row.width, row.height);
        card.anchor(card.pictureItem(), BaseCard::cLeft, 10);
        card.anchor(card.pictureItem(), BaseCard::cTop, 10);
        PaintCard(card);
        EXPECT_EQ(row.shown, card.pictureItem()->isVisible());
        // Here the two states are exact opposites, because the item is wanted and nothing forces
        // it to show. That does not hold in general: an item set to show always can be visible and
        // still count as hidden by the layout.
        EXPECT_EQ(!row.shown, card.isHiddenByLayout(card.pictureItem()));
    }

    // A limit on another item: the bar may not reach the picture's left edge.
    GBQTestCard card;
    card.anchor(card.pictureItem(), BaseCard::cLeft, 100);
    card.anchor(card.pictureItem(), BaseCard::cTop, 10);
    card.anchor(card.barItem(), BaseCard::cLeft, 10);
    card.anchor(card.barItem(), BaseCard::cTop, 40);
    card.setHorizontalLimit(card.barItem(), card.pictureItem());
    PaintCard(card);
    EXPECT_FALSE(card.barItem()->isVisible()) << "bar 10 + 120 reaches past 100";
    // 10 + 93 = 103 is exactly 3 px past the picture's left edge, the same overrun the table
    // accepts at the card's edge.
    card.setItemWidth(card.barItem(), 93);
    PaintCard(card);
    EXPECT_TRUE(card.barItem()->isVisible());
}

/// The picture, at (10, 10), shown or hidden by the layout; the link and the bar around it.
TEST(BaseCardTest, DependenciesAlternativesAndSizing)
{
    const struct {
        const char* name;
        std::function<void(GBQTestCard&)> setUp;
        std::function<void(GBQTestCard&)> check;
    } cases[] = {
        {"alternative hidden while the item fits",
         [](GBQTestCard& c) { c.setAlternative(c.barItem(), c.pictureItem()); },
         [](GBQTestCard& c) { EXPECT_TRUE(c.barItem()->isVisible()); EXPECT_FALSE(c.pictureItem()->isVisible()); }},
        {"alternative kept when the item does not fit",
         [](GBQTestCard& c) { c.setItemWidth(c.barItem(), 400); c.setAlternative(c.barItem(), c.pictureItem()); },
         [](GBQTestCard& c) { EXPECT_FALSE(c.barItem()->isVisible()); EXPECT_TRUE(c.pictureItem()->isVisible()); }},
        {"show always", [](GBQTestCard& c) { c.setItemWidth(c.barItem(), 400); c.setShowAlways(c.barItem(), true); },
         [](GBQTestCard& c) { EXPECT_TRUE(c.barItem()->isVisible()); EXPECT_TRUE(c.isHiddenByLayout(c.barItem())); }},
        {"not wanted", [](GBQTestCard& c) { c.setItemVisible(c.barItem(), false); c.setShowAlways(c.barItem(), true); },
         [](GBQTestCard& c) { EXPECT_FALSE(c.barItem()->isVisible()); }},
        {"only with a hidden picture",
         [](GBQTestCard& c) { c.setItemVisible(c.pictureItem(), false); c.showOnlyWith(c.barItem(), c.pictureItem()); },
         [](GBQTestCard& c) { EXPECT_FALSE(c.barItem()->isVisible()); }},
        {"only with a shown picture", [](GBQTestCard& c) { c.showOnlyWith(c.barItem(), c.pictureItem()); },
         [](GBQTestCard& c) { EXPECT_TRUE(c.barItem()->isVisible()); }},
        {"only without a shown picture", [](GBQTestCard& c) { c.showOnlyWithout(c.barItem(), c.pictureItem()); },
         [](GBQTestCard& c) { EXPECT_FALSE(c.barItem()->isVisible()); }},
        {"fill height", [](GBQTestCard& c) { c.fillHeight(c.pictureItem()); },
         [](GBQTestCard& c) { EXPECT_EQ(3, c.pictureItem()->y()); EXPECT_EQ(94, c.pictureItem()->height()); }},
        {"stretch to the card", [](GBQTestCard& c) { c.stretchTo(c.barItem()); },
         [](GBQTestCard& c) { EXPECT_EQ(300 - 60 - 3, c.barItem()->width()); }},
        {"stretch to the link",
         [](GBQTestCard& c) { c.anchor(c.linkItem(), BaseCard::cLeft, 200); c.anchor(c.linkItem(), BaseCard::cTop, 80);
                              // The link needs an anchor on each axis to be placed at all. Its
                              // left edge at 200 then ends the bar 3 px earlier: 200 - 60 - 3 =
                              // 137 px wide.
                              c.stretchTo(c.barItem(), c.linkItem()); },
         [](GBQTestCard& c) { EXPECT_EQ(200 - 60 - 3, c.barItem()->width()); EXPECT_TRUE(c.barItem()->isVisible()); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        GBQTestCard card;
        card.anchor(card.pictureItem(), BaseCard::cLeft, 10);
        card.anchor(card.pictureItem(), BaseCard::cTop, 10);
        // By default the bar runs from 60 to 180 and fits, so a hidden bar in a case comes from
        // that case's set-up. The cases that widen it to 400 push its right edge to 460, well past
        // 300.
        card.anchor(card.barItem(), BaseCard::cLeft, 60);
        card.anchor(card.barItem(), BaseCard::cTop, 40);
        // The set-up runs after the common anchors and before the painting, so that the one layout
        // made by PaintCard already sees the dependencies and sizes the check is about.
        row.setUp(card);
        PaintCard(card);
        row.check(card);
    }
}

TEST(BaseCardTest, ATemplateGivesItsPositionsToCardsOfTheSameShape)
{
    GBQTestCard model;
    model.anchor(model.pictureItem(), BaseCard::cLeft, 10);
    model.anchor(model.pictureItem(), BaseCard::cTop, 10);
    model.anchor(model.barItem(), BaseCard::cLeft, 400); // past the edge: hidden
    model.anchor(model.barItem(), BaseCard::cTop, 10);
    // The model must have been laid out before it can serve as a template, since the copy takes
    // over computed positions and not anchors.
    model.setGeometry(QRect(0, 0, 300, 100));

    GBQTestCard copy;
    copy.setGeometry(QRect(5, 120, 300, 100), &model);
    // The copy has no anchors of its own, so its place can only come from the model, moved by the
    // difference of the two rectangles: 10 + 5 = 15 and 10 + 120 = 130. Its items start hidden in
    // ItemRecord, so the visible picture is the model's result as well.
    EXPECT_EQ(15, copy.pictureItem()->x());
    EXPECT_EQ(130, copy.pictureItem()->y());
    EXPECT_TRUE(copy.pictureItem()->isVisible());
    EXPECT_FALSE(copy.barItem()->isVisible());

    // Another item count: nothing moves.
    GBQTestCard other;
    other.addItem(BaseCard::cText, nullptr);
    other.addItem(5, nullptr);
    other.addItem(-1, nullptr);
    // Only the cText call adds to the three items the card starts with; kinds 5 and -1 are
    // refused. Four items against the model's three is what makes the template unusable below.
    EXPECT_EQ(4, other.itemCount());
    const float before = other.pictureItem()->x();
    EXPECT_FALSE(other.layout(QRect(50, 50, 300, 100), &model));
    EXPECT_EQ(before, other.pictureItem()->x());
    EXPECT_FALSE(other.pictureItem()->isVisible());
}

// Items of another card, or outside any card, are refused by every call that takes items.
TEST(BaseCardTest, ForeignItemsLeaveTheCardUnchanged)
{
    GBQTestCard card;
    GBQTestCard stranger;
    stranger.addItem(BaseCard::cText, nullptr); // index 3: past the end of the card's items
    // An item outside any card keeps the index -1, which must not be used to look up a record.
    TextString loose(nullptr);
    card.anchor(card.pictureItem(), BaseCard::cLeft, 10);
    card.anchor(card.pictureItem(), BaseCard::cTop, 10);
    const QRect expected = PicturePlace(card);
    ASSERT_EQ(QRect(10, 10, 40, 20), expected);
    // The stranger's picture and link have indexes that are valid in this card too, so a range
    // check on the index cannot tell them apart; the item itself has to be compared.
    for (ViewWidgetBase* foreign : {static_cast<ViewWidgetBase*>(stranger.pictureItem()),
                                    static_cast<ViewWidgetBase*>(stranger.linkItem()), stranger.item(3),
                                    static_cast<ViewWidgetBase*>(&loose)}) {
        card.anchor(foreign, BaseCard::cLeft, 100);
        // The first item is the card's own and only the target is foreign. The whole call has to
        // be dropped: falling back to the card's edge would move the picture from 10 to 100.
        card.anchor(card.pictureItem(), BaseCard::cLeft, 100, foreign);
        card.showOnlyWith(card.pictureItem(), foreign);
        card.showOnlyWithout(card.pictureItem(), foreign);
        card.setAlternative(card.pictureItem(), foreign);
        card.setAlternative(foreign, card.pictureItem());
        card.setHorizontalLimit(card.pictureItem(), foreign);
        card.stretchTo(card.pictureItem(), foreign);
        card.setItemVisible(foreign, false);
        card.fillHeight(foreign);
    }
    card.anchor(card.pictureItem(), 7, 100);
    card.anchor(nullptr, BaseCard::cLeft, 1);
    EXPECT_EQ(expected, PicturePlace(card));
    // The stranger's picture was never anchored through its own card, so it must still not be
    // painted; a call that had reached it through the wrong card would show here.
    EXPECT_EQ(QRect(), BoundingBox(PaintCard(stranger), cPictureColour));
}

} // namespace
