// DovraneUISupportLayer/Sources/GDUSLineGroupBox.cpp - a check box that heads a group of controls.
#include "GDUSLineGroupBox.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolTip>

namespace {

// Turns a check box into the heading of a larger widget whose layout holds the content.
// HeaderSize, which asks the style how large the check box would be alone, is the shared measure:
// the top margin, the size hints, the tooltip area, the painting and the click test all rely on
// it. The display flags can drop the header or the content from these sizes, and a hidden header
// is neither painted nor clickable.
constexpr int cIndent = 8;
constexpr int cLineEndGap = 16;

} // namespace

GDUSLineGroupBox::GDUSLineGroupBox(QWidget* parent, const QString& title, bool followState) : QCheckBox(title, parent)
{
    setContentsMargins(cIndent, HeaderSize().height(), 0, 0);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding, QSizePolicy::GroupBox));
    // The connection acts on changes only, so a layout installed later keeps its own state until
    // the box is next toggled.
    if (followState) connect(this, &QCheckBox::stateChanged, this, &GDUSLineGroupBox::OnStateChanged);
}

void GDUSLineGroupBox::SetDisplayFlags(int flags)
{
    // The value replaces the whole set, so a flag that is to stay must be passed again.
    if (flags == mDisplayFlags) return;
    if (flags & cHideHeader) {
        const QMargins margins = contentsMargins();
        setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    }
    if (flags & (cHideHeader | cNoContentSize)) updateGeometry();
    mDisplayFlags = flags;
}

void GDUSLineGroupBox::OnStateChanged(int state)
{
    // A partially checked box counts as off, and without a layout nothing happens.
    if (QLayout* content = layout()) content->setEnabled(state == Qt::Checked);
}

QSize GDUSLineGroupBox::HeaderSize() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QSize size = style()->itemTextRect(fontMetrics(), QRect(), Qt::TextShowMnemonic, false, text()).size();
    // Text of 60 by 14 with an icon of 16 by 16 gives 80 by 16, to which the style then adds its
    // room for the indicator.
    if (!icon().isNull()) size = QSize(size.width() + iconSize().width() + 4, qMax(size.height(), iconSize().height()));
    return style()->sizeFromContents(QStyle::CT_CheckBox, &option, size, this);
}

QSize GDUSLineGroupBox::CombinedSize(const QSize& content) const
{
    // A header of 120 by 18 over content of 200 by 90 gives 208 by 108. Hiding the header gives
    // 208 by 90, and leaving the content out gives 120 by 18.
    const QSize header = (mDisplayFlags & cHideHeader) ? QSize(0, 0) : HeaderSize();
    const QSize body = (mDisplayFlags & cNoContentSize) ? QSize(0, 0) : content;
    return QSize(qMax(header.width(), body.width() + cIndent), header.height() + body.height());
}

// The content is the layout's own size: the widget's hint would add the contents margins, which
// are the indent and the header height, and count both twice.
QSize GDUSLineGroupBox::sizeHint() const
{
    // Polishing may change the font and style settings the header is measured with, so it has to
    // come first.
    ensurePolished();
    const QLayout* content = layout();
    return CombinedSize(content ? content->sizeHint() : QSize(0, 0));
}

QSize GDUSLineGroupBox::minimumSizeHint() const
{
    ensurePolished();
    const QLayout* content = layout();
    return CombinedSize(content ? content->minimumSize() : QSize(0, 0));
}

bool GDUSLineGroupBox::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (QRect(QPoint(0, 0), HeaderSize()).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), toolTip(), this);
        } else {
            QToolTip::hideText();
            // Over the content the tip is declined, so that Qt can offer the event to the parent
            // widget.
            event->ignore();
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Swallowed here, before the button code sees them, so a hidden check box cannot be
        // toggled by the mouse.
        if (mDisplayFlags & cHideHeader) return true;
        break;
    default:
        break;
    }
    // The check box's own handler would treat the whole widget as its button.
    return QWidget::event(event);
}

void GDUSLineGroupBox::paintEvent(QPaintEvent* event)
{
    const QSize header = HeaderSize();
    const QRect area = event->rect();
    if ((mDisplayFlags & cHideHeader) || !area.intersects(QRect(QPoint(0, 0), header))) return;
    QStylePainter painter(this);
    QStyleOptionButton box;
    initStyleOption(&box);
    // The option starts with the whole widget as its rectangle; cut down to the header, the check
    // box stays at the top instead of being laid out over the content.
    box.rect = QRect(QPoint(0, 0), header);
    painter.drawControl(QStyle::CE_CheckBox, box);

    QStyleOptionFrame line;
    line.initFrom(this);
    line.frameShape = QFrame::HLine;
    line.state &= ~QStyle::State_Active;
    line.state |= QStyle::State_Sunken;
    line.lineWidth = 1;
    line.midLineWidth = 0;
    line.rect = QRect(QPoint(header.width(), 0), QPoint(area.right() - cLineEndGap, area.top() + header.height() - 1));
    painter.drawControl(QStyle::CE_ShapedFrame, line);
}

bool GDUSLineGroupBox::hitButton(const QPoint& pos) const
{
    // The style picks the clickable part within the header rectangle, the same one used for
    // painting, so clicks on the content do not toggle the box.
    QStyleOptionButton box;
    initStyleOption(&box);
    box.rect = QRect(QPoint(0, 0), HeaderSize());
    return style()->subElementRect(QStyle::SE_CheckBoxClickRect, &box, this).contains(pos);
}
