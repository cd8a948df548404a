// Device contexts, bitmaps and brushes in a GDI handle table of their own: GDI handles are no
// kernel handles (CloseHandle refuses them), as on Windows.
#include <wingdi.h>
#include <w32gdiimage.h>

#include <winuser.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// Holds contexts, bitmaps and brushes in one process-wide table, keyed by handle and guarded by
// one mutex. The public calls take the lock, then look handles up with Find, which checks the type
// too; the helpers that are given the table expect the lock to be held already. A memory context
// and its bitmap refer to each other by handle, and SelectObject, DeleteDC and Deselect keep both
// sides in step. FillRect changes pixels only in bitmaps selected into memory contexts, and
// W32BitmapImage hands out a copy of them.
struct GdiObject
{
    virtual ~GdiObject() = default;
};

struct Bitmap : GdiObject
{
    QImage image;
    // The context that holds the bitmap, null when it is free. It stays null for the stock bitmap,
    // which several contexts may hold at once.
    HDC selectedInto = nullptr;
    // Set when DeleteObject meets a bitmap that is still selected; Deselect then erases it.
    bool deletePending = false;
};

struct Brush : GdiObject
{
    // Laid out as 0x00BBGGRR: RGB(255, 0, 0) is 0x000000FF.
    COLORREF color = 0;
};

struct Dc : GdiObject
{
    bool memory = false;
    HWND window = nullptr;  // a window's context (GetDC); null with memory false is the screen's
    // Null for a window's or the screen's context. A memory context always has a bitmap that
    // exists, which is why the drawing code uses the result of Find on it without a check.
    HBITMAP bitmap = nullptr;
    HBRUSH brush = nullptr;
};

struct GdiTable
{
    std::mutex lock;
    std::unordered_map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    uintptr_t next = 0x10004;  // never a kernel handle's value range start, never 0
    Bitmap defaultBitmap;      // the stock objects, outside the count
    Brush whiteBrush;
};

// Built on the first call; C++ lets one thread initialize a static local while others wait, so
// this needs no lock of its own.
GdiTable& Table()
{
    static GdiTable* table = [] {
        auto* t = new GdiTable;  // outlives every static destructor
        t->defaultBitmap.image = QImage(1, 1, QImage::Format_Mono);
        t->defaultBitmap.image.fill(0);
        t->whiteBrush.color = RGB(255, 255, 255);
        return t;
    }();
    return *table;
}

// Stock handles are the addresses of the table's own members and not keys in objects, so code that
// looks up or erases entries has to tell them apart first.
HBITMAP StockBitmap() { return reinterpret_cast<HBITMAP>(&Table().defaultBitmap); }
HBRUSH StockBrush() { return reinterpret_cast<HBRUSH>(&Table().whiteBrush); }

// A handle of the wrong type gives null just like an unknown one: a brush passed where a context
// is expected is simply not found.
template <class T> T* Find(GdiTable& table, const void* handle)
{
    if (handle == &table.defaultBitmap) return dynamic_cast<T*>(static_cast<GdiObject*>(&table.defaultBitmap));
    if (handle == &table.whiteBrush) return dynamic_cast<T*>(static_cast<GdiObject*>(&table.whiteBrush));
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : dynamic_cast<T*>(it->second.get());
}

// Handles rise by 4 and are not used again: 0x10004, then 0x10008. A stale handle therefore does
// not come to name a newer object.
void* Add(GdiTable& table, std::unique_ptr<GdiObject> object)
{
    const uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<void*>(value);
}

/// Takes a bitmap out of its context, deleting it when a delete waited for that.
void Deselect(GdiTable& table, HBITMAP handle)
{
    Bitmap* bitmap = Find<Bitmap>(table, handle);
    if (!bitmap) return;
    bitmap->selectedInto = nullptr;
    // Erasing destroys the bitmap, so the pointer must not be used after this.
    if (bitmap->deletePending) table.objects.erase(reinterpret_cast<uintptr_t>(handle));
}

HDC NewDc(GdiTable& table, bool memory, HWND window)
{
    auto dc = std::make_unique<Dc>();
    dc->memory = memory;
    dc->window = window;
    dc->bitmap = memory ? StockBitmap() : nullptr;
    dc->brush = StockBrush();
    return static_cast<HDC>(Add(table, std::move(dc)));
}

} // namespace

HDC GetDC(HWND window)
{
    RECT rect;
    // The rectangle itself is not needed; the call asks whether the window table knows the handle.
    // It is made before the GDI lock is taken, so the two tables' locks are not nested here.
    if (window && !GetWindowRect(window, &rect)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return NewDc(table, false, window);
}

int ReleaseDC(HWND window, HDC handle)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Dc* dc = Find<Dc>(table, handle);
    // The window must be the one given to GetDC. Memory contexts need their own test, because
    // their window is null and would match the screen's.
    if (!dc || dc->memory || dc->window != window) return 0;
    table.objects.erase(reinterpret_cast<uintptr_t>(handle));
    return 1;
}

DWORD GetGuiResources(HANDLE process, DWORD flags)
{
    // Only the value GetCurrentProcess returns is accepted; another handle to the same process is
    // refused.
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (flags != GR_GDIOBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // A bitmap whose delete is pending still counts until it is deselected.
    return DWORD(table.objects.size());
}

HDC CreateCompatibleDC(HDC handle)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (handle && !Find<Dc>(table, handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewDc(table, true, nullptr);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Dc* dc = Find<Dc>(table, handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Negative sizes are refused before this, so -1 × 0 is an error and not the stock bitmap.
    if (width == 0 || height == 0) return StockBitmap();
    QImage::Format format = QImage::Format_RGB32;
    // A new memory context holds the monochrome stock bitmap, so a bitmap made from it is
    // monochrome too. For a colour one, pass the screen's or a window's context, or select a
    // colour bitmap first.
    if (dc->memory) format = Find<Bitmap>(table, dc->bitmap)->image.format();
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->image = QImage(width, height, format);
    if (bitmap->image.isNull()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bitmap->image.fill(0);  // fresh pages of memory: black
    return static_cast<HBITMAP>(Add(table, std::move(bitmap)));
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Dc* dc = Find<Dc>(table, handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Brushes work in all contexts and may be shared, so nothing is recorded in the brush.
    if (Find<Brush>(table, object)) {
        HBRUSH previous = dc->brush;
        dc->brush = object;
        return previous;
    }
    Bitmap* bitmap = Find<Bitmap>(table, object);
    // A bitmap waiting for its deletion cannot be selected again, not even into the context that
    // still holds it.
    if (!bitmap || bitmap->deletePending) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Must come before the next check, which would refuse the context's own bitmap as already
    // selected.
    if (object == dc->bitmap) return object;
    // Only memory contexts take bitmaps, and a bitmap lives in one context at a time; the stock
    // bitmap is shared by them all.
    if (!dc->memory || (object != StockBitmap() && bitmap->selectedInto)) return nullptr;
    HBITMAP previous = dc->bitmap;
    if (object != StockBitmap()) bitmap->selectedInto = handle;
    dc->bitmap = object;
    // A bitmap whose delete waited for this is gone now; its handle names nothing afterwards.
    if (previous != StockBitmap()) Deselect(table, previous);
    return previous;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto brush = std::make_unique<Brush>();
    // Drops the top byte, leaving the three colour bytes.
    brush->color = color & 0x00FFFFFFu;
    return static_cast<HBRUSH>(Add(table, std::move(brush)));
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brushHandle)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Dc* dc = Find<Dc>(table, handle);
    Brush* brush = Find<Brush>(table, brushHandle);
    if (!dc || !brush) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The screen and windows are not drawn here; what reaches them is lost, as off screen.
    if (!dc->memory) return 1;
    QImage& image = Find<Bitmap>(table, dc->bitmap)->image;
    if (dc->bitmap == StockBitmap()) return 1;  // the stock bitmap stays as it is
    // Clips to the image: {-5, -5, 10, 10} on an 8 × 8 bitmap fills columns and rows 0 to 7.
    const int left = std::max<int>(0, rect->left), top = std::max<int>(0, rect->top);
    const int right = std::min<int>(image.width(), rect->right), bottom = std::min<int>(image.height(), rect->bottom);
    // An empty, inverted or wholly outside rectangle succeeds without drawing.
    if (left >= right || top >= bottom) return 1;
    const int r = GetRValue(brush->color), g = GetGValue(brush->color), b = GetBValue(brush->color);
    // The three components add up to at most 765, and the split is at half of that: grey 128 sums
    // to 384 and sets the bit, grey 127 sums to 381 and clears it.
    if (image.format() == QImage::Format_Mono) {
        // The nearer of the two colours a monochrome bitmap has.
        const uint bit = r + g + b >= 383 ? 1 : 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) image.setPixel(x, y, bit);
        return 1;
    }
    const QRgb pixel = qRgb(r, g, b);
    for (int y = top; y < bottom; ++y) {
        // Writing whole QRgb values relies on 32 bits a pixel. That holds because a bitmap here is
        // either monochrome, handled above, or Format_RGB32.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + left, line + right, pixel);
    }
    return 1;
}

BOOL DeleteObject(HGDIOBJ object)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (object == StockBitmap() || object == StockBrush()) return TRUE;
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(object));
    if (it == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (auto* bitmap = dynamic_cast<Bitmap*>(it->second.get())) {
        if (bitmap->selectedInto) {
            // The handle stays valid for the context that holds it, and deleting it again just
            // returns TRUE.
            bitmap->deletePending = true;
            return TRUE;
        }
    } else if (dynamic_cast<Brush*>(it->second.get())) {
        // Contexts that hold the brush paint with the stock one from now on.
        for (auto& entry : table.objects) {
            auto* dc = dynamic_cast<Dc*>(entry.second.get());
            if (dc && dc->brush == object) dc->brush = StockBrush();
        }
    } else if (dynamic_cast<Dc*>(it->second.get())) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The iterator is still good here: the loop over the contexts changes their brushes but adds
    // and removes no entries.
    table.objects.erase(it);
    return TRUE;
}

BOOL DeleteDC(HDC handle)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Dc* dc = Find<Dc>(table, handle);
    if (!dc || !dc->memory) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Copied first, since the erase destroys the context. The bitmap outlives it and can be
    // selected elsewhere, unless its delete was waiting.
    const HBITMAP bitmap = dc->bitmap;
    table.objects.erase(reinterpret_cast<uintptr_t>(handle));
    if (bitmap != StockBitmap()) Deselect(table, bitmap);
    return TRUE;
}

QImage W32BitmapImage(HBITMAP handle)
{
    GdiTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Bitmap* bitmap = Find<Bitmap>(table, handle);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return QImage();
    }
    // Even when the format already fits and Qt shares the pixels, a later FillRect detaches before
    // it writes, so the caller's image keeps what it had.
    return bitmap->image.convertToFormat(QImage::Format_RGB32);
}
