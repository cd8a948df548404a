// DovraneUISupportLayer/Sources/GDUSPDFSettingsAdjWdt.h - the PDF adjustments of a Parcelon:
// bleed, slug area, spreads and printer's marks, as the export dialog lets the user change them.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSPDFSETTINGSADJWDT_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSPDFSETTINGSADJWDT_H
#include <QWidget>

class GPluginSettings;
class GQUIUnitSpinBox;
class QCheckBox;
class QComboBox;
class QLabel;

/// Check boxes, a mark-weight list and two unit spin boxes over a GPluginSettings. "All Printer's
/// Marks" follows its five mark items: checked when all are, unchecked when none is, partly
/// checked otherwise. The bleed-marks item takes part in that only while it is visible on screen,
/// so neither while the dialog hides it nor before the widget is first shown.
///
/// One bleed amount stands for the four sides. Store writes the four bleeds that Load gave back
/// unchanged unless the user changed the amount since, so a package whose sides differ keeps them.
class GDUSPDFSettingsAdjWdt : public QWidget
{
    Q_OBJECT

public:
    explicit GDUSPDFSettingsAdjWdt(QWidget* parent = nullptr);

    /// Sets every control from the settings without emitting DataChanged.
    void Load(const GPluginSettings& settings);
    /// Writes every control into the settings; nothing while Load runs.
    void Store(GPluginSettings& settings) const;

    /// Option groups 0 to 3.
    void SetSlugAreaVisible(bool visible);
    void SetPrintSpreadsVisible(bool visible);
    void SetBleedMarksVisible(bool visible);
    void SetMarkWeightVisible(bool visible);

    /// Spreads, all marks, slug area or bleed checked, an offset above 0, or a weight other than
    /// 0.25 pt.
    bool HasNonDefaultValues() const;

Q_SIGNALS:
    void DataChanged();

public Q_SLOTS:
    void OnBleedValueChecked(int inState);
    void OnUseDocSettingsChecked(int inState);
    void OnPrinterMarksChecked(int inState);
    void OnPrinterMarkItemChecked(int inState);

private:
    void BuildLayout();
    void Connect();
    /// Whether the item takes part in the all-marks logic.
    bool TakesPart(const QCheckBox* item) const;

    bool mLoading = false;
    QCheckBox* mBleed;
    GQUIUnitSpinBox* mBleedAmount;
    QCheckBox* mUseDocBleed;
    QCheckBox* mSlugArea;
    QCheckBox* mSpreads;
    QCheckBox* mAllMarks;
    QLabel* mWeightLabel;
    QComboBox* mWeight;
    QLabel* mOffsetLabel;
    GQUIUnitSpinBox* mOffset;
    QCheckBox* mColorBars;
    QCheckBox* mPageInfo;
    QCheckBox* mCropMarks;
    QCheckBox* mBleedMarks;
    QCheckBox* mRegistrationMarks;
    /// The five mark items, in the order the widget walks them.
    QCheckBox* mMarkItems[5];

    /// The four bleeds of the last Load, top, bottom, inside, outside, and whether the user has
    /// changed the amount since.
    double mLoadedBleeds[4] = {0.0, 0.0, 0.0, 0.0};
    bool mBleedsLoaded = false;
    bool mAmountEdited = false;
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSPDFSETTINGSADJWDT_H
