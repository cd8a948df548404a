/*
 * Builds a dialog around one list, whose items show a display name and carry the Parcelon's key as
 * user data. Filling the list restores the remembered key and runs the selection handler, which
 * stores the key, gives it to the tool and loads the tool's settings into the options pane. OK
 * takes the opposite way: page range and adjustments go from the widgets into the tool, which then
 * sends them. The Alt key switches a mode flag that turns the same button into the remove action,
 * and a removal fills the list again. The button's enabled state is derived from the list, the
 * flag and the page choice, so it is recomputed after each of them changes.
 */
#include "GCSPUSaveAsVeristampPDFDialog.h"

#include "GBQCSignalBlocker.h"
#include "GDPTSaveAsProperties.h"
#include "GDPTSaveAsTool.h"
#include "GDUSPDFSettingsAdjWdt.h"
#include "GException.h"
#include "GPreferences.h"
#include "GPrinterProcessorRegistry.h"
#include "GQStringSupport.h"
#include "GQUICollapsibleFrame.h"
#include "GUserMessage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// The list's filling reads the preference under this group and key, and the selection handler
// writes it; changing either name loses the stored choice.
const GBuffer cPrefsGroup("CSPluginUI");
const GBuffer cLastSelectedKey("LastSelectedPDFSetting");
/// The widest name the list shows whole, in average characters; longer ones are elided there and
/// shown whole in their tool tip, so that the dialog keeps to the screen.
constexpr int cShownNameLength = 40;
// The button group hands these back in its buttonClicked signal.
constexpr int cAllPagesID = 0;
constexpr int cPageRangeID = 1;

// Keys into the dictionary of the tool's GetOptions(), not positions, so the values must match
// those the tool uses.
enum OptionGroup : int32_t { cSlugArea = 0, cPrintSpreads = 1, cBleedMarks = 2, cMarkWeight = 3 };

GString ToGString(const QString& text)
{
    return GQStringSupport::ToGString(text, false);
}

} // namespace

GCSPUSaveAsVeristampPDFDialog::GCSPUSaveAsVeristampPDFDialog(const GString& title, GDPTSaveAsTool* tool)
    : GQUIWindow(title, true), mTool(tool)
{
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    mPDFSettings = new QComboBox(this);
    mAllPages = new QRadioButton(tr("All"), this);
    mPageRange = new QRadioButton(tr("Range:"), this);
    mRangeText = new QLineEdit(this);
    mRangeText->setPlaceholderText(tr("e.g. 1-5,8,11-13"));
    // Checks the form only: "1-5,8" is acceptable, "3," is an unfinished text that may still be
    // typed, and a letter is refused. The line edit owns the validator.
    mRangeText->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("^(\\d+(-\\d+)?)(,\\d+(-\\d+)?)*$"), Qt::CaseSensitive, QRegExp::RegExp), mRangeText));
    mButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mStatus = new QLabel(this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("PDF Settings:"), this), 0, 0);
    grid->addWidget(mPDFSettings, 0, 1, 1, 2);
    grid->addItem(new QSpacerItem(0, 10), 1, 0);
    grid->addWidget(new QLabel(tr("Pages:"), this), 2, 0);
    grid->addWidget(mAllPages, 2, 1);
    grid->addWidget(mPageRange, 3, 1);
    grid->addWidget(mRangeText, 3, 2);
    grid->addItem(new QSpacerItem(0, 10), 4, 0);
    mPagesGroup = new QButtonGroup(this);
    mPagesGroup->setExclusive(true);
    mPagesGroup->addButton(mAllPages, cAllPagesID);
    mPagesGroup->addButton(mPageRange, cPageRangeID);

    BuildOptionsPane();
    grid->addWidget(mOptions, 5, 0, 1, 4);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(tr("Hold down the \"Alt\" key to remove a Parcelon from the list."), this));
    bottom->addItem(new QSpacerItem(20, 0));
    bottom->addWidget(mButtons);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(mStatus, 0, Qt::AlignHCenter);
    layout->addLayout(bottom);
    layout->addStretch();
    // Ties the window to the layout's size hint, so the dialog grows and shrinks with the options
    // pane and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Needs the options pane, the status label and the buttons, all of which it changes, so it
    // comes after they are built. The signals are not connected yet, which is why it calls the
    // selection handler itself.
    FillPDFSettingsList();

    connect(mPagesGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &GCSPUSaveAsVeristampPDFDialog::OnRadioGroupClicked);
    connect(mButtons, &QDialogButtonBox::accepted, this, &GCSPUSaveAsVeristampPDFDialog::OkOrRemoveClicked);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mPDFSettings, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GCSPUSaveAsVeristampPDFDialog::OnPDFSettingsSelectionChanged);
    connect(mOptions, &GQUICollapsibleFrame::StateChanged, this,
            &GCSPUSaveAsVeristampPDFDialog::OnCollapsibleButtonClicked);
    // OK waits for a complete page range; the validator lets the user type the incomplete ones
    // ("1-", "3,") on the way to it.
    connect(mRangeText, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });

    // Setting a radio button in code sends no buttonClicked, so the state that OnRadioGroupClicked
    // would give is set by hand.
    mAllPages->setChecked(true);
    mRangeText->setEnabled(false);
    UpdateOkButton();
}

void GCSPUSaveAsVeristampPDFDialog::BuildOptionsPane()
{
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    auto* container = new QWidget(this);
    auto* containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(15, 0, 0, 0);
    mAdjustments = new GDUSPDFSettingsAdjWdt(container);
    containerLayout->addWidget(mAdjustments);

    // Read once, while the dialog is built; later changes to the tool's options don't reach the
    // pane.
    const GDict<int32_t, bool>& options = mTool->GetOptions();
    // A group that the dictionary doesn't hold counts as switched off, the same as one stored as
    // false.
    auto shown = [&options](int32_t group) {
        const bool* value = options.GetValuePtr(group);
        return value && *value;
    };
    if (!shown(cSlugArea)) mAdjustments->SetSlugAreaVisible(false);
    if (!shown(cPrintSpreads)) mAdjustments->SetPrintSpreadsVisible(false);
    if (!shown(cBleedMarks)) mAdjustments->SetBleedMarksVisible(false);
    if (!shown(cMarkWeight)) mAdjustments->SetMarkWeightVisible(false);

    mOptions = new GQUICollapsibleFrame(this, tr("Options"), tr("Options"), true, 0);
    mOptions->SetContentWidget(container);
    mOptions->SetHeaderWidget(line);
    mOptions->SetState(false);
    mOptions->SetDisplayFlags(GQUICollapsibleFrame::cAlwaysShowHeader);
    mOptions->layout()->setContentsMargins(0, 0, 0, 0);
}

void GCSPUSaveAsVeristampPDFDialog::FillPDFSettingsList()
{
    {
        // Without the blocker, clear() would run the selection handler with index -1 on a later
        // filling, and that would overwrite the remembered key before it is read below.
        GBQCSignalBlocker blocker(mPDFSettings);
        mPDFSettings->clear();

        GTable<GString> keys;
        QStringList missing;
        try {
            ListPluginParcelons(keys);
            for (int32_t i = 0; i < keys.GetCount(); ++i) {
                GString name;
                // A Parcelon without a display name is left out of the list and collected, so that
                // one message can name them all.
                if (GetParcelonDisplayName(keys[i], name))
                    mPDFSettings->addItem(GQStringSupport::ToQString(name), GQStringSupport::ToQString(keys[i]));
                else
                    missing.append(GQStringSupport::ToQString(keys[i]));
            }
        } catch (const GException&) {
            // A registry that cannot be read offers nothing, as a missing one does.
            mPDFSettings->clear();
            missing.clear();
        }
        // For the keys A and B the message begins "PDF settings are missing for A, B". The
        // Parcelons that have a name are still offered.
        if (!missing.isEmpty()) {
            const QString text = tr("PDF settings are missing for ") + missing.join(QStringLiteral(", ")) +
                                 tr(". Launch the Parcelon manually and try again.");
            GUserMessage::GetInstance().ShowErrorMessage(ToGString(tr("Export as Veristamp PDF Error")), ToGString(text));
        }
    }

    if (mPDFSettings->count() > 0) {
        mStatus->clear();
        // Sorting comes before the names are shortened, so that it compares whole names; two long
        // names might be cut to the same text.
        mPDFSettings->model()->sort(0, Qt::AscendingOrder);
        const QFontMetrics metrics(mPDFSettings->font());
        // With an average character of 7 pixels, names wider than 280 pixels are cut.
        const int width = metrics.averageCharWidth() * cShownNameLength;
        for (int i = 0; i < mPDFSettings->count(); ++i) {
            const QString name = mPDFSettings->itemText(i);
            // The whole name has to be saved here, since the next line replaces the only other
            // copy in the item.
            mPDFSettings->setItemData(i, name, Qt::ToolTipRole);
            mPDFSettings->setItemText(i, metrics.elidedText(name, Qt::ElideRight, width));
        }
        // Read before the handler runs, because the handler stores whatever is selected then.
        const QString remembered =
            GQStringSupport::ToQString(GPreferences::Get(GPreferences::cUserModule, cPrefsGroup, cLastSelectedKey));
        const int found = mPDFSettings->findData(remembered, Qt::UserRole, Qt::MatchExactly);
        // A remembered Parcelon that is no longer listed gives -1, and the first name in sorted
        // order is taken.
        mPDFSettings->setCurrentIndex(found >= 0 ? found : 0);
    } else {
        mStatus->setText(tr("No PDF Settings found"));
    }
    UpdateOkButton();
    // Called directly because setCurrentIndex sends nothing when the index stays the same, as when
    // the first item added is also the one wanted. After the constructor has connected the signal,
    // the handler may therefore run twice for one filling. An empty list passes -1.
    OnPDFSettingsSelectionChanged(mPDFSettings->currentIndex());
}

void GCSPUSaveAsVeristampPDFDialog::OnPDFSettingsSelectionChanged(int inIndex)
{
    // An empty list arrives here as -1: there is nothing to adjust, so the pane is hidden and the
    // remembered choice is cleared.
    if (mPDFSettings->currentIndex() < 0 || inIndex < 0 || inIndex >= mPDFSettings->count()) {
        mPDFSettings->setToolTip(QString());
        mOptions->hide();
        GPreferences::Set(GPreferences::cUserModule, cPrefsGroup, cLastSelectedKey, GString());
        return;
    }
    // The closed box may show a shortened name, so its own tool tip carries the whole one.
    mPDFSettings->setToolTip(mPDFSettings->itemData(inIndex, Qt::ToolTipRole).toString());
    const GString key = ToGString(mPDFSettings->itemData(inIndex, Qt::UserRole).toString());
    GPreferences::Set(GPreferences::cUserModule, cPrefsGroup, cLastSelectedKey, key);
    // Must precede GetPluginSettings(), so that the settings loaded below belong to the Parcelon
    // just chosen.
    mTool->SetProperties(key);

    GPluginSettings* settings = mTool->GetPluginSettings();
    if (settings && settings->GetUserSettings()) {
        mOptions->show();
        // Nothing is stored back before this, so adjustments made for the Parcelon selected before
        // don't reach the tool.
        mAdjustments->Load(*settings);
    } else {
        mOptions->hide();
    }
}

// The range text is only disabled, not cleared, so going to "All" and back finds it unchanged.
void GCSPUSaveAsVeristampPDFDialog::OnRadioGroupClicked(int inButtonId)
{
    mRangeText->setEnabled(inButtonId == cPageRangeID);
    UpdateOkButton();
}

void GCSPUSaveAsVeristampPDFDialog::OkOrRemoveClicked()
{
    // The flag is read at the click: in remove mode the page choice doesn't matter, and accept()
    // is not reached, so the dialog stays open.
    if (mRemoveMode) {
        RemoveSelectedParcelon();
        return;
    }
    // The button is disabled then; this keeps a queued click from sending anyway.
    if (mPDFSettings->currentIndex() < 0 || !IsPageChoiceComplete()) return;
    SendProperties();
    accept();
}

void GCSPUSaveAsVeristampPDFDialog::SendProperties()
{
    GDPTSaveAsProperties* properties = mTool->GetProperties();
    if (!properties) return;
    // With "All" chosen no range is set, and the tool keeps what it had.
    if (mPageRange->isChecked()) mTool->SetPageRange(ToGString(mRangeText->text()));
    // The same condition under which the pane was loaded and shown; otherwise the widgets hold
    // nothing that belongs to these settings. Both steps come before the sending, which needs the
    // finished properties.
    if (properties->GetPluginSettings().GetUserSettings()) mAdjustments->Store(properties->GetPluginSettings());
    mTool->SendProperties();
}

void GCSPUSaveAsVeristampPDFDialog::RemoveSelectedParcelon()
{
    const int current = mPDFSettings->currentIndex();
    if (current < 0) return;
    const GString key = ToGString(mPDFSettings->itemData(current, Qt::UserRole).toString());
    bool removed = false;
    try {
        // A false result and an exception end in the same message, and neither changes the list.
        removed = RemoveParcelonFromList(key);
    } catch (const GException&) {
        removed = false;  // a registry locked or unwritable: the list stays as it is
    }
    if (removed) {
        // The preference still names the removed key, which is no longer found, so the first
        // remaining Parcelon is selected and remembered. If none remains, the button is disabled
        // even while Alt is held.
        FillPDFSettingsList();
    } else {
        GUserMessage::GetInstance().ShowErrorMessage(ToGString(tr("Export as Veristamp PDF error")),
                                                     ToGString(tr("Unable to remove selected PDF setting.")));
    }
}

void GCSPUSaveAsVeristampPDFDialog::OnCollapsibleButtonClicked()
{
    // The pane's opening or closing changes the space needed, so the layout is told to ask for
    // sizes again.
    updateGeometry();
}

void GCSPUSaveAsVeristampPDFDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) SetRemoveMode(true);
    QDialog::keyPressEvent(event);
    // A key gets here when the focused child leaves it unhandled. Taking the focus brings the
    // later release of Alt straight to this dialog, which ends remove mode; it also means that
    // other unhandled keys move the focus out of the child.
    setFocus(Qt::ActiveWindowFocusReason);
}

void GCSPUSaveAsVeristampPDFDialog::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Alt) SetRemoveMode(false);
    QWidget::keyReleaseEvent(event);
}

void GCSPUSaveAsVeristampPDFDialog::changeEvent(QEvent* event)
{
    // Alt released in another window never reaches this one: remove mode ends when the dialog
    // loses the activation (Alt+Tab), so that a later OK exports as it reads.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && mRemoveMode) SetRemoveMode(false);
    GQUIWindow::changeEvent(event);
}

void GCSPUSaveAsVeristampPDFDialog::SetRemoveMode(bool on)
{
    // Set before UpdateOkButton(), which reads it. With "3," as the range, pressing Alt enables
    // the button as "Remove", and releasing it gives a disabled "OK" again.
    mRemoveMode = on;
    mButtons->button(QDialogButtonBox::Ok)->setText(on ? tr("Remove") : tr("OK"));
    UpdateOkButton();
}

bool GCSPUSaveAsVeristampPDFDialog::IsPageChoiceComplete() const
{
    if (!mPageRange->isChecked()) return true;
    // validate() takes both arguments by non-const reference, so it gets a copy. "1-5,8" is
    // acceptable; "1-" and an empty text are not, so choosing "Range:" with nothing typed disables
    // OK.
    QString text = mRangeText->text();
    int position = 0;
    return mRangeText->validator()->validate(text, position) == QValidator::Acceptable;
}

void GCSPUSaveAsVeristampPDFDialog::UpdateOkButton()
{
    // Removing needs a selection only; exporting a complete page choice too.
    const bool enabled = mPDFSettings->count() > 0 && (mRemoveMode || IsPageChoiceComplete());
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(enabled);
}
