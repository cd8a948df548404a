// QtUISupportLayer/Sources/GQUIWinWidget.h - a Qt widget standing inside a native host window, so
// that Qt's top-level windows can be owned by that window.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIWINWIDGET_H
#define QTUISUPPORTLAYER_SOURCES_GQUIWINWIDGET_H
#include <QWidget>

struct HWND__;
typedef HWND__* HWND;

/// Embeds its own native window as a child of the host window at construction. Dialogs made with
/// it as parent stay above the host window, which is disabled while one of them is modal (once,
/// however many are open, and enabled again when the first hides or is removed), and keyboard
/// focus passes between the host window and the Qt widgets. Host UI thread only.
class GQUIWinWidget : public QWidget
{
    Q_OBJECT

public:
    /// `parentObject` owns the widget: the widget goes when it goes. A null `hostWindow` is a
    /// programming error (asserted); in release builds the widget stays an ordinary hidden one.
    explicit GQUIWinWidget(HWND hostWindow, QObject* parentObject = nullptr, Qt::WindowFlags flags = {});
    ~GQUIWinWidget() override;

    /// Places the widget, zero-sized, at the centre of the host window, so that top-level children
    /// open centred over it; warns when it has a child that is not a window.
    void center();
    HWND parentWindow() const { return mHostWindow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    /// WM_SETFOCUS from the host ("windows_generic_MSG") gives the focus to the Qt widgets.
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Embed();
    void EnableHostWindow();

    HWND mHostWindow;
    /// Set while this widget has disabled the host window for a modal child.
    bool mReenableParent = false;
};

/// The wrapper that the Qt UI layer builds around the host's main window: the default parent of
/// every dialog of the system.
class GQUIWidgetWrapper : public GQUIWinWidget
{
    Q_OBJECT

public:
    explicit GQUIWidgetWrapper(HWND hostWindow, QObject* parentObject = nullptr, Qt::WindowFlags flags = {});
    ~GQUIWidgetWrapper() override;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIWINWIDGET_H
