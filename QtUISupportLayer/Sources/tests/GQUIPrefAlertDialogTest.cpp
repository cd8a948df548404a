// QtUISupportLayer/Sources/tests/GQUIPrefAlertDialogTest.cpp - the preference alert's choice
// table: shown, suppressed by a remembered answer, reset to asking.
#include "GQUIPrefAlertDialog.h"

#include "GQUIUserMessage.h"
#include "GQtTestSupport.h"
#include "GQtUIModalAnswers.h"
#include "GQtUISupportLayer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the preference alert through its three entry points: with a pointer to the choice, with a
// getter and a setter, and through the user message service. A test queues an answer first,
// because the alert blocks until it is closed; the answer runs while the window is open, notes
// what it shows, ticks the box if asked and presses a way out. Afterwards the test compares the
// result, the stored choice and the record of modal states. The choice is 0 for a remembered
// rejection, 1 for asking and 2 for a remembered acceptance.
enum class Press { Ok, Cancel, Escape, Close };

/// What the dialog showed.
struct Shown
{
    // Tells whether the window had a check box, not whether it was ticked. Like the other fields
    // it keeps its default if no window opened.
    bool checkBox = false;
    QString checkBoxText, okText, cancelText;
    bool cancel = false;
    QString className;
};

// Builds the answer to queue; nothing happens until a window opens. The tick is ignored where
// there is no check box, and a null screenshot name saves no picture.
GQtUIModalAnswers::Answer Answer(bool tick, Press press, Shown& shown, const char* screenshot = nullptr)
{
    // Shown is held by reference, so it must outlive the call that opens the alert. The other
    // values are copied.
    return [tick, press, &shown, screenshot](QWidget* modal) {
        shown.className = QString::fromLatin1(modal->metaObject()->className());
        auto* box = modal->findChild<QCheckBox*>();
        shown.checkBox = box != nullptr;
        if (box) {
            shown.checkBoxText = box->text();
            if (tick) box->setChecked(true);
        }
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_NE(nullptr, buttons);
        // The texts and the picture are taken before the press below, since that press ends the
        // dialog.
        shown.okText = buttons->button(QDialogButtonBox::Ok)->text();
        QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
        shown.cancel = cancel != nullptr;
        if (cancel) shown.cancelText = cancel->text();
        if (screenshot) {
            EXPECT_TRUE(SaveScreenshot(modal, screenshot));
        }
        switch (press) {
        case Press::Ok: buttons->button(QDialogButtonBox::Ok)->click(); break;
        // Asking for Cancel in an alert without that button is a mistake in the test's table and
        // fails here, before the null pointer is used.
        case Press::Cancel: ASSERT_NE(nullptr, cancel); cancel->click(); break;
        case Press::Escape: QTest::keyClick(modal, Qt::Key_Escape); break;
        case Press::Close: modal->close(); break;
        }
    };
}

class GQUIPrefAlertDialogTest : public ::testing::Test
{
protected:
    ScopedLayer mLayer;
};

// Texts made as the tests run: the encodings do not exist yet while statics are made.
const char* const cTitle = "Fonts";
const char* const cText = "Some fonts are missing. Export all the same?";
const char* const cDontShow = "Don't show this message again";

TEST_F(GQUIPrefAlertDialogTest, ChoiceTable)
{
    struct Case
    {
        const char* name;
        // The stored choice before the call, and further down the one expected after it.
        GTriState before;
        // The two remember flags decide whether a ticked answer is stored; without the tick they
        // change nothing.
        bool withCancel, rememberOnAccept, rememberOnReject;
        GString checkBoxText;
        bool tick;
        Press press;
        // Whether a window is expected at all, and what the call returns.
        bool shown, result;
        GTriState after;
        const char* screenshot;
    };
    // In the first two rows the stored 2 or 0 answers by itself, so tick and press go unused. In
    // the others the start is 1: a ticked Cancel returns false either way, but the choice becomes
    // 0 with remember-on-reject and stays 1 without it. Escape and closing the window count as
    // rejections even where there is no Cancel button.
    const std::vector<Case> cases = {
        {"remembered accept", 2, true, true, true, cDontShow, false, Press::Ok, false, true, 2, nullptr},
        {"remembered reject", 0, true, true, true, cDontShow, false, Press::Ok, false, false, 0, nullptr},
        {"ticked OK remembers", 1, true, true, false, cDontShow, true, Press::Ok, true, true, 2, "pref-alert-warning"},
        {"ticked Cancel without remember-on-reject", 1, true, true, false, cDontShow, true, Press::Cancel, true, false, 1, nullptr},
        {"ticked Cancel remembers", 1, true, true, true, cDontShow, true, Press::Cancel, true, false, 0, nullptr},
        {"ticked OK without remember-on-accept", 1, true, false, true, cDontShow, true, Press::Ok, true, true, 1, nullptr},
        {"OK unticked asks again", 1, true, true, true, cDontShow, false, Press::Ok, true, true, 1, nullptr},
        {"no Cancel, Escape rejects", 1, false, true, true, cDontShow, true, Press::Escape, true, false, 0, "pref-alert-information"},
        {"no Cancel, closed rejects", 1, false, true, false, cDontShow, true, Press::Close, true, false, 1, nullptr},
        {"no check box", 1, true, true, true, GString(), false, Press::Ok, true, true, 1, "pref-alert-no-check-box"},
        {"no check box, Cancel", 1, true, true, true, GString(), false, Press::Cancel, true, false, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GQtUIModalAnswers answers;
        Shown shown;
        // An answer is queued just where a window is expected. One left over then means that the
        // alert failed to open, which the pending count below catches.
        if (c.shown) answers.Add(Answer(c.tick, c.press, shown, c.screenshot));
        // A fresh copy for each row; the call reads it and may write to it through the pointer.
        GTriState choice = c.before;
        const bool result = GQUISupport::ShowPreferenceAlert(cTitle, cText, GString(), GString(), c.checkBoxText,
                                                             c.withCancel, c.rememberOnAccept, c.rememberOnReject, &choice);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.after, choice);
        EXPECT_EQ(0, answers.GetPending());
        EXPECT_EQ(0, answers.GetUnanswered());
        const standin::ModalStateRecorder& modal = answers.GetRecorder();
        EXPECT_TRUE(modal.IsBalanced()) << modal.Describe();
        // The alert's own pair around the window's.
        EXPECT_EQ(c.shown ? 2 : 0, modal.GetBeginCount()) << modal.Describe();
        // Without a window nothing filled in what was shown, so the checks below would compare
        // defaults.
        if (!c.shown) continue;
        EXPECT_EQ(QStringLiteral("GQUIPrefAlertDialogBase"), shown.className);
        // An empty text leaves the check box out altogether rather than showing it without a
        // label.
        EXPECT_EQ(!c.checkBoxText.IsEmpty(), shown.checkBox);
        EXPECT_EQ(c.withCancel, shown.cancel);
    }
}

TEST_F(GQUIPrefAlertDialogTest, OwnButtonTextsAndFunctionObjects)
{
    GQtUIModalAnswers answers;
    Shown shown;
    answers.Add(Answer(true, Press::Ok, shown, "pref-alert-own-texts"));
    GTriState stored = 1;
    int gets = 0, sets = 0;
    const bool result = GQUISupport::RunPreferenceAlert(
        cTitle, cText, GString("Export"), GString("Back"), cDontShow, true, true, false,
        [&] { ++gets; return stored; }, [&](GTriState choice) { ++sets; stored = choice; });
    EXPECT_TRUE(result);
    EXPECT_EQ(2, stored);
    EXPECT_EQ(1, gets);
    EXPECT_EQ(1, sets);
    EXPECT_EQ(QStringLiteral("Export"), shown.okText);
    EXPECT_EQ(QStringLiteral("Back"), shown.cancelText);
    EXPECT_EQ(QStringLiteral("Don't show this message again"), shown.checkBoxText);
    EXPECT_TRUE(answers.GetRecorder().IsBalanced());
}

// One flag runs through all the steps, so their order counts: the first two leave it false, the
// third sets it, and the last depends on it being set.
TEST_F(GQUIPrefAlertDialogTest, PreferenceMessageOfTheUserMessageService)
{
    GQUIUserMessage service;
    bool dontShowAgain = false;
    {
        // Accepted without the tick: asked again next time.
        GQtUIModalAnswers answers;
        Shown shown;
        answers.Add(Answer(false, Press::Ok, shown));
        // The last argument decides whether there is a Cancel button: true here, false in the
        // third step.
        EXPECT_EQ(GUserMessage::cAccepted, service.ShowPreferenceMessage(cTitle, cText, dontShowAgain, true));
        EXPECT_FALSE(dontShowAgain);
        EXPECT_EQ(QStringLiteral("Don't show this message again"), shown.checkBoxText);
        EXPECT_TRUE(shown.cancel);
    }
    {
        // A rejection is never remembered.
        GQtUIModalAnswers answers;
        Shown shown;
        // The box is ticked as well, yet the flag must stay false after a Cancel.
        answers.Add(Answer(true, Press::Cancel, shown));
        EXPECT_EQ(GUserMessage::cRefused, service.ShowPreferenceMessage(cTitle, cText, dontShowAgain, true));
        EXPECT_FALSE(dontShowAgain);
    }
    {
        GQtUIModalAnswers answers;
        Shown shown;
        answers.Add(Answer(true, Press::Ok, shown, "pref-message"));
        EXPECT_EQ(GUserMessage::cAccepted, service.ShowPreferenceMessage(cTitle, cText, dontShowAgain, false));
        EXPECT_TRUE(dontShowAgain);
        EXPECT_FALSE(shown.cancel);
        EXPECT_TRUE(answers.GetRecorder().IsBalanced());
    }
    // No answer is queued, because the flag is now true: the message must count as accepted
    // without opening a window, hence no modal state begun.
    GQtUIModalAnswers answers;
    EXPECT_EQ(GUserMessage::cAccepted, service.ShowPreferenceMessage(cTitle, cText, dontShowAgain, true));
    EXPECT_EQ(0, answers.GetRecorder().GetBeginCount());
}

} // namespace
