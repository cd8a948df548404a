// QtUISupportLayer/Sources/tests/GQUISupportTest.cpp - colours, paths, images, list widths, tree
// paths, texts around widgets and button icons, against Qt's own answers.
#include "GQUISupport.h"

#include "GFileSystem.h"
#include "GQStringSupport.h"
#include "GQUITestSupport.h"
#include "GPrefMemoryModule.h"
#include "GPreferences.h"
#include "GQtTestSupport.h"
#include "GUTF8Encoding.h"
#include "GUnitSupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

TEST(GQUISupportTest, ColoursMatchQtsOwnComponents)
{
    // The last colour uses the constructor for integer components, the others the one for
    // fractions. Values such as 0.25 have no exact 16-bit form, which makes the way back worth
    // testing.
    const GScreenColor colours[] = {GScreenColor(0.0, 0.0, 0.0), GScreenColor(1.0, 1.0, 1.0),
                                    GScreenColor(0.25, 0.5, 0.75), GScreenColor(1.0 / 3, 2.0 / 3, 0.1),
                                    GScreenColor(int32_t(255), int32_t(128), int32_t(7))};
    for (const GScreenColor& colour : colours) {
        QColor expected;
        expected.setRgbF(colour.GetRed(), colour.GetGreen(), colour.GetBlue(), 1.0);
        const QColor qt = GQUISupport::ToQColor(colour);
        EXPECT_EQ(expected, qt);
        EXPECT_EQ(1.0, qt.alphaF());
        // Qt keeps 16 bits a component: the way back is equal within the comparison precision.
        EXPECT_TRUE(GQUISupport::ToScreenColor(qt) == colour) << colour.ToString().GetEncodedBuffer().GetPtr();
    }
    // The target starts with another colour and an alpha of 0.2. QColor's comparison includes
    // alpha, so the overload must reset that as well as the three components.
    QColor out(Qt::red);
    out.setAlphaF(0.2);
    GQUISupport::ToQColor(GScreenColor(0.0, 0.0, 1.0), out);
    EXPECT_EQ(QColor(Qt::blue), out);
    // 8-bit colours come back exactly as the integer view.
    const GScreenColor orange = GQUISupport::ToScreenColor(QColor(255, 128, 0));
    // Qt widens 128 to 128 × 257 = 32896, and 32896 / 65535 equals 128 / 255, so the 8-bit value
    // survives the detour.
    EXPECT_EQ(255, orange.GetRedIntValue());
    EXPECT_EQ(128, orange.GetGreenIntValue());
    EXPECT_EQ(0, orange.GetBlueIntValue());
}

TEST(GQUISupportTest, PathsInPlatformFormAndAsQtFiles)
{
    // The platform form has backslashes, even when the path was given with forward slashes.
    EXPECT_EQ(QStringLiteral("C:\\dir\\a.txt"), GQUISupport::PathToQString(GPathName("C:/dir/a.txt")));
    EXPECT_TRUE(GQUISupport::PathToString(GPathName()).IsEmpty());
    EXPECT_TRUE(GQUISupport::PathToQString(GPathName()).isEmpty());

    // A file on drive C lies in the stand-in's folder of that drive, and comes back the same.
    const GPathName file(GString("C:/Qt Files/b\xC3\xA4r.txt", GUTF8Encoding::GetInstance(), true));
    // The test creates no such file, so the result is checked as a name only. The blank and the ä,
    // given as the UTF-8 bytes C3 A4, must come through unescaped and unchanged.
    const QString host = GQUISupport::ToQtFilePath(file);
    ASSERT_FALSE(host.isEmpty());
    EXPECT_TRUE(QFileInfo(host).isAbsolute());
    EXPECT_TRUE(host.endsWith(QStringLiteral("/Qt Files/b\u00e4r.txt"))) << host.toStdString();
    EXPECT_TRUE(GQUISupport::FromQtFilePath(host) == file) << GQUISupport::PathToQString(GQUISupport::FromQtFilePath(host)).toStdString();
    // An empty path stays empty in both directions and does not turn into a drive's folder or the
    // current one.
    EXPECT_TRUE(GQUISupport::ToQtFilePath(GPathName()).isEmpty());
    EXPECT_TRUE(GQUISupport::FromQtFilePath(QString()).IsEmpty());
}

/// The artwork folder with one 4 × 3 image.
class GQUISwatchTest : public GQUIArtworkTest
{
protected:
    // Width and height differ so that a mix-up of the two shows in the size checks.
    void SetUp() override { ASSERT_TRUE(mArtwork.AddImage(QStringLiteral("Swatch.png"), 4, 3, Qt::darkGreen)); }
};

TEST_F(GQUISwatchTest, RelativeNamesLieInTheArtworkFolderAbsoluteOnesStay)
{
    const QString inFolder = QFileInfo(mArtwork.GetFile(QStringLiteral("Swatch.png"))).absoluteFilePath();
    // A bare name is looked up in the artwork folder. A full path and a Qt resource path, which
    // starts with ":/", are returned as they are, and the resource need not exist.
    EXPECT_EQ(inFolder, GQUISupport::GetResourceImagePath(QStringLiteral("Swatch.png")));
    EXPECT_EQ(inFolder, GQUISupport::GetResourceImagePath(inFolder));
    EXPECT_EQ(QStringLiteral(":/images/x.png"), GQUISupport::GetResourceImagePath(QStringLiteral(":/images/x.png")));

    struct Case { int width, height; QSize expected; };
    // The image is scaled only when both sides are positive, and then to exactly that size without
    // keeping its proportions: 8 × 2 is made as asked, while 8 × 0 and -1 × 5 leave it at 4 × 3.
    const Case cases[] = {{0, 0, QSize(4, 3)}, {8, 2, QSize(8, 2)}, {8, 0, QSize(4, 3)}, {-1, 5, QSize(4, 3)}, {1, 1, QSize(1, 1)}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GQUISupport::LoadPixmap(QStringLiteral("Swatch.png"), c.width, c.height).size())
            << c.width << " x " << c.height;
    EXPECT_EQ(QSize(4, 3), GQUISupport::LoadPixmap(inFolder).size());
    // A missing file gives a null pixmap even when a size is asked for, not a blank one of 5 × 5.
    EXPECT_TRUE(GQUISupport::LoadPixmap(QStringLiteral("Missing.png"), 5, 5).isNull());
    EXPECT_EQ(QColor(Qt::darkGreen), GQUISupport::LoadPixmap(QStringLiteral("Swatch.png")).toImage().pixelColor(1, 1));

    EXPECT_EQ(QList<QSize>{QSize(4, 3)}, GQUISupport::LoadIcon(QStringLiteral("Swatch.png")).availableSizes());
    QLabel label;
    GQUISupport::SetLabelPixmap(&label, QStringLiteral("Swatch.png"));
    EXPECT_EQ(QSize(4, 3), label.pixmap(Qt::ReturnByValue).size());
}

TEST_F(GQUISwatchTest, ButtonsTakeTheirIconsSizes)
{
    QPushButton button;
    // A size unlike the image's is set first, so the 4 × 3 found afterwards can only come from the
    // call.
    button.setIconSize(QSize(30, 30));
    GQUISupport::SetButtonIcon(&button, QStringLiteral("Swatch.png"));
    EXPECT_EQ(QSize(4, 3), button.iconSize());
    EXPECT_FALSE(button.icon().isNull());

    // Without a Normal/Off image nothing is sized.
    QPushButton onOnly;
    onOnly.setIconSize(QSize(30, 30));
    // The first name supplies the Normal/On image. The three empty names add nothing, and the icon
    // size set before stays at 30 × 30.
    GQUISupport::SetButtonIcons(&onOnly, QStringLiteral("Swatch.png"), QString(), QString(), QString());
    EXPECT_EQ(QSize(30, 30), onOnly.iconSize());
    EXPECT_EQ(QList<QSize>{QSize(4, 3)}, onOnly.icon().availableSizes(QIcon::Normal, QIcon::On));

    QPushButton four;
    // One missing image among the four does not stop the others from being used. Equal minimum and
    // maximum sizes then fix the button at the size of its icon.
    GQUISupport::SetButtonIcons(&four, QStringLiteral("Swatch.png"), QStringLiteral("Swatch.png"),
                                QStringLiteral("Swatch.png"), QStringLiteral("Missing.png"));
    EXPECT_EQ(QSize(4, 3), four.iconSize());
    EXPECT_EQ(QSize(4, 3), four.minimumSize());
    EXPECT_EQ(QSize(4, 3), four.maximumSize());
    EXPECT_EQ(QList<QSize>{QSize(4, 3)}, four.icon().availableSizes(QIcon::Active, QIcon::On));

    QWidget parent;
    // The button belongs to the parent passed in, which deletes it at the end of the scope.
    // InstantPopup opens the menu on a press, without a delay.
    QToolButton* menu = GQUISupport::CreateMenuToolButton(QStringLiteral("Swatch.png"), &parent);
    EXPECT_EQ(&parent, menu->parentWidget());
    EXPECT_EQ(QToolButton::InstantPopup, menu->popupMode());
    EXPECT_EQ(QSize(4, 3), menu->iconSize());
}

TEST(GQUISupportTest, EmptyImagePlaceholders)
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    struct Case { QSize requested, made; bool cross; };
    // The pixmap is one pixel smaller than requested each way, so 31 × 21 gives 30 × 20. A made
    // width of 1 leaves no room for a cross, and 2 × 2 is the smallest here that has one.
    const Case cases[] = {{QSize(2, 2), QSize(1, 1), false}, {QSize(2, 40), QSize(1, 39), false},
                          {QSize(3, 3), QSize(2, 2), true},  {QSize(31, 21), QSize(30, 20), true},
                          {QSize(9, 41), QSize(8, 40), true}};
    for (const Case& c : cases) {
        QPixmap pixmap;
        GQUISupport::MakeEmptyImagePixmap(c.requested, pixmap);
        EXPECT_EQ(c.made, pixmap.size());
        const QImage image = pixmap.toImage();
        if (!c.cross) {
            EXPECT_EQ(window, image.pixelColor(0, 0)) << c.requested.width();
        }
        // Any pixel unlike the window colour counts as part of the cross, so its exact shade is
        // not fixed by this test.
        bool grayPixel = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) grayPixel = grayPixel || image.pixelColor(x, y) != window;
        EXPECT_EQ(c.cross, grayPixel) << c.requested.width() << " x " << c.requested.height();
    }
    // The cross stays 5 pixels inside a large placeholder: both lines, not the border.
    QPixmap large;
    // The request for 41 × 31 makes 40 × 30 pixels, so the columns below run from 0 to 39 and the
    // rows from 0 to 29.
    GQUISupport::MakeEmptyImagePixmap(QSize(41, 31), large);
    const QImage image = large.toImage();
    // Looks for a mark anywhere in an inclusive range of rows, so the checks hold whichever way
    // the drawing rounds a slanted line.
    const auto marked = [&](int column, int fromRow, int toRow) {
        for (int y = fromRow; y <= toRow; ++y)
            if (image.pixelColor(column, y) != window) return true;
        return false;
    };
    // Columns 4 and 35, right beside the ends of the lines, are left out of the check.
    for (int column : {0, 1, 2, 3, 36, 37, 38, 39}) EXPECT_FALSE(marked(column, 0, 29)) << column;
    EXPECT_FALSE(marked(20, 0, 3));
    // The lines meet near the centre. They fall or rise about 20 rows over 30 columns, so at
    // column 8, three columns in, one is near row 7 and the other near row 22. At column 31 the
    // rising line is near row 7 again.
    EXPECT_TRUE(marked(20, 13, 16));
    EXPECT_TRUE(marked(8, 5, 10));
    EXPECT_TRUE(marked(8, 19, 24));
    EXPECT_TRUE(marked(31, 5, 10));
    SaveScreenshot(large, "empty-image-placeholder");
}

TEST(GQUISupportTest, ListAndComboWidthsFromQtsFontMetrics)
{
    QListWidget list;
    // An empty list still gets the fixed extra of 50 that is added to the widest entry below.
    EXPECT_EQ(50, GQUISupport::GetListWidgetWidth(&list));
    // The longest entry stands in the middle, so measuring just the first or the last one would
    // give a wrong width.
    list.addItems({QStringLiteral("short"), QStringLiteral("a considerably longer entry"), QStringLiteral("mid one")});
    const QFontMetrics metrics(list.font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("a considerably longer entry")) + 50,
              GQUISupport::GetListWidgetWidth(&list));

    QComboBox combo;
    combo.addItems({QStringLiteral("Millimetres"), QStringLiteral("Points")});
    // The box is made narrower than its text first, so the text's width plus 40 decides. Once the
    // box is wider than that, its own width is returned, which makes the result the larger of the
    // two.
    combo.resize(10, combo.height());
    const int text = QFontMetrics(combo.font()).horizontalAdvance(QStringLiteral("Millimetres"));
    EXPECT_EQ(text + 40, GQUISupport::GetComboBoxWidth(&combo));
    combo.resize(text + 400, combo.height());
    EXPECT_EQ(text + 400, GQUISupport::GetComboBoxWidth(&combo));
}

TEST(GQUISupportTest, TreePathsAndItemsAreInverse)
{
    QTreeWidget tree;
    // The top items get 1, 2 and 3 children, and a child with index 1 gets one of its own, which
    // happens under the last two top items. That gives the 3 + 6 + 2 = 11 items counted below.
    for (int top = 0; top < 3; ++top) {
        auto* item = new QTreeWidgetItem(&tree, QStringList(QString::number(top)));
        for (int child = 0; child < top + 1; ++child) {
            auto* sub = new QTreeWidgetItem(item, QStringList(QStringLiteral("%1.%2").arg(top).arg(child)));
            if (child == 1) new QTreeWidgetItem(sub, QStringList(QStringLiteral("deep")));
        }
    }
    int items = 0;
    // A std::function is used because the lambda calls itself by name. Every item's path must lead
    // back to the same item pointer.
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        ++items;
        GTable<int32_t> path;
        GQUISupport::GetTreeItemPath(&tree, item, path);
        EXPECT_EQ(item, GQUISupport::FindTreeItem(path, &tree)) << item->text(0).toStdString();
        for (int i = 0; i < item->childCount(); ++i) visit(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i) visit(tree.topLevelItem(i));
    EXPECT_EQ(3 + 6 + 2, items);

    GTable<int32_t> path;
    // The leftover 7 shows that the table is emptied before it is filled. Otherwise the count
    // would be 4 and the path would start wrongly.
    path.Append(7);
    GQUISupport::GetTreeItemPath(&tree, tree.topLevelItem(2)->child(1)->child(0), path);
    ASSERT_EQ(3, path.GetCount());
    EXPECT_EQ(2, path[0]);
    EXPECT_EQ(1, path[1]);
    EXPECT_EQ(0, path[2]);

    EXPECT_EQ(nullptr, GQUISupport::FindTreeItem(GTable<int32_t>(), &tree));
    // Each path fails at a different place: there is no fourth top item, top item 0 has just one
    // child, the deep item has no sibling, and a negative index is refused at the first level and
    // below it.
    const std::vector<std::vector<int32_t>> missing = {{3}, {0, 1}, {2, 1, 1}, {-1}, {1, -1}};
    for (const auto& indices : missing) {
        GTable<int32_t> wrong;
        for (int32_t index : indices) wrong.Append(index);
        EXPECT_EQ(nullptr, GQUISupport::FindTreeItem(wrong, &tree));
    }
}

TEST(GQUISupportTest, TextsAreLaidOutAroundWidgets)
{
    QWidget first, second;
    // Placeholders count from 1, so %1 stands for the first widget in this table and %2 for the
    // second.
    GTable<QWidget*> widgets;
    widgets.Append(&first);
    widgets.Append(&second);
    // Each expected part: a widget, or the text of a new label.
    struct Part { QWidget* widget; const char* text; };
    struct Case { const char* format; std::vector<Part> parts; };
    // One blank on each side of a placeholder is dropped and further ones stay, so "  two  %1  "
    // leaves "  two " and " ". An empty stretch makes no label. %9 has no widget and vanishes, but
    // still splits the text, while %0 and a % without a digit remain text. In "%%1" the first % is
    // text and the rest a placeholder.
    const Case cases[] = {
        {"Use %1 copies", {{nullptr, "Use"}, {&first, ""}, {nullptr, "copies"}}},
        {"%2 of %1", {{&second, ""}, {nullptr, "of"}, {&first, ""}}},
        {"a %9 b", {{nullptr, "a"}, {nullptr, "b"}}},
        {"100% sure %1", {{nullptr, "100% sure"}, {&first, ""}}},
        {"%1%2", {{&first, ""}, {&second, ""}}},
        {"  two  %1  ", {{nullptr, "  two "}, {&first, ""}, {nullptr, " "}}},
        {"end %", {{nullptr, "end %"}}},
        {"%0 and %%1", {{nullptr, "%0 and %"}, {&first, ""}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        GTable<QWidget*> out;
        // The table is not empty at the start because the call must append to it, unlike the tree
        // path, which is replaced. Hence the count of one more and the shift by one below.
        out.Append(&second);
        GQUISupport::LayoutTextWithWidgets(QString::fromUtf8(c.format), widgets, out);
        // New labels come without a parent, so the caller owns them and this vector deletes them
        // after each case. The given widgets live on the stack and must not get into it.
        std::vector<std::unique_ptr<QWidget>> labels;
        ASSERT_EQ(int32_t(c.parts.size()) + 1, out.GetCount()) << c.format;
        EXPECT_EQ(&second, out[0]);
        for (size_t i = 0; i < c.parts.size(); ++i) {
            QWidget* made = out[int32_t(i) + 1];
            if (c.parts[i].widget) {
                EXPECT_EQ(c.parts[i].widget, made) << c.format << " part " << i;
                continue;
            }
            labels.emplace_back(made);
            auto* label = qobject_cast<QLabel*>(made);
            ASSERT_NE(nullptr, label) << c.format << " part " << i;
            EXPECT_EQ(QString::fromUtf8(c.parts[i].text), label->text()) << c.format << " part " << i;
            EXPECT_EQ(nullptr, label->parent());
        }
    }
}

TEST(GQUISupportTest, AnUnchangedTextKeepsTheCursorAndTheUndoHistory)
{
    QLineEdit line(QStringLiteral("Gr\u00fc\u00dfe"));
    // The cursor is put inside the word because setting a line edit's text moves it to the end,
    // which would show here.
    line.setCursorPosition(2);
    // The literal is split before the e because e is a hexadecimal digit and would otherwise be
    // read as part of the escape \x9F.
    GQUISupport::SetTextIfChanged(&line, GString("Gr\xC3\xBC\xC3\x9F" "e", GUTF8Encoding::GetInstance(), true));
    EXPECT_EQ(2, line.cursorPosition());
    GQUISupport::SetTextIfChanged(&line, GString("Hallo"));
    EXPECT_EQ(QStringLiteral("Hallo"), line.text());
    // A text that differs is really set, which leaves the cursor behind the fifth and last letter.
    EXPECT_EQ(5, line.cursorPosition());

    QTextEdit edit;
    edit.setPlainText(QStringLiteral("one\ntwo"));
    // Setting the plain text clears the undo history, so an edit has to follow it.
    edit.textCursor().insertText(QStringLiteral("x"));  // something to undo
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(3);
    // textCursor returns a copy, so the moved cursor takes effect only once it is set back.
    edit.setTextCursor(cursor);
    // The edit gets its own text back. Setting it afresh would lose both the cursor at 3 and the
    // undo step.
    GQUISupport::SetTextIfChanged(&edit, GQStringSupport::ToGString(edit.toPlainText(), false));
    EXPECT_EQ(3, edit.textCursor().position());
    EXPECT_TRUE(edit.document()->isUndoAvailable());
    // The overload for a document changes what the edit shows, as the edit displays that same
    // document.
    GQUISupport::SetTextIfChanged(edit.document(), GString("three"));
    EXPECT_EQ(QStringLiteral("three"), edit.toPlainText());
    GQUISupport::SetTextIfChanged(&edit, GString(""));
    EXPECT_TRUE(edit.toPlainText().isEmpty());
}

TEST(GQUISupportTest, TextEntriesAreLineEditsAndSpinBoxes)
{
    QLineEdit line;
    QSpinBox spin;
    QDoubleSpinBox doubleSpin;
    QComboBox combo;
    combo.setEditable(true);  // its own line edit is one, the combo box is not
    QTextEdit text;
    // Spin boxes are not line edits by inheritance, so they have to be recognised as a kind of
    // their own. A QTextEdit does not count although text is typed into it, and null gives false
    // instead of a crash.
    EXPECT_TRUE(GQUISupport::IsTextEntryWidget(&line));
    EXPECT_TRUE(GQUISupport::IsTextEntryWidget(&spin));
    EXPECT_TRUE(GQUISupport::IsTextEntryWidget(&doubleSpin));
    EXPECT_TRUE(GQUISupport::IsTextEntryWidget(combo.lineEdit()));
    EXPECT_FALSE(GQUISupport::IsTextEntryWidget(&combo));
    EXPECT_FALSE(GQUISupport::IsTextEntryWidget(&text));
    EXPECT_FALSE(GQUISupport::IsTextEntryWidget(nullptr));
}

TEST(GQUISupportTest, UnitDecimalsFollowTheDefaultUnit)
{
    GPreferences::SetPrefModule(GPreferences::cUserModule, new GPrefMemoryModule(), true);
    struct Case { GUnitSupport::Unit unit; int32_t decimals; };
    const Case cases[] = {{GUnitSupport::cPoints, 4}, {GUnitSupport::cPicas, 3}, {GUnitSupport::cInches, 4},
                          {GUnitSupport::cCentimeters, 3}, {GUnitSupport::cMillimeters, 4}};
    for (const Case& c : cases) {
        // GetUnitDecimals takes no unit, so the default has to be changed before each call, and
        // the answer must follow it at once.
        GUnitSupport::SetDefaultUnitCode(c.unit);
        EXPECT_EQ(c.decimals, GQUISupport::GetUnitDecimals()) << c.unit;
    }
    // The module is taken out again so that the default units set here do not reach the tests that
    // run later in the same process.
    GPreferences::RemovePrefModule(GPreferences::cUserModule);
}

} // namespace
