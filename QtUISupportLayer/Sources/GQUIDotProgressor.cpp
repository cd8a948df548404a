// QtUISupportLayer/Sources/GQUIDotProgressor.cpp
#include "GQUIDotProgressor.h"

#include <QGridLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QStylePainter>
#include <QTimerEvent>

#include <algorithm>

namespace {

// Paints a row of stage markers and moves a current position along it. AddItem() puts each stage
// into row 0 of a grid and stores it with its data in mStages, whose index is the stage's
// position. SetStage() settles the stage it leaves, moves mCurrent and calls SetCurrentState(),
// which hands the state to the item; the item then starts or stops its blink timer and repaints.
// Captions stay in the items until one is too wide, after which the shared label carries the
// current one.
const int cMinimumDot = 32;
const int cCaptionGap = 4;
const int cOutlineWidth = 3;
const int cBlinkMilliseconds = 500;
const int cWideCaption = 96;
const int cTightFree = 6;
const int cTightSpacing = 8;

QList<QColor> DefaultColors()
{
    return {QColor(Qt::gray), QColor(Qt::green), QColor(255, 140, 0), QColor(Qt::red), QColor(Qt::darkGreen)};
}

} // namespace

GQUIDotProgressItem::GQUIDotProgressItem(const QChar& symbol, const QString& text, QWidget* parent)
    : QWidget(parent), mSymbol(symbol), mText(text), mColors(DefaultColors())
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

// mColors stays empty here, which is how paintEvent() knows to draw pictures and leave out the
// symbol.
GQUIDotProgressItem::GQUIDotProgressItem(const QList<QImage>& pictures, const QString& text, QWidget* parent)
    : QWidget(parent), mText(text), mPictures(pictures)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

GQUIDotProgressItem::~GQUIDotProgressItem()
{
    StopTimer();
}

void GQUIDotProgressItem::SetState(int state)
{
    // A second "current" restarts the blink rather than freezing it in whatever phase it was.
    StopTimer();
    if (state == 1) mTimer = startTimer(cBlinkMilliseconds);
    mState = state;
    update();
}

void GQUIDotProgressItem::StopTimer()
{
    // 0 means that no blink timer runs; IsBlinking() and timerEvent() rely on it being put back
    // here.
    if (mTimer != 0) killTimer(mTimer);
    mTimer = 0;
}

void GQUIDotProgressItem::SetDotSize(int height, int width)
{
    // QSize takes the width first, the reverse of the parameters here: SetDotSize(40, 20) gives a
    // dot 32 wide and 40 high.
    mDotSize = QSize(std::max(width, cMinimumDot), std::max(height, cMinimumDot));
    updateGeometry();
}

void GQUIDotProgressItem::SetShowText(bool show)
{
    mShowText = show;
    setToolTip(show ? QString() : mText);
    updateGeometry();
    update();
}

QSize GQUIDotProgressItem::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = mDotSize.width();
    // A 32 pixel dot with a caption font 16 pixels high asks for 32 + 4 + 16 = 52 pixels plus
    // margins, and for 36 with the caption hidden.
    int height = mDotSize.height() + cCaptionGap;
    if (mShowText) {
        width = std::max(width, metrics.horizontalAdvance(mText));
        height += metrics.height();
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void GQUIDotProgressItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != mTimer || mTimer == 0) {
        QWidget::timerEvent(event);
        return;
    }
    mBlinkPhase = !mBlinkPhase;
    update();
}

void GQUIDotProgressItem::paintEvent(QPaintEvent* event)
{
    QStylePainter painter(this);
    const QRect area = event->rect();
    const QMargins m = contentsMargins();
    const QFontMetrics metrics(font());
    // The height kept free for the caption; the dot's centre moves up by half of it.
    const int band = mShowText ? metrics.height() + cCaptionGap : 0;
    const int cx = (area.width() + m.left() - m.right()) / 2;
    const int cy = (area.height() + m.top() - band - m.bottom()) / 2;
    // The blink's off phase shows state 0; a state without a colour or picture paints as 0.
    const bool off = mState == 1 && !mBlinkPhase;
    if (mColors.isEmpty()) {
        const int index = off || mState < 0 || mState >= mPictures.size() ? 0 : mState;
        // With an empty picture list even index 0 fails this test, and no dot is drawn.
        if (index < mPictures.size()) {
            const QImage picture =
                mPictures[index].scaled(mDotSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            painter.drawImage(QPoint(cx - mDotSize.width() / 2, cy - mDotSize.height() / 2), picture);
        }
    } else {
        const int index = off || mState < 0 || mState >= mColors.size() ? 0 : mState;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(mColors[index]);
        painter.setPen(QPen(Qt::black, cOutlineWidth));
        // The pen straddles the ellipse's edge, so the radii leave room for it: a dot of 32 gets
        // (32 - 3) / 2 = 14, and half the pen brings that to 15.5, inside the 16 available.
        painter.drawEllipse(QPoint(cx, cy), (mDotSize.width() - cOutlineWidth) / 2,
                            (mDotSize.height() - cOutlineWidth) / 2);
    }
    // Drawn before the painter gets the bold font, so the caption has the font that sizeHint()
    // measured.
    if (mShowText)
        painter.drawText(cx - metrics.horizontalAdvance(mText) / 2, area.height() - m.bottom() - 1 - metrics.descent(),
                         mText);
    if (!mColors.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        bold.setPointSize(bold.pointSize() + 4);
        painter.setFont(bold);
        const QFontMetrics boldMetrics(bold);
        const int w = boldMetrics.horizontalAdvance(mSymbol);
        const int h = boldMetrics.height();
        painter.setPen(QPen(Qt::black, cOutlineWidth));
        painter.drawText(cx - w / 2 - boldMetrics.leading(), cy + h / 2 - boldMetrics.descent(), QString(mSymbol));
    }
}

GQUIDotProgressor::GQUIDotProgressor(QWidget* parent) : QWidget(parent)
{
    BuildLayout();
}

// The list holds five entries even if some images are null, so AddItem() makes picture items for a
// progressor built this way.
GQUIDotProgressor::GQUIDotProgressor(const QImage& state0, const QImage& state1, const QImage& state2,
                                     const QImage& state3, const QImage& state4, QWidget* parent)
    : QWidget(parent), mPictures{state0, state1, state2, state3, state4}
{
    BuildLayout();
}

void GQUIDotProgressor::BuildLayout()
{
    mLabel = new QLabel;
    mLabel->hide();
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The column span of -1 reaches to the grid's right edge, so the label stays centred under the
    // row as stages are added.
    grid->addWidget(mLabel, 1, 0, 1, -1, Qt::AlignHCenter);
    setLayout(grid);
}

int GQUIDotProgressor::AddItem(const QChar& symbol, const QString& text, const QVariant& data)
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) return -1;
    auto* item = mPictures.isEmpty() ? new GQUIDotProgressItem(symbol, text, nullptr)
                                     : new GQUIDotProgressItem(mPictures, text, nullptr);
    grid->addWidget(item, 0, mNextColumn++);
    // One caption wider than 96 pixels moves the captions of the whole row into the label, and no
    // later call moves them back.
    if (item->sizeHint().width() > cWideCaption && !mCaptionsInLabel) {
        mLabel->show();
        mCaptionsInLabel = true;
        for (const auto& stage : mStages) stage.first->SetShowText(false);
    }
    // The new item is not in mStages yet, so the loop above did not reach it. Its width is
    // measured after this, so that a hidden caption does not widen the columns.
    item->SetShowText(!mCaptionsInLabel);
    mWidest = std::max(mWidest, item->sizeHint().width());
    for (int column = 0; column < grid->columnCount(); ++column) grid->setColumnMinimumWidth(column, mWidest);
    mStages.append({item, data});
    updateGeometry();
    if (!mCaptionsInLabel) {
        QList<int> widths;
        for (const auto& stage : mStages) widths.append(stage.first->sizeHint().width());
        // The extra entry gives the last stage a neighbour of full width: a last stage less than
        // 12 pixels narrower than the widest also brings in the spacing.
        widths.append(mWidest);
        grid->setHorizontalSpacing(SpacingFor(widths));
    }
    return mStages.size() - 1;
}

int GQUIDotProgressor::SpacingFor(const QList<int>& widths)
{
    const int widest = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    // Each item is centred in its column, so half of its spare width lies on the side of its
    // neighbour. Widths 90 and 84 leave 0 + 3 pixels, which gives 8; widths 90 and 60 leave 0 +
    // 15, which gives 0.
    for (int i = 1; i < widths.size(); ++i)
        if ((widest - widths[i]) / 2 + (widest - widths[i - 1]) / 2 < cTightFree) return cTightSpacing;
    return 0;
}

bool GQUIDotProgressor::SetStage(int position)
{
    // mCurrent starts at -1, so position 0 passes at first; the current position itself is
    // refused.
    if (!(mCurrent < position && position < mStages.size())) return false;
    if (IsValid(mCurrent)) {
        GQUIDotProgressItem* current = mStages[mCurrent].first;
        if (current->GetState() == 3) return false;
        // A stage in state 2 keeps its orange when left, and stages that are jumped over keep the
        // state they had.
        if (current->GetState() == 1) current->SetState(4);
    }
    // Must come before SetCurrentState(), which works on the stage at mCurrent.
    mCurrent = position;
    SetCurrentState(1);
    Q_EMIT StageChanged();
    return true;
}

void GQUIDotProgressor::SetCurrentState(int state)
{
    if (!IsValid(mCurrent)) return;
    mLabel->setText(mStages[mCurrent].first->GetText());
    mStages[mCurrent].first->SetState(state);
}

void GQUIDotProgressor::Reset()
{
    // This also clears a state 3, so SetStage() can start again from the first stage.
    for (const auto& stage : mStages) stage.first->SetState(0);
    mCurrent = -1;
    Q_EMIT StageChanged();
}

QString GQUIDotProgressor::GetText(int position) const
{
    return IsValid(position) ? mStages[position].first->GetText() : QString();
}

QVariant GQUIDotProgressor::GetData(int position, int role) const
{
    return role == Qt::UserRole && IsValid(position) ? mStages[position].second : QVariant();
}

int GQUIDotProgressor::FindData(const QVariant& data, int role) const
{
    if (role != Qt::UserRole) return -1;
    // With equal data in several stages the first one is found.
    for (int i = 0; i < mStages.size(); ++i)
        if (mStages[i].second == data) return i;
    return -1;
}

GQUIDotProgressItem* GQUIDotProgressor::GetItem(int position) const
{
    // A state set directly on the returned item leaves the caption label and mCurrent as they are.
    return IsValid(position) ? mStages[position].first : nullptr;
}
