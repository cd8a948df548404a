// QtUISupportLayer/Sources/GQUIPageRangePane.h - the choice of pages an operation applies to, and
// a holder that shows one pane at a time.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIPAGERANGEPANE_H
#define QTUISUPPORTLAYER_SOURCES_GQUIPAGERANGEPANE_H
#include "GString.h"
#include "GTable.h"

#include <QString>
#include <QWidget>

class GQUIIntSpinBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

/// Which pages: the type (1 current page, 2 user selection, 4 pages, 8 complete document), for
/// pages and the document the pages it applies to (0 odd, 1 even, 2 all), and for pages either a
/// count from the current page (uses range text 0) or a range text kept as typed (1).
class GQUIScope
{
public:
    GQUIScope(long scopeType = 8, long applyTo = 2, long usesRangeText = 0,
              const GString& rangeText = GString::cEmptyString, long pagesFromCurrent = 2);
    virtual ~GQUIScope() = default;
    GQUIScope(const GQUIScope&) = default;
    GQUIScope& operator=(const GQUIScope&) = default;

    void Get(long& scopeType, long& applyTo, long& usesRangeText, GString& rangeText, long& pagesFromCurrent) const;
    void Set(long scopeType, long applyTo, long usesRangeText, const GString& rangeText, long pagesFromCurrent);

    long GetScopeType() const { return mScopeType; }
    void SetScopeType(long scopeType) { mScopeType = scopeType; }
    long GetApplyTo() const { return mApplyTo; }
    void SetApplyTo(long applyTo) { mApplyTo = applyTo; }
    long GetUsesRangeText() const { return mUsesRangeText; }
    void SetUsesRangeText(long usesRangeText) { mUsesRangeText = usesRangeText; }
    const GString& GetRangeText() const { return mRangeText; }
    void SetRangeText(const GString& rangeText) { mRangeText = rangeText; }
    long GetPagesFromCurrent() const { return mPagesFromCurrent; }
    void SetPagesFromCurrent(long pagesFromCurrent) { mPagesFromCurrent = pagesFromCurrent; }

private:
    long mScopeType;
    long mApplyTo;
    long mUsesRangeText;
    GString mRangeText;
    long mPagesFromCurrent;
};

/// The scope combo box (the allowed types, in the order user selection, current page, pages,
/// complete document) above, indented, the apply combo box, a "from current page" option with its
/// count and a range option with its text. Each user change stores into the scope and emits
/// SelectionChanged() (type, apply to, option) or PageRangeModified() (count, text). A scope type
/// outside the allowed types is replaced by the first allowed one, so that the combo box always
/// shows what GetScope() returns.
class GQUIPageRangePane : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIPageRangePane(QWidget* parent = nullptr);

    GQUIScope GetScope() const { return mScope; }
    void SetScope(const GQUIScope& scope);
    /// A bit set of the scope types (13 at first: current page, pages, complete document).
    void SetAllowedScopeTypes(long bits);

Q_SIGNALS:
    void SelectionChanged();
    void PageRangeModified();

public Q_SLOTS:
    void FromCurrentOptionClicked(bool inChecked);
    void RangeOptionClicked(bool inChecked);
    void RangeSelctionChanged(int inIndex);
    void ApplySelctionChanged(int inIndex);
    void FromCurrentTextChanged(int inValue);
    void RangeTextChanged(QString inText);

private:
    void FillScopeComboBox();
    /// The scope's type made one of the allowed types.
    void SnapScopeType();
    void UpdateControls();

    GTable<long> mScopeCodes;
    GTable<long> mApplyCodes;
    QComboBox* mScopeComboBox;
    QComboBox* mApplyComboBox;
    QRadioButton* mFromCurrentOption;
    QRadioButton* mRangeOption;
    GQUIIntSpinBox* mPagesSpinBox;
    QLabel* mPagesLabel;
    QLineEdit* mRangeEdit;
    QLabel* mRangeLabel;
    GQUIScope mScope;
    long mAllowedScopeTypes = 13;
    bool mUpdating = false;
};

/// Shows one pane widget at a time in a margin-less column.
class GQUIPaneHolder : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIPaneHolder(QWidget* parent = nullptr);

    QWidget* GetPane() const { return mPane; }
    /// Nothing when the pane is current; otherwise the current pane is hidden and taken out (and
    /// deleted when asked) and the new one shown in its place.
    void SetPane(QWidget* pane, bool deletePrevious);

private:
    QWidget* mPane;
    QVBoxLayout* mLayout;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIPAGERANGEPANE_H
