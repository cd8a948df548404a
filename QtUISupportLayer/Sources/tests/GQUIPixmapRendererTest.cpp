// QtUISupportLayer/Sources/tests/GQUIPixmapRendererTest.cpp - GDI drawing into pixmaps through the
// stand-in's off-screen calls: the pixels, the handles given back, Windows' answers to bad handles.
#include "GQUIPixmapRenderer.h"

#include "GQUITestSupport.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <w32gdiimage.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }

/// The layer with a widget whose window the window table knows; every test leaves the GDI
/// handle table as it found it.
class GQUIPixmapRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLayer = std::make_unique<ScopedLayer>();
        mWidget = std::make_unique<QWidget>();
        mWidget->resize(200, 100);
        mWidget->winId();
        mObjects = GdiObjects();
    }
    void TearDown() override
    {
        EXPECT_EQ(GdiObjects(), mObjects);
        mWidget.reset();
        mLayer.reset();
    }

    /// Every pixel of the image has the colour.
    static bool AllOf(const QImage& image, QRgb colour)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFFu) != (colour & 0xFFFFFFu)) return false;
        return true;
    }

    std::unique_ptr<ScopedLayer> mLayer;
    std::unique_ptr<QWidget> mWidget;
    DWORD mObjects = 0;
};

TEST_F(GQUIPixmapRendererTest, FillGivesAPixmapOfTheAskedSizeInThatColour)
{
    struct Case { int width, height, red, green, blue; };
    for (const Case& c : {Case{37, 21, 255, 0, 0}, Case{1, 1, 0, 128, 255}, Case{300, 2, 12, 34, 56}}) {
        QPixmap pixmap;
        {
            GQUIPixmapRenderer renderer(mWidget.get(), &pixmap, c.width, c.height);
            ASSERT_NE(renderer.GetDC(), nullptr);
            EXPECT_GT(GdiObjects(), mObjects);
            renderer.Fill(c.red, c.green, c.blue);
        }
        EXPECT_EQ(pixmap.size(), QSize(c.width, c.height));
        const QImage image = pixmap.toImage();
        EXPECT_TRUE(AllOf(image, qRgb(c.red, c.green, c.blue))) << c.width << "x" << c.height;
        EXPECT_EQ(GdiObjects(), mObjects);
    }
    QPixmap red;
    {
        GQUIPixmapRenderer renderer(mWidget.get(), &red, 64, 32);
        renderer.Fill(255, 0, 0);
    }
    EXPECT_TRUE(SaveScreenshot(red, "GQUIPixmapRenderer-red"));
}

TEST_F(GQUIPixmapRendererTest, WithoutDrawingThePixmapHoldsTheBlackOfAFreshBitmap)
{
    QPixmap pixmap(5, 5);
    pixmap.fill(Qt::white);
    { GQUIPixmapRenderer renderer(mWidget.get(), &pixmap, 40, 30); }
    EXPECT_EQ(pixmap.size(), QSize(40, 30));
    EXPECT_TRUE(AllOf(pixmap.toImage(), qRgb(0, 0, 0)));
}

TEST_F(GQUIPixmapRendererTest, CallersDrawingThroughTheContextReachThePixmapClipped)
{
    QPixmap pixmap;
    {
        GQUIPixmapRenderer renderer(mWidget.get(), &pixmap, 10, 10);
        renderer.Fill(255, 255, 255);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        const RECT rect{5, -3, 40, 5};  // right and bottom edges excluded, the rest clipped
        EXPECT_NE(FillRect(renderer.GetDC(), &rect, blue), 0);
        EXPECT_TRUE(DeleteObject(blue));
    }
    const QImage image = pixmap.toImage();
    EXPECT_EQ(image.pixel(4, 0) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(5, 0) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(image.pixel(9, 4) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(image.pixel(9, 5) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(GQUIPixmapRendererTest, BadHandlesGetWindowsAnswers)
{
    HBITMAP const notAnObject = reinterpret_cast<HBITMAP>(uintptr_t(0x7FFC));
    HDC const notADC = reinterpret_cast<HDC>(uintptr_t(0x7FFC));
    const RECT rect{0, 0, 4, 4};

    SetLastError(0);
    EXPECT_EQ(CreateCompatibleDC(notADC), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(notADC, 4, 4), nullptr);
    EXPECT_EQ(SelectObject(notADC, notAnObject), nullptr);
    EXPECT_EQ(FillRect(notADC, &rect, notAnObject), 0);
    EXPECT_FALSE(DeleteObject(notAnObject));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteDC(notADC));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_EQ(ReleaseDC(nullptr, notADC), 0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0x7FFC))), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));

    // A memory context refuses a bad object and a brush that is gone; a window's context takes
    // no bitmap and is no memory context to delete; a GDI handle is no kernel handle.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ASSERT_NE(memory, nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(SelectObject(memory, notAnObject), nullptr);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(FillRect(memory, &rect, brush), 0);
    EXPECT_FALSE(DeleteObject(brush));
    HBRUSH black = CreateSolidBrush(0);
    EXPECT_EQ(FillRect(memory, nullptr, black), 0);
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_FALSE(DeleteDC(screen));
    EXPECT_FALSE(CloseHandle(bitmap));
    EXPECT_EQ(CreateCompatibleBitmap(screen, -1, 4), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetGuiResources(reinterpret_cast<HANDLE>(uintptr_t(0x7FFC)), GR_GDIOBJECTS), 0u);

    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
}

TEST_F(GQUIPixmapRendererTest, SelectionRulesOfMemoryContexts)
{
    HDC screen = GetDC(HandleOf(mWidget.get()));
    ASSERT_NE(screen, nullptr);
    HDC first = CreateCompatibleDC(screen);
    HDC second = CreateCompatibleDC(nullptr);

    // A memory context starts with the stock 1 × 1 monochrome bitmap: what is compatible with it
    // is monochrome, and an empty size gives that stock bitmap, which no delete removes.
    HBITMAP mono = CreateCompatibleBitmap(first, 4, 4);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(W32BitmapImage(mono).size(), QSize(4, 4));
    HBITMAP stock = CreateCompatibleBitmap(screen, 0, 7);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(W32BitmapImage(stock).size(), QSize(1, 1));
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(W32BitmapImage(stock).size(), QSize(1, 1));

    // One context at a time; the stock bitmap comes back on deselection.
    HBITMAP colour = CreateCompatibleBitmap(screen, 6, 6);
    HGDIOBJ previous = SelectObject(first, colour);
    EXPECT_EQ(previous, stock);
    EXPECT_EQ(SelectObject(second, colour), nullptr);
    EXPECT_EQ(SelectObject(first, colour), colour);

    // Deleting a selected bitmap waits for its deselection.
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_FALSE(W32BitmapImage(colour).isNull());
    EXPECT_EQ(SelectObject(first, previous), colour);
    EXPECT_TRUE(W32BitmapImage(colour).isNull());
    EXPECT_FALSE(DeleteObject(colour));

    // Deleting a context deselects its bitmap, which stays the caller's.
    EXPECT_EQ(SelectObject(second, mono), stock);
    EXPECT_TRUE(DeleteDC(second));
    HBRUSH white = CreateSolidBrush(RGB(250, 250, 250));
    EXPECT_EQ(SelectObject(first, mono), stock);
    const RECT rect{0, 0, 2, 4};
    EXPECT_NE(FillRect(first, &rect, white), 0);
    const QImage image = W32BitmapImage(mono);
    EXPECT_EQ(image.pixel(1, 3) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFFu, 0u);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteObject(mono));
    EXPECT_EQ(ReleaseDC(HandleOf(mWidget.get()), screen), 1);
}

} // namespace
