// QtUISupportLayer/Sources/GQUILineEdit.h - line edits that leave navigation keys to their
// completer's popup, and line edits with widgets embedded at their edges.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUILINEEDIT_H
#define QTUISUPPORTLAYER_SOURCES_GQUILINEEDIT_H
#include <QLineEdit>
#include <QSize>

/// While its completer's popup is visible, Escape, Tab, Backtab, Return and Enter are left to
/// the popup (ignored here) and the focus stays; every other key edits as usual.
class GQUILineEdit : public QLineEdit
{
public:
    explicit GQUILineEdit(QWidget* parent = nullptr);
    explicit GQUILineEdit(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// False while the completer's popup is visible.
    bool focusNextPrevChild(bool next) override;

private:
    bool IsPopupVisible() const;
};

/// A line edit with an owned widget inside its frame at the left edge and one at the right (a
/// search icon, a clear button), each optional and hidden until shown; the text is padded so
/// that it never runs under them. The widgets follow every move and resize.
class GQUILineEditWithWidgets : public QLineEdit
{
    Q_OBJECT

public:
    /// How GetMinimumWidth and GetMinimumHeight count the widgets.
    enum MinimumMode { cLeftOnly = 1, cRightOnly = 2, cSideBySide = 3, cWiderOfBoth = 4 };

    GQUILineEditWithWidgets(QWidget* left, QWidget* right, QWidget* parent = nullptr);

    /// Replaces (and deletes) the side's widget; the new one, when not null, becomes a hidden
    /// child.
    void SetLeftWidget(QWidget* widget);
    void SetRightWidget(QWidget* widget);
    QWidget* GetLeftWidget() const { return mLeft; }
    QWidget* GetRightWidget() const { return mRight; }
    /// Shows or hides the side's widget, when it has one.
    void SetLeftWidgetVisible(bool visible);
    void SetRightWidgetVisible(bool visible);
    /// True when the side has no widget or it is hidden.
    bool IsLeftWidgetHidden() const;
    bool IsRightWidgetHidden() const;

    /// The width (height) that shows the widgets of the mode inside the frame, from their size
    /// hints; never below 50 wide (the line edit's own minimum height high). Other modes give
    /// that minimum.
    int GetMinimumWidth(int mode) const;
    int GetMinimumHeight(int mode) const;

public Q_SLOTS:
    /// Pads the text and places the visible widgets inside the frame; the left one is narrowed
    /// (down to 20 pixels) when the two do not fit. Without a visible widget the style sheet is
    /// emptied.
    void PositionWidgets();

protected:
    bool event(QEvent* event) override;

private:
    void ReplaceWidget(QWidget*& side, QWidget* widget);
    static void SetVisible(QWidget* side, bool visible);
    static QSize HintOf(const QWidget* side);
    static QSize VisibleHintOf(const QWidget* side);
    int FrameWidth() const;

    QSize mMinimumSize;
    QWidget* mLeft = nullptr;
    QWidget* mRight = nullptr;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUILINEEDIT_H
