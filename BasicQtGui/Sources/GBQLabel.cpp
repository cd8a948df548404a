/*
 * Holds the full text in the frame and gives the child label a version cut to the frame's width.
 * Text, mode and size changes all end in elide, which starts from the full text, so growing
 * restores what was cut.
 */
#include "GBQLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

GBQLabel::GBQLabel(QWidget* parent, Qt::WindowFlags flags) : GBQLabel(QString(), parent, flags) {}

GBQLabel::GBQLabel(const QString& text, QWidget* parent, Qt::WindowFlags flags)
    : QFrame(parent, flags), mText(text), mLabel(new QLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mLabel, 0);
}

void GBQLabel::setText(const QString& text)
{
    if (text == mText) return;
    mText = text;
    elide();
}

void GBQLabel::setElideMode(int mode)
{
    if (mode == mElideMode) return;
    // Worked out before mElideMode is overwritten, since it needs the old mode as well as the new.
    const bool fromOrToNone = mElideMode == Qt::ElideNone || mode == Qt::ElideNone;
    mElideMode = mode;
    const int minimum =
        mode == Qt::ElideNone ? 0 : mLabel->fontMetrics().horizontalAdvance(QStringLiteral("..."));
    // The minimum leaves room for the three dots in an eliding mode and is lifted again for
    // Qt::ElideNone.
    if (mLabel->minimumWidth() != minimum) mLabel->setMinimumSize(minimum, mLabel->minimumHeight());
    elide();
    if (fromOrToNone) adjustSize();
}

QFont GBQLabel::font() const { return mLabel->font(); }
void GBQLabel::setFont(const QFont& font) { mLabel->setFont(font); }
QPalette GBQLabel::palette() const { return mLabel->palette(); }
void GBQLabel::setPalette(const QPalette& palette) { mLabel->setPalette(palette); }

void GBQLabel::syncSizePolicy()
{
    mLabel->setSizePolicy(sizePolicy());
    updateGeometry();
}

QSize GBQLabel::sizeHint() const { return mElideMode == Qt::ElideNone ? minimumSize() : mLabel->sizeHint(); }

void GBQLabel::resizeEvent(QResizeEvent*) { elide(); }

void GBQLabel::elide()
{
    mLabel->setText(mLabel->fontMetrics().elidedText(mText, static_cast<Qt::TextElideMode>(mElideMode), width()));
}
