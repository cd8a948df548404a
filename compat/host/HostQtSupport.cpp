// compat/host/HostQtSupport.cpp
#include "HostQtSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace standin {

namespace {

// Ties Qt's widgets to the platform's window table and to the host's menu and modal runs. The main
// window gives the host its handle, its frame and a callback, so that changes made through the
// table reach the widget, while its menu entries call into the host by action ID. The automatic
// answers start from the host's begin listener but act from a timer, once an event loop turns, on
// whichever modal window is active then.
BOOL ResolveQtWindow(HWND window, RECT* rect)
{
    // Qt's widgets live on the thread of the application object only.
    if (!qApp || QThread::currentThread() != qApp->thread()) return FALSE;
    QWidget* widget = QWidget::find(static_cast<WId>(reinterpret_cast<uintptr_t>(window)));
    if (!widget) return FALSE;
    // QRect's right() and bottom() name the last pixel inside, a RECT ends one past it: a frame
    // from 0 that is 800 wide has right() 799 and gives 800.
    const QRect frame = widget->frameGeometry();
    *rect = RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
    return TRUE;
}

} // namespace

void InstallQtWindowResolver() { W32SetWindowResolver(&ResolveQtWindow); }

HostMainWindow::HostMainWindow(StandInHost& host) : mHost(host)
{
    setWindowTitle(QStringLiteral("Stand-in host"));
    resize(800, 600);
    mFileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    connect(mFileMenu, &QMenu::aboutToShow, this, &HostMainWindow::RebuildFileMenu);
    // Built once here because aboutToShow comes only when the menu opens; without this the
    // shortcuts would not exist before then.
    RebuildFileMenu();
    const QRect frame = frameGeometry();
    // winId() creates the native window if there is none yet, so the host gets a real handle
    // before the window is shown.
    mHost.AttachMainWindow(static_cast<uintptr_t>(winId()),
                           RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1}, &Changed, this);
}

HostMainWindow::~HostMainWindow()
{
    // The table keeps the handle but no longer calls this window.
    W32RemoveWindow(mHost.GetMainWindow());
}

void HostMainWindow::RebuildFileMenu()
{
    // Refreshed first, because the enabled flags are copied into the entries below and stay so
    // until the next rebuild.
    mHost.UpdateActionStates();
    mFileMenu->clear();
    for (const HostMenuItem& item : mHost.GetActionManager().GetMenuItems("Main:&File")) {
        const HostAction* action = mHost.GetActionManager().FindAction(item.action);
        // An item whose action is not found is left out together with its separator.
        if (!action) continue;
        if (item.separatorBefore) mFileMenu->addSeparator();
        QAction* entry = mFileMenu->addAction(QString::fromStdString(action->name));
        entry->setEnabled(action->enabled);
        entry->setShortcut(QKeySequence(QString::fromStdString(mHost.GetActionManager().GetShortcutText(action->id))));
        // The lambda keeps the ID, not the pointer, so a later click does not depend on the action
        // found in this rebuild.
        const ActionID id = action->id;
        connect(entry, &QAction::triggered, this, [this, id] {
            std::string error;
            if (!mHost.DoAction(id, error)) QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
        });
    }
    mFileMenu->addSeparator();
    mFileMenu->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
}

void HostMainWindow::Changed(HWND window, int change, void* context)
{
    auto* self = static_cast<HostMainWindow*>(context);
    switch (change) {
    // The change code does not carry the new state, so it is read back from the table.
    case W32_WINDOW_ENABLED: self->setEnabled(IsWindowEnabled(window) != FALSE); break;
    case W32_WINDOW_ACTIVATED: self->activateWindow(); break;
    case W32_WINDOW_RAISED: self->raise(); break;
    case W32_WINDOW_FOCUSED: self->setFocus(); break;
    default: break;
    }
}

ModalAutoAnswer::ModalAutoAnswer(StandInHost& host, bool accept, const QString& screenshotFolder,
                                 const QString& pageRange)
    : mHost(host), mAccept(accept), mFolder(screenshotFolder), mPageRange(pageRange)
{
    // Begin() calls the listener before its caller has the token; answering from a timer lets that
    // caller go on to open its window.
    mHost.GetModalStates().SetBeginListener([this](int32_t) {
        if (QCoreApplication::instance()) QTimer::singleShot(0, [this] { Answer(0); });
    });
}

// The listener holds a pointer to this object, so it must be gone before the object is.
ModalAutoAnswer::~ModalAutoAnswer() { mHost.GetModalStates().SetBeginListener(nullptr); }

// Looks for the window up to 51 times: attempts 0 to 49 each schedule the next one 10 ms later,
// and attempt 50 records the failure, after about half a second.
void ModalAutoAnswer::Answer(int attempt)
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window) {
        // The run may not have shown its window yet: look again on the next turns of its loop.
        if (attempt < 50)
            QTimer::singleShot(10, [this, attempt] { Answer(attempt + 1); });
        else
            mFailures << QStringLiteral("a modal run began but showed no window");
        return;
    }
    if (!mFolder.isEmpty()) {
        QDir().mkpath(mFolder);
        // Numbered by the pictures saved so far, so a failed save leaves no gap and its number
        // goes to the next window.
        const QString path = QDir(mFolder).filePath(QStringLiteral("modal-%1.png").arg(mScreenshots.size() + 1));
        if (window->grab().save(path)) mScreenshots << path;
    }
    // Tested before QDialog because a QMessageBox is a QDialog too and would otherwise take the
    // other branch.
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        // As the user reads it: the places where the text may wrap are not part of it.
        mBoxTexts << box->text().remove(QChar(0x200B));
        if (box->defaultButton())
            box->defaultButton()->click();
        else
            box->close();
    } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
        if (mAccept && !mPageRange.isEmpty() && TypePageRange(*dialog)) mRangeTyped = true;
        // A dialog's own Ok or Cancel, as a user would press it, so that what the dialog does on
        // Ok runs; a dialog without them is accepted or rejected directly.
        QAbstractButton* button = nullptr;
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            button = buttons->button(mAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        if (button && button->isEnabled()) {
            button->click();
        } else if (button && mAccept) {
            mFailures << QStringLiteral("the dialog \"%1\" could not be accepted: its OK button is disabled")
                             .arg(dialog->windowTitle());
            // Rejected even though acceptance was asked for: the modal run would otherwise go on
            // waiting.
            dialog->reject();
        } else if (mAccept) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    } else {
        window->close();
    }
}

bool ModalAutoAnswer::TypePageRange(QDialog& dialog)
{
    for (QRadioButton* option : dialog.findChildren<QRadioButton*>()) {
        // The ampersand marks the keyboard shortcut in the label: "&Range:" has to match as
        // "Range:".
        if (option->text().remove(QLatin1Char('&')) != QLatin1String("Range:")) continue;
        // The field is the one beside the option, in the next column of its row.
        for (QGridLayout* grid : dialog.findChildren<QGridLayout*>()) {
            const int index = grid->indexOf(option);
            if (index < 0) continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(index, &row, &column, &rows, &columns);
            // Steps over all the columns the option spans: at column 0 with a span of 2, the field
            // is looked for in column 2.
            QLayoutItem* beside = grid->itemAtPosition(row, column + columns);
            auto* field = beside ? qobject_cast<QLineEdit*>(beside->widget()) : nullptr;
            if (!field) return false;
            // Clicked before typing, so that whatever the dialog does on this choice has happened
            // when the text arrives.
            option->click();
            // Typed over what the field holds: the field's own check of each key stays in force.
            field->setFocus();
            field->selectAll();
            field->insert(mPageRange);
            // A validator or a length limit can refuse or cut the text. That is noted as a
            // failure, yet the result is true, since the field itself was found.
            if (field->text() != mPageRange)
                mFailures << QStringLiteral("the dialog \"%1\" did not take the page range \"%2\" (it holds \"%3\")")
                                 .arg(dialog.windowTitle(), mPageRange, field->text());
            return true;
        }
    }
    return false;
}

QStringList ModalAutoAnswer::GetFailures() const
{
    QStringList failures = mFailures;
    // Judged only when asked for, because until then a later dialog may still take the range.
    if (!mPageRange.isEmpty() && !mRangeTyped)
        failures << QStringLiteral("no dialog had a \"Range:\" field for the page range \"%1\"").arg(mPageRange);
    return failures;
}

} // namespace standin
