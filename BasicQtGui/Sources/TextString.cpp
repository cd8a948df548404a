/*
 * Lays a text out for the item's size, paints it with grey boxes behind the words found, and emits
 * a tool tip. Painting stores the layout result, and the tool tip compares it with the source text
 * to choose between an empty tip and the wrapped text. The layout returns a single string without
 * line breaks; the word wrap used in drawing does the breaking.
 */
#include "TextString.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Starts from the application's default font, so sizes measured with it do not follow a font set
// on the painter.
QFont WeightedFont(bool bold)
{
    QFont font;
    font.setWeight(bold ? 75 : 50);
    return font;
}

} // namespace

int TextAlignmentFlags(int alignment)
{
    switch (alignment) {
    case TextString::cCentre: return Qt::AlignCenter;
    case TextString::cRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

TextString::TextString(QWidget* owner) : ViewWidgetBase(owner)
{
    mWidth = 240;
    mHeight = 18;
}

void TextString::setText(const QString& text, bool bold)
{
    // The size is measured with the new weight before the text is stored; in other size modes the
    // item keeps its size.
    if (mSizeMode == cFitText) {
        const QFontMetrics metrics(WeightedFont(bold));
        setWidth(static_cast<float>(metrics.horizontalAdvance(text)));
        setHeight(static_cast<float>(metrics.height()));
    }
    mBold = bold;
    mText = text;
}

// Resizes at once, whatever the size mode, to one line of the stored text in normal weight.
void TextString::fitToText()
{
    const QFontMetrics metrics(WeightedFont(false));
    setWidth(static_cast<float>(metrics.horizontalAdvance(mText)));
    setHeight(static_cast<float>(metrics.height()));
}

bool TextString::setHighlightWords(QStringList* words)
{
    // Only the pointer is kept, so the list has to outlive its use in painting; null turns the
    // marking off.
    mHighlightWords = words;
    return true;
}

QString TextString::layoutText(const QFontMetrics& metrics) const
{
    const int width = static_cast<int>(mWidth);
    const QStringList words = mText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int byHeight = static_cast<int>(mHeight / static_cast<float>(metrics.height()));
    const int byWidth = width > 0 ? metrics.horizontalAdvance(mText) / width + 1 : 1;
    // The smaller of the lines that fit and the lines the text seems to need: height 40 with 18
    // pixel lines allows 2, a 500 pixel text at width 240 needs 500 / 240 + 1 = 3, so 2 are used.
    const int lines = std::min(byHeight, byWidth);
    if (lines <= 1) return metrics.elidedText(mText, Qt::ElideRight, width);

    const auto fits = [&](const QString& line) { return metrics.elidedText(line, Qt::ElideRight, width) == line; };
    QString display;
    QString line;
    int lineNumber = 0;
    // The index advances only when a word is placed, so a word that did not fit is tried again at
    // the start of the next line. With two lines that each hold " aa bb", the text "aa bb cc" puts
    // " cc" on the second.
    for (int i = 0; i < words.size();) {
        const QString candidate = line + QLatin1Char(' ') + words.at(i);
        if (fits(candidate)) {
            line = candidate;
            ++i;
            continue;
        }
        if (lineNumber == lines - 1) {
            // The word that overflows the last line, the final word too, shows as an ellipsis.
            display += metrics.elidedText(candidate, Qt::ElideRight, width);
            return display;
        }
        // Without this step the word would be retried on each following line, leaving them empty
        // down to the last.
        if (line.isEmpty()) {
            // A word wider than a line fills one of its own.
            line = candidate;
            ++i;
        }
        display += line;
        line.clear();
        ++lineNumber;
    }
    return display + line;
}

QString TextString::toolTipText(const QFontMetrics& metrics) const
{
    const int width = static_cast<int>(mWidth);
    // A text narrower than the item needs no wrapping: 200 / 240 is 0. Testing the width first
    // also avoids a division by zero.
    if (width <= 0 || metrics.horizontalAdvance(mText) / width == 0) return mText;
    const QStringList words = mText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString output;
    QString line;
    for (int i = 0; i < words.size(); ++i) {
        output += words.at(i) + QLatin1Char(' ');
        line += words.at(i) + QLatin1Char(' ');
        // The break comes after the word that overflows, so a tip line can be wider than the item;
        // the last word gets no break after it.
        if (i + 1 < words.size() && metrics.elidedText(line, Qt::ElideRight, width) != line) {
            line.clear();
            output += QLatin1Char('\n');
        }
    }
    return output;
}

void TextString::toolTip(int x, int y)
{
    if (!contains(static_cast<float>(x), static_cast<float>(y))) return;
    Q_EMIT toolTipStr(mDisplayText == mText ? QString() : toolTipText(QFontMetrics(QFont())));
}

void TextString::paint(QPainter* painter)
{
    if (!painter || !mVisible) return;
    QFont font = painter->font();
    font.setWeight(mBold ? 75 : 50);
    painter->setFont(font);
    const QFontMetrics metrics = painter->fontMetrics();
    mDisplayText = layoutText(metrics);
    const int displayWidth = metrics.horizontalAdvance(mDisplayText);
    if (mHighlightWords) {
        const QString upper = mDisplayText.toUpper();
        for (const QString& word : qAsConst(*mHighlightWords)) {
            if (word.isEmpty()) continue;
            const int at = upper.indexOf(word.toUpper());
            if (at < 0) continue;
            float offset = static_cast<float>(metrics.horizontalAdvance(mDisplayText.left(at)));
            // The box has to follow the aligned text: 100 pixels of text in a width of 240 start
            // at 70 when centred and at 140 when right-aligned.
            if (mAlignment == cCentre) offset += (mWidth - static_cast<float>(displayWidth)) / 2;
            if (mAlignment == cRight) offset += mWidth - static_cast<float>(displayWidth);
            const float matchWidth = static_cast<float>(metrics.horizontalAdvance(mDisplayText.mid(at, word.size())));
            painter->fillRect(QRectF(QPointF(mX + offset - 1, mY), QPointF(mX + offset + matchWidth - 1,
                                                                           mY + static_cast<float>(metrics.height()) + 1)),
                              QColor(150, 150, 150, 255));
        }
    }
    painter->drawText(QRectF(mX, mY, mWidth, mHeight), Qt::TextWordWrap | TextAlignmentFlags(mAlignment), mDisplayText);
    // Puts the weight back to normal so that bold does not carry over to what the same painter
    // draws next.
    font.setWeight(50);
    painter->setFont(font);
}
