// DovraneUISupportLayer/Sources/GDUSMessageBox.h - a modal message box with details and a
// "don't show again" choice.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSMESSAGEBOX_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSMESSAGEBOX_H
#include "GDUSDialog.h"

#include <QDialogButtonBox>
#include <QMap>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QTreeWidget;

/// Shows a text or a two-level tree of details with the icon of a kind and standard buttons. A
/// message with a key offers "Don't show this message again"; once that is checked, the box shows
/// the key's messages no more for its own lifetime (nothing is saved). A message without a key is
/// always shown.
class GDUSMessageBox : public GDUSDialog
{
    Q_OBJECT

public:
    enum Kind { cCritical = 0, cWarning = 1, cInformation = 2, cQuestion = 3 };
    /// Group title -> its lines, shown in title order.
    using Details = QMap<QString, QStringList>;

    explicit GDUSMessageBox(QWidget* parent = nullptr);
    /// Returns the standard button that closed the box, or 0 when none did (also when the key's
    /// messages are suppressed and nothing was shown). A kind outside 0..3 shows no icon.
    int ShowMessage(int kind, const QString& title, const QString& text, QDialogButtonBox::StandardButtons buttons,
                    const QString& key = QString());
    /// The same with the details in place of a text; groups without lines are left out. A disabled
    /// button of 0 disables none.
    int ShowDetails(int kind, const QString& title, const Details& details, QDialogButtonBox::StandardButtons buttons,
                    QDialogButtonBox::StandardButton disabledButton = QDialogButtonBox::NoButton,
                    const QString& key = QString());
    /// Removes and deletes every top-level item of the tree.
    static void ClearTree(QTreeWidget* tree);

private Q_SLOTS:
    void OnButtonClicked(QAbstractButton* inButton);
    void OnDontShowCheckChanged(int inState);

private:
    int Show(int kind, const QString& title, QDialogButtonBox::StandardButtons buttons,
             QDialogButtonBox::StandardButton disabledButton, const QString& key);

    QMap<QString, bool> mSuppressed;
    QTreeWidget* mDetailsTree;
    QLabel* mTextLabel;
    QLabel* mIconLabel;
    QStackedWidget* mStack;
    QCheckBox* mDontShowBox;
    QDialogButtonBox* mButtonBox;
    QString mCurrentKey;
    int mResult = 0;
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSMESSAGEBOX_H
