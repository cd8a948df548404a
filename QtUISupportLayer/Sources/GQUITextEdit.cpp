// QtUISupportLayer/Sources/GQUITextEdit.cpp
#include "GQUITextEdit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>

// Paints a placeholder of its own while the edit is empty and without focus. ShowsPlaceholder
// makes that decision for paintEvent, which otherwise leaves the drawing to QTextEdit; the focus
// handlers reset an empty document before the base class handles the event.
GQUITextEdit::GQUITextEdit(QWidget* parent) : QTextEdit(parent) {}

GQUITextEdit::GQUITextEdit(const QString& text, QWidget* parent) : QTextEdit(text, parent) {}

void GQUITextEdit::SetPlaceholderText(const QString& text)
{
    if (text == mPlaceholder) return;
    mPlaceholder = text;
    // A focused edit does not show the placeholder, so there is nothing to repaint.
    if (!hasFocus()) viewport()->update();
}

bool GQUITextEdit::ShowsPlaceholder() const
{
    return !mPlaceholder.isEmpty() && toPlainText().isEmpty() && !hasFocus();
}

void GQUITextEdit::ClearWhenEmpty()
{
    // clear() also drops the undo history, even when the text is already empty; without a
    // placeholder that history is kept.
    if (!mPlaceholder.isEmpty() && toPlainText().isEmpty()) clear();
}

void GQUITextEdit::focusInEvent(QFocusEvent* event)
{
    ClearWhenEmpty();
    QTextEdit::focusInEvent(event);
}

void GQUITextEdit::focusOutEvent(QFocusEvent* event)
{
    ClearWhenEmpty();
    QTextEdit::focusOutEvent(event);
}

void GQUITextEdit::paintEvent(QPaintEvent* event)
{
    if (!ShowsPlaceholder()) {
        QTextEdit::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    QColor colour = palette().color(QPalette::Text);
    colour.setAlpha(128);
    painter.setPen(colour);

    const QTextDocument* text = document();
    const int margin = static_cast<int>(text->documentMargin());
    const QFontMetrics metrics(text->defaultFont());
    QRect area = viewport()->rect();
    area = QRect(area.x() + margin, area.y() + margin, area.width() - 2 * margin, metrics.height());
    painter.setClipRect(area);
    // A negative left bearing means glyphs reach left of their origin. Moving the text right by
    // that amount, after the clip was set, keeps them from being cut off.
    if (-metrics.minLeftBearing() > 0) area.setLeft(area.left() - metrics.minLeftBearing());
    const QTextOption option = text->defaultTextOption();
    painter.setFont(text->defaultFont());
    // visualAlignment mirrors left and right for right-to-left text.
    painter.drawText(area, int(QStyle::visualAlignment(option.textDirection(), option.alignment())),
                     metrics.elidedText(mPlaceholder, Qt::ElideRight, area.width()));
}
