// QtUISupportLayer/Sources/GQUIDotProgressor.h - the stages of a task as a row of dots with
// captions: the current one blinks, finished ones turn dark green, the caller marks problems.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIDOTPROGRESSOR_H
#define QTUISUPPORTLAYER_SOURCES_GQUIDOTPROGRESSOR_H
#include <QChar>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <utility>

class QLabel;

/// One stage: a circle in the colour of its state (0 grey, 1 current: blinking green, 2 orange,
/// 3 red, 4 done: dark green) with a symbol, or one picture per state; the caption under it or,
/// when hidden, as its tool tip. A state outside the colours or pictures paints like state 0.
class GQUIDotProgressItem : public QWidget
{
    Q_OBJECT

public:
    GQUIDotProgressItem(const QChar& symbol, const QString& text, QWidget* parent);
    GQUIDotProgressItem(const QList<QImage>& pictures, const QString& text, QWidget* parent);
    ~GQUIDotProgressItem() override;

    /// State 1 blinks every 500 ms; setting it again restarts the blinking.
    void SetState(int state);
    int GetState() const { return mState; }
    bool IsBlinking() const { return mTimer != 0; }
    /// At least 32 each way; note the order.
    void SetDotSize(int height, int width);
    QSize GetDotSize() const { return mDotSize; }
    void SetShowText(bool show);
    const QString& GetText() const { return mText; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void StopTimer();

    QChar mSymbol;
    QString mText;
    int mState = 0;
    QList<QColor> mColors;
    QList<QImage> mPictures;
    QSize mDotSize{32, 32};
    int mTimer = 0;
    bool mBlinkPhase = false;
    bool mShowText = true;
};

/// A row of stages added in order; one at a time is current, and the current stage moves only
/// forward (never past one in state 3). Captions too wide for their dot all move into one line
/// below the row that shows the current stage's caption.
class GQUIDotProgressor : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIDotProgressor(QWidget* parent);
    GQUIDotProgressor(const QImage& state0, const QImage& state1, const QImage& state2, const QImage& state3,
                      const QImage& state4, QWidget* parent);

    /// The new stage's position, or −1 when the layout is not the progressor's grid.
    int AddItem(const QChar& symbol, const QString& text, const QVariant& data);
    /// Makes a later stage current; false (nothing changed) for any other position or while the
    /// current stage is in state 3.
    bool SetStage(int position);
    void SetCurrentState(int state);
    void Reset();

    QString GetText(int position) const;
    /// The stage's data for Qt::UserRole; invalid otherwise.
    QVariant GetData(int position, int role) const;
    int FindData(const QVariant& data, int role) const;

    int GetCurrentStage() const { return mCurrent; }
    GQUIDotProgressItem* GetItem(int position) const;
    QLabel* GetCaptionLabel() const { return mLabel; }

    /// The row's horizontal spacing for neighbours of these widths: 8 when any pair leaves less
    /// than 6 pixels free within columns as wide as the widest, else 0.
    static int SpacingFor(const QList<int>& widths);

Q_SIGNALS:
    void StageChanged();

private:
    void BuildLayout();
    bool IsValid(int position) const { return position >= 0 && position < mStages.size(); }

    int mCurrent = -1;
    QList<std::pair<GQUIDotProgressItem*, QVariant>> mStages;
    QList<QImage> mPictures;
    int mWidest = 0;
    int mNextColumn = 0;
    QLabel* mLabel = nullptr;
    bool mCaptionsInLabel = false;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIDOTPROGRESSOR_H
