/*
 * Provides a fixed-size search box on top of ExLineEdit, with a magnifier button that opens a
 * menu. A text change starts two timers: the shorter one emits the search signal, the longer one
 * records the text in the history. History entries live both in the menu and in mHistory, and
 * choosing one sets its text and searches without delay. The menu may also hold checkable options,
 * which getSearchSettings looks up by their data; a triggered menu action emits the search signal
 * as well.
 */
#include "SearchWidgetBase.h"

#include "GBQSearchField.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const int cHeight = 21;
// Both delays are in milliseconds and start afresh at each delayed text change, so a text is
// searched after a short pause and recorded only after a longer one.
const int cSearchDelay = 200;
const int cHistoryDelay = 2500;

} // namespace

ClearButton::ClearButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setToolTip(tr("Clear"));
    setVisible(false);
    setFocusPolicy(Qt::NoFocus);
}

void ClearButton::textChanged(const QString& text) { setVisible(!text.isEmpty()); }

void ClearButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int w = width();
    const int h = height();
    const QColor fill = palette().color(isDown() ? QPalette::Dark : QPalette::Mid);
    painter.setBrush(fill);
    painter.setPen(fill);
    // For a button of 20 by 20 the inset is 4, so the circle spans 4 to 15, and the cross runs
    // from 8 to 12.
    const int inset = w / 5;
    painter.drawEllipse(QRect(QPoint(inset, inset), QPoint(w - inset - 1, w - inset - 1)));
    painter.setPen(palette().color(QPalette::Base));
    const int f = 2 * (w / 5);
    painter.drawLine(f, f, w - f, h - f);
    painter.drawLine(f, h - f, w - f, f);
}

SearchButton::SearchButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("SearchButton"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SearchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The triangle depends only on a menu being set; an empty menu shows it too.
    GBQSearchField::paintMagnifier(painter, width(), height(), Qt::darkGray, mMenu != nullptr);
}

void SearchButton::mousePressEvent(QMouseEvent* event)
{
    if (mMenu && event->button() == Qt::LeftButton) {
        if (const QWidget* box = parentWidget())
            mMenu->exec(box->mapToGlobal(QPoint(0, box->height())) + QPoint(height() / 2, 0));
        event->accept();
    }
    QAbstractButton::mousePressEvent(event);
}

void SearchWidgetMenu::mouseReleaseEvent(QMouseEvent* event)
{
    QAction* action = activeAction();
    // With Control as the only modifier, the base class is passed over and the menu stays open, so
    // several options can be switched in turn. toggle() does not emit triggered, so that signal is
    // sent by hand.
    if (event->modifiers() == Qt::ControlModifier && action) {
        action->toggle();
        Q_EMIT triggered(action);
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

SearchWidgetBase::SearchWidgetBase(QWidget* parent, int width)
    : ExLineEdit(parent), mSearchButton(new SearchButton(this))
{
    setFixedSize(width, cHeight);
    mSearchButton->setFixedSize(23, 23);
    setLeftWidget(mSearchButton);
    attachMenu(new SearchWidgetMenu(this));
    updateGeometries();
    mSearchTimer.setSingleShot(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, &SearchWidgetBase::beginSearch);
    connect(&mSearchTimer, &QTimer::timeout, this, &SearchWidgetBase::search);
    connect(&mHistoryTimer, &QTimer::timeout, this, &SearchWidgetBase::historyAdd);
}

// The line edit outlives this part of the object: no text change may reach the timers.
SearchWidgetBase::~SearchWidgetBase() { lineEdit()->disconnect(this); }

void SearchWidgetBase::attachMenu(QMenu* menu)
{
    // Without this, a menu attached a second time would emit the search signal twice for one
    // action. Before the first menu the handle is empty and nothing is disconnected.
    disconnect(mMenuTriggered);
    mSearchButton->setMenu(menu);
    if (menu) mMenuTriggered = connect(menu, &QMenu::triggered, this, &SearchWidgetBase::search);
}

QMenu* SearchWidgetBase::menu()
{
    if (!mSearchButton->menu()) {
        attachMenu(new QMenu(mSearchButton));
        if (isVisible()) updateGeometries();
    }
    return mSearchButton->menu();
}

void SearchWidgetBase::setMenu(QMenu* menu)
{
    QMenu* previous = mSearchButton->menu();
    // Setting the current menu again must not delete it.
    if (previous && previous != menu) previous->deleteLater();
    attachMenu(menu);
    updateGeometries();
}

void SearchWidgetBase::setWidth(int width)
{
    setFixedSize(width, cHeight);
    updateGeometries();
}

QString SearchWidgetBase::inactiveText() const { return ExLineEdit::inactiveText(); }
void SearchWidgetBase::setInactiveText(const QString& text) { ExLineEdit::setInactiveText(text); }

void SearchWidgetBase::historyChanged(const QStringList&) {}

QStringList SearchWidgetBase::getSearchStringList() { return splitSearchText(lineEdit()->text()); }

QStringList SearchWidgetBase::splitSearchText(const QString& input)
{
    const QString single = QStringLiteral("'");
    const QString twin = QStringLiteral("\"");
    const QString space = QStringLiteral(" ");
    QString text = input;
    QStringList result;
    const QStringList bySingle = text.split(single);
    const QStringList byTwin = text.split(twin);
    // When both kinds of quote occur, no phrases are formed and the quotes count as spaces: "it's
    // here" in double quotes gives it, s, here.
    if (bySingle.size() >= 2 && byTwin.size() >= 2) {
        text.replace(single, space).replace(twin, space);
    } else {
        for (const QStringList* parts : {&byTwin, &bySingle}) {
            // A single quote mark yields two parts, which is not yet a closed phrase.
            if (parts->size() < 3) continue;
            // Odd-numbered parts follow an opening quote. "red car" blue splits into an empty
            // part, red car and blue, so part 1 is the phrase; it is blanked out of the text, and
            // the word split below adds blue.
            for (int i = 1; i < parts->size(); i += 2) {
                const QString& phrase = parts->at(i);
                // Replacing an empty string would insert a space at every position of the text.
                if (phrase.isEmpty()) continue;
                result.append(phrase);
                text.replace(phrase, space);
            }
        }
    }
    text.replace(QLatin1Char(','), QLatin1Char(' '))
        .replace(QLatin1Char(';'), QLatin1Char(' '))
        .replace(single, space)
        .replace(twin, space);
    result.append(text.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return result;
}

bool SearchWidgetBase::getSearchSettings(int type)
{
    const QMenu* current = mSearchButton->menu();
    if (!current) return false;
    // The first action whose data equals the type decides; a type without an action reads as
    // unchecked.
    for (const QAction* action : current->actions())
        if (action->data() == QVariant(type)) return action->isChecked();
    return false;
}

void SearchWidgetBase::beginSearch()
{
    if (mSearchAtOnce) {
        // Lowered before the signal, so that a text change made by a receiver takes the delayed
        // path again.
        mSearchAtOnce = false;
        Q_EMIT search();
        return;
    }
    mSearchTimer.start(cSearchDelay);
    mHistoryTimer.start(cHistoryDelay);
}

void SearchWidgetBase::clear() { lineEdit()->clear(); }

void SearchWidgetBase::historyAction()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action) return;
    mSearchAtOnce = true;
    // A different text runs beginSearch within this call, which lowers the flag.
    lineEdit()->setText(action->text());
    // The same text changes nothing, so the search is started here; the flag never lingers.
    if (mSearchAtOnce) beginSearch();
}

void SearchWidgetBase::removeOldestHistory(int count)
{
    QMenu* current = mSearchButton->menu();
    for (int i = 0; i < count && !mHistory.isEmpty(); ++i) {
        // The list runs from the most recent entry to the oldest, so the oldest is taken from its
        // end. A count larger than the list just empties it.
        QAction* oldest = mHistory.takeLast();
        if (current) current->removeAction(oldest);
        oldest->deleteLater();
    }
}

void SearchWidgetBase::historyAdd()
{
    const QString text = lineEdit()->text();
    if (mMaxHistory <= 0 || text.isEmpty()) return;
    // A known text, whatever its case, leaves the history as it is: the entry is not moved to the
    // front.
    for (const QAction* action : qAsConst(mHistory))
        if (action->text().compare(text, Qt::CaseInsensitive) == 0) return;
    QMenu* current = menu();
    const bool hadHistory = !mHistory.isEmpty();
    // Makes room for the new entry: with 10 entries and a maximum of 10, 10 - 10 + 1 removes one.
    if (mHistory.size() >= mMaxHistory) removeOldestHistory(mHistory.size() - mMaxHistory + 1);
    // The entry belongs to this widget and not to the menu, so it outlives a menu replaced through
    // setMenu.
    auto* action = new QAction(text, this);
    if (hadHistory && mHistory.isEmpty()) {
        // The one entry gave way: its separator stays.
        current->insertAction(current->actions().value(0), action);
    } else if (mHistory.isEmpty()) {
        const QList<QAction*> actions = current->actions();
        // The first entry needs an existing action to stand before; in an empty menu no history is
        // begun.
        if (actions.isEmpty()) {
            delete action;
            return;
        }
        current->insertAction(actions.first(), action);
        // The list was read before the insertion, so its first action is still the old one, and
        // the separator lands between the new entry and it.
        current->insertSeparator(actions.first());
    } else {
        current->insertAction(mHistory.first(), action);
    }
    connect(action, &QAction::triggered, this, &SearchWidgetBase::historyAction);
    mHistory.prepend(action);
    QStringList texts;
    for (const QAction* entry : qAsConst(mHistory)) texts.append(entry->text());
    // The texts are passed with the most recent first, and only after an addition; setMaxHistory
    // and setHistory do not make this call.
    historyChanged(texts);
}

void SearchWidgetBase::setMaxHistory(int maximum)
{
    if (maximum < mMaxHistory) removeOldestHistory(mMaxHistory - std::max(maximum, 0));
    mMaxHistory = maximum;
}

void SearchWidgetBase::setHistory(const QStringList& history)
{
    // Entries beyond the maximum are dropped from the end; a negative maximum counts as 0.
    QStringList kept = history;
    while (kept.size() > std::max(mMaxHistory, 0)) kept.removeLast();
    QMenu* current = menu();
    for (const QString& text : qAsConst(kept)) {
        auto* action = new QAction(text, this);
        current->addAction(action);
        connect(action, &QAction::triggered, this, &SearchWidgetBase::historyAction);
        // Appending keeps the given order, so the caller passes the most recent text first;
        // removeOldestHistory takes from the other end.
        mHistory.append(action);
    }
}
