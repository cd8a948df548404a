/*
 * Keeps text rows tagged with ids and paints them one font line apart, with grey boxes behind the
 * words found. Linking makes one column the master and the other its slave, which draws the
 * master's rows and words in its own area, and only while the master is not visible. Capacity and
 * tool tip rows rest on the line height that painting refreshes, so their results can change after
 * a paint with another font. Painting also writes the elided text that the tool tip compares with
 * the full one.
 */
#include "TextColumn.h"

#include "TextString.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <iterator>

TextColumn::TextColumn(QWidget* owner)
    : ViewWidgetBase(owner), mLineHeight(QFontMetrics(owner ? owner->font() : QFont()).height())
{
    mWidth = 150;
    mHeight = 65;
}

void TextColumn::addEntry(const QString& text, int id) { mEntries.append({text, text, id}); }

bool TextColumn::isHighlighted(int id) const { return mHighlightIds.isEmpty() || mHighlightIds.contains(id); }

// The word list is kept by pointer, so it has to outlive its use in painting. Null ids leave the
// earlier ids in force, while an empty list lifts the restriction.
bool TextColumn::setHighlight(QStringList* words, const QList<int>* ids)
{
    mHighlightWords = words;
    if (ids) mHighlightIds = *ids;
    return true;
}

bool TextColumn::setHighlightWords(QStringList* words) { return setHighlight(words); }

const QVector<TextColumn::Entry>& TextColumn::entries() const { return mSlave && mMaster ? mMaster->mEntries : mEntries; }

// With height 65 and a line height of 15, 65 / 15 gives 4 and one is taken off for the empty top
// line, leaving 3 rows.
int TextColumn::capacity() const { return static_cast<int>(mHeight / static_cast<float>(mLineHeight)) - 1; }

bool TextColumn::moveEntriesFrom(TextColumn* other)
{
    // Without the test for this column itself, the append and clear below would lose the rows.
    if (!other || other == this || capacity() < entries().size() + other->entries().size()) return false;
    mEntries.append(other->mEntries);
    other->mEntries.clear();
    return true;
}

bool TextColumn::fillFrom(TextColumn* other)
{
    if (!other || other == this || entries().size() >= capacity()) return false;
    // With a capacity of 3 and one row here, two of the other's five rows move and its last three
    // stay in order.
    const int count = std::min(other->mEntries.size(), capacity() - entries().size());
    mEntries.reserve(mEntries.size() + count);
    std::move(other->mEntries.begin(), other->mEntries.begin() + count, std::back_inserter(mEntries));
    other->mEntries.erase(other->mEntries.begin(), other->mEntries.begin() + count);
    return true;
}

void TextColumn::takeAllFrom(TextColumn* other)
{
    // There is no capacity check here: rows beyond the height are kept, but painting stops before
    // them.
    if (!other || other == this) return;
    mEntries.append(other->mEntries);
    other->mEntries.clear();
}

void TextColumn::linkTo(ViewWidgetBase* other)
{
    auto* column = qobject_cast<TextColumn*>(other);
    // The cast gives null for an item that is not a text column, and the link is then left as it
    // was.
    if (!column || column == this) return;
    mLinked = column;
    column->mLinked = this;
    column->mMaster = this;
    column->mSlave = true;
}

void TextColumn::setWidth(float width)
{
    ViewWidgetBase::setWidth(width);
    // The width goes from master to slave only; a width set on a slave stays its own.
    if (!mSlave && mLinked) mLinked->ViewWidgetBase::setWidth(width);
}

bool TextColumn::isVisible() const
{
    // Only a slave follows the other column: the master asking back would never end.
    if (!mSlave || !mLinked || mVisible) return mVisible;
    return mLinked->isVisible() &&
           (mLinked->entries().size() + 1) * mLinked->mLineHeight < static_cast<int>(mLinked->mHeight);
}

void TextColumn::toolTip(int x, int y)
{
    if (!contains(static_cast<float>(x), static_cast<float>(y))) return;
    // The empty top line is row -1: with 15 pixel lines, an offset of 20 gives 1 - 1 = row 0, and
    // an offset of 10 is rejected below.
    const int row = static_cast<int>((static_cast<float>(y) - mY) / static_cast<float>(mLineHeight)) - 1;
    const QVector<Entry>& shown = entries();
    if (row < 0 || row >= shown.size()) return;
    const Entry& entry = shown.at(row);
    Q_EMIT toolTipStr(entry.full == entry.display ? QString() : entry.full);
}

void TextColumn::paint(QPainter* painter)
{
    if (!painter || !mVisible) return;
    if (mSlave && mMaster && mMaster->isVisible()) return;
    QFont font = painter->font();
    font.setWeight(mBold ? 75 : 50);
    painter->setFont(font);
    const QFontMetrics metrics = painter->fontMetrics();
    mLineHeight = metrics.height();
    QStringList* words = mSlave && mMaster ? mMaster->mHighlightWords : mHighlightWords;
    // The reference is writable because the elided texts are stored in the rows, which are the
    // master's when a slave paints.
    QVector<Entry>& shown = mSlave && mMaster ? mMaster->mEntries : mEntries;
    float rowTop = mY;
    for (Entry& entry : shown) {
        if ((rowTop - mY) + static_cast<float>(mLineHeight) >= mHeight) break;
        rowTop += static_cast<float>(mLineHeight);
        // Eliding starts from the full text each time, so a wider column gets its cut words back.
        entry.display = metrics.elidedText(entry.full, Qt::ElideRight, static_cast<int>(mWidth));
        if (words && isHighlighted(entry.id)) {
            for (const QString& word : qAsConst(*words)) {
                if (word.isEmpty()) continue;
                // The search runs on the elided text, so a match that was cut away gets no box,
                // and only the first match of each word is marked.
                const int at = entry.display.indexOf(word, 0, Qt::CaseInsensitive);
                if (at < 0) continue;
                const float prefix = static_cast<float>(metrics.horizontalAdvance(entry.display.left(at)));
                const float match = static_cast<float>(metrics.horizontalAdvance(entry.display.mid(at, word.size())));
                painter->fillRect(QRectF(QPointF(mX + prefix - 1, rowTop + 2),
                                         QPointF(mX + prefix - 1 + match, rowTop + static_cast<float>(mLineHeight) - 2)),
                                  QColor(150, 150, 150, 255));
            }
        }
        painter->drawText(QRectF(mX, rowTop, mWidth, static_cast<float>(mLineHeight)), TextAlignmentFlags(mAlignment),
                          entry.display);
    }
}
