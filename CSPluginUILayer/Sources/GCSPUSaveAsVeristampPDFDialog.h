// CSPluginUILayer/Sources/GCSPUSaveAsVeristampPDFDialog.h - the dialog of "Export to Parcelon...":
// the Parcelon, the pages and the PDF adjustments of one export.
#ifndef CSPLUGINUILAYER_SOURCES_GCSPUSAVEASVERISTAMPPDFDIALOG_H
#define CSPLUGINUILAYER_SOURCES_GCSPUSAVEASVERISTAMPPDFDIALOG_H
#include "GQUIWindow.h"

class GDPTSaveAsTool;
class GDUSPDFSettingsAdjWdt;
class GQUICollapsibleFrame;
class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QRadioButton;

/// Lists the Parcelons that the registry offers to the plug-in, sorted by display name, with the
/// last choice (preference "CSPluginUI" / "LastSelectedPDFSetting" of module -3) selected. Each
/// selection gives the tool new properties read from that Parcelon's package, and shows the
/// "Options" pane with the package's adjustments when the package lets the user change them.
///
/// OK exports synchronously through the tool (signal 106 to the save-as action) and closes the
/// dialog, whatever the export's outcome: its errors were shown during the call. OK stays
/// disabled while the list is empty and while "Range:" is chosen with a text that is no complete
/// page range. While Alt is held, OK reads "Remove" and hides the selected Parcelon from the
/// plug-in's list (its registry entry stays, with IsPlugin "false"); the dialog stays open.
///
/// The caller builds it with the action's dialog title and the command's tool, runs it with
/// GQUIWindow::exec and destroys it; the tool must outlive it. Host UI thread only.
class GCSPUSaveAsVeristampPDFDialog : public GQUIWindow
{
    Q_OBJECT

public:
    /// Throws what GQUIWindow's constructor throws.
    GCSPUSaveAsVeristampPDFDialog(const GString& title, GDPTSaveAsTool* tool);

    /// Fills the list from the registry again and selects the remembered Parcelon, or the first.
    void FillPDFSettingsList();
    /// Gives the properties the page range and the adjustments, then sends them to the action.
    void SendProperties();
    /// Hides the selected Parcelon from the plug-in's list and fills the list again.
    void RemoveSelectedParcelon();

public Q_SLOTS:
    void OkOrRemoveClicked();
    void OnPDFSettingsSelectionChanged(int inIndex);
    void OnRadioGroupClicked(int inButtonId);
    void OnCollapsibleButtonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildOptionsPane();
    void SetRemoveMode(bool on);
    /// A complete range, or "All".
    bool IsPageChoiceComplete() const;
    void UpdateOkButton();

    GDPTSaveAsTool* mTool;
    QComboBox* mPDFSettings;
    QRadioButton* mAllPages;
    QRadioButton* mPageRange;
    QLineEdit* mRangeText;
    QDialogButtonBox* mButtons;
    QLabel* mStatus;
    bool mRemoveMode = false;
    GQUICollapsibleFrame* mOptions;
    GDUSPDFSettingsAdjWdt* mAdjustments;
    QButtonGroup* mPagesGroup;
};

#endif // CSPLUGINUILAYER_SOURCES_GCSPUSAVEASVERISTAMPPDFDIALOG_H
