// QtUISupportLayer/Sources/GQUIVariablePicker.cpp
#include "GQUIVariablePicker.h"

#include "GQStringSupport.h"
#include "GQUIIntSpinBox.h"
#include "GStringPool.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Lets the user pick a variable, adjust its settings and insert its text into a text edit or a
// line edit. Build fills mVariables from the provider and the list widget in the same order, so a
// row number serves as the index into both. Selecting a row splits its variable into name and
// parameters and fills the matching setting fields; changing a field builds the variable anew,
// stores it in mVariables and refreshes the present value. Insert stores the settings once more,
// writes the text into the edit and keeps it as the result, by which the two static functions tell
// whether anything was picked.
const int32_t cTitleStringID = 11010116;
const int32_t cSelectVariableStringID = 11010103;
const int32_t cSettingsStringID = 11010104;
const int32_t cOffsetStringID = 11010115;
const int32_t cDigitsStringID = 11010114;
const int32_t cPageBoxStringID = 11010040;
const int32_t cPresentValueStringID = 11010119;
const int32_t cInsertStringID = 11010117;
// The string ID gives the label in the combo box, while the data word goes into the variable's
// "box" parameter. The stored word therefore stays the same in every interface language.
const struct {
    int32_t stringID;
    const char* data;
} cPageBoxes[] = {{11010041, "Media"}, {11010042, "Crop"}, {11010043, "Trim"}, {11010044, "Bleed"}, {11010045, "Art"}};
const int cListMinimumHeight = 200;
const int cFieldWidth = 50;

// This and the names and keys below are built on first use, so they do not depend on the order in
// which global objects are initialised.
const GBuffer& PageNumber()
{
    static const GBuffer name("%Page Number%");
    return name;
}
const GBuffer& PageCount()
{
    static const GBuffer name("%Page Count%");
    return name;
}
const GBuffer& PageBoxDimensions()
{
    static const GBuffer name("%Page Box Dimensions%");
    return name;
}
const GBuffer& OffsetKey()
{
    static const GBuffer key("offset");
    return key;
}
const GBuffer& DigitsKey()
{
    static const GBuffer key("padding");
    return key;
}
const GBuffer& PageBoxKey()
{
    static const GBuffer key("box");
    return key;
}

QString Text(int32_t stringID)
{
    return GQStringSupport::StringIDToQString(stringID);
}

/// A label, its control and stretch.
QWidget* MakeRow(int32_t labelID, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(Text(labelID)));
    layout->addWidget(control);
    layout->addStretch();
    return row;
}

// The owner frees the validator. The window passes itself while still initialising its members,
// which works because its base class is complete by then.
QLineEdit* MakeNumberEdit(QObject* owner)
{
    auto* edit = new QLineEdit;
    edit->setValidator(new GQUIIntValidator(owner));
    edit->setFixedWidth(cFieldWidth);
    return edit;
}

/// The parameter read as an integer; 0 when absent or no integer.
int ParameterNumber(const GDict<GBuffer, GString>& parameters, const GBuffer& key)
{
    const GString* value = parameters.GetValuePtr(key);
    return value ? GQStringSupport::ToQString(*value).toInt(nullptr, 10) : 0;
}

/// A base-10 integer other than 0 becomes the parameter.
void PutNumber(const QLineEdit* edit, const GBuffer& key, GDict<GBuffer, GString>& parameters)
{
    // Zero and unreadable input are left out, which matches ParameterNumber reading an absent
    // parameter as 0. Converting back from the number also tidies the text: "007" is stored as
    // "7".
    bool ok = false;
    const int number = edit->text().toInt(&ok, 10);
    if (ok && number != 0) parameters.Put(key, GQStringSupport::ToGString(QString::number(number), false));
}

} // namespace

// Members are initialised in the order of their declaration, so the edits and the combo box must
// be declared before the rows built around them. The widgets have no parent yet; they get one when
// Build puts them into the window's layout.
GQUIVariablePickerWindow::GQUIVariablePickerWindow(GQUIVariableProvider* provider, QTextEdit* textEdit,
                                                   QLineEdit* lineEdit, bool offerPageVariables)
    : GQUIWindow(GStringPool::GetString(cTitleStringID), true), mTextEdit(textEdit), mLineEdit(lineEdit),
      mList(new QListWidget), mOffsetEdit(MakeNumberEdit(this)), mSettingsLabel(new QLabel(Text(cSettingsStringID))),
      mDigitsEdit(MakeNumberEdit(this)), mPresentValueEdit(new QLineEdit), mPageBoxCombo(new QComboBox),
      mOffsetRow(MakeRow(cOffsetStringID, mOffsetEdit)), mDigitsRow(MakeRow(cDigitsStringID, mDigitsEdit)),
      mPageBoxRow(MakeRow(cPageBoxStringID, mPageBoxCombo)), mProvider(provider)
{
    Build(offerPageVariables);
}

void GQUIVariablePickerWindow::Build(bool offerPageVariables)
{
    GTable<GString> variables;
    mProvider->GetVariables(variables);
    for (const GString& variable : variables) {
        // By name: a variable text may hold parameters too.
        GBuffer name;
        GDict<GBuffer, GString> parameters;
        // The name stays empty when nothing is split, so the test below keeps separators in any
        // case and keeps all variables when page variables are offered. Otherwise the page number
        // and page box variables drop out, while the page count stays.
        if (!offerPageVariables && !variable.IsEmpty()) mProvider->SplitVariable(variable, name, parameters);
        if (name != PageNumber() && name != PageBoxDimensions()) mVariables.Append(variable);
    }

    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setMinimumHeight(cListMinimumHeight);
    for (const GString& variable : mVariables) {
        auto* item = new QListWidgetItem(mList);
        // An empty variable is a separator: it still takes up a row, to keep row numbers and
        // indexes in step, but cannot be selected. An item's text is set only here, so later
        // changes of settings do not alter the list.
        if (!variable.IsEmpty()) {
            item->setText(GQStringSupport::ToQString(variable));
            continue;
        }
        item->setFlags(Qt::NoItemFlags);
        auto* line = new QFrame;
        line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        mList->setItemWidget(item, line);
    }
    mPresentValueEdit->setEnabled(false);
    for (const auto& box : cPageBoxes) mPageBoxCombo->addItem(Text(box.stringID), QString::fromLatin1(box.data));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(Text(cSelectVariableStringID)));
    column->addWidget(mList, 1);
    column->addWidget(mSettingsLabel);
    column->addWidget(mOffsetRow);
    column->addWidget(mDigitsRow);
    column->addWidget(mPageBoxRow);
    column->addWidget(new QLabel(Text(cPresentValueStringID) + QLatin1Char(' ')));
    column->addWidget(mPresentValueEdit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(Text(cInsertStringID));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(column);
    layout->addWidget(buttons);

    // Connected only after the combo box is filled, because adding its first item changes the
    // current index and would run the slot before a variable is selected.
    connect(buttons, &QDialogButtonBox::accepted, this, &GQUIVariablePickerWindow::DoSaveAndCloseDialog);
    connect(buttons, &QDialogButtonBox::rejected, this, &GQUIVariablePickerWindow::reject);
    connect(mList, &QListWidget::currentRowChanged, this, &GQUIVariablePickerWindow::ListOfVarsSelectionChanged);
    connect(mList, &QListWidget::itemDoubleClicked, this, &GQUIVariablePickerWindow::ListOfVarsDoubleClicked);
    connect(mOffsetEdit, &QLineEdit::textChanged, this, &GQUIVariablePickerWindow::PageNumberOffsetEditorTextChanged);
    connect(mDigitsEdit, &QLineEdit::textChanged, this, &GQUIVariablePickerWindow::PaddingDigitsEditorTextChanged);
    connect(mPageBoxCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GQUIVariablePickerWindow::PageBoxPopupSelectionChanged);

    // Taken while all setting rows are still shown, so the window has room for them when the
    // selection hides some and shows others.
    setMinimumSize(sizeHint());
    mList->setCurrentRow(0);
    // Called directly as well, because an empty list emits no row change; the row is then -1 and
    // the setting rows are hidden.
    ListOfVarsSelectionChanged(mList->currentRow());
}

GString GQUIVariablePickerWindow::GetVariable(int row) const
{
    // Row -1, which Qt gives when nothing is current, yields an empty text, so callers can treat
    // it like a separator.
    return row >= 0 && row < mVariables.GetCount() ? mVariables[row] : GString();
}

void GQUIVariablePickerWindow::ListOfVarsSelectionChanged(int inIndex)
{
    GBuffer name;
    GDict<GBuffer, GString> parameters;
    mProvider->SplitVariable(GetVariable(inIndex), name, parameters);
    const bool number = name == PageNumber();
    const bool count = name == PageCount();
    const bool box = name == PageBoxDimensions();
    mSettingsLabel->setHidden(!(number || count || box));
    mOffsetRow->setHidden(!number);
    mDigitsRow->setHidden(!(number || count));
    mPageBoxRow->setHidden(!box);

    // Showing the settings is no change of them.
    mShowing = true;
    // Each setText can emit textChanged at once. Without the flag, filling in the offset would
    // store the new variable with the digits still shown for the previous one.
    mOffsetEdit->setText(QString::number(ParameterNumber(parameters, OffsetKey())));
    mDigitsEdit->setText(QString::number(ParameterNumber(parameters, DigitsKey())));
    const GString* boxValue = parameters.GetValuePtr(PageBoxKey());
    const int boxIndex = boxValue ? mPageBoxCombo->findData(GQStringSupport::ToQString(*boxValue)) : -1;
    // A missing or unknown box shows the first entry, "Media". That is display only until a
    // setting is changed or the variable is inserted; then StoreSettings writes it into the
    // variable.
    mPageBoxCombo->setCurrentIndex(boxIndex >= 0 ? boxIndex : 0);
    mShowing = false;
    ShowPresentValue(inIndex);
}

void GQUIVariablePickerWindow::ShowPresentValue(int row)
{
    GString text = GetVariable(row);
    if (text.IsEmpty()) {
        mPresentValueEdit->clear();
        return;
    }
    // The provider replaces the text with its present value, so it works on a copy and the entry
    // in mVariables keeps the variable itself.
    mProvider->GetPresentValue(text);
    mPresentValueEdit->setText(GQStringSupport::ToQString(text));
}

void GQUIVariablePickerWindow::StoreSettings(int row)
{
    const GString variable = GetVariable(row);
    // A text that is not empty also proves that the row is in range, which the assignment to
    // mVariables below relies on.
    if (variable.IsEmpty()) return;
    GBuffer name;
    GDict<GBuffer, GString> held;
    mProvider->SplitVariable(variable, name, held);
    GDict<GBuffer, GString> parameters;
    // The hidden state tells which settings belong to the variable, as set by
    // ListOfVarsSelectionChanged. isVisible would not do, as it is also false while the window
    // itself is not shown. An offset of 2 with digits 0 stores only "offset" as "2".
    if (!mOffsetRow->isHidden()) PutNumber(mOffsetEdit, OffsetKey(), parameters);
    if (!mDigitsRow->isHidden()) PutNumber(mDigitsEdit, DigitsKey(), parameters);
    if (!mPageBoxRow->isHidden())
        parameters.Put(PageBoxKey(), GQStringSupport::ToGString(mPageBoxCombo->currentData().toString(), false));
    GString built;
    mProvider->BuildVariable(name, parameters, built);
    mVariables[row] = built;
}

void GQUIVariablePickerWindow::PageNumberOffsetEditorTextChanged(QString)
{
    if (mShowing) return;
    // The order matters here and in the two slots below: ShowPresentValue reads the variable from
    // mVariables, so the new setting must be stored first.
    StoreSettings(mList->currentRow());
    ShowPresentValue(mList->currentRow());
}

void GQUIVariablePickerWindow::PaddingDigitsEditorTextChanged(QString)
{
    if (mShowing) return;
    StoreSettings(mList->currentRow());
    ShowPresentValue(mList->currentRow());
}

void GQUIVariablePickerWindow::PageBoxPopupSelectionChanged(int)
{
    if (mShowing) return;
    StoreSettings(mList->currentRow());
    ShowPresentValue(mList->currentRow());
}

void GQUIVariablePickerWindow::Insert(int row)
{
    // Stores the fields even if none was touched, so that defaults on show, such as the first page
    // box, become part of the inserted text.
    StoreSettings(row);
    const GString variable = GetVariable(row);
    if (!variable.IsEmpty()) {
        mResult = variable;
        const QString text = GQStringSupport::ToQString(variable);
        // insertText replaces the selection if there is one and otherwise inserts at the cursor.
        if (mTextEdit) mTextEdit->textCursor().insertText(text);
        if (mLineEdit) {
            QString content = mLineEdit->text();
            // The same rule built by hand for the line edit: in "A B C" with "B" selected, one
            // character from position 2 is replaced. setText then puts the cursor at the end.
            if (mLineEdit->hasSelectedText())
                content.replace(mLineEdit->selectionStart(), mLineEdit->selectedText().size(), text);
            else
                content.insert(mLineEdit->cursorPosition(), text);
            mLineEdit->setText(content);
        }
    }
    // Closes the window for a separator or an empty list too; the result then stays empty.
    accept();
}

void GQUIVariablePickerWindow::DoSaveAndCloseDialog()
{
    Insert(mList->currentRow());
}

void GQUIVariablePickerWindow::ListOfVarsDoubleClicked(QListWidgetItem* inItem)
{
    // Uses the row of the item clicked rather than the current row.
    Insert(mList->row(inItem));
}

bool GQUIVariablePickerWindow::PickVariableForTextEdit(GQUIVariableProvider* provider, QTextEdit* edit,
                                                       bool offerPageVariables)
{
    GQUIVariablePickerWindow window(provider, edit, nullptr, offerPageVariables);
    window.exec();
    // The result decides, not exec's return value: Insert also accepts when there was nothing to
    // insert, and after Cancel the result is still empty.
    return !window.GetResult().IsEmpty();
}

bool GQUIVariablePickerWindow::PickVariableForLineEdit(GQUIVariableProvider* provider, QLineEdit* edit,
                                                       bool offerPageVariables)
{
    GQUIVariablePickerWindow window(provider, nullptr, edit, offerPageVariables);
    window.exec();
    return !window.GetResult().IsEmpty();
}
