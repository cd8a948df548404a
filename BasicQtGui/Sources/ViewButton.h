// BasicQtGui/Sources/ViewButton.h - a card item that acts as a button: framed text, gradient,
// link or picture.
#ifndef BASICQTGUI_SOURCES_VIEWBUTTON_H
#define BASICQTGUI_SOURCES_VIEWBUTTON_H
#include "ViewWidgetBase.h"

#include <QList>
#include <QString>

class QPixmap;

/// Clicked by a press and a release both inside it. Link buttons turn their owner's cursor into
/// the pointing hand while the mouse is over any enabled, visible link button of that owner.
class ViewButton : public ViewWidgetBase
{
    Q_OBJECT

public:
    enum Type { cFramedText = 0, cGradient = 1, cLink = 2, cPicture = 3 };

    explicit ViewButton(QWidget* owner);
    /// The picture is not taken over.
    ViewButton(QPixmap* picture, QWidget* owner);
    ViewButton(const QString& text, QWidget* owner);
    ~ViewButton() override;

    void setType(int type) { mType = type; }
    int type() const { return mType; }
    /// A link button takes the size of the text first.
    void setText(const QString& text);
    QString text() const { return mText; }
    void setPixmap(QPixmap* picture) { mPicture = picture; }
    void setToolTip(const QString& toolTip) { mToolTip = toolTip; }
    void setFramed(bool framed) { mFramed = framed; }
    void paint(QPainter* painter) override;

    /// The buttons made for the owner, while it lives.
    static QList<ViewButton*> buttonsOf(QWidget* owner);

Q_SIGNALS:
    void redraw();
    void click();
    void toolTipStr(QString text);

public Q_SLOTS:
    void mousePress(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void toolTip(int x, int y);

private:
    void registerWithOwner();
    bool isInside(QMouseEvent* event) const;

    int mType = cFramedText;
    QString mText;
    QPixmap* mPicture = nullptr;
    QString mToolTip;
    bool mFramed = true;
    // The owner the button registered with; the owner may be gone by the destructor.
    QWidget* mRegisteredOwner = nullptr;
};

#endif // BASICQTGUI_SOURCES_VIEWBUTTON_H
