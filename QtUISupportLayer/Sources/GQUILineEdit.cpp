// QtUISupportLayer/Sources/GQUILineEdit.cpp
#include "GQUILineEdit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>

namespace {

// Two kinds of line edit: one gives way to its completer's popup, the other makes room for
// embedded widgets. In the first, the key handler and the focus handler ask the same question,
// whether the popup is visible, and must agree for Tab to reach the popup. In the second,
// replacing, showing or hiding a widget and each move or resize lead to PositionWidgets, which
// derives the text padding and the widgets' places from the size hints of those not hidden. The
// padding lives in the line edit's style sheet, which this code overwrites as a whole.
const int cMinimumWidth = 50;
/// The narrowest a left widget becomes when both do not fit.
const int cNarrowestLeft = 20;

} // namespace

GQUILineEdit::GQUILineEdit(QWidget* parent) : QLineEdit(parent) {}

GQUILineEdit::GQUILineEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {}

bool GQUILineEdit::IsPopupVisible() const
{
    const QCompleter* completer = this->completer();
    return completer && completer->popup() && completer->popup()->isVisible();
}

void GQUILineEdit::keyPressEvent(QKeyEvent* event)
{
    if (IsPopupVisible()) {
        switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A completer offers the popup's keys to its line edit first and acts itself only on
            // those left unaccepted, so accepting one here would keep it from the popup.
            event->ignore();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

bool GQUILineEdit::focusNextPrevChild(bool next)
{
    // On false, QWidget passes Tab on to keyPressEvent, which ignores it for the popup's sake.
    return IsPopupVisible() ? false : QLineEdit::focusNextPrevChild(next);
}

GQUILineEditWithWidgets::GQUILineEditWithWidgets(QWidget* left, QWidget* right, QWidget* parent)
    : QLineEdit(parent), mMinimumSize(cMinimumWidth, QLineEdit::minimumSizeHint().height())
{
    SetLeftWidget(left);
    SetRightWidget(right);
}

void GQUILineEditWithWidgets::ReplaceWidget(QWidget*& side, QWidget* widget)
{
    // Without this test, setting the same widget again would delete it and then keep the dangling
    // pointer.
    if (widget == side) return;
    QWidget* old = side;
    // Cleared before the layout below, so that PositionWidgets counts the side as empty and drops
    // its padding while the old widget still exists.
    side = nullptr;
    if (old) {
        old->hide();
        PositionWidgets();
        delete old;
    }
    if (!widget) return;
    // As a child, the widget is deleted together with the line edit.
    widget->setParent(this);
    // An explicit hide keeps Qt from showing the child along with the line edit. A hidden widget
    // takes no room, so nothing needs placing yet.
    widget->hide();
    side = widget;
}

void GQUILineEditWithWidgets::SetLeftWidget(QWidget* widget) { ReplaceWidget(mLeft, widget); }

void GQUILineEditWithWidgets::SetRightWidget(QWidget* widget) { ReplaceWidget(mRight, widget); }

void GQUILineEditWithWidgets::SetVisible(QWidget* side, bool visible)
{
    if (side) side->setVisible(visible);
}

void GQUILineEditWithWidgets::SetLeftWidgetVisible(bool visible)
{
    if (!mLeft) return;
    SetVisible(mLeft, visible);
    // Showing a child does not resize the line edit, so no event would bring the padding up to
    // date.
    PositionWidgets();
}

void GQUILineEditWithWidgets::SetRightWidgetVisible(bool visible)
{
    if (!mRight) return;
    SetVisible(mRight, visible);
    PositionWidgets();
}

// Hidden means hidden by request: a shown widget of a line edit that is not on screen yet counts
// as visible.
bool GQUILineEditWithWidgets::IsLeftWidgetHidden() const { return !mLeft || mLeft->isHidden(); }

bool GQUILineEditWithWidgets::IsRightWidgetHidden() const { return !mRight || mRight->isHidden(); }

QSize GQUILineEditWithWidgets::HintOf(const QWidget* side) { return side ? side->sizeHint() : QSize(0, 0); }

QSize GQUILineEditWithWidgets::VisibleHintOf(const QWidget* side)
{
    return side && !side->isHidden() ? side->sizeHint() : QSize(0, 0);
}

int GQUILineEditWithWidgets::FrameWidth() const { return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this); }

int GQUILineEditWithWidgets::GetMinimumWidth(int mode) const
{
    const int f = FrameWidth();
    // Hidden widgets count too, so the result does not change as they are shown and hidden.
    const QSize left = HintOf(mLeft), right = HintOf(mRight);
    int width = mMinimumSize.width();
    switch (mode) {
    case cLeftOnly: width = 2 * f + left.width() + 2; break;
    case cRightOnly: width = 2 * f + right.width() + 2; break;
    case cSideBySide: width = 2 * f + left.width() + right.width() + 2; break;
    case cWiderOfBoth: width = 2 * f + std::max(left.width(), right.width()) + 2; break;
    default: break;
    }
    // With a frame of 2 and widgets 30 and 24 wide, side by side needs 4 + 54 + 2 = 60; the wider
    // of both needs 4 + 30 + 2 = 36, which is raised to 50.
    return std::max(width, mMinimumSize.width());
}

int GQUILineEditWithWidgets::GetMinimumHeight(int mode) const
{
    const int f = FrameWidth();
    const QSize left = HintOf(mLeft), right = HintOf(mRight);
    int height = mMinimumSize.height();
    switch (mode) {
    case cLeftOnly: height = left.height() + 2 * f + 2; break;
    case cRightOnly: height = right.height() + 2 * f + 2; break;
    case cSideBySide:
    case cWiderOfBoth: height = std::max(left.height(), right.height()) + 2 * f + 2; break;
    default: break;
    }
    return std::max(height, mMinimumSize.height());
}

void GQUILineEditWithWidgets::PositionWidgets()
{
    if (IsLeftWidgetHidden() && IsRightWidgetHidden()) {
        if (!styleSheet().isEmpty()) setStyleSheet(QString());
        return;
    }
    const int f = FrameWidth();
    QSize left = VisibleHintOf(mLeft);
    const QSize right = VisibleHintOf(mRight);
    const int gap = left.width() > 0 && right.width() > 0 ? f : 0;
    const int room = width() - 2 * f;
    // At width 100 with a frame of 2 the room is 96. Widgets of 60 and 50 with a gap of 2 need
    // 112, so the left one shrinks to 96 - 2 - 50 = 44. The right one keeps its full width.
    if (room < left.width() + gap + right.width())
        left.setWidth(std::max(room - gap - right.width(), cNarrowestLeft));

    const QString sheet =
        QStringLiteral("QLineEdit { padding-left: %1px; padding-right: %2px; } ").arg(left.width()).arg(right.width());
    // A style sheet set again repolishes the line edit, which costs more than the comparison.
    if (styleSheet() != sheet) setStyleSheet(sheet);
    // The bottom of a QRect is its height less 1, hence the + 1 when centring: at height 24 a
    // widget 16 high starts at (23 - 16 + 1) / 2 = 4.
    const QRect area = rect();
    if (!IsLeftWidgetHidden())
        mLeft->setGeometry(area.left() + f, (area.bottom() - left.height() + 1) / 2, left.width(), left.height());
    if (!IsRightWidgetHidden())
        mRight->setGeometry(area.right() - f - right.width(), (area.bottom() - right.height() + 1) / 2, right.width(),
                            right.height());
}

bool GQUILineEditWithWidgets::event(QEvent* event)
{
    // The line edit handles the event first, and the widgets are then placed by its new size.
    const bool result = QLineEdit::event(event);
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) PositionWidgets();
    return result;
}
