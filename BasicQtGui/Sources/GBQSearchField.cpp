/*
 * Builds a search box from a line edit with a magnifier button and a clear button laid over its
 * ends. A text change either restarts a single-shot timer or, when it comes from setText, the
 * clear button or a history entry, commits at once. A commit updates the history, rebuilds its
 * part of the menu and then emits the signal. The menu is created on first need and shared with
 * the magnifier button; history actions are told apart in it by the data they carry.
 */
#include "GBQSearchField.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace {

/// The data of every history action: how they are told from the owner's actions.
const QVariant cHistoryValue(QStringLiteral("com.harbrix.GBQSearchField.history.action"));

// The side of both square buttons and the fixed height of the whole field, in pixels.
const int cButtonSize = 23;
const int cCommitDelay = 500;

} // namespace

GBQSearchField::GBQSearchField(QWidget* parent) : QWidget(parent), mLineEdit(new QLineEdit(this)) { setUp(); }

GBQSearchField::GBQSearchField(QWidget* parent, int fixedWidth) : GBQSearchField(parent) { setFixedWidth(fixedWidth); }

// The text signal is connected before the clear button exists, and its slot uses that button, so
// nothing between the two steps may change the text.
void GBQSearchField::setUp()
{
    mCommitTimer.setInterval(cCommitDelay);
    mCommitTimer.setSingleShot(true);
    connect(&mCommitTimer, &QTimer::timeout, this, &GBQSearchField::searchTextCommit);

    mLineEdit->setPlaceholderText(tr("Search"));
    mLineEdit->setAttribute(Qt::WA_MacShowFocusRect, false);
    mLineEdit->setFixedHeight(20);
    setFixedHeight(cButtonSize);
    connect(mLineEdit, &QLineEdit::textChanged, this, &GBQSearchField::searchTextChangedInternal);

    mClearButton = new ClearButton(this);
    connect(mClearButton, &QAbstractButton::clicked, this, &GBQSearchField::clearSearchText);
    mClearButton->setVisible(!mLineEdit->text().isEmpty());

    mMenuButton = new MenuButton(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mLineEdit, 1);
    // The buttons are siblings of the line edit and stay outside the layout; the edit lies beneath
    // them so that they can be seen and clicked.
    mLineEdit->lower();
    positionButtons();
    updateStyleSheet();
}

QString GBQSearchField::text() const { return mLineEdit->text(); }

void GBQSearchField::setText(const QString& text) { setTextNow(text); }

// QLineEdit emits textChanged during setText, so the lowered flag is seen by the change slot and
// the commit is done before this returns. An unchanged text emits nothing: no commit follows, and
// a countdown already running goes on.
void GBQSearchField::setTextNow(const QString& text)
{
    mDelayedCommit = false;
    mLineEdit->setText(text);
    mDelayedCommit = true;
}

QString GBQSearchField::placeholderText() const { return mLineEdit->placeholderText(); }
void GBQSearchField::setPlaceholderText(const QString& text) { mLineEdit->setPlaceholderText(text); }

void GBQSearchField::setHistory(const QStringList& history)
{
    // A negative maximum counts as 0 and leaves no entries.
    mHistory = history;
    while (mHistory.size() > std::max(mMaxHistory, 0)) mHistory.removeLast();
    rebuildMenu();
}

QAction* GBQSearchField::addMenuAction(const QString& text)
{
    if (!mMenu) {
        mMenu = new QMenu(this);
        mMenuButton->setMenu(mMenu);
    }
    const QList<QAction*> actions = mMenu->actions();
    // A separator is due only when a history entry ends the menu; if an owner's action is already
    // last, the new one simply joins it.
    if (!actions.isEmpty() && isHistoryAction(actions.last())) mMenu->addSeparator();
    QAction* action = mMenu->addAction(text);
    updateStyleSheet();
    return action;
}

void GBQSearchField::addMenuSeparator()
{
    if (mMenu) mMenu->addSeparator();
}

void GBQSearchField::removeHistoryActions() { removeHistoryActionsFromMenu(); }

// The result tells rebuildMenu whether history entries were present, and so whether a separator at
// the front is the history's own.
bool GBQSearchField::removeHistoryActionsFromMenu()
{
    if (!mMenu) return false;
    bool removed = false;
    // actions() returns a list of its own, so removing from the menu does not disturb the loop.
    for (QAction* action : mMenu->actions()) {
        if (!isHistoryAction(action)) continue;
        // Later: the action may be the one whose trigger led here.
        mMenu->removeAction(action);
        action->deleteLater();
        removed = true;
    }
    return removed;
}

bool GBQSearchField::isHistoryAction(const QAction* action) { return action && action->data() == cHistoryValue; }

// Compares case-sensitively: "search" and "seal" share 3 characters. An empty string gives 0.
int GBQSearchField::commonPrefixLength(const QString& first, const QString& second)
{
    const int length = std::min(first.size(), second.size());
    int i = 0;
    while (i < length && first.at(i) == second.at(i)) ++i;
    return i;
}

QSize GBQSearchField::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // A negative hint means unset and leaves the size that the layout asks for.
    if (mWidthHint >= 0) hint.setWidth(mWidthHint);
    if (mHeightHint >= 0) hint.setHeight(mHeightHint);
    return hint;
}

void GBQSearchField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout does not manage the buttons, so they have to follow the line edit's new geometry
    // here.
    positionButtons();
}

void GBQSearchField::searchTextChangedInternal()
{
    mClearButton->setVisible(!mLineEdit->text().isEmpty());
    if (mDelayedCommit) {
        mCommitTimer.start();
    } else {
        // A countdown left from earlier typing would otherwise commit a second time.
        mCommitTimer.stop();
        searchTextCommit();
    }
}

void GBQSearchField::searchTextCommit()
{
    // The history comes first, so a receiver of the signal that reads history() finds it up to
    // date.
    addToHistory(mLineEdit->text());
    Q_EMIT searchTextChanged();
}

void GBQSearchField::clearSearchText() { setTextNow(QString()); }

void GBQSearchField::historyActionTriggered()
{
    if (auto* action = qobject_cast<QAction*>(sender())) setTextNow(action->text());
}

void GBQSearchField::addToHistory(const QString& text)
{
    if (!mHistoryEnabled) return;
    if (!text.isEmpty()) {
        // Removing before prepending moves a repeated text to the front instead of listing it
        // twice: committing c with a, b, c stored gives c, a, b. Texts that differ in case are
        // separate entries.
        mHistory.removeAll(text);
        mHistory.prepend(text);
    }
    while (mHistory.size() > std::max(mMaxHistory, 0)) mHistory.removeLast();
    rebuildMenu();
}

// Replaces the history entries at the top of the menu and leaves the owner's actions below them in
// place. Without a menu and without history there is nothing to build, and no menu is created.
void GBQSearchField::rebuildMenu()
{
    if (!mHistory.isEmpty() && !mMenu) {
        mMenu = new QMenu(this);
        mMenuButton->setMenu(mMenu);
    }
    if (!mMenu) {
        updateStyleSheet();
        return;
    }
    const bool removed = removeHistoryActionsFromMenu();
    // With the entries gone, the first action left is either the old separator or an owner's
    // action; new entries are inserted before it.
    const QList<QAction*> remaining = mMenu->actions();
    QAction* anchor = remaining.isEmpty() ? nullptr : remaining.first();
    // The separator between the history and the owner's actions stays from the last build.
    const bool leftOverSeparator = removed && anchor && anchor->isSeparator();
    if (!mHistory.isEmpty()) {
        // The new separator becomes the anchor, so that the entries land above it.
        if (anchor && !leftOverSeparator) anchor = mMenu->insertSeparator(anchor);
        for (const QString& entry : mHistory) {
            auto* action = new QAction(entry, mMenu);
            action->setData(cHistoryValue);
            connect(action, &QAction::triggered, this, &GBQSearchField::historyActionTriggered);
            // Inserting each entry before the same anchor keeps the order of the list. A null
            // anchor appends, which is the case when the menu holds nothing else.
            mMenu->insertAction(anchor, action);
        }
    } else if (leftOverSeparator) {
        // With no entries above it, the separator would stand at the head of the menu.
        mMenu->removeAction(anchor);
        delete anchor;
    }
    updateStyleSheet();
}

void GBQSearchField::positionButtons()
{
    const QRect edit = mLineEdit->geometry();
    // Centres the buttons on the edit, one pixel lower. For an edit of height 20 at y 1, (20 - 23)
    // / 2 truncates to -1, which puts them at y 1.
    const int y = edit.y() + (edit.height() - cButtonSize) / 2 + 1;
    mMenuButton->move(edit.x(), y);
    mClearButton->move(edit.x() + edit.width() - cButtonSize, y);
}

void GBQSearchField::updateStyleSheet()
{
    // The magnifier needs more room when the menu has actions, because it is then drawn with its
    // triangle.
    const int padding = mMenu && !mMenu->actions().isEmpty() ? 23 : 18;
    mLineEdit->setStyleSheet(QStringLiteral("QLineEdit { padding-left: %1px; padding-right: 18px; border-radius: 10px; "
                                            "border: 1px solid gray } QLineEdit::disabled { border: 1px solid "
                                            "lightgray; color: lightgray }")
                                 .arg(padding));
    mMenuButton->update();
}

void GBQSearchField::paintMagnifier(QPainter& painter, int w, int h, const QColor& colour, bool menuMark)
{
    // The divisions are integer ones: for h = 23 the circle starts at (6, 5) and is 8 wide and
    // high.
    const QRectF circle(h / 3 - 1, h / 4, 2 * (h / 5), 2 * (h / 5));
    QPainterPath path;
    path.addEllipse(circle);
    path.arcMoveTo(circle, 300);
    const QPointF handle = path.currentPosition();
    // Angles run counter-clockwise from three o'clock, so 300 degrees is at the lower right. For h
    // = 23 the handle goes 3 pixels right and down from there, with x held at w - 2 or less.
    path.lineTo(std::min<qreal>(w - 2, static_cast<int>(handle.x()) + h / 7), handle.y() + h / 7);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    if (menuMark) {
        QPainterPath mark;
        // This path is never drawn; it only yields the point at 320 degrees from which the
        // triangle is placed.
        mark.arcMoveTo(circle, 320);
        const QPointF start = mark.currentPosition() + QPointF(3.5, 0.5);
        QPainterPath triangle(start);
        triangle.lineTo(start + QPointF(4, 0));
        triangle.lineTo(start + QPointF(2, 2));
        triangle.closeSubpath();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(colour);
        painter.setBrush(colour);
        painter.drawPath(triangle);
    }
    painter.restore();
}

GBQSearchField::ClearButton::ClearButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::ArrowCursor);
    // Without this a click could take the keyboard focus away from the line edit.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(cButtonSize, cButtonSize);
    setToolTip(QAbstractButton::tr("Clear"));
    setVisible(true);
}

void GBQSearchField::ClearButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = palette().color(isDown() || !isEnabled() ? QPalette::Dark : QPalette::Mid);
    const int w = width();
    const QPointF centre(w / 2, w / 2 - 1);
    painter.setPen(fill);
    painter.setBrush(fill);
    painter.drawEllipse(centre, 6, 6);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Base), 1.5, Qt::SolidLine, Qt::SquareCap,
                        Qt::BevelJoin));
    painter.drawLine(centre + QPointF(-2, -2), centre + QPointF(2, 2));
    painter.drawLine(centre + QPointF(-2, 2), centre + QPointF(2, -2));
}

GBQSearchField::MenuButton::MenuButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(cButtonSize, cButtonSize);
}

void GBQSearchField::MenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool hasActions = mMenu && !mMenu->actions().isEmpty();
    paintMagnifier(painter, width(), height(), isEnabled() ? Qt::darkGray : Qt::lightGray, hasActions);
}

void GBQSearchField::MenuButton::mousePressEvent(QMouseEvent* event)
{
    if (mMenu && !mMenu->actions().isEmpty() && event->button() == Qt::LeftButton) {
        const QWidget* field = parentWidget();
        // The menu opens below the field, shifted right by half the button's height. exec returns
        // once the menu has closed, and only then does the press reach the base class.
        mMenu->exec(field->mapToGlobal(QPoint(0, field->height())) + QPoint(height() / 2, 0));
        event->accept();
    }
    QAbstractButton::mousePressEvent(event);
}
