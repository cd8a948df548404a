// QtUISupportLayer/Sources/GQUIWindow.h - the base of every dialog: parented to the host's main
// window, announced to the host around its runs, its geometry kept between runs.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIWINDOW_H
#define QTUISUPPORTLAYER_SOURCES_GQUIWINDOW_H
#include "GBoolState.h"
#include "GString.h"
#include "GSubject.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QSplitter;

/// A QDialog whose parent is, unless given, the Qt UI layer's main-window wrapper. A run (exec,
/// or show of a modeless window) is announced to the host once through the layer's begin-modal
/// or modeless-shown callback and ended through end-modal or modeless-hidden at the end of exec
/// or at destruction; hiding a shown modeless window does not end its run. The geometry and the
/// registered splitters' states live in "UIGeometrySettings.ini" under "Geometry/" + the most
/// derived meta-object class name + the key suffix; the class name is known from the first show
/// on, so a window hidden or destroyed before it saves nothing unless a suffix is set. Run it
/// through GQUIWindow::exec. UI thread only.
class GQUIWindow : public QDialog
{
    Q_OBJECT

public:
    /// Ties the window's visibility to a boolean state both ways: the state follows show and hide,
    /// and a change of the state shows (with the run's announcement) or hides the window.
    class VisibleStateLink : public GObserver
    {
    public:
        VisibleStateLink(GQUIWindow* window, GSimpleBoolState* state);
        ~VisibleStateLink() override;
        VisibleStateLink(const VisibleStateLink&) = delete;
        VisibleStateLink& operator=(const VisibleStateLink&) = delete;

        void Update(GSubject* subject) override;
        GSimpleBoolState* GetState() const { return mState; }

    private:
        GQUIWindow* mWindow;
        GSimpleBoolState* mState;
    };

    /// Throws what GQtUISupportLayer::GetGeometrySettingsFile throws.
    GQUIWindow(const GString& title, bool modal, QWidget* parent = nullptr);
    ~GQUIWindow() override;

    /// QDialog::exec between the begin and the end of a run; the end also runs when exec is left
    /// by an exception (an exception of the end itself is dropped).
    int exec() override;

    /// True at start: restore on show, save on hide and destruction.
    void SetRememberGeometry(bool remember) { mRememberGeometry = remember; }
    bool GetRememberGeometry() const { return mRememberGeometry; }
    /// Tells apart several windows of one class.
    void SetGeometryKeySuffix(const GString& suffix);
    /// Replaces the link the window owns; null drops it.
    void SetVisibleState(GSimpleBoolState* state);
    /// The splitter's state is saved and restored with the window under the window's key + "/" +
    /// its object name; a splitter without an object name is not kept.
    void AddSplitter(QSplitter* splitter);
    /// Saves the splitter's state, then forgets it.
    void RemoveSplitter(QSplitter* splitter);
    /// "Geometry/" + class name + suffix.
    QString GetGeometryKey() const;
    bool IsRunAnnounced() const { return mBeginAnnounced; }

public Q_SLOTS:
    /// Begins a run when none is announced, shows, raises and activates the window and gives it
    /// the focus.
    void show();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// WM_ACTIVATE (inactive) while this is Qt's active window clears Qt's active window.
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    void BeginRun();
    void EndRun();
    bool HasGeometryKey() const;
    static bool HasSplitterKey(const QSplitter* splitter);
    void RestoreGeometry();
    void SaveGeometry();
    void UpdateVisibleState();

    bool mModal;
    bool mBeginAnnounced = false;
    bool mLinkOwned = false;
    VisibleStateLink* mVisibleStateLink = nullptr;
    QString mGeometryFile;
    QString mClassName;
    QString mKeySuffix;
    /// Guarded: a splitter deleted while registered is skipped.
    QList<QPointer<QSplitter>> mSplitters;
    bool mRememberGeometry = true;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIWINDOW_H
