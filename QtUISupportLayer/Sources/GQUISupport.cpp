// QtUISupportLayer/Sources/GQUISupport.cpp - the Qt UI layer's shared support functions.
#include "GQUISupport.h"

#include "GFileSystem.h"
#include "GQStringSupport.h"
#include "GQtUISupportLayer.h"
#include "GUnitSupport.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace GQUISupport {

namespace {

// The object name tells widgets of one class apart; two with the same class and name share one
// entry and overwrite each other's geometry.
QString WidgetGeometryKey(const QWidget* widget)
{
    return QStringLiteral("Geometry/") + QLatin1String(widget->metaObject()->className()) + QLatin1Char('_') +
           widget->objectName();
}

} // namespace

void CenterOnCursorScreen(QWidget* widget)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // screenAt finds nothing when the cursor lies on no screen; without a primary screen either,
    // the widget stays where it is.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const QRect f = widget->frameGeometry();
    // The screen's own origin matters with several monitors: for a screen at x = 1920 that is 1920
    // wide, a frame of 400 goes to 1920 + 960 − 200 = 2680. The frame's size is used because
    // move() places a window by its frame.
    widget->move(s.x() + s.width() / 2 - f.width() / 2, s.y() + s.height() / 2 - f.height() / 2);
}

QString GetGeometrySettingsFileName()
{
    return ToQtFilePath(GQtUISupportLayer::GetGeometrySettingsFile());
}

void SaveWidgetGeometry(QWidget* widget)
{
    QSettings settings(GetGeometrySettingsFileName(), QSettings::IniFormat);
    // The value reaches the file at the latest when the local QSettings is destroyed on return.
    settings.setValue(WidgetGeometryKey(widget), widget->saveGeometry());
}

void RestoreWidgetGeometry(QWidget* widget)
{
    QSettings settings(GetGeometrySettingsFileName(), QSettings::IniFormat);
    const QString key = WidgetGeometryKey(widget);
    if (settings.contains(key)) widget->restoreGeometry(settings.value(key).toByteArray());
}

void ApplyNativeSizeAttribute(QWidget* widget)
{
    // A size that was set explicitly wins, so calling this twice or after a caller's own choice
    // changes nothing.
    if (widget->testAttribute(Qt::WA_MacNormalSize) || widget->testAttribute(Qt::WA_MacSmallSize) ||
        widget->testAttribute(Qt::WA_MacMiniSize) || widget->testAttribute(Qt::WA_MacVariableSize))
        return;
    const bool normal = widget->inherits("QTabWidget") || widget->inherits("QTabBar") || widget->inherits("QMenu");
    widget->setAttribute(normal ? Qt::WA_MacNormalSize : Qt::WA_MacSmallSize);
}

void ToQColor(const GScreenColor& color, QColor& out)
{
    out.setRgbF(color.GetRed(), color.GetGreen(), color.GetBlue(), 1.0);
}

QColor ToQColor(const GScreenColor& color)
{
    QColor out;
    ToQColor(color, out);
    return out;
}

GScreenColor ToScreenColor(const QColor& color)
{
    // The alpha of the colour is dropped, so a translucent colour comes back opaque from ToQColor.
    return GScreenColor(color.redF(), color.greenF(), color.blueF());
}

GString PathToString(const GPathName& path)
{
    if (path.IsEmpty()) return GString();
    return path.GetLegacyPlatformString();
}

QString PathToQString(const GPathName& path)
{
    return GQStringSupport::ToQString(PathToString(path));
}

QString GetResourceImagePath(const QString& name)
{
    QFileInfo info(name);
    // Without this folder a relative name would be looked up in the process's working directory.
    if (info.isRelative()) info = QFileInfo(QDir(ToQtFilePath(GFileSystem::GetSpecialPath(54))), name);
    return info.absoluteFilePath();
}

QIcon LoadIcon(const QString& name)
{
    return QIcon(GetResourceImagePath(name));
}

QPixmap LoadPixmap(const QString& name, int width, int height)
{
    QPixmap pixmap(GetResourceImagePath(name));
    if (width >= 1 && height >= 1 && !pixmap.isNull())
        pixmap = pixmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return pixmap;
}

void SetLabelPixmap(QLabel* label, const QString& name)
{
    label->setPixmap(LoadPixmap(name));
}

void MakeEmptyImagePixmap(const QSize& size, QPixmap& out)
{
    // A QRect's size() undoes nothing here: the pixmap really is width − 1 by height − 1, so a 1 ×
    // 1 request gives a null pixmap. The size test below returns before a painter would be opened
    // on it.
    out = QPixmap(QRect(0, 0, size.width() - 1, size.height() - 1).size());
    out.fill(QGuiApplication::palette().color(QPalette::Window));
    if (size.width() <= 2 || size.height() <= 2) return;
    QRect cross = out.rect();
    // The inset is 5 pixels, or less on a small pixmap so that the cross keeps some extent: a
    // width of 10 gives 4 and leaves 2 pixels, a width of 2 gives 0.
    const int dx = cross.width() <= 10 ? cross.width() / 2 - 1 : 5;
    const int dy = cross.height() <= 10 ? cross.height() / 2 - 1 : 5;
    cross.adjust(dx, dy, -dx, -dy);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(128, 128, 128, 255));
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

int GetListWidgetWidth(const QListWidget* list)
{
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) widest = qMax(widest, metrics.horizontalAdvance(list->item(i)->text()));
    return widest + 50;
}

int GetComboBoxWidth(const QComboBox* combo)
{
    const QFontMetrics metrics(combo->font());
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i) widest = qMax(widest, metrics.horizontalAdvance(combo->itemText(i)));
    // A caller that applies the result can widen the combo box but not shrink it, even after long
    // items are removed.
    return qMax(widest + 40, combo->width());
}

QTreeWidgetItem* FindTreeItem(const GTable<int32_t>& path, const QTreeWidget* tree)
{
    if (path.IsEmpty()) return nullptr;
    QTreeWidgetItem* item = tree->topLevelItem(path[0]);
    // topLevelItem and child return null for an index out of range, which ends the walk with a
    // null result.
    for (int32_t i = 1; item && i < path.GetCount(); ++i) item = item->child(path[i]);
    return item;
}

// The inverse of FindTreeItem: climbs from the item to the top level and inserts each index at the
// front, so the path ends up top level first. A null item gives an empty path. The casts are
// needed because Qt's index functions take non-const items; nothing is modified.
void GetTreeItemPath(const QTreeWidget* tree, const QTreeWidgetItem* item, GTable<int32_t>& path)
{
    path.RemoveAll();
    for (; item; item = item->parent()) {
        const QTreeWidgetItem* parent = item->parent();
        path.Insert(0, parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                              : tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)));
    }
}

// "Copy %1 of %2 pages" gives the label "Copy", the first widget, the label "of", the second
// widget and the label "pages". Results are added to what `out` already holds, and the new labels
// belong to the caller until they get a parent.
void LayoutTextWithWidgets(const QString& format, const GTable<QWidget*>& widgets, GTable<QWidget*>& out)
{
    const QChar blank(QLatin1Char(' '));
    int start = 0;
    for (int percent = format.indexOf(QLatin1Char('%')); percent >= 0 && percent + 1 < format.size();
         percent = format.indexOf(QLatin1Char('%'), percent + 1)) {
        const int digit = format[percent + 1].unicode() - '0';
        // Anything else after a percent sign stays text, because `start` does not move: "100%%1"
        // gives the label "100%" and then the first widget.
        if (digit < 1 || digit > 9) continue;
        QString piece = format.mid(start, percent - start);
        if (piece.endsWith(blank)) piece.chop(1);
        if (!piece.isEmpty()) out.Append(new QLabel(piece));
        // A placeholder without a widget still disappears from the text.
        if (digit <= widgets.GetCount()) out.Append(widgets[digit - 1]);
        start = percent + 2;
        if (start < format.size() && format[start] == blank) ++start;
        // The loop searches from percent + 1, so this resumes the search exactly at `start`.
        percent = start - 1;
    }
    const QString rest = format.mid(start);
    if (!rest.isEmpty()) out.Append(new QLabel(rest));
}

void SetButtonIcon(QAbstractButton* button, const QString& name)
{
    const QIcon icon = LoadIcon(name);
    button->setIcon(icon);
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    // An image that cannot be read offers no sizes, and the button then keeps its icon size.
    if (!sizes.isEmpty()) button->setIconSize(sizes.first());
}

void SetButtonIcons(QAbstractButton* button, const QString& normalOn, const QString& normalOff,
                    const QString& activeOn, const QString& activeOff)
{
    QIcon icon;
    icon.addPixmap(LoadPixmap(normalOn), QIcon::Normal, QIcon::On);
    // Skipping this leaves the icon without a Normal/Off size, so the function returns below
    // before it touches the button's size.
    if (!normalOff.isEmpty()) icon.addPixmap(LoadPixmap(normalOff), QIcon::Normal, QIcon::Off);
    icon.addPixmap(LoadPixmap(activeOn), QIcon::Active, QIcon::On);
    icon.addPixmap(LoadPixmap(activeOff), QIcon::Active, QIcon::Off);
    button->setIcon(icon);
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    if (sizes.isEmpty()) return;
    button->setIconSize(sizes.first());
    // Equal minimum and maximum keep a layout from stretching the button around its icon.
    button->setMinimumSize(sizes.first());
    button->setMaximumSize(sizes.first());
}

QToolButton* CreateMenuToolButton(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    SetButtonIcon(button, name);
    // A click opens the menu directly; the caller still has to attach one with setMenu.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void SetUniformItemSizes(QComboBox* combo)
{
    if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
}

void SetTextIfChanged(QLineEdit* edit, const GString& text)
{
    if (GQStringSupport::ToGString(edit->text(), false) != text) edit->setText(GQStringSupport::ToQString(text));
}

void SetTextIfChanged(QTextEdit* edit, const GString& text)
{
    if (GQStringSupport::ToGString(edit->toPlainText(), false) != text)
        edit->setPlainText(GQStringSupport::ToQString(text));
}

void SetTextIfChanged(QTextDocument* document, const GString& text)
{
    if (GQStringSupport::ToGString(document->toPlainText(), false) != text)
        document->setPlainText(GQStringSupport::ToQString(text));
}

bool IsTextEntryWidget(const QObject* object)
{
    return object && (object->inherits("QLineEdit") || object->inherits("QAbstractSpinBox"));
}

void ClearTextEntryFocus(QWidget* container)
{
    QWidget* focus = QApplication::focusWidget();
    // A null focus widget is covered too, as IsTextEntryWidget answers false for null.
    if (!container || !IsTextEntryWidget(focus)) return;
    // Follows QObject parents, which cross window borders: an entry in a dialog whose parent lies
    // inside the container counts as inside.
    for (const QObject* object = focus; object; object = object->parent()) {
        if (object == container) {
            // Losing the focus makes a line edit or spin box finish its editing, which is what
            // commits the entry.
            focus->clearFocus();
            return;
        }
    }
}

QLocale GetNumberLocale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// For "$12 pt" with prefix "$" and suffix " pt", start becomes 1 and length goes from 6 to 5 to 2,
// which leaves "12".
QString GetSpinBoxNumberText(const QString& text, const QString& prefix, const QString& suffix)
{
    int start = 0;
    int length = text.size();
    if (!prefix.isEmpty() && text.startsWith(prefix)) {
        start = prefix.size();
        length -= start;
    }
    // Compares with the length left after the prefix, so a prefix and suffix that overlap in a
    // short text are not both removed and the length cannot become negative.
    if (!suffix.isEmpty() && length >= suffix.size() && text.endsWith(suffix)) length -= suffix.size();
    return text.mid(start, length);
}

void RebuildSpinBoxText(QString& text, int& position, const QString& prefix, const QString& number,
                        const QString& suffix)
{
    // Must look at the old text before it is replaced: "12" with the cursor at 2 and prefix "$"
    // becomes "$12" with the cursor at 3, still after the 2.
    if (!prefix.isEmpty() && !text.startsWith(prefix)) position += prefix.size();
    text = prefix + number + suffix;
    // The new number may be shorter than the typed one, so the cursor could otherwise lie beyond
    // the end.
    position = qBound(0, position, text.size());
}

int32_t GetUnitDecimals()
{
    const double factor = GUnitSupport::GetDefaultUnitFactor();
    if (factor <= 3.0) return 4;
    // The inch is the lower limit for long units: a pica of 12 points falls between 3 points and
    // an inch and gets 3 decimals.
    return GUnitSupport::GetFactorForUnitCode(GUnitSupport::cInches) <= factor ? 4 : 3;
}

} // namespace GQUISupport
