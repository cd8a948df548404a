// BasicQtGui/Sources/tests/GBQTestSupport.h - answering modal runs, saving screenshots and
// reading pixels in the basic widget set's tests.
#ifndef BASICQTGUI_SOURCES_TESTS_GBQTESTSUPPORT_H
#define BASICQTGUI_SOURCES_TESTS_GBQTESTSUPPORT_H
#include "BaseCard.h"
#include "ViewButton.h"
#include "ViewPixmap.h"
#include "ViewProgressBar.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

/// Acts on the modal widget that the next modal run shows, from a zero-time timer that fires once
/// that run's event loop has started. `seen` counts the modal widgets it met; a run that never
/// starts leaves it at 0 and the answer is dropped with the guard.
class GBQModalAnswer
{
public:
    explicit GBQModalAnswer(std::function<void(QWidget*)> answer) : mAnswer(std::move(answer))
    {
        QTimer::singleShot(0, mGuard.get(), [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++seen;
                mAnswer(modal);
            }
        });
    }

    int seen = 0;

private:
    std::function<void(QWidget*)> mAnswer;
    std::unique_ptr<QObject> mGuard = std::make_unique<QObject>();
};

/// Saves the image as gbasicqtgui-<name>.png in the build tree's screenshot folder; anything in
/// the name but letters and digits becomes "-".
inline bool SaveScreenshot(const QImage& image, const QString& name)
{
    const QString folder = QStringLiteral(G_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QString file = name;
    for (QChar& c : file)
        if (!c.isLetterOrNumber()) c = QLatin1Char('-');
    return image.save(folder + QStringLiteral("/gbasicqtgui-") + file + QStringLiteral(".png"));
}

/// Grabs the widget, saves the picture and gives it back for pixel checks.
inline QImage GrabAndSave(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    SaveScreenshot(image, name);
    return image;
}

/// Whether the pixel has the colour, alpha aside.
inline bool Is(const QImage& image, int x, int y, QRgb colour)
{
    return (image.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
}

/// The number of runs of the colour along row y.
inline int CountRowRuns(const QImage& image, int y, QRgb colour)
{
    int runs = 0;
    for (int x = 0; x < image.width(); ++x)
        if (Is(image, x, y, colour) && (x == 0 || !Is(image, x - 1, y, colour))) ++runs;
    return runs;
}

/// The smallest rectangle holding every pixel of the colour; empty when there is none.
inline QRect BoundingBox(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Is(image, x, y, colour)) box |= QRect(x, y, 1, 1);
    return box;
}

/// The smallest rectangle holding every dark pixel (grey level below 128), such as text.
inline QRect DarkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

/// The number of pixels of the colour inside the rectangle.
inline int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (Is(image, x, y, colour)) ++count;
    return count;
}

/// The card of the card tests: a picture (a solid colour), a progress bar and a link button, in
/// that order, anchored by each test. Its layout hook fills nothing in.
class GBQTestCard : public BaseCard
{
public:
    explicit GBQTestCard(QWidget* owner = nullptr, QColor colour = QColor(220, 30, 40), QSize picture = QSize(40, 20))
    {
        addItem(cPicture, owner);
        addItem(cProgressBar, owner);
        addItem(cButton, owner);
        QPixmap solid(picture);
        solid.fill(colour);
        pictureItem()->setPixmap(solid);
        pictureItem()->setSize(picture.width(), picture.height());
        linkItem()->setType(ViewButton::cLink);
        linkItem()->setText(QStringLiteral("Details"));
    }

    using BaseCard::setItemHeightFixed;
    using BaseCard::setItemSize;
    using BaseCard::setItemWidth;

    ViewPixmap* pictureItem() const { return static_cast<ViewPixmap*>(item(0)); }
    ViewProgressBar* barItem() const { return static_cast<ViewProgressBar*>(item(1)); }
    ViewButton* linkItem() const { return static_cast<ViewButton*>(item(2)); }

    void updateItems(const QRect&) override {}
};

/// The card painted into a white image of the size, at the image's origin.
inline QImage PaintCard(BaseCard& card, QSize size = QSize(300, 100))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    card.paint(&painter, QRect(QPoint(0, 0), size));
    return image;
}

#endif // BASICQTGUI_SOURCES_TESTS_GBQTESTSUPPORT_H
