// QtUISupportLayer/Sources/GQUISliderSynchronizer.h - couples a slider and a line edit, with a
// power curve between the slider's positions and the numbers.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUISLIDERSYNCHRONIZER_H
#define QTUISUPPORTLAYER_SOURCES_GQUISLIDERSYNCHRONIZER_H
#include <QObject>
#include <QString>
#include <QTimer>

class QLineEdit;
class QSlider;

/// Owned by the slider, whose range becomes 0 to 1000: position p shows
/// minimum + (p / 1000)^exponent · (maximum − minimum). The edit gets a real-number validator.
/// valueFinished is emitted once per distinct acceptable text: a second after typing stops, when
/// editing finishes or when the slider is released.
class GQUISliderSynchronizer : public QObject
{
    Q_OBJECT

public:
    GQUISliderSynchronizer(QSlider* slider, QLineEdit* edit);

    void SetRange(double minimum, double maximum);
    void SetDecimals(int decimals);
    /// Takes effect at the next change.
    void SetExponent(double exponent);

    QString TextOf(int position) const;
    /// An unreadable text counts as 0.
    int PositionOf(const QString& text) const;

Q_SIGNALS:
    void valueChanged();
    void valueFinished();

private Q_SLOTS:
    void SliderChanged();
    void EntryChanged();
    void CheckFinished();

private:
    QSlider* mSlider;
    QLineEdit* mEdit;
    double mMinimum = 0;
    double mMaximum = 255;
    int mDecimals = 0;
    double mExponent = 1.0;
    bool mBusy = false;
    QString mLastFinished;
    QTimer mTimer;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUISLIDERSYNCHRONIZER_H
