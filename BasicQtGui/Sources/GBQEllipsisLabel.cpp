/*
 * Keeps the full text apart from the shown one and cuts it afresh on each resize, so widening the
 * label brings back what was cut.
 */
#include "GBQEllipsisLabel.h"

#include <QFontMetrics>

GBQEllipsisLabel::GBQEllipsisLabel(const QString& text, QWidget* parent) : QLabel(text, parent), mFullText(text)
{
    setFullText(text);
    setAlignment(Qt::AlignJustify);
    // Ignoring the width hint keeps the shortened text from deciding the label's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void GBQEllipsisLabel::setFullText(const QString& text)
{
    mFullText = text;
    const QString elided = fontMetrics().elidedText(mFullText, static_cast<Qt::TextElideMode>(mElideMode), width());
    setText(elided);
    setToolTip(elided == mFullText ? QString(QLatin1String("")) : mFullText);
}

void GBQEllipsisLabel::setElideMode(int mode)
{
    if (mode == mElideMode) return;
    mElideMode = mode;
    setFullText(mFullText);
}

// The base handler is not needed: the label's text is replaced as a whole.
void GBQEllipsisLabel::resizeEvent(QResizeEvent*) { setFullText(mFullText); }
