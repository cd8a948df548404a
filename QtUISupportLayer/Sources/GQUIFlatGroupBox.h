// QtUISupportLayer/Sources/GQUIFlatGroupBox.h - a raised panel whose title is a header section
// across its top.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIFLATGROUPBOX_H
#define QTUISUPPORTLAYER_SOURCES_GQUIFLATGROUPBOX_H
#include <QFrame>
#include <QString>

class QStyleOptionHeader;

/// The frame's top edge lies above the widget, so only its sides and bottom show; the header
/// covers the top band between the side edges. The contents start below the header.
class GQUIFlatGroupBox : public QFrame
{
    Q_OBJECT

public:
    explicit GQUIFlatGroupBox(const QString& title, QWidget* parent = nullptr);

    /// Repaints for a new title; the contents margins stay as they are.
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return mTitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void InitHeaderOption(QStyleOptionHeader& option) const;
    QSize HeaderSize() const;

    QString mTitle;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIFLATGROUPBOX_H
