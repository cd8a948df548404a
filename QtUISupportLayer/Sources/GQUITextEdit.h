// QtUISupportLayer/Sources/GQUITextEdit.h - a multi-line text edit with a placeholder text.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUITEXTEDIT_H
#define QTUISUPPORTLAYER_SOURCES_GQUITEXTEDIT_H
#include <QString>
#include <QTextEdit>

/// Shows the placeholder in half-transparent text colour on its first line while it is empty and
/// does not have the focus. Independent of QTextEdit's own placeholderText, which stays unset.
class GQUITextEdit : public QTextEdit
{
public:
    explicit GQUITextEdit(QWidget* parent = nullptr);
    explicit GQUITextEdit(const QString& text, QWidget* parent = nullptr);

    /// Stores a changed placeholder and repaints unless the edit has the focus.
    void SetPlaceholderText(const QString& text);
    const QString& GetPlaceholderText() const { return mPlaceholder; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool ShowsPlaceholder() const;
    /// An empty edit is cleared on focus changes, so that no formatting left by deleted text
    /// outlives it.
    void ClearWhenEmpty();

    QString mPlaceholder;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUITEXTEDIT_H
