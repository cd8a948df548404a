// BasicQtGui/Sources/tests/CardItemsTest.cpp - the item kinds of a card: pictures, progress bars
// and text read back from painted pixels, text columns and tool tips from their signals.
#include "TextColumn.h"
#include "TextString.h"
#include "ViewButton.h"
#include "ViewPixmap.h"
#include "ViewProgressBar.h"

#include "GBQTestSupport.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

const QRgb cRed = qRgb(220, 30, 40);
const QRgb cGrey = qRgb(150, 150, 150);

QImage White(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

/// Paints one item into a white image.
QImage PaintItem(ViewWidgetBase& item, int width, int height, const QString& screenshot)
{
    QImage image = White(width, height);
    {
        // The inner block destroys the painter, and so ends the painting, before the image is
        // saved and returned.
        QPainter painter(&image);
        item.paint(&painter);
    }
    SaveScreenshot(image, screenshot);
    return image;
}

TEST(ViewPixmapTest, APictureIsScaledDownToFitCentredAndNeverUp)
{
    // The item covers 100 by 100 at (10, 10). A 200 by 100 picture is halved to 100 by 50 and
    // centred at 10 + 25 = 35 down; 100 by 300 shrinks to 33 by 100, and the spare 67 px put it at
    // 43 across. The 10 by 10 picture keeps its size and starts at 10 + 45 = 55.
    const struct {
        QSize picture;
        QRect drawn;
    } cases[] = {
        {QSize(200, 100), QRect(10, 35, 100, 50)},
        {QSize(100, 300), QRect(43, 10, 33, 100)},
        {QSize(10, 10), QRect(55, 55, 10, 10)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.picture.width());
        QPixmap solid(row.picture);
        solid.fill(QColor(cRed));
        ViewPixmap item(new QPixmap(solid), nullptr);
        item.setPos(10, 10);
        item.setSize(100, 100);
        EXPECT_EQ(row.drawn, BoundingBox(PaintItem(item, 130, 130, QStringLiteral("picture")), cRed));
    }

    QPixmap solid(QSize(200, 100));
    solid.fill(QColor(cRed));
    ViewPixmap framed(nullptr);
    EXPECT_FALSE(framed.contentFlag());
    framed.setPixmap(solid);
    EXPECT_TRUE(framed.contentFlag());
    // The item stays at (0, 0), so the halved picture fills rows 25 to 74 and the pixel (0, 25)
    // read below is its top left corner.
    framed.setSize(100, 100);
    framed.setFramed(true);
    const QImage image = PaintItem(framed, 100, 100, QStringLiteral("picture-framed"));
    // (1, 1, 1) at 160 of 255 over the red edge of the picture.
    const QColor edge = image.pixelColor(0, 25);
    // The blend comes to about 83 for red and 12 for green; the checks allow a difference of 1
    // because the painter may round differently.
    const QColor expected(qRound(1 * 160 / 255.0 + 220 * 95 / 255.0), qRound(1 * 160 / 255.0 + 30 * 95 / 255.0),
                          qRound(1 * 160 / 255.0 + 40 * 95 / 255.0));
    EXPECT_LE(std::abs(edge.red() - expected.red()), 1);
    EXPECT_LE(std::abs(edge.green() - expected.green()), 1);
    EXPECT_TRUE(Is(image, 50, 50, cRed)) << "only the edge is framed";
    EXPECT_FALSE(Is(image, 99, 74, cRed)) << "the frame's right edge is one pixel inside";

    // With no width there is no room to scale into, and the item must paint nothing.
    framed.setSize(0, 100);
    EXPECT_EQ(QRect(), BoundingBox(PaintItem(framed, 100, 100, QStringLiteral("picture-none")), cRed));
}

TEST(ViewProgressBarTest, TheValueFillsSegmentsInTheHighlightColour)
{
    // Read from the same palette group and role that paint uses, so the test holds under any
    // colour scheme.
    const QRgb highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const struct {
        const char* name;
        std::function<void(ViewProgressBar&)> set;
        float progress;
        const char* text;
        int filled;
        bool text_drawn;
    } cases[] = {
        {"new", [](ViewProgressBar&) {}, 0, "0%", 0, true},
        {"1.5 clamped", [](ViewProgressBar& b) { b.value(1.5f); }, 1, "100%", 10, true},
        {"50 percent", [](ViewProgressBar& b) { b.value(50); }, 0.5f, "50%", 5, true},
        {"150 percent", [](ViewProgressBar& b) { b.value(150); }, 1.5f, "150%", 0, false},
        {"text", [](ViewProgressBar& b) { b.setText(QStringLiteral("Waiting")); }, 0, "Waiting", 0, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ViewProgressBar bar(nullptr);
        bar.setPos(4, 4);
        row.set(bar);
        // The default width of 120 gives (120 - 20) / 10 = 10 segments, whatever the value or
        // text.
        EXPECT_EQ(10, bar.segments());
        EXPECT_FLOAT_EQ(row.progress, bar.progress());
        EXPECT_EQ(QString::fromLatin1(row.text), bar.text());
        const QImage image = PaintItem(bar, 160, 30, QStringLiteral("progress-") + QString::fromLatin1(row.name));
        int filled = 0;
        // Segment k starts 2 px inside the bar plus 10 px for each one before it, and is 8 px wide
        // and 20 - 3 = 17 px high. It counts as filled only when all 136 pixels have the highlight
        // colour.
        for (int k = 0; k < 10; ++k)
            if (CountPixels(image, QRect(4 + 2 + 10 * k, 4 + 2, 8, 17), highlight) == 8 * 17) ++filled;
        EXPECT_EQ(row.filled, filled);
        // The total over the whole image shows that nothing is highlighted outside those segments,
        // such as the 2 px gaps: five filled segments make exactly 680 pixels.
        EXPECT_EQ(row.filled * 8 * 17, CountPixels(image, image.rect(), highlight));
        // The outline ends at 101 px; the percentage starts at 107 px.
        const QRect ink = DarkBox(image.copy(4 + 102, 0, 50, 30));
        // The row named "text" takes neither branch, because its label is centred inside the
        // outline instead of following it.
        if (row.text_drawn && bar.segments() && QString::fromLatin1(row.name) != QLatin1String("text")) {
            ASSERT_FALSE(ink.isEmpty());
            // The drawing starts at 107 px; the first glyph's ink starts its bearing later.
            const int bearing = QFontMetrics(QFont()).boundingRect(bar.text()).left();
            // The copied strip begins 102 px after the bar's left edge, so the label's origin lies
            // 5 px into it.
            EXPECT_NEAR(107 - 102 + bearing, ink.left(), 1);
        } else if (!row.text_drawn) {
            EXPECT_TRUE(ink.isEmpty());
        }
    }
}

TEST(TextStringTest, ToolTipsAndTheLayoutOfTheText)
{
    TextString text(nullptr);
    text.setPos(0, 0);
    text.setText(QStringLiteral("Fits"));
    QSignalSpy tips(&text, &TextString::toolTipStr);
    PaintItem(text, 240, 18, QStringLiteral("text-fits"));
    text.toolTip(5, 5);
    // This point is outside the item and must not emit a signal, which is why one tip is expected
    // from two calls. The tip that does come is empty because the text fits.
    text.toolTip(500, 5);
    ASSERT_EQ(1, tips.count());
    EXPECT_EQ(QString(), tips.at(0).at(0).toString());

    // Two lines: when only the final word overflows, it ends in an ellipsis.
    const QFontMetrics metrics{QFont()};
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta-eta-theta-iota");
    text.setText(words);
    // The width leaves room for the first three words plus 2 px, which pushes "delta" to the
    // second line, and the height allows no third. The long hyphenated word is what has to be cut.
    text.setSize(static_cast<float>(metrics.horizontalAdvance(QStringLiteral(" alpha beta gamma")) + 2),
                 static_cast<float>(2 * metrics.height()));
    const QString display = text.layoutText(metrics);
    // The laid-out text begins with a space that the source string lacks; the width above and the
    // highlight position below include it in their measurements.
    EXPECT_TRUE(display.startsWith(QStringLiteral(" alpha beta gamma delta"))) << display.toStdString();
    EXPECT_TRUE(display.endsWith(QChar(0x2026))) << display.toStdString();
    PaintItem(text, 240, 40, QStringLiteral("text-two-lines"));
    tips.clear();
    text.toolTip(5, 5);
    ASSERT_EQ(1, tips.count());
    // The tip breaks the text into lines and carries the final word whole, unlike the painted text
    // that ends in an ellipsis.
    EXPECT_TRUE(tips.at(0).at(0).toString().contains(QLatin1Char('\n')));
    EXPECT_TRUE(tips.at(0).at(0).toString().contains(QStringLiteral("zeta-eta-theta-iota")));

    // A found word is marked in grey behind it.
    QStringList highlight{QStringLiteral("GAMMA")};
    const QImage plain = PaintItem(text, 240, 40, QStringLiteral("text-plain"));
    // The search word is in capitals and the text is not, so a match shows that case is ignored.
    EXPECT_TRUE(text.setHighlightWords(&highlight));
    const QImage marked = PaintItem(text, 240, 40, QStringLiteral("text-highlight"));
    QRect changed;
    // Comparing both pictures pixel by pixel and joining the differences gives the rectangle the
    // marking touched, without knowing how it was drawn.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral(" alpha beta ")) - 1, changed.left(), 1);
    EXPECT_EQ(0, changed.top());
    // The glyphs cover part of the marking and smooth edges mix colours, so only a third of the
    // area has to be pure grey.
    EXPECT_GT(CountPixels(marked, changed, cGrey), changed.width() * changed.height() / 3) << "grey behind the word";
}

TEST(TextColumnTest, EntriesMoveBetweenColumnsWithinTheirCapacity)
{
    const int line = QFontMetrics(QFont()).height();
    const auto column = [&](int rows) {
        auto made = std::make_unique<TextColumn>(nullptr);
        // One line more than the wanted rows, since the first line of a column holds no entry:
        // four lines give a capacity of 3.
        made->setSize(150, static_cast<float>(line * (rows + 1)));
        return made;
    };
    auto first = column(3);
    auto second = column(3);
    EXPECT_EQ(line, first->lineHeight());
    EXPECT_EQ(3, first->capacity());
    for (int i = 0; i < 2; ++i) first->addEntry(QStringLiteral("a%1").arg(i), i);
    for (int i = 0; i < 2; ++i) second->addEntry(QStringLiteral("b%1").arg(i), i);
    // Moving is all or nothing: 2 + 2 entries do not fit in 3 rows, so the source keeps both of
    // its own. fillFrom below takes as many as fit, here just b0.
    EXPECT_FALSE(first->moveEntriesFrom(second.get())) << "4 entries in 3 rows";
    EXPECT_EQ(2, second->entries().size());
    EXPECT_TRUE(first->fillFrom(second.get()));
    EXPECT_EQ(3, first->entries().size());
    EXPECT_EQ(QStringLiteral("b0"), first->entries().last().full);
    EXPECT_FALSE(first->fillFrom(second.get())) << "full";
    // Unlike the two calls before it, this one ignores the capacity and leaves 4 entries in a
    // column of 3 rows.
    first->takeAllFrom(second.get());
    EXPECT_EQ(4, first->entries().size());
    EXPECT_TRUE(second->contentFlag());
    EXPECT_TRUE(second->moveEntriesFrom(first.get()) == false);
    auto wide = column(6);
    EXPECT_TRUE(wide->moveEntriesFrom(first.get()));
    EXPECT_EQ(4, wide->entries().size());
    EXPECT_TRUE(first->entries().isEmpty());

    // A slave shows its master's entries; it is visible while the master has room to spare.
    auto slave = column(3);
    wide->linkTo(slave.get());
    // Linking to null does not undo the link, as the checks on the slave that follow show.
    wide->linkTo(nullptr);
    EXPECT_TRUE(slave->isSlave());
    EXPECT_EQ(4, slave->entries().size());
    wide->setWidth(90);
    EXPECT_EQ(90, slave->width());
    // A slave's own flag does not decide: it stays visible as long as the master's entries plus
    // one stay below the 7 lines of the master's height.
    slave->setVisible(false);
    EXPECT_TRUE(slave->isVisible()) << "(4 + 1) rows below 7";
    wide->addEntry(QStringLiteral("w5"), 5);
    wide->addEntry(QStringLiteral("w6"), 6);
    EXPECT_FALSE(slave->isVisible()) << "(6 + 1) rows fill 7";
    wide->setVisible(false);
    EXPECT_FALSE(slave->isVisible());
}

// The tool tip names the row painted under the point, whatever the font's height.
TEST(TextColumnTest, TheToolTipRowIsThePaintedRow)
{
    TextColumn column(nullptr);
    column.setSize(60, 100);
    column.addEntry(QStringLiteral("short"), 1);
    column.addEntry(QStringLiteral("a rather long entry that is cut"), 2);
    QImage image = White(80, 110);
    {
        QPainter painter(&image);
        QFont big = painter.font();
        // A pixel size well away from the default font makes a row height taken from anywhere but
        // this painter stand out.
        big.setPixelSize(22);
        painter.setFont(big);
        column.paint(&painter);
    }
    SaveScreenshot(image, QStringLiteral("text-column"));
    const int line = column.lineHeight();
    EXPECT_GT(line, 20);
    QSignalSpy tips(&column, &TextColumn::toolTipStr);
    // The points are the middles of the first entry row, the second entry row and the line above
    // the entries. The last one emits nothing, so two tips arrive: an empty one for the entry that
    // fits and the full text for the cut one.
    column.toolTip(5, line + line / 2);
    column.toolTip(5, 2 * line + line / 2);
    column.toolTip(5, line / 2);
    ASSERT_EQ(2, tips.count());
    EXPECT_EQ(QString(), tips.at(0).at(0).toString());
    EXPECT_EQ(QStringLiteral("a rather long entry that is cut"), tips.at(1).at(0).toString());
    EXPECT_EQ(100 / line - 1, column.capacity());
}

TEST(ViewButtonTest, TheRegistryOfAnOwnerGoesWithTheOwner)
{
    auto owner = std::make_unique<QWidget>();
    // The plain address outlives the widget and serves below only as a key for the lookup; it must
    // not be dereferenced after the reset.
    QWidget* key = owner.get();
    auto kept = std::make_unique<ViewButton>(QStringLiteral("Kept"), key);
    {
        ViewButton gone(key);
        // Both buttons are registered here; leaving the block destroys one, which has to take
        // itself off the list.
        EXPECT_EQ(2, ViewButton::buttonsOf(key).size());
    }
    EXPECT_EQ(QList<ViewButton*>({kept.get()}), ViewButton::buttonsOf(key));
    // The base class does not make the owner its QObject parent, so the button survives this and
    // its guarded owner pointer turns null.
    owner.reset();
    EXPECT_TRUE(ViewButton::buttonsOf(key).isEmpty());
    EXPECT_EQ(nullptr, kept->owner());
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    kept->setType(ViewButton::cLink);
    kept->mouseMove(&move); // the owner is gone: no cursor to set
}

} // namespace
