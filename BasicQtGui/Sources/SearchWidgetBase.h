// BasicQtGui/Sources/SearchWidgetBase.h - a search box with an options menu and a history of
// recent searches, and its buttons and menu.
#ifndef BASICQTGUI_SOURCES_SEARCHWIDGETBASE_H
#define BASICQTGUI_SOURCES_SEARCHWIDGETBASE_H
#include "ExLineEdit.h"

#include <QAbstractButton>
#include <QList>
#include <QMenu>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>

class QAction;

/// Round, shown only while the line edit holds text.
class ClearButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ClearButton(QWidget* parent = nullptr);

public Q_SLOTS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The magnifier at the left end; a left press opens its menu below the search box.
class SearchButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SearchButton(QWidget* parent = nullptr);

    QMenu* menu() const { return mMenu; }
    void setMenu(QMenu* menu) { mMenu = menu; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* mMenu = nullptr;
};

/// A Ctrl+click toggles an option and reports it without closing the menu.
class SearchWidgetMenu : public QMenu
{
    Q_OBJECT

public:
    using QMenu::QMenu;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

/// Emits search() 200 ms after the last text change and for every action chosen in its menu.
/// Option actions are checkable, with an int option type as data; a text left unchanged for
/// 2.5 s enters the history (at most maxHistory, 0 = none) above the options.
class SearchWidgetBase : public ExLineEdit
{
    Q_OBJECT

public:
    SearchWidgetBase(QWidget* parent, int width);
    ~SearchWidgetBase() override;

    /// The search button's menu; an empty one is made when it has none.
    QMenu* menu();
    /// The previous menu is deleted later; options and search() follow the new one.
    void setMenu(QMenu* menu);
    void setWidth(int width);

    int maxHistory() const { return mMaxHistory; }
    /// A smaller maximum drops the oldest entries at once.
    void setMaxHistory(int maximum);
    /// Appends up to maxHistory texts after the menu's actions; entries already there stay.
    void setHistory(const QStringList& history);
    QString inactiveText() const override;
    void setInactiveText(const QString& text) override;

    /// Quoted phrases first (when only one quote kind occurs), then the words, split at
    /// spaces, commas and semicolons.
    static QStringList splitSearchText(const QString& text);

Q_SIGNALS:
    void search();

public Q_SLOTS:
    QStringList getSearchStringList();
    /// The checked state of the first menu action whose data is the type.
    bool getSearchSettings(int type);
    void beginSearch();
    void clear();

protected Q_SLOTS:
    void historyAdd();
    void historyAction();

protected:
    /// The history texts, most recent first, after each addition.
    virtual void historyChanged(const QStringList& history);

private:
    void attachMenu(QMenu* menu);
    void removeOldestHistory(int count);

    SearchButton* mSearchButton;
    QTimer mSearchTimer;
    QTimer mHistoryTimer;
    bool mSearchAtOnce = false;
    QList<QAction*> mHistory;
    int mMaxHistory = 0;
    QMetaObject::Connection mMenuTriggered;
};

#endif // BASICQTGUI_SOURCES_SEARCHWIDGETBASE_H
