// QtUISupportLayer/Sources/tests/GQUIVariablePickerTest.cpp - the variable picker over a fake
// provider: its rows per variable, the settings it writes, and modal runs answered by real clicks
// on a real X server.
#include "GQUIVariablePicker.h"

#include "GQStringSupport.h"
#include "GQUITestSupport.h"
#include "GQtUIModalAnswers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>

namespace {

QString Q(const GString& text)
{
    return GQStringSupport::ToQString(text);
}

/// Variable texts "name|key=value|…" with the keys in order; the present value is "<" + text + ">".
class FakeProvider : public GQUIVariableProvider
{
public:
    explicit FakeProvider(QStringList variables) : mVariables(std::move(variables)) {}

    // Appends the variables in the order given. An empty text is passed on as it is, and the
    // picker shows it as a separator.
    void GetVariables(GTable<GString>& variables) override
    {
        for (const QString& variable : mVariables) variables.Append(GQStringSupport::ToGString(variable, false));
    }
    // The text is input and output at once: "%Page Count%" comes back as "<%Page Count%>". The
    // brackets prove that the window displays the provider's answer and not the raw variable.
    void GetPresentValue(GString& text) override
    {
        text = GQStringSupport::ToGString(QLatin1Char('<') + Q(text) + QLatin1Char('>'), false);
    }
    // "%Page Box Dimensions%|box=Trim" gives the name "%Page Box Dimensions%" and the parameter
    // box with the value Trim. Only the first equals sign divides key and value, so a value may
    // contain more of them.
    void SplitVariable(const GString& text, GBuffer& name, GDict<GBuffer, GString>& parameters) override
    {
        const QStringList parts = Q(text).split(QLatin1Char('|'));
        name = GQStringSupport::ToGBuffer(parts.value(0));
        for (int i = 1; i < parts.size(); ++i) {
            const QString key = parts[i].section(QLatin1Char('='), 0, 0);
            parameters.Put(GQStringSupport::ToGBuffer(key),
                           GQStringSupport::ToGString(parts[i].section(QLatin1Char('='), 1), false));
        }
    }
    // The reverse of SplitVariable for these four keys; others are dropped and absent ones
    // skipped. The fixed order keeps the expected texts independent of the dictionary's own order
    // and of the order in which settings were made.
    void BuildVariable(const GBuffer& name, const GDict<GBuffer, GString>& parameters, GString& text) override
    {
        QString built = GQStringSupport::ToQString(name);
        for (const char* key : {"box", "format", "offset", "padding"})
            if (const GString* value = parameters.GetValuePtr(GBuffer(key)))
                built += QLatin1Char('|') + QLatin1String(key) + QLatin1Char('=') + Q(*value);
        text = GQStringSupport::ToGString(built, false);
    }

private:
    QStringList mVariables;
};

// The empty third entry is the separator. It takes up a row, so the page box is row 3 and the date
// row 4 in the clicks below.
const QStringList cVariables = {QStringLiteral("%Page Number%"), QStringLiteral("%Page Count%"), QString(),
                                QStringLiteral("%Page Box Dimensions%|box=Trim"), QStringLiteral("%Date%|format=long")};

class GQUIVariablePickerTest : public ::testing::Test
{
protected:
    static QListWidget* List(QWidget* window) { return window->findChild<QListWidget*>(); }
    static QStringList Rows(QWidget* window)
    {
        // A separator is recognised by having no item flags, so it can be neither selected nor
        // enabled, and it is listed as "--".
        QStringList rows;
        QListWidget* list = List(window);
        for (int i = 0; i < list->count(); ++i)
            rows.append(list->item(i)->flags() == Qt::NoItemFlags ? QStringLiteral("--") : list->item(i)->text());
        return rows;
    }
    static void ClickRow(QWidget* window, int row)
    {
        QListWidget* list = List(window);
        // An item's rectangle is in the coordinates of the viewport, which is therefore what gets
        // the click. The list must be laid out by then, so the window has to be shown first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    }
    static QPushButton* Button(QWidget* window, QDialogButtonBox::StandardButton which)
    {
        return window->findChild<QDialogButtonBox*>()->button(which);
    }
    /// The row of the label's text, by which the rows are told apart.
    static QWidget* RowOf(QWidget* window, const char* label)
    {
        // Relies on each label sitting directly in the widget of its row. The text must match
        // exactly, colon included, since the callers use the result without checking it.
        for (QLabel* each : window->findChildren<QLabel*>())
            if (each->text() == QLatin1String(label)) return each->parentWidget();
        return nullptr;
    }
    static QLabel* Label(QWidget* window, const char* text)
    {
        for (QLabel* each : window->findChildren<QLabel*>())
            if (each->text() == QLatin1String(text)) return each;
        return nullptr;
    }
    /// "+" for a row shown, "-" hidden: Settings label, offset, digits, page box.
    static std::string Shown(QWidget* window)
    {
        // isHidden tells whether a widget was hidden itself, whatever the state of its window.
        // "+-+-", for example, means that the heading and the digits are shown while the offset
        // and the page box are not.
        std::string shown;
        shown += Label(window, "Settings:")->isHidden() ? "-" : "+";
        for (const char* label : {"Increment/Decrement page numbers with", "Total digits:", "Page Box:"})
            shown += RowOf(window, label)->isHidden() ? "-" : "+";
        return shown;
    }
    static QLineEdit* EditOf(QWidget* window, const char* label) { return RowOf(window, label)->findChild<QLineEdit*>(); }
    static QString Present(QWidget* window)
    {
        // The field of the present value is told apart by being disabled, so this holds only while
        // no other line edit in the window is.
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (!edit->isEnabled()) return edit->text();
        return QString();
    }

    ScopedLayer mLayer;
    FakeProvider mProvider{cVariables};
};

TEST_F(GQUIVariablePickerTest, EachVariableShowsItsSettings)
{
    // Without page variables the page number and the page box drop out, while the page count, the
    // separator and the date remain.
    GQUIVariablePickerWindow withoutPages(&mProvider, nullptr, nullptr, false);
    EXPECT_EQ((QStringList{QStringLiteral("%Page Count%"), QStringLiteral("--"), QStringLiteral("%Date%|format=long")}),
              Rows(&withoutPages));

    GQUIVariablePickerWindow window(&mProvider, nullptr, nullptr, true);
    EXPECT_EQ(QStringLiteral("Use Variable"), window.windowTitle());
    EXPECT_EQ(QStringLiteral("Insert"), Button(&window, QDialogButtonBox::Ok)->text());
    ASSERT_TRUE(ShowActive(&window));
    // The first row is selected on opening, so its settings and value are there before any click.
    EXPECT_EQ(0, List(&window)->currentRow());
    EXPECT_EQ("+++-", Shown(&window));
    EXPECT_EQ(QStringLiteral("<%Page Number%>"), Present(&window));
    SaveScreenshot(&window, "GQUIVariablePicker");

    // The order matters: the separator is clicked right after the date, and the unchanged date
    // shows that the click had no effect. The last row returns to the start, which the check after
    // the loop relies on.
    const struct {
        int row;
        const char* shown;
        const char* present;
    } cases[] = {
        {1, "+-+-", "<%Page Count%>"},
        {3, "+--+", "<%Page Box Dimensions%|box=Trim>"},
        {4, "----", "<%Date%|format=long>"},
        {2, "----", "<%Date%|format=long>"}, // a separator is not selected
        {0, "+++-", "<%Page Number%>"},
    };
    for (const auto& c : cases) {
        ClickRow(&window, c.row);
        EXPECT_EQ(c.shown, Shown(&window)) << c.row;
        EXPECT_EQ(QString::fromLatin1(c.present), Present(&window)) << c.row;
    }
    EXPECT_EQ(0, List(&window)->currentRow());
    ClickRow(&window, 3);
    // The combo box takes its choice from the variable's own box parameter, here Trim.
    EXPECT_EQ(QStringLiteral("Trim"), window.findChild<QComboBox*>()->currentData().toString());
}

TEST_F(GQUIVariablePickerTest, SettingsAreWrittenIntoTheVariable)
{
    GQUIVariablePickerWindow window(&mProvider, nullptr, nullptr, true);
    ASSERT_TRUE(ShowActive(&window));
    // Row 0, the page number, is selected on opening and is the variable that has both an offset
    // and a digits field.
    QLineEdit* offset = EditOf(&window, "Increment/Decrement page numbers with");
    QLineEdit* digits = EditOf(&window, "Total digits:");
    EXPECT_EQ(QStringLiteral("0"), offset->text());
    // The cases share one window and build on each other: the offset typed first is still in the
    // text when the digits are added. An offset of 0 is left out just like an empty one, so "0"
    // turns "offset=5|padding=3" into "padding=3".
    const struct {
        QLineEdit* edit;
        const char* keys;
        const char* present;
    } cases[] = {
        {offset, "5", "<%Page Number%|offset=5>"},
        {digits, "3", "<%Page Number%|offset=5|padding=3>"},
        {offset, "0", "<%Page Number%|padding=3>"},
        {offset, "", "<%Page Number%|padding=3>"},
        {offset, "-2", "<%Page Number%|offset=-2|padding=3>"},
        {digits, "x", "<%Page Number%|offset=-2>"}, // letters never enter: the field is empty
    };
    for (const auto& c : cases) {
        QTest::mouseClick(c.edit, Qt::LeftButton);
        // Selecting all and deleting empties the field, so the typed keys replace the old text
        // instead of extending it. With no keys to type the field stays empty, which is a case of
        // its own.
        QTest::keyClick(c.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.edit, Qt::Key_Delete);
        QTest::keyClicks(c.edit, QString::fromLatin1(c.keys));
        // Read right after typing, with no Enter or change of focus, so the value has to follow
        // each edit at once.
        EXPECT_EQ(QString::fromLatin1(c.present), Present(&window)) << c.keys;
    }
    // The page box as chosen, through the combo box.
    ClickRow(&window, 3);
    QComboBox* boxes = window.findChild<QComboBox*>();
    QTest::mouseClick(boxes, Qt::LeftButton);
    // The list of the combo box need not be up when the click returns; keys sent before that would
    // miss it.
    ASSERT_TRUE(QTest::qWaitFor([boxes] { return boxes->view()->isVisible(); }));
    // Home goes to the first entry and Return chooses it, which replaces the Trim of the variable
    // by Media.
    QTest::keyClick(boxes->view(), Qt::Key_Home);
    QTest::keyClick(boxes->view(), Qt::Key_Return);
    EXPECT_EQ(QStringLiteral("<%Page Box Dimensions%|box=Media>"), Present(&window));
}

TEST_F(GQUIVariablePickerTest, ALineEditGetsTheVariableInPlaceOfItsSelection)
{
    const struct {
        int row; // -1: Cancel
        bool result;
        const char* text;
    } cases[] = {
        {1, true, "abc%Page Count%ghi"},
        {-1, false, "abcdefghi"},
        // Inserting writes the variable from its name and shown settings only.
        {4, true, "abc%Date%ghi"},
    };
    for (const auto& c : cases) {
        QLineEdit edit(QStringLiteral("abcdefghi"));
        // Selects three characters from position 3, "def", which is the part the variable has to
        // replace.
        edit.setSelection(3, 3);
        GQtUIModalAnswers answers;
        // Queued before the picker opens, because the call below returns only after the window has
        // closed. The closure refers to the current case and runs within that call.
        answers.Add([&](QWidget* modal) {
            if (c.row >= 0) {
                ClickRow(modal, c.row);
                QTest::mouseClick(Button(modal, QDialogButtonBox::Ok), Qt::LeftButton);
            } else {
                // Cancelling gives false and leaves the text as it was, selected part included.
                QTest::mouseClick(Button(modal, QDialogButtonBox::Cancel), Qt::LeftButton);
            }
        });
        EXPECT_EQ(c.result, GQUIVariablePickerWindow::PickVariableForLineEdit(&mProvider, &edit, true)) << c.row;
        EXPECT_EQ(QString::fromLatin1(c.text), edit.text()) << c.row;
        EXPECT_EQ(0, answers.GetPending());
        EXPECT_TRUE(answers.GetRecorder().IsBalanced());
    }
}

TEST_F(GQUIVariablePickerTest, ATextEditGetsItAtItsCursorAndASeparatorNothing)
{
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("Page  of 9"));
    QTextCursor cursor = edit.textCursor();
    // Position 5 lies between the two spaces, so the inserted variable ends up with one on either
    // side.
    cursor.setPosition(5);
    // textCursor returns a copy, so the moved cursor has to be set again to take effect.
    edit.setTextCursor(cursor);
    GQtUIModalAnswers answers;
    answers.Add([&](QWidget* modal) {
        QListWidget* list = List(modal);
        const QPoint center = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, center);
        // The double click confirms the row by itself; no button is pressed in this run.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    });
    EXPECT_TRUE(GQUIVariablePickerWindow::PickVariableForTextEdit(&mProvider, &edit, true));
    EXPECT_EQ(QStringLiteral("Page %Page Number% of 9"), edit.toPlainText());

    // The first row a separator, Insert at once: nothing is inserted.
    FakeProvider separatorFirst({QString(), QStringLiteral("%Page Count%")});
    QLineEdit line(QStringLiteral("abc"));
    // The same answers object serves the second run, its answer being added only once the first
    // has ended.
    answers.Add([&](QWidget* modal) { QTest::mouseClick(Button(modal, QDialogButtonBox::Ok), Qt::LeftButton); });
    // With a separator in the first row no variable is chosen on opening, so even Insert gives
    // false and the line keeps its text.
    EXPECT_FALSE(GQUIVariablePickerWindow::PickVariableForLineEdit(&separatorFirst, &line, true));
    EXPECT_EQ(QStringLiteral("abc"), line.text());
}

} // namespace
