// BasicQtGui/Sources/ViewPixmap.h - a card item showing a picture scaled down to fit.
#ifndef BASICQTGUI_SOURCES_VIEWPIXMAP_H
#define BASICQTGUI_SOURCES_VIEWPIXMAP_H
#include "ViewWidgetBase.h"

#include <QPixmap>

#include <memory>

/// Keeps its own copy of the picture and draws it centred, keeping its aspect ratio, never
/// enlarged; optionally framed in translucent black.
class ViewPixmap : public ViewWidgetBase
{
    Q_OBJECT

public:
    explicit ViewPixmap(QWidget* owner);
    /// Takes the picture over.
    ViewPixmap(QPixmap* picture, QWidget* owner);

    virtual void setPixmap(const QPixmap& picture);
    virtual void assignPixmap(const QPixmap& picture);
    void setFramed(bool framed) { mFramed = framed; }
    bool contentFlag() const override { return mPicture != nullptr; }
    /// Where the picture is drawn inside the item.
    QRect pictureRect() const;
    void paint(QPainter* painter) override;

private:
    std::unique_ptr<QPixmap> mPicture;
    bool mFramed = false;
};

#endif // BASICQTGUI_SOURCES_VIEWPIXMAP_H
