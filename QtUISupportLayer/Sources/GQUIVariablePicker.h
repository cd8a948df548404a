// QtUISupportLayer/Sources/GQUIVariablePicker.h - the modal window in which the user picks a text
// variable, adjusts its settings and inserts it into a line edit or text edit.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIVARIABLEPICKER_H
#define QTUISUPPORTLAYER_SOURCES_GQUIVARIABLEPICKER_H
#include "GBuffer.h"
#include "GDict.h"
#include "GQUIWindow.h"
#include "GString.h"
#include "GTable.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTextEdit;

/// What the caller knows of its variables: their texts, their present values and how a text
/// holds a name and parameters.
class GQUIVariableProvider
{
public:
    virtual ~GQUIVariableProvider() = default;
    /// In display order; an empty text is a separator.
    virtual void GetVariables(GTable<GString>& variables) = 0;
    /// Replaces the variable text by its present value.
    virtual void GetPresentValue(GString& text) = 0;
    virtual void SplitVariable(const GString& text, GBuffer& name, GDict<GBuffer, GString>& parameters) = 0;
    virtual void BuildVariable(const GBuffer& name, const GDict<GBuffer, GString>& parameters, GString& text) = 0;
};

/// "Use Variable": the list of variables, the settings rows of the selected one (offset and
/// digits for "%Page Number%", digits for "%Page Count%", the page box for "%Page Box
/// Dimensions%"), its present value, and "Insert". Inserting writes the variable anew from its
/// name and the shown settings only: other parameters the variable held are dropped. A separator
/// row inserts nothing.
class GQUIVariablePickerWindow : public GQUIWindow
{
    Q_OBJECT

public:
    /// Without page variables, "%Page Number%" and "%Page Box Dimensions%" are left out. The
    /// provider must outlive the window.
    GQUIVariablePickerWindow(GQUIVariableProvider* provider, QTextEdit* textEdit, QLineEdit* lineEdit,
                             bool offerPageVariables);

    /// The variable text last inserted; empty when none was.
    GString GetResult() const { return mResult; }

    /// Run modally for the target; true when a variable was inserted.
    static bool PickVariableForTextEdit(GQUIVariableProvider* provider, QTextEdit* edit, bool offerPageVariables);
    static bool PickVariableForLineEdit(GQUIVariableProvider* provider, QLineEdit* edit, bool offerPageVariables);

public Q_SLOTS:
    void DoSaveAndCloseDialog();
    void ListOfVarsSelectionChanged(int inIndex);
    void ListOfVarsDoubleClicked(QListWidgetItem* inItem);
    void PageNumberOffsetEditorTextChanged(QString inText);
    void PaddingDigitsEditorTextChanged(QString inText);
    void PageBoxPopupSelectionChanged(int inIndex);

private:
    void Build(bool offerPageVariables);
    /// The row's variable text; empty for a separator or no row.
    GString GetVariable(int row) const;
    void StoreSettings(int row);
    void ShowPresentValue(int row);
    void Insert(int row);

    GString mResult;
    QTextEdit* mTextEdit;
    QLineEdit* mLineEdit;
    QListWidget* mList;
    QLineEdit* mOffsetEdit;
    QLabel* mSettingsLabel;
    QLineEdit* mDigitsEdit;
    GTable<GString> mVariables;
    QLineEdit* mPresentValueEdit;
    QComboBox* mPageBoxCombo;
    QWidget* mOffsetRow;
    QWidget* mDigitsRow;
    QWidget* mPageBoxRow;
    GQUIVariableProvider* mProvider;
    bool mShowing = false;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIVARIABLEPICKER_H
