/*
 * Combines a styled outer widget with a frameless line edit, an optional left widget and a clear
 * button. The outer widget takes the focus itself, so it hands keys, input-method events and focus
 * changes on to the line edit by calling its event method. Painting draws only the panel, and each
 * resize places the inner widgets over it.
 */
#include "ExLineEdit.h"

#include "SearchWidgetBase.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFrame>

ExLineEdit::ExLineEdit(QWidget* parent) : QWidget(parent), mLineEdit(new QLineEdit(this))
{
    setStyleSheet(QStringLiteral(
        "ExLineEdit { border-width: 1px; padding: 1px; border-style: solid; border-left-color: rgb(120, 120, 120); "
        "border-right-color: rgb(120, 120, 120); border-top-color: rgb(140, 140, 140); border-bottom-color: "
        "rgb(90, 90, 90); background: palette(base); border-radius: 10px; }"));
    setFocusPolicy(mLineEdit->focusPolicy());
    setSizePolicy(mLineEdit->sizePolicy());
    setBackgroundRole(mLineEdit->backgroundRole());
    setPalette(mLineEdit->palette());
    // Input-method events go to the widget with the focus, which is this one, so it has to accept
    // them before it can pass them on.
    setAttribute(Qt::WA_InputMethodEnabled);

    mLineEdit->setFrame(false);
    QPalette clear = mLineEdit->palette();
    // A transparent base lets the panel drawn in paintEvent show through the line edit.
    clear.setBrush(QPalette::Base, Qt::transparent);
    mLineEdit->setPalette(clear);

    mClearButton = new ClearButton(this);
    connect(mClearButton, &QAbstractButton::clicked, mLineEdit, &QLineEdit::clear);
    connect(mLineEdit, &QLineEdit::textChanged, mClearButton, &ClearButton::textChanged);
}

QString ExLineEdit::inactiveText() const { return mLineEdit->placeholderText(); }
void ExLineEdit::setInactiveText(const QString& text) { mLineEdit->setPlaceholderText(text); }

QSize ExLineEdit::sizeHint() const
{
    // The frame is switched on just for the measurement, so that the hint includes room for the
    // panel drawn here.
    mLineEdit->setFrame(true);
    const QSize size = mLineEdit->sizeHint();
    mLineEdit->setFrame(false);
    return size;
}

QVariant ExLineEdit::inputMethodQuery(Qt::InputMethodQuery property) const
{
    return mLineEdit->inputMethodQuery(property);
}

bool ExLineEdit::event(QEvent* event)
{
    // Lets the line edit claim its editing keys before they are taken as shortcuts.
    if (event->type() == QEvent::ShortcutOverride) return mLineEdit->event(event);
    return QWidget::event(event);
}

void ExLineEdit::keyPressEvent(QKeyEvent* event) { mLineEdit->event(event); }

void ExLineEdit::inputMethodEvent(QInputMethodEvent* event) { mLineEdit->event(event); }

void ExLineEdit::focusInEvent(QFocusEvent* event)
{
    mLineEdit->event(event);
    QWidget::focusInEvent(event);
}

// The line edit lets go of its completer when it loses focus; it is wired again for the next time.
void ExLineEdit::focusOutEvent(QFocusEvent* event)
{
    // Has to come before the connecting, since this event is where the completer's connections are
    // dropped. The unique connections keep repeated focus losses from adding duplicates.
    mLineEdit->event(event);
    if (QCompleter* completer = mLineEdit->completer()) {
        connect(completer, SIGNAL(activated(QString)), mLineEdit, SLOT(setText(QString)), Qt::UniqueConnection);
        connect(completer, SIGNAL(highlighted(QString)), mLineEdit, SLOT(_q_completionHighlighted(QString)),
                Qt::UniqueConnection);
    }
    QWidget::focusOutEvent(event);
}

void ExLineEdit::initStyleOption(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    if (mLineEdit->isReadOnly()) option->state |= QStyle::State_ReadOnly;
    option->features = QStyleOptionFrame::None;
}

void ExLineEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

void ExLineEdit::resizeEvent(QResizeEvent* event)
{
    updateGeometries();
    QWidget::resizeEvent(event);
}

void ExLineEdit::updateGeometries()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int h = height();
    QRect left(r.left(), r.top(), 0, 0);
    if (mLeftWidget) {
        const QRect current = mLeftWidget->geometry();
        // Centres the widget vertically: 16 px high in contents of 20, it starts 3 px below their
        // top.
        mLeftWidget->move(r.left() - 3, r.top() + 1 + ((r.bottom() - r.top()) - (current.bottom() - current.top())) / 2);
        left = mLeftWidget->geometry();
    }
    // The right end leaves room for the clear button, a square as wide as this widget is high. At
    // height 24 the line edit spans rows 1 to 22, one pixel short of either border.
    mLineEdit->setGeometry(QRect(QPoint(left.left() + left.width() - 1, 1), QPoint(left.left() + r.width() + 7 - h, h - 2)));
    mClearButton->setGeometry(width() - h, 0, h, h);
}
