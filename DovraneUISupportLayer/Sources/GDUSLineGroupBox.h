// DovraneUISupportLayer/Sources/GDUSLineGroupBox.h - a check box that heads a group of controls.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSLINEGROUPBOX_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSLINEGROUPBOX_H
#include <QCheckBox>

/// A group box whose header is a check box followed by a sunken line; the widget's layout holds
/// the content, below the header and indented by 8 pixels. With follow-state, checking the box
/// enables the layout and unchecking disables it.
class GDUSLineGroupBox : public QCheckBox
{
    Q_OBJECT

public:
    enum DisplayFlag {
        cHideHeader = 1,   ///< no check box, no line, clicks ignored, no top margin
        cNoContentSize = 2 ///< the size hints leave the content out
    };

    GDUSLineGroupBox(QWidget* parent, const QString& title, bool followState);
    /// Hiding the header sets the top margin to 0; showing it again later keeps that margin.
    void SetDisplayFlags(int flags);
    int GetDisplayFlags() const { return mDisplayFlags; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void OnStateChanged(int state);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    /// The size the style gives a check box with this text and icon.
    QSize HeaderSize() const;
    QSize CombinedSize(const QSize& content) const;

    int mDisplayFlags = 0;
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSLINEGROUPBOX_H
