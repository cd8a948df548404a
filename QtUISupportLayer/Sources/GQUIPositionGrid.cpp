// QtUISupportLayer/Sources/GQUIPositionGrid.cpp
#include "GQUIPositionGrid.h"

#include "GPositionSupport.h"
#include "GQStringSupport.h"
#include "GQUIAnchorPoints.h"
#include "GQUIPreferenceBridge.h"
#include "GQUISupport.h"
#include "GQUIUnitSpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>

namespace {

/// By anchor index; the checked form adds "_On".
const char* const cAnchorImages[GQUIAnchorPoints::cCount] = {
    "ArtEditUI_AncTopLef", "ArtEditUI_AncTop", "ArtEditUI_AncTopRig", "ArtEditUI_AncLef", "ArtEditUI_AncCen",
    "ArtEditUI_AncRig",    "ArtEditUI_AncBotLef", "ArtEditUI_AncBot", "ArtEditUI_AncBotRig",
};
// Indices run row by row from the top left, so 6 is row 6 / 3 = 2, column 6 % 3 = 0.
const int cBottomLeftIndex = 6;
const int32_t cAnchorPointStringID = 11010070;
const int32_t cWidthStringID = 11010071;
const int32_t cHeightStringID = 11010072;
const int32_t cSizeStringID = 11010106;
const int32_t cXStringID = 11010108;
const int32_t cYStringID = 11010109;
const double cSmallestSize = 0.0001;
const int cFieldWidth = 100;

/// A borderless checkable button of two images, as large as its unchecked image; without that
/// image (missing artwork) it keeps the default size and shows no image.
QToolButton* MakeImageButton(QWidget* parent, const QString& off, const QString& on)
{
    auto* button = new QToolButton(parent);
    button->setCheckable(true);
    button->setContentsMargins(0, 0, 0, 0);
    button->setStyleSheet(QStringLiteral("QToolButton { border:0;padding:0;spacing:0;margin:0; }"));
    // The checked image goes first here, the reverse of this function's own parameter order.
    GQUISupport::SetButtonIcons(button, on, off, QString(), QString());
    return button;
}

/// The nine anchor buttons at (index ÷ 3, index mod 3) of a gapless grid, bottom left checked.
QGridLayout* MakeAnchorButtons(QWidget* parent, QToolButton* (&buttons)[GQUIAnchorPoints::cCount])
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int index = 0; index < GQUIAnchorPoints::cCount; ++index) {
        const QString name = QString::fromLatin1(cAnchorImages[index]);
        buttons[index] = MakeImageButton(parent, name + QStringLiteral(".png"), name + QStringLiteral("_On.png"));
        grid->addWidget(buttons[index], index / 3, index % 3);
    }
    buttons[cBottomLeftIndex]->setChecked(true);
    return grid;
}

// Returns -1 when the object is none of the nine buttons, which includes a null sender.
int IndexOf(QToolButton* const (&buttons)[GQUIAnchorPoints::cCount], const QObject* button)
{
    for (int index = 0; index < GQUIAnchorPoints::cCount; ++index)
        if (buttons[index] == button) return index;
    return -1;
}

// Writes a field without its signals. The size and rectangle slots listen to these boxes, so an
// unblocked write could recompute the rectangle while only some of the fields hold their new
// values.
void SetBlocked(GQUIUnitSpinBox* box, double value)
{
    const QSignalBlocker blocker(box);
    box->setValue(value);
}

} // namespace

// Listens to clicked, which setChecked does not emit, so SetPosition stays silent and only clicks
// reach the slot.
GQUIPositionGrid::GQUIPositionGrid(QWidget* parent) : QWidget(parent)
{
    setLayout(MakeAnchorButtons(this, mButtons));
    for (QToolButton* button : mButtons) connect(button, &QToolButton::clicked, this, &GQUIPositionGrid::AnchorPointsChanged);
}

// The value is kept as given, even when no button stands for it, and GetPosition returns it.
// Positions and button indices are numbered differently: the starting position 1 belongs to button
// 6.
void GQUIPositionGrid::SetPosition(int32_t position)
{
    mPosition = position;
    for (QToolButton* button : mButtons) button->setChecked(false);
    const int32_t index = GQUIAnchorPoints::IndexOfPagePosition(position);
    if (index >= 0) mButtons[index]->setChecked(true);
}

void GQUIPositionGrid::AnchorPointsChanged()
{
    // Qt has already toggled the clicked button, so a click on the checked one has just unchecked
    // it. Clearing all nine and checking the sender again keeps one button checked in either case.
    for (QToolButton* button : mButtons) button->setChecked(false);
    const int index = IndexOf(mButtons, sender());
    if (index < 0) return;
    mButtons[index]->setChecked(true);
    // Stored before the signal, so a listener that calls GetPosition gets the new choice.
    mPosition = GQUIAnchorPoints::PagePositionOfIndex(index);
    Q_EMIT PositionGridChanged();
}

GQUIEditPositionGrid::GQUIEditPositionGrid(QWidget* parent) : QWidget(parent)
{
    auto* anchorLabel = new QLabel(GQStringSupport::StringIDToQString(cAnchorPointStringID), this);
    auto* sizeLabel = new QLabel(GQStringSupport::StringIDToQString(cSizeStringID), this);
    auto* xLabel = new QLabel(GQStringSupport::StringIDToQString(cXStringID), this);
    auto* yLabel = new QLabel(GQStringSupport::StringIDToQString(cYStringID), this);
    auto* wLabel = new QLabel(GQStringSupport::StringIDToQString(cWidthStringID), this);
    auto* hLabel = new QLabel(GQStringSupport::StringIDToQString(cHeightStringID), this);

    QGridLayout* anchors = MakeAnchorButtons(this, mButtons);
    // Tab skips the nine anchors and moves on to the fields; a click still gives an anchor the
    // focus.
    for (QToolButton* button : mButtons) button->setFocusPolicy(Qt::ClickFocus);

    // Qt's default tab order follows construction, so making the boxes in this order, then the
    // lock, takes the keyboard through X, Y, W, H and the lock.
    mX = new GQUIUnitSpinBox(this);
    mY = new GQUIUnitSpinBox(this);
    mW = new GQUIUnitSpinBox(this);
    mH = new GQUIUnitSpinBox(this);
    mW->setMinimum(cSmallestSize);
    mH->setMinimum(cSmallestSize);
    for (GQUIUnitSpinBox* box : {mX, mY, mW, mH}) box->setMaximumWidth(cFieldWidth);

    mLock = MakeImageButton(this, QStringLiteral("Gau_Unlock20x20.png"), QStringLiteral("Gau_Lock20x20.png"));
    // Starts from the shared preference; LockChanged writes clicks back to it.
    mLock->setChecked(GQUIPreferenceBridge::GetInstance().GetPositionLock());

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(anchorLabel, 0, 0, 1, 2);
    layout->addLayout(anchors, 1, 0, 2, 1);
    layout->addWidget(xLabel, 1, 1);
    layout->addWidget(yLabel, 2, 1);
    layout->addWidget(mX, 1, 2);
    layout->addWidget(mY, 2, 2);
    layout->addItem(new QSpacerItem(30, 1, QSizePolicy::Minimum, QSizePolicy::Minimum), 0, 3);
    layout->addWidget(sizeLabel, 0, 5);
    layout->addWidget(wLabel, 1, 4);
    layout->addWidget(hLabel, 2, 4);
    layout->addWidget(mW, 1, 5);
    layout->addWidget(mH, 2, 5);
    layout->addWidget(mLock, 1, 6, 2, 1);
    layout->addItem(new QSpacerItem(1, 1), 1, 7);
    // The empty last column takes the surplus width, which keeps the other columns together on the
    // left.
    layout->setColumnStretch(7, 1);

    for (QToolButton* button : mButtons)
        connect(button, &QToolButton::clicked, this, &GQUIEditPositionGrid::AnchorPointsChanged);
    connect(mX, &GQUIUnitSpinBox::ValueChanged, this, &GQUIEditPositionGrid::RectChanged);
    connect(mY, &GQUIUnitSpinBox::ValueChanged, this, &GQUIEditPositionGrid::RectChanged);
    connect(mW, &GQUIUnitSpinBox::ValueChanged, this, &GQUIEditPositionGrid::SizeXChanged);
    connect(mH, &GQUIUnitSpinBox::ValueChanged, this, &GQUIEditPositionGrid::SizeYChanged);
    connect(mLock, &QToolButton::clicked, this, &GQUIEditPositionGrid::LockChanged);
}

int32_t GQUIEditPositionGrid::GetAnchorIndex() const
{
    for (int32_t index = 0; index < GQUIAnchorPoints::cCount; ++index)
        if (mButtons[index]->isChecked()) return index;
    return GQUIAnchorPoints::cCount;
}

void GQUIEditPositionGrid::SetRect(const GRectBase<double>& rect)
{
    mRect = rect;
    ShowRect();
}

// Fills the fields from mRect for the checked anchor, the inverse of RectFromFields. With x from
// 10 to 110, y from 20 to 70 and index 5 (row 1, column 2), X shows 110, Y 45, W 100 and H 50.
void GQUIEditPositionGrid::ShowRect()
{
    const int32_t index = GetAnchorIndex();
    const int32_t row = index / 3, column = index % 3;
    const double left = mRect.GetMinX(), right = mRect.GetMaxX();
    const double bottom = mRect.GetMinY(), top = mRect.GetMaxY();
    SetBlocked(mX, column == 0 ? left : column == 1 ? (left + right) / 2 : right);
    if (row < 3) SetBlocked(mY, row == 0 ? top : row == 1 ? (top + bottom) / 2 : bottom);
    SetBlocked(mW, right - left);
    SetBlocked(mH, top - bottom);
    // Read back from the boxes rather than taken from mRect, so that a later ratio compares two
    // values of the same box.
    mLastWidth = mW->value();
    mLastHeight = mH->value();
}

// Moves from the anchor point back to the lower left corner, then adds the size. X 110, Y 45, W
// 100 and H 50 at index 5 give x = 110 - 100 = 10 and y = 45 - 25 = 20, hence the rectangle 10,
// 20, 110, 70.
void GQUIEditPositionGrid::RectFromFields()
{
    const int32_t index = GetAnchorIndex();
    const int32_t row = index / 3, column = index % 3;
    const double width = mW->value(), height = mH->value();
    double x = mX->value();
    if (column == 1) x -= width / 2;
    if (column == 2) x -= width;
    double y = mY->value();
    if (row == 0) y -= height;
    if (row == 1) y -= height / 2;
    mRect = GRectBase<double>(x, y, x + width, y + height);
}

void GQUIEditPositionGrid::AnchorPointsChanged()
{
    // The clicked button keeps the state Qt gave it, and the others are cleared before ShowRect.
    // GetAnchorIndex takes the first checked button, so a former anchor left checked at a lower
    // index would win over the new one.
    for (QToolButton* button : mButtons) {
        if (button == sender()) continue;
        const QSignalBlocker blocker(button);
        button->setChecked(false);
    }
    ShowRect();
}

// X and Y edits arrive here directly, W and H edits after their locked partner has been scaled.
// The rectangle is rebuilt before the signal, so listeners read the new one from GetRect.
void GQUIEditPositionGrid::RectChanged()
{
    RectFromFields();
    Q_EMIT PositionGridChanged();
}

void GQUIEditPositionGrid::SizeXChanged()
{
    // Scales H by the change in W: from 100 × 50, typing W 200 gives H = 50 * (200 / 100) = 100.
    // The blocked write stops SizeYChanged from scaling W in turn. A last width of 0, as before
    // the first ShowRect, skips the scaling.
    if (mLock->isChecked() && mLastWidth != 0.0) SetBlocked(mH, mH->value() * (mW->value() / mLastWidth));
    mLastWidth = mW->value();
    // H may just have changed with its signals blocked, so SizeYChanged did not record it; without
    // this line the next H edit would be measured against an outdated height.
    mLastHeight = mH->value();
    RectChanged();
}

void GQUIEditPositionGrid::SizeYChanged()
{
    // The mirror case: from 200 × 100, typing H 25 gives W = 200 * (25 / 100) = 50.
    if (mLock->isChecked() && mLastHeight != 0.0) SetBlocked(mW, mW->value() * (mH->value() / mLastHeight));
    mLastWidth = mW->value();
    mLastHeight = mH->value();
    RectChanged();
}

// Sizes stay as they are. Both size slots record the last values with the lock off too, so a newly
// closed lock keeps the ratio the fields show at that moment.
void GQUIEditPositionGrid::LockChanged() { GQUIPreferenceBridge::GetInstance().SetPositionLock(mLock->isChecked()); }
