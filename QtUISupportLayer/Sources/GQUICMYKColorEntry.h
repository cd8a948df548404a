// QtUISupportLayer/Sources/GQUICMYKColorEntry.h - a one-line editor of four inks in per cent.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICMYKCOLORENTRY_H
#define QTUISUPPORTLAYER_SOURCES_GQUICMYKCOLORENTRY_H
#include <QWidget>

class GQUIDoubleSpinBox;

/// "C:", "M:", "Y:", "K:" entries of 0 to 100 %; ValueChanged whenever an entry's edit finishes.
class GQUICMYKColorEntry : public QWidget
{
    Q_OBJECT

public:
    explicit GQUICMYKColorEntry(QWidget* parent);
    ~GQUICMYKColorEntry() override;

    /// Emits nothing (the entries report only finished edits).
    void SetCMYK(double c, double m, double y, double k);
    void GetCMYK(double& c, double& m, double& y, double& k) const;

    GQUIDoubleSpinBox* GetEntry(int channel) const { return mEntries[channel]; }

Q_SIGNALS:
    void ValueChanged();

private:
    GQUIDoubleSpinBox* mEntries[4];
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICMYKCOLORENTRY_H
