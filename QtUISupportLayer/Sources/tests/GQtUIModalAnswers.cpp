// QtUISupportLayer/Sources/tests/GQtUIModalAnswers.cpp
#include "GQtUIModalAnswers.h"

#include "GQUIUserMessage.h"


#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The instance now in charge. Timers look it up when they fire instead of holding a pointer to the
// object, which may be gone by then. A newer instance takes the place of an older one.
GQtUIModalAnswers* sCurrent = nullptr;

/// Zero-time re-posts while the modal widget is not up yet (never a sleep).
const int cAttempts = 200;

void Screenshot(QWidget* widget, const char* name)
{
    // A null name means that no picture is wanted.
    if (name) {
        EXPECT_TRUE(SaveScreenshot(widget, name)) << name;
    }
}

} // namespace

GQtUIModalAnswers::GQtUIModalAnswers()
{
    // Another test may have left a service of its own installed.
    if (!dynamic_cast<const GQUIUserMessage*>(&GUserMessage::GetInstance())) GUserMessage::SetInstance(new GQUIUserMessage);
    sCurrent = this;
    // The listener hears of a run when it begins, which may be before the dialog is visible. The
    // zero-time timer moves the answer into the event loop that the dialog then runs.
    mRecorder.SetBeginListener([](int32_t) {
        QTimer::singleShot(0, [] {
            if (sCurrent) sCurrent->AnswerModal(0);
        });
    });
}

GQtUIModalAnswers::~GQtUIModalAnswers()
{
    // Timers still pending find null and do nothing.
    sCurrent = nullptr;
}

void GQtUIModalAnswers::AnswerModal(int attempt)
{
    QWidget* modal = QApplication::activeModalWidget();
    // The list holds guarded pointers, so a new dialog at the address of a deleted one is not
    // taken for one already answered.
    const bool answered = modal && std::any_of(mAnswered.begin(), mAnswered.end(),
                                               [&](const QPointer<QWidget>& done) { return done == modal; });
    if (!modal || answered || !modal->isVisible()) {
        // Tries again while answers are left, with attempts numbered 0 to 200, so it looks 201
        // times at most and then gives up quietly.
        if (attempt < cAttempts && !mAnswers.empty())
            QTimer::singleShot(0, [attempt] {
                if (sCurrent) sCurrent->AnswerModal(attempt + 1);
            });
        return;
    }
    // Noted before the answer runs, because an answer may open another dialog, and this method is
    // then entered again from inside it.
    mAnswered.append(QPointer<QWidget>(modal));
    // A dialog nobody planned for is counted and closed, so that the test can go on and report it.
    if (mAnswers.empty()) {
        ++mUnanswered;
        modal->close();
        return;
    }
    // Copied and taken off the queue before the call, so a dialog opened by this answer gets the
    // next one.
    const Answer answer = mAnswers.front();
    mAnswers.pop_front();
    // The answer may delete the dialog, so it is examined afterwards only through a guarded
    // pointer.
    const QPointer<QWidget> asked(modal);
    answer(modal);
    // An answer that failed before it closed the widget must not leave the test waiting.
    if (asked && asked->isVisible() && QApplication::activeModalWidget() == asked) {
        ADD_FAILURE() << "the answer left " << asked->metaObject()->className() << " open";
        asked->close();
    }
}

// The events carry the text with key code 0. A line edit inserts what the text holds, so no key
// has to be found for a character.
void GQtUIModalAnswers::TypeKeys(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

GQtUIModalAnswers::Answer GQtUIModalAnswers::Click(int standardButton, const char* screenshot)
{
    // The closure keeps the name as a bare pointer, so it must stay valid until the answer runs,
    // as a string literal does.
    return [standardButton, screenshot](QWidget* modal) {
        Screenshot(modal, screenshot);
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* button = box ? box->button(QMessageBox::StandardButton(standardButton)) : nullptr;
        EXPECT_NE(nullptr, button) << "no such button on " << modal->metaObject()->className();
        // If the dialog is not a message box or lacks the button, the failure is recorded and the
        // dialog closed, so the modal run still ends.
        if (button) button->click();
        else modal->close();
    };
}

GQtUIModalAnswers::Answer GQtUIModalAnswers::Escape(const char* screenshot)
{
    return [screenshot](QWidget* modal) {
        Screenshot(modal, screenshot);
        // Sent to the dialog as a key press, so its own handling of Escape is exercised, unlike in
        // Close.
        QTest::keyClick(modal, Qt::Key_Escape);
    };
}

GQtUIModalAnswers::Answer GQtUIModalAnswers::Close(const char* screenshot)
{
    return [screenshot](QWidget* modal) {
        Screenshot(modal, screenshot);
        modal->close();
    };
}

GQtUIModalAnswers::Answer GQtUIModalAnswers::Type(const QStringList& texts, bool ok, const char* screenshot)
{
    return [texts, ok, screenshot](QWidget* modal) {
        const QList<QLineEdit*> fields = modal->findChildren<QLineEdit*>();
        EXPECT_LE(texts.size(), fields.size());
        // Texts and fields are matched by position among the dialog's line edits. With three texts
        // and two fields, two are filled and the check above reports the third.
        for (int i = 0; i < texts.size() && i < fields.size(); ++i) TypeKeys(fields[i], texts[i]);
        // Taken after typing and before the click, so the picture shows the filled fields.
        Screenshot(modal, screenshot);
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        QAbstractButton* button =
            buttons ? buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
        EXPECT_NE(nullptr, button);
        if (button) button->click();
        else modal->close();
    };
}
