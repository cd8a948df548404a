// QtUISupportLayer/Sources/GQUIPositionGrid.h - grids of nine image buttons that choose the
// reference point of a rectangle, alone or beside the rectangle's fields.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIPOSITIONGRID_H
#define QTUISUPPORTLAYER_SOURCES_GQUIPOSITIONGRID_H
#include "GRectBase.h"

#include <QWidget>

#include <cstdint>

class GQUIUnitSpinBox;
class QToolButton;

/// A 3 × 3 grid of checkable image buttons (images from the artwork folder, "ArtEditUI_Anc*.png"
/// and their "_On" forms); exactly one is checked and stands for a GPositionSupport position.
/// Bottom left (position 1) at start.
class GQUIPositionGrid : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIPositionGrid(QWidget* parent = nullptr);

    int32_t GetPosition() const { return mPosition; }
    /// Checks the button of the position; none for a value outside 0 to 8. No signal.
    void SetPosition(int32_t position);

Q_SIGNALS:
    /// A click chose a position.
    void PositionGridChanged();

private Q_SLOTS:
    void AnchorPointsChanged();

private:
    QToolButton* mButtons[9];
    int32_t mPosition = 1;
};

/// The anchor grid beside X, Y, W and H fields (points, shown in the default unit): X and Y show
/// the chosen anchor point of a page rectangle (y up), W and H its size, and a lock button
/// (the preference bridge's position lock) keeps the ratio of W to H while one of them is
/// edited. Editing a field recomputes the rectangle and emits PositionGridChanged; choosing an
/// anchor only shows the rectangle's point anew. Clicking the checked anchor unchecks it: X then
/// shows the left edge, Y is left alone, and edits read X and Y as left and bottom.
class GQUIEditPositionGrid : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIEditPositionGrid(QWidget* parent = nullptr);

    /// Stores and shows the rectangle; no signal.
    void SetRect(const GRectBase<double>& rect);
    const GRectBase<double>& GetRect() const { return mRect; }

Q_SIGNALS:
    void PositionGridChanged();

private Q_SLOTS:
    void AnchorPointsChanged();
    void RectChanged();
    void SizeXChanged();
    void SizeYChanged();
    void LockChanged();

private:
    /// The first checked button; 9 (row 3, column 0) when none is.
    int32_t GetAnchorIndex() const;
    void ShowRect();
    void RectFromFields();

    QToolButton* mButtons[9];
    GQUIUnitSpinBox* mX;
    GQUIUnitSpinBox* mY;
    GQUIUnitSpinBox* mW;
    GQUIUnitSpinBox* mH;
    QToolButton* mLock;
    GRectBase<double> mRect{0.0, 0.0, 0.0, 0.0};
    double mLastWidth = 0.0;
    double mLastHeight = 0.0;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIPOSITIONGRID_H
