// compat/host/HostQtSupport.h - the host's Qt side: its main window with the File menu, Qt's
// windows in the platform's window table, and the answers that --auto gives to modal runs.
#ifndef COMPAT_HOST_HOSTQTSUPPORT_H
#define COMPAT_HOST_HOSTQTSUPPORT_H

#include "StandInHost.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

class QDialog;

namespace standin {

/// Lets the window table know Qt's windows: a handle is a live widget's winId().
void InstallQtWindowResolver();

/// The host's main window: a File menu rebuilt from the host's menu model each time it opens,
/// whose items run their actions. It follows what modules do to it through the window table
/// (disabled, activated, raised, focused).
class HostMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit HostMainWindow(StandInHost& host);
    ~HostMainWindow() override;

private:
    void RebuildFileMenu();
    static void Changed(HWND window, int change, void* context);

    StandInHost& mHost;
    class QMenu* mFileMenu;
};

/// Answers every modal run that the host's modal-state utility is told of, once its event loop
/// runs: a message box is closed (its text kept), a dialog accepted or rejected, anything else
/// closed. With a folder, each answered window is grabbed into "modal-<n>.png" there first.
class ModalAutoAnswer
{
public:
    /// A non-empty `pageRange` is typed, before a dialog is accepted, into the field beside its
    /// "Range:" option, which is chosen first, as a user would.
    ModalAutoAnswer(StandInHost& host, bool accept, const QString& screenshotFolder,
                    const QString& pageRange = QString());
    ~ModalAutoAnswer();

    const QStringList& GetBoxTexts() const { return mBoxTexts; }
    const QStringList& GetScreenshots() const { return mScreenshots; }
    /// What could not be answered as asked: a dialog whose Ok is disabled (it is then
    /// cancelled, as a user could only do), a window that never showed, a page range that no
    /// dialog took.
    QStringList GetFailures() const;

private:
    void Answer(int attempt);
    /// Chooses the dialog's "Range:" option and types the page range beside it; false when the
    /// dialog has no such option.
    bool TypePageRange(QDialog& dialog);

    StandInHost& mHost;
    bool mAccept;
    QString mFolder;
    QString mPageRange;
    bool mRangeTyped = false;
    QStringList mBoxTexts, mScreenshots, mFailures;
};

} // namespace standin

#endif // COMPAT_HOST_HOSTQTSUPPORT_H
