// DovraneUISupportLayer/Sources/GDUSColorPickerButton.h - a text-colour button with a colour menu.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSCOLORPICKERBUTTON_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSCOLORPICKERBUTTON_H
#include <QColor>
#include <QPixmap>
#include <QWidget>

class QMenu;
class QToolButton;

/// A letter icon underlined by a band of the current colour, beside an arrow that opens a menu of
/// nine colours and "Choose..". The main button opens the standard colour dialog. A choice of the
/// user emits ColorSelectionChanged; SetColor emits nothing.
class GDUSColorPickerButton : public QWidget
{
    Q_OBJECT

public:
    explicit GDUSColorPickerButton(QWidget* parent = nullptr);
    void SetColor(const QColor& color);
    QColor GetColor() const { return mColor; }

Q_SIGNALS:
    void ColorSelectionChanged();

private Q_SLOTS:
    void OnColorActionTriggered();
    void DoShowColorDialog();

private:
    void AddColorAction(const QString& name, const QColor& color);
    /// Paints the band into the letter pixmap, which keeps it until the next colour.
    void UpdateIcon();

    QToolButton* mArrowButton;
    QToolButton* mMainButton;
    QMenu* mMenu;
    QPixmap mLetter;
    QColor mColor;
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSCOLORPICKERBUTTON_H
