// QtUISupportLayer/Sources/tests/GQUIPasswordWindowTest.cpp - password dialogs: typed as dots,
// read once and wiped, a mismatch reported and asked again.
#include "GQUIPasswordWindow.h"

#include "GASCIIEncoding.h"
#include "GQtTestSupport.h"
#include "GQtUIModalAnswers.h"
#include "GQtUISupportLayer.h"
#include "GUTF8Encoding.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Texts made as the tests run: the encodings do not exist yet while statics are made.
const char* const cTitle = "Package";
const char* const cText = "The package is protected. Enter its password.";

// As a member, the layer is made before each test body and destroyed after it, so the strings and
// encodings used there have it around them.
class GQUIPasswordWindowTest : public ::testing::Test
{
protected:
    ScopedLayer mLayer;
};

GString Utf8(const char* text)
{
    return GString(text, GUTF8Encoding::GetInstance(), true);
}

TEST_F(GQUIPasswordWindowTest, ThePasswordAsAsciiBytes)
{
    // typed goes into the field, ok says whether the dialog is accepted or cancelled, and result
    // and expected are what the caller gets back. A null screenshot name means that none is asked
    // for.
    struct Case { const char* typed; bool ok; bool result; GBuffer expected; const char* screenshot; };
    const Case cases[] = {
        {"s3cret pass", true, true, GBuffer("s3cret pass"), "password-dialog"},
        {"s3cret", false, false, GBuffer(), nullptr},
        // Characters outside ASCII as the framework's ASCII encoding converts them.
        {"p\xC3\xA4ss", true, true, Utf8("p\xC3\xA4ss").GetBuffer(GASCIIEncoding::GetInstance()), nullptr},
        {"", true, true, GBuffer(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The answers must be queued before the dialog call below: that call returns only once the
        // dialog is closed, so the typing has to happen while it runs.
        GQtUIModalAnswers answers;
        QStringList shown;
        // Typed while the dialog is up; the screenshot shows the dots.
        answers.Add([&, c](QWidget* modal) {
            QLineEdit* field = modal->findChild<QLineEdit*>();
            // A failed ASSERT leaves only this lambda, not the test. The later check that shown
            // has one entry also catches an answer that stopped here.
            ASSERT_NE(nullptr, field);
            EXPECT_EQ(QLineEdit::Password, field->echoMode());
            GQtUIModalAnswers::TypeKeys(field, QString::fromUtf8(c.typed));
            shown.append(field->displayText());
            // Type returns a handler, which is called at once. Its empty list adds no text to what
            // was typed above, so it only closes the dialog and takes the screenshot.
            GQtUIModalAnswers::Type({}, c.ok, c.screenshot)(modal);
        });
        // Filled beforehand, so the cancelled and the empty row prove that old content is cleared.
        GBuffer password("left over");
        EXPECT_EQ(c.result, GQUISupport::ShowPasswordDialog(cTitle, cText, password));
        EXPECT_EQ(Bytes(c.expected), Bytes(password));
        EXPECT_TRUE(answers.GetRecorder().IsBalanced()) << answers.GetRecorder().Describe();
        EXPECT_EQ(1, answers.GetRecorder().GetBeginCount());
        ASSERT_EQ(1, shown.size());
        const QString typed = QString::fromUtf8(c.typed);
        // One dot for each character, not for each byte: the third row has five UTF-8 bytes but
        // four characters, so four dots.
        EXPECT_EQ(typed.size(), shown[0].size());
        for (QChar dot : shown[0]) {
            EXPECT_FALSE(typed.contains(dot));
            EXPECT_EQ(shown[0][0], dot);
        }
    }
}

TEST_F(GQUIPasswordWindowTest, ReadingEmptiesTheFieldAndItsUndoSteps)
{
    // Both ways of closing the dialog must leave the field empty.
    for (bool accept : {true, false}) {
        GQUIPasswordWindow window(cTitle, cText);
        QLineEdit* field = window.findChild<QLineEdit*>();
        ASSERT_NE(nullptr, field);
        window.show();
        QTest::keyClicks(field, QStringLiteral("hunter2"));
        // Turns "hunter2" into "hunter3" and gives the field an editing history, without which the
        // undo and redo checks below would prove nothing.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("3"));
        if (accept) window.Accept();
        else window.Reject();
        GString password("left over");
        EXPECT_EQ(accept, window.GetPassword(password));
        EXPECT_EQ(accept ? GString("hunter3") : GString(), password);
        EXPECT_TRUE(field->text().isEmpty());
        // Emptying the text is not enough, as the undo history could still hold what was typed.
        EXPECT_FALSE(field->isUndoAvailable());
        EXPECT_FALSE(field->isRedoAvailable());
        // Read once: a second reading finds nothing.
        EXPECT_EQ(accept, window.GetPassword(password));
        // The second reading returns the same result but no text: the result tells how the dialog
        // was closed, not whether a password was left to read.
        EXPECT_TRUE(password.IsEmpty());
    }
    // The dialog is as wide as its title needs.
    GQUIPasswordWindow wide(GString("A very long title for a password dialog that asks for a package's password"), cText);
    // The width of the title text plus 80 pixels must fit into the dialog's size hint.
    EXPECT_LE(wide.fontMetrics().horizontalAdvance(wide.windowTitle()) + 80, wide.sizeHint().width());
    EXPECT_EQ(wide.sizeHint(), wide.size());
    EXPECT_FALSE(wide.isSizeGripEnabled());
}

TEST_F(GQUIPasswordWindowTest, NewPasswordsMustMatch)
{
    using Answers = GQtUIModalAnswers;
    {
        // A mismatch: the error box, then a fresh, empty dialog.
        Answers answers;
        // A QPointer, because the first dialog may be gone when the second opens. A plain pointer
        // could then match a new dialog made at the same address.
        QPointer<QWidget> first;
        QString errorTitle, errorText;
        QStringList secondFields;
        answers.Add([&](QWidget* modal) {
            first = modal;
            Answers::Type({QStringLiteral("abc"), QStringLiteral("abd")}, true, "new-password-dialog")(modal);
        });
        answers.Add([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // The second window has to be a message box; for any other type qobject_cast gives
            // null.
            ASSERT_NE(nullptr, box);
            errorTitle = box->windowTitle();
            errorText = box->text();
            EXPECT_EQ(QMessageBox::Critical, box->icon());
            Answers::Click(QMessageBox::Ok, "new-password-mismatch")(modal);
        });
        answers.Add([&](QWidget* modal) {
            EXPECT_NE(first.data(), modal);
            // Read before anything is typed, so this records whether the second dialog starts
            // empty.
            for (QLineEdit* field : modal->findChildren<QLineEdit*>()) secondFields.append(field->text());
            Answers::Type({QStringLiteral("x y"), QStringLiteral("x y")}, true)(modal);
        });
        GString password("left over");
        EXPECT_TRUE(GQUISupport::CreatePasswordDialog(cTitle, cText, password));
        EXPECT_EQ(GString("x y"), password);
        EXPECT_EQ(QStringLiteral("Wrong confirm"), errorTitle);
        EXPECT_EQ(QStringLiteral("Passwords do not match"), errorText);
        EXPECT_EQ((QStringList{QString(), QString()}), secondFields);
        EXPECT_EQ(0, answers.GetPending());
        EXPECT_EQ(0, answers.GetUnanswered());
        EXPECT_TRUE(answers.GetRecorder().IsBalanced()) << answers.GetRecorder().Describe();
        // Three modal windows for one call: the first dialog, the error box and the second dialog.
        EXPECT_EQ(3, answers.GetRecorder().GetBeginCount());
    }
    struct Case { QStringList typed; bool ok; bool result; GString expected; };
    // Two empty fields match, so an empty password is accepted. The last row differs but is
    // cancelled: with only one answer queued, an error box would go unanswered and fail the check
    // below.
    const Case cases[] = {
        {{QString(), QString()}, true, true, GString()},
        {{QStringLiteral("same"), QStringLiteral("same")}, true, true, GString("same")},
        {{QStringLiteral("one"), QStringLiteral("two")}, false, false, GString()},
    };
    for (const Case& c : cases) {
        Answers answers;
        answers.Add(Answers::Type(c.typed, c.ok));
        GString password("left over");
        EXPECT_EQ(c.result, GQUISupport::CreatePasswordDialog(cTitle, cText, password));
        EXPECT_EQ(c.expected, password);
        EXPECT_EQ(0, answers.GetUnanswered());
        EXPECT_TRUE(answers.GetRecorder().IsBalanced());
    }
}

} // namespace
