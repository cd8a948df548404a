// BasicQtGui/Sources/GBQSearchField.h - a rounded search box with a menu of recent searches, and
// the interface of search fields.
#ifndef BASICQTGUI_SOURCES_GBQSEARCHFIELD_H
#define BASICQTGUI_SOURCES_GBQSEARCHFIELD_H
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QPainter;

/// What a search field offers its owner.
class GBQSearchFieldImp : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

Q_SIGNALS:
    void searchTextChanged();

public Q_SLOTS:
    virtual void setSearchText(QString inValue) = 0;
    virtual void setInactiveText(QString inValue) = 0;
};

/// A line edit between a magnifier button (its menu: the recent searches, most recent first,
/// then the owner's actions) and a clear button. Typing commits 500 ms after the last keystroke;
/// a commit puts the text at the front of the history (in memory only) and emits
/// searchTextChanged().
class GBQSearchField : public QWidget
{
    Q_OBJECT

public:
    explicit GBQSearchField(QWidget* parent = nullptr);
    GBQSearchField(QWidget* parent, int fixedWidth);

    QString text() const;
    /// Commits at once when the text changes.
    void setText(const QString& text);
    QString placeholderText() const;
    void setPlaceholderText(const QString& text);

    QStringList history() const { return mHistory; }
    /// Keeps the first entries up to the maximum.
    void setHistory(const QStringList& history);
    /// Takes effect at the next commit or setHistory.
    void setMaxHistory(int maximum) { mMaxHistory = maximum; }
    /// While off, commits leave the history alone but are still signalled.
    void setHistoryEnabled(bool enabled) { mHistoryEnabled = enabled; }
    void setWidthHint(int width) { mWidthHint = width; }

    /// Appended after the history, with a separator between the two.
    QAction* addMenuAction(const QString& text);
    void addMenuSeparator();
    /// Takes the history out of the menu; the stored history stays.
    void removeHistoryActions();
    static bool isHistoryAction(const QAction* action);
    static int commonPrefixLength(const QString& first, const QString& second);

    QSize sizeHint() const override;

    QLineEdit* lineEdit() const { return mLineEdit; }
    QMenu* menu() const { return mMenu; }

    /// The magnifier of both search boxes, in a w x h button: a circle with a handle and, with
    /// `menuMark`, a small triangle that says a menu opens.
    static void paintMagnifier(QPainter& painter, int w, int h, const QColor& colour, bool menuMark);

    class ClearButton;
    class MenuButton;

Q_SIGNALS:
    void searchTextChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void searchTextChangedInternal();
    void searchTextCommit();
    void clearSearchText();
    void historyActionTriggered();

private:
    void setUp();
    void setTextNow(const QString& text);
    void addToHistory(const QString& text);
    void rebuildMenu();
    void positionButtons();
    void updateStyleSheet();
    bool removeHistoryActionsFromMenu();

    QLineEdit* mLineEdit;
    QMenu* mMenu = nullptr;
    QStringList mHistory;
    int mMaxHistory = 10;
    bool mHistoryEnabled = true;
    ClearButton* mClearButton = nullptr;
    MenuButton* mMenuButton = nullptr;
    QTimer mCommitTimer;
    bool mDelayedCommit = true;
    int mWidthHint = -1;
    int mHeightHint = -1;
};

class GBQSearchField::ClearButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ClearButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class GBQSearchField::MenuButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent);

    void setMenu(QMenu* menu) { mMenu = menu; update(); }
    QMenu* menu() const { return mMenu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* mMenu = nullptr;
};

#endif // BASICQTGUI_SOURCES_GBQSEARCHFIELD_H
