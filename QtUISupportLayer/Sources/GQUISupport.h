// QtUISupportLayer/Sources/GQUISupport.h - the small functions that the Qt UI layer and its
// widgets share: window geometry and centring, colours and paths as Qt's, the layer's images, list
// and tree helpers, texts laid out around widgets, button icons, text entry and unit decimals.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUISUPPORT_H
#define QTUISUPPORTLAYER_SOURCES_GQUISUPPORT_H

#include "GPathName.h"
#include "GQFilePathSupport.h"
#include "GScreenColor.h"
#include "GString.h"
#include "GTable.h"

#include <QColor>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstdint>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QObject;
class QTextDocument;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

/// Stateless; for the thread that owns the Qt application. Qt opens files by host paths: a
/// framework path reaches Qt through ToQtFilePath and comes back through FromQtFilePath.
namespace GQUISupport {

// Window geometry and sizes

/// Moves the widget, frame included, to the centre of the screen under the mouse cursor.
void CenterOnCursorScreen(QWidget* widget);
/// The geometry file "UIGeometrySettings.ini" as Qt opens it; empty for an empty path.
QString GetGeometrySettingsFileName();
/// Under "Geometry/" + class name + "_" + object name of the geometry file.
void SaveWidgetGeometry(QWidget* widget);
/// From that key when the file has it; otherwise the widget stays as it is.
void RestoreWidgetGeometry(QWidget* widget);
/// A widget without any of the Mac size attributes gets the normal size (tab widgets, tab bars,
/// menus) or the small one (everything else).
void ApplyNativeSizeAttribute(QWidget* widget);

// Colours: components 0 to 1, alpha 1.

void ToQColor(const GScreenColor& color, QColor& out);
QColor ToQColor(const GScreenColor& color);
GScreenColor ToScreenColor(const QColor& color);

// Paths

/// The legacy platform form ("C:\dir\a.txt"); empty for the empty path.
GString PathToString(const GPathName& path);
QString PathToQString(const GPathName& path);
/// Host paths for Qt's files and back, from the Qt support layer.
using GQFilePathSupport::FromQtFilePath;
using GQFilePathSupport::ToQtFilePath;

// The layer's images

/// An absolute name as it is, a relative one inside the artwork folder (special folder 54); the
/// absolute file path either way.
QString GetResourceImagePath(const QString& name);
QIcon LoadIcon(const QString& name);
/// Scaled to exactly width × height (aspect ignored, fast) when both are at least 1; a missing
/// file gives a null pixmap.
QPixmap LoadPixmap(const QString& name, int width = 0, int height = 0);
void SetLabelPixmap(QLabel* label, const QString& name);
/// A placeholder one pixel narrower and lower than `size`, in the palette's Window colour, with a
/// gray cross when both sides are above 2.
void MakeEmptyImagePixmap(const QSize& size, QPixmap& out);

// Sizes of lists

/// The widest item text in the list's font plus 50.
int GetListWidgetWidth(const QListWidget* list);
/// The widest item text plus 40, never below the combo box's width.
int GetComboBoxWidth(const QComboBox* combo);

// Tree items by index path: the top-level index first.

/// Null for an empty path or an index that finds nothing.
QTreeWidgetItem* FindTreeItem(const GTable<int32_t>& path, const QTreeWidget* tree);
void GetTreeItemPath(const QTreeWidget* tree, const QTreeWidgetItem* item, GTable<int32_t>& path);

/// Splits `format` at its placeholders "%1" to "%9" (one blank either side of a placeholder
/// dropped) and appends to `out`, in reading order, a new parentless QLabel for each piece of
/// text and the widget of each placeholder that names one of `widgets`.
void LayoutTextWithWidgets(const QString& format, const GTable<QWidget*>& widgets, GTable<QWidget*>& out);

// Button icons

/// The image's icon; its first Normal/Off size becomes the icon size.
void SetButtonIcon(QAbstractButton* button, const QString& name);
/// One icon of the unscaled images for (Normal, On), (Normal, Off) when `normalOff` is not empty,
/// (Active, On) and (Active, Off); its first Normal/Off size becomes the icon size and the
/// button's fixed size.
void SetButtonIcons(QAbstractButton* button, const QString& normalOn, const QString& normalOff,
                    const QString& activeOn, const QString& activeOff);
/// A tool button under the parent with the image's icon that opens its menu at once.
QToolButton* CreateMenuToolButton(const QString& name, QWidget* parent);

// Text entry

/// Uniform item sizes for the combo box's list when it is a list view, so that opening a long
/// list does not measure every item.
void SetUniformItemSizes(QComboBox* combo);

/// Sets the text only when it differs from the shown one, so that an unchanged update keeps the
/// cursor position, the selection and the undo history.
void SetTextIfChanged(QLineEdit* edit, const GString& text);
void SetTextIfChanged(QTextEdit* edit, const GString& text);
void SetTextIfChanged(QTextDocument* document, const GString& text);
/// A line edit or a spin box (of any kind).
bool IsTextEntryWidget(const QObject* object);
/// Clears the focus of the application's focus widget when it is a text entry widget inside the
/// container (or the container itself), so that its pending entry is committed.
void ClearTextEntryFocus(QWidget* container);

// Spin boxes

/// The C locale without group separators, in which the layer's spin boxes read and write numbers
/// whatever the locale of the process or of their parents.
QLocale GetNumberLocale();
/// The text between the prefix and the suffix, each dropped only where the text has it.
QString GetSpinBoxNumberText(const QString& text, const QString& prefix, const QString& suffix);
/// text := prefix + number + suffix, also where the text lacked the prefix or suffix; the cursor
/// position moves with a prefix put back and stays inside the text.
void RebuildSpinBoxText(QString& text, int& position, const QString& prefix, const QString& number,
                        const QString& suffix);

/// The decimals that values in the default unit show: 4 for points, millimetres and inches (and
/// every unit at most 3 points or at least an inch long), 3 for picas and centimetres.
int32_t GetUnitDecimals();

} // namespace GQUISupport

#endif // QTUISUPPORTLAYER_SOURCES_GQUISUPPORT_H
