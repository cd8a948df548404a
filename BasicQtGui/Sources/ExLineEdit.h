// BasicQtGui/Sources/ExLineEdit.h - a rounded line edit with a widget at its left end and a
// clear button at its right end.
#ifndef BASICQTGUI_SOURCES_EXLINEEDIT_H
#define BASICQTGUI_SOURCES_EXLINEEDIT_H
#include <QString>
#include <QWidget>

class ClearButton;
class QLineEdit;
class QStyleOptionFrame;

/// Paints itself as a line edit and passes keys, focus and input-method events to a frameless
/// QLineEdit inside it. The derived class sets the left widget before the first resize; without
/// one the line edit starts at the left of the contents.
class ExLineEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString inactiveText READ inactiveText WRITE setInactiveText)

public:
    explicit ExLineEdit(QWidget* parent = nullptr);

    virtual QString inactiveText() const;
    virtual void setInactiveText(const QString& text);

    QLineEdit* lineEdit() const { return mLineEdit; }
    QWidget* leftWidget() const { return mLeftWidget; }
    ClearButton* clearButton() const { return mClearButton; }

    QSize sizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery property) const override;

Q_SIGNALS:
    void textChanged(QString text);

protected:
    void setLeftWidget(QWidget* widget) { mLeftWidget = widget; }
    void updateGeometries();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void initStyleOption(QStyleOptionFrame* option) const;

    QWidget* mLeftWidget = nullptr;
    QLineEdit* mLineEdit;
    ClearButton* mClearButton;
};

#endif // BASICQTGUI_SOURCES_EXLINEEDIT_H
