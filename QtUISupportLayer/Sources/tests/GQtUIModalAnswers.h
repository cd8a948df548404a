// QtUISupportLayer/Sources/tests/GQtUIModalAnswers.h - the host's modal hooks for tests: each
// begin and end goes to the stand-in host's modal-state recorder, and each modal run is answered
// by a zero-time single-shot timer acting on the active modal widget.
#ifndef QTUISUPPORTLAYER_SOURCES_TESTS_GQTUIMODALANSWERS_H
#define QTUISUPPORTLAYER_SOURCES_TESTS_GQTUIMODALANSWERS_H

#include "GQUITestSupport.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <utility>

/// The host's modal-state utility behind the layer's hooks for its lifetime (the layer must be
/// started), with the layer's own user-message service installed; each begin schedules an answer. Answers are given in order, one to each modal widget
/// that appears; a widget without an answer left is closed and counted.
class GQtUIModalAnswers
{
public:
    using Answer = std::function<void(QWidget*)>;

    GQtUIModalAnswers();
    ~GQtUIModalAnswers();
    GQtUIModalAnswers(const GQtUIModalAnswers&) = delete;
    GQtUIModalAnswers& operator=(const GQtUIModalAnswers&) = delete;

    void Add(Answer answer) { mAnswers.push_back(std::move(answer)); }
    int32_t GetPending() const { return int32_t(mAnswers.size()); }
    int32_t GetUnanswered() const { return mUnanswered; }
    const standin::ModalStateRecorder& GetRecorder() const { return mRecorder; }

    /// Types the text into the field key by key, as the keyboard does (any character).
    static void TypeKeys(QWidget* field, const QString& text);

    // Answers

    /// Saves "<name>.png" of the widget, then clicks the message box's standard button.
    static Answer Click(int standardButton, const char* screenshot = nullptr);
    /// Escape on the widget.
    static Answer Escape(const char* screenshot = nullptr);
    /// The window's close button.
    static Answer Close(const char* screenshot = nullptr);
    /// Types each text into the dialog's line edits in order, then presses its OK (true) or
    /// Cancel button.
    static Answer Type(const QStringList& texts, bool ok, const char* screenshot = nullptr);

private:
    void AnswerModal(int attempt);

    standin::ModalStateRecorder mRecorder;
    ScopedModalHooks mHooks{mRecorder};
    std::deque<Answer> mAnswers;
    QList<QPointer<QWidget>> mAnswered;
    int32_t mUnanswered = 0;
};

#endif // QTUISUPPORTLAYER_SOURCES_TESTS_GQTUIMODALANSWERS_H
