// QtUISupportLayer/Sources/GQUIHelpHandler.h - hover help: the text of the widget under the
// mouse, shown in the help pane of its enclosing help area.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIHELPHANDLER_H
#define QTUISUPPORTLAYER_SOURCES_GQUIHELPHANDLER_H
#include "GDict.h"
#include "GSignal.h"
#include "GString.h"
#include "GTable.h"
#include "GTimer.h"

#include <QObject>

#include <cstdint>

class QTextEdit;
class QWidget;

/// Watches the mouse on every idle signal (100): registered widgets it enters and leaves are
/// told to the help handler. The Qt UI layer keeps one from its first Initialize to its last
/// Finalize. A registered widget that is destroyed is dropped at once, before the next idle
/// call could read it. UI thread only.
class GQUIHelpHandlerListener : public GReceiver<GEmptyMessage>
{
public:
    GQUIHelpHandlerListener();
    ~GQUIHelpHandlerListener() override;

    /// The listener of the started layer, else null.
    static GQUIHelpHandlerListener* GetInstance();

    void Receive(int32_t number, const GEmptyMessage& message) override;
    /// A widget already registered keeps its first text.
    void AddHelpText(QWidget* widget, const GString& text);
    void RemoveHelpText(QWidget* widget);
    bool IsRegistered(QWidget* widget) const;
    bool IsEntered(QWidget* widget) const;

private:
    void Forget(QWidget* widget);

    GDict<QWidget*, GString> mTexts;
    /// In the order the mouse entered them.
    GTable<QWidget*> mEntered;
    /// Context of the watches on the registered widgets' destruction, which end with it.
    QObject mWatches;
};

/// Help areas (a widget that owns a help pane) and the texts of their entered widgets: the
/// innermost text shows after a delay of 500 ms (at once in a modal window), the outer one again
/// after leaving the inner widget. Driven by the idle signal (100). Process-wide, UI thread only.
namespace GQUIHelpHandler {

/// Nothing happens while the Qt UI layer is stopped.
void AddHelpText(QWidget* widget, const GString& text);
void AddHelpTextID(QWidget* widget, int32_t stringID);
void RemoveHelpText(QWidget* widget);
/// The pane must outlive the registration; an area destroyed while registered is dropped.
void RegisterWidget(QWidget* area, QTextEdit* pane);
void UnregisterWidget(QWidget* area);
/// For the help area of the widget (itself or its nearest registered ancestor); nothing for a
/// widget outside every area.
void EnterWidget(QWidget* widget, const GString& text);
void EnterWidgetID(QWidget* widget, int32_t stringID);
void LeaveWidget(QWidget* widget);
/// The area's pane shows the text at once.
void SetHelpText(QWidget* widget, const GString& text);
void SetHelpTextID(QWidget* widget, int32_t stringID);
/// Removes a destroyed widget from every area's stacks without reading it, as if the mouse had
/// left it.
void ForgetWidget(QWidget* widget);

/// The areas waiting for their delay.
int32_t GetActiveCount();
/// Whether the widget is registered as a help area.
bool IsArea(QWidget* widget);
/// Whether the time idler exists (exactly while an area waits).
bool HasTimeIdler();
/// The clock of every area's timer, for tests that drive time; null for the real clock.
void SetClock(GTimer::Clock clock);

} // namespace GQUIHelpHandler

/// Calls a function on each idle signal (100), from its construction to its destruction.
class GQUIHelpHandlerTimeIdler : public GReceiver<GEmptyMessage>
{
public:
    explicit GQUIHelpHandlerTimeIdler(void (*function)());
    ~GQUIHelpHandlerTimeIdler() override;

    void Receive(int32_t number, const GEmptyMessage& message) override;

private:
    void (*mFunction)();
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIHELPHANDLER_H
