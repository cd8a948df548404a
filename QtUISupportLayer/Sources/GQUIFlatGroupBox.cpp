// QtUISupportLayer/Sources/GQUIFlatGroupBox.cpp
#include "GQUIFlatGroupBox.h"

#include <QFontMetrics>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QStylePainter>

// Draws a panel with a style-made header section as its title. InitHeaderOption is the one source
// of the header's look, used both to measure it in HeaderSize and to paint it. The constructor
// reserves the header's height as top margin, which moves the frame rectangle down, and paintEvent
// draws back up into that band.
GQUIFlatGroupBox::GQUIFlatGroupBox(const QString& title, QWidget* parent) : QFrame(parent), mTitle(title)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    const int lw = lineWidth();
    setContentsMargins(lw, lw + HeaderSize().height(), lw, lw);
}

void GQUIFlatGroupBox::SetTitle(const QString& title)
{
    // An unchanged title costs neither a repaint nor a new layout pass.
    if (title == mTitle) return;
    mTitle = title;
    update();
    updateGeometry();
}

void GQUIFlatGroupBox::InitHeaderOption(QStyleOptionHeader& option) const
{
    option.initFrom(this);
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.text = mTitle;
}

QSize GQUIFlatGroupBox::HeaderSize() const
{
    QStyleOptionHeader option;
    InitHeaderOption(option);
    const QFontMetrics metrics = fontMetrics();
    // The style adds its own header margins to this text size; the extra space character widens
    // the text a little.
    return style()->sizeFromContents(
        QStyle::CT_HeaderSection, &option,
        QSize(metrics.horizontalAdvance(QLatin1Char(' ')) + metrics.horizontalAdvance(mTitle), metrics.height()), this);
}

QSize GQUIFlatGroupBox::sizeHint() const
{
    const QSize header = HeaderSize();
    const QSize base = QWidget::sizeHint();
    const int lw = lineWidth();
    // With a line width of 1, a base of 80 x 60 and a header of 120 x 20 give 122 x 82.
    return QSize(qMax(base.width(), header.width()) + 2 * lw, base.height() + header.height() + 2 * lw);
}

void GQUIFlatGroupBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    const QRect fr = frameRect();
    const int lw = lineWidth();
    const int h = lw / 2;
    const QSize header = HeaderSize();

    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = lw;
    frame.midLineWidth = midLineWidth();
    // Keeps the frame from looking different when its window gains or loses activation.
    frame.state &= ~QStyle::State_Active;
    if (frameShadow() == QFrame::Sunken)
        frame.state |= QStyle::State_Sunken;
    else if (frameShadow() == QFrame::Raised)
        frame.state |= QStyle::State_Raised;
    frame.frameShape = frameShape();
    // For a line width of 1, `h` is 0. A frame rectangle at (0, 20), 100 wide, under a header 20
    // high gives a frame from (0, -1), 100 wide, with its bottom edge unchanged.
    frame.rect = QRect(fr.left() - h, fr.top() - h - 1 - header.height(), fr.width() + lw - 1,
                       lw + header.height() + fr.height());
    painter.drawControl(QStyle::CE_ShapedFrame, frame);

    QStyleOptionHeader option;
    InitHeaderOption(option);
    // In the same example the header starts at (1, 0) and is 98 wide, leaving columns 0 and 99 to
    // the frame's sides. It is painted second, over the frame.
    option.rect = QRect(fr.left() + h + 1, fr.top() + h - header.height(), fr.width() - lw - 1, header.height());
    painter.drawControl(QStyle::CE_Header, option);
}
