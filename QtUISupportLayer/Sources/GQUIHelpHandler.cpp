// QtUISupportLayer/Sources/GQUIHelpHandler.cpp
#include "GQUIHelpHandler.h"

#include "GQStringSupport.h"
#include "GStringPool.h"

#include <QCursor>
#include <QPointer>
#include <QRect>
#include <QTextEdit>
#include <QWidget>

namespace {

// Shows hover help by polling on the idle signal. The listener compares the mouse position with
// its registered widgets and reports changes through EnterWidget and LeaveWidget. These find the
// enclosing area and push or pop a text on its stack, then restart its timer. While an area waits,
// a second idle receiver runs OnIdle, which shows the top text once the delay is over. Both halves
// key their tables by raw widget address, so each watches QObject::destroyed to drop entries in
// time.
GQUIHelpHandlerListener* sListener = nullptr;

/// Whether the mouse position lies in the widget's rectangle on the screen.
bool Contains(const QWidget* widget, const QPoint& position)
{
    // Purely geometric: a widget covered by another one still counts as under the mouse.
    return QRect(widget->mapToGlobal(widget->rect().topLeft()), widget->size()).contains(position);
}

// State of one help area. `texts` and `widgets` are parallel stacks, so a push or removal must hit
// both at the same index.
struct HelpEntry
{
    // Turns null when the pane is destroyed, and ShowText then does nothing.
    QPointer<QTextEdit> pane;
    /// The texts of the area's entered widgets, innermost last, with their widgets.
    GTable<GString> texts;
    // Used for address comparison only, so an entry may briefly outlast its widget.
    GTable<QWidget*> widgets;
    GTimer timer;
    double delayMilliseconds = 500.0;

    void ShowText(const GString& text)
    {
        if (pane) pane->setText(GQStringSupport::ToQString(text));
    }
};

// `areas` owns the entries and `active` only borrows them, so an entry has to leave `active`
// before it is deleted.
struct HandlerState
{
    GDict<QWidget*, HelpEntry*> areas;
    GTable<HelpEntry*> active;
    GQUIHelpHandlerTimeIdler* idler = nullptr;
    GTimer::Clock clock = nullptr;
    /// Context of the watches on the areas' destruction.
    QObject watches;
};

HandlerState& Handler()
{
    static HandlerState state;
    return state;
}

void OnIdle();

void Activate(HelpEntry* entry)
{
    HandlerState& h = Handler();
    // A waiting area is not listed twice; the caller's timer restart alone pushes its deadline
    // back.
    if (h.active.IndexOf(entry) >= 0) return;
    h.active.Append(entry);
    if (!h.idler) h.idler = new GQUIHelpHandlerTimeIdler(&OnIdle);
}

/// May delete the time idler, which may be the caller: nothing of it is used afterwards.
void Deactivate(HelpEntry* entry)
{
    HandlerState& h = Handler();
    const int32_t i = h.active.IndexOf(entry);
    if (i >= 0) h.active.Remove(i);
    if (h.active.GetCount() == 0 && h.idler) {
        GQUIHelpHandlerTimeIdler* idler = h.idler;
        h.idler = nullptr;
        delete idler;
    }
}

// Due entries are collected before any is handled, because Deactivate removes from the list being
// scanned. The timer counts seconds, so 0.5 s becomes 500 and meets the default delay exactly.
void OnIdle()
{
    HandlerState& h = Handler();
    GTable<HelpEntry*> due;
    for (int32_t i = 0; i < h.active.GetCount(); ++i) {
        HelpEntry* entry = h.active[i];
        if (entry->timer.GetElapsedSeconds() * 1000.0 >= entry->delayMilliseconds) due.Append(entry);
    }
    for (int32_t i = 0; i < due.GetCount(); ++i) {
        HelpEntry* entry = due[i];
        entry->timer.Stop();
        // The last text belongs to the innermost widget. An empty stack shows nothing, but the
        // area still stops waiting.
        if (entry->texts.GetCount() > 0) entry->ShowText(entry->texts[entry->texts.GetCount() - 1]);
        Deactivate(entry);
    }
}

/// The entry of the widget's help area: the widget or its nearest registered ancestor.
HelpEntry* FindArea(QWidget* widget, QWidget** area = nullptr)
{
    HandlerState& h = Handler();
    // The walk does not stop at a window's edge: a dialog with a parent inside an area belongs to
    // that area.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (HelpEntry** entry = h.areas.GetValuePtr(w)) {
            if (area) *area = w;
            return *entry;
        }
    return nullptr;
}

// Also runs from the area's destroyed signal, when only its QObject part is left, so it uses
// nothing but the address and the connection.
void DeleteArea(QWidget* area)
{
    HandlerState& h = Handler();
    HelpEntry** found = h.areas.GetValuePtr(area);
    if (!found) return;
    HelpEntry* entry = *found;
    h.areas.Remove(area);
    // Without this an area registered again would gather one more watch each time.
    QObject::disconnect(area, &QObject::destroyed, &h.watches, nullptr);
    // Must precede the delete, or OnIdle would find a dangling entry in `active`.
    Deactivate(entry);
    delete entry;
}

} // namespace

GQUIHelpHandlerListener::GQUIHelpHandlerListener()
{
    sListener = this;
    Subscribe(GBasicSignals::cIdle);
}

GQUIHelpHandlerListener::~GQUIHelpHandlerListener()
{
    UnSubscribeAll();
    // A listener created later may have taken the slot and must keep it.
    if (sListener == this) sListener = nullptr;
}

GQUIHelpHandlerListener* GQUIHelpHandlerListener::GetInstance()
{
    return sListener;
}

// Runs in three steps: report the widgets the mouse left, collect those it newly entered, then
// report these from the outside in. Leaving comes first so that old texts are off the stacks
// before new ones go on.
void GQUIHelpHandlerListener::Receive(int32_t number, const GEmptyMessage&)
{
    if (number != GBasicSignals::cIdle) return;
    const QPoint position = QCursor::pos();
    // Backwards, so the widget entered last leaves first. LeaveWidget pops the top text whichever
    // widget it is given, and this order makes the two match.
    for (int32_t i = mEntered.GetCount() - 1; i >= 0; --i) {
        if (i >= mEntered.GetCount()) continue;  // a handler call removed entries
        QWidget* widget = mEntered[i];
        if (Contains(widget, position)) continue;
        mEntered.Remove(i);
        GQUIHelpHandler::LeaveWidget(widget);
    }
    GTable<QWidget*> entering;
    GTable<GString> texts;
    {
        // The dictionary is only read here; the handler calls wait until the iteration is over,
        // since they may change it.
        GDictIterator<QWidget*, GString> it(mTexts);
        QWidget* const* widget;
        const GString* text;
        while (it.Next(widget, text)) {
            if ((*widget)->isVisible() && Contains(*widget, position) && mEntered.IndexOf(*widget) < 0) {
                entering.Append(*widget);
                texts.Append(*text);
            }
        }
    }
    // Outer widgets first, so that the innermost text ends on top of its area's stack.
    for (int32_t pass = 0; pass < entering.GetCount(); ++pass) {
        // Each pass takes the first widget with no ancestor left in the list. From [button,
        // panel], with the button inside the panel, pass 0 takes the panel and blanks its slot,
        // and pass 1 takes the button.
        int32_t outermost = -1;
        for (int32_t i = 0; i < entering.GetCount(); ++i) {
            if (!entering[i]) continue;
            bool hasRegisteredAncestor = false;
            for (int32_t j = 0; j < entering.GetCount(); ++j)
                if (j != i && entering[j] && entering[j]->isAncestorOf(entering[i])) hasRegisteredAncestor = true;
            if (!hasRegisteredAncestor) {
                outermost = i;
                break;
            }
        }
        if (outermost < 0) break;
        QWidget* widget = entering[outermost];
        entering[outermost] = nullptr;
        if (!mTexts.GetValuePtr(widget)) continue;  // dropped by a handler call meanwhile
        // Recorded before the handler call, so that a removal during the call finds it.
        mEntered.Append(widget);
        GQUIHelpHandler::EnterWidget(widget, texts[outermost]);
    }
}

void GQUIHelpHandlerListener::AddHelpText(QWidget* widget, const GString& text)
{
    // Returning early also keeps it to one destruction watch per widget.
    if (!widget || mTexts.GetValuePtr(widget)) return;
    mTexts.Put(widget, text);
    // Only the address is used once the widget is going: its QWidget part is gone by then.
    QObject::connect(widget, &QObject::destroyed, &mWatches, [this, widget] { Forget(widget); });
}

void GQUIHelpHandlerListener::RemoveHelpText(QWidget* widget)
{
    if (!mTexts.GetValuePtr(widget)) return;
    // Ends the watch with the registration; adding the widget again makes a new one.
    QObject::disconnect(widget, &QObject::destroyed, &mWatches, nullptr);
    mTexts.Remove(widget);
    const int32_t i = mEntered.IndexOf(widget);
    if (i >= 0) mEntered.Remove(i);
}

bool GQUIHelpHandlerListener::IsRegistered(QWidget* widget) const
{
    return mTexts.GetValuePtr(widget) != nullptr;
}

bool GQUIHelpHandlerListener::IsEntered(QWidget* widget) const
{
    return mEntered.IndexOf(widget) >= 0;
}

// The handler is told by address through ForgetWidget, since LeaveWidget would have to walk the
// parents of a widget that is being destroyed.
void GQUIHelpHandlerListener::Forget(QWidget* widget)
{
    mTexts.Remove(widget);
    const int32_t i = mEntered.IndexOf(widget);
    if (i >= 0) mEntered.Remove(i);
    GQUIHelpHandler::ForgetWidget(widget);
}

namespace GQUIHelpHandler {

void AddHelpText(QWidget* widget, const GString& text)
{
    if (GQUIHelpHandlerListener* listener = GQUIHelpHandlerListener::GetInstance()) listener->AddHelpText(widget, text);
}

void AddHelpTextID(QWidget* widget, int32_t stringID)
{
    AddHelpText(widget, GStringPool::GetString(stringID));
}

void RemoveHelpText(QWidget* widget)
{
    if (GQUIHelpHandlerListener* listener = GQUIHelpHandlerListener::GetInstance()) listener->RemoveHelpText(widget);
}

void RegisterWidget(QWidget* area, QTextEdit* pane)
{
    HandlerState& h = Handler();
    // Registering an area again starts afresh: the old entry goes with its stacks and its watch,
    // and would leak if Put simply replaced the pointer.
    DeleteArea(area);
    auto* entry = new HelpEntry;
    entry->pane = pane;
    // Lets an area registered after SetClock follow the same clock as the others.
    entry->timer.SetClock(h.clock);
    h.areas.Put(area, entry);
    QObject::connect(area, &QObject::destroyed, &h.watches, [area] { DeleteArea(area); });
}

void UnregisterWidget(QWidget* area)
{
    DeleteArea(area);
}

void EnterWidget(QWidget* widget, const GString& text)
{
    QWidget* area = nullptr;
    HelpEntry* entry = FindArea(widget, &area);
    if (!entry) return;
    // In a modal window the text bypasses stack and delay. Deactivating first stops a waiting text
    // from replacing it later.
    if (area->window()->isModal()) {
        Deactivate(entry);
        entry->ShowText(text);
        return;
    }
    // The delay belongs to the whole area, so moving on to another widget within 500 ms starts the
    // wait again.
    entry->timer.Restart();
    entry->texts.Append(text);
    entry->widgets.Append(widget);
    Activate(entry);
}

void EnterWidgetID(QWidget* widget, int32_t stringID)
{
    EnterWidget(widget, GStringPool::GetString(stringID));
}

void LeaveWidget(QWidget* widget)
{
    HelpEntry* entry = FindArea(widget);
    if (!entry) return;
    // The stack can be empty here, for instance after a modal window's text, which was never
    // pushed.
    if (entry->texts.GetCount() > 0) {
        entry->texts.Remove(entry->texts.GetCount() - 1);
        entry->widgets.Remove(entry->widgets.GetCount() - 1);
    }
    // With texts [A, B], leaving the inner widget drops B, and A returns after a full delay.
    if (entry->texts.GetCount() > 0) {
        entry->timer.Restart();
        Activate(entry);
    } else {
        // The pane keeps the last text.
        entry->timer.Stop();
        Deactivate(entry);
    }
}

void SetHelpText(QWidget* widget, const GString& text)
{
    HelpEntry* entry = FindArea(widget);
    if (!entry) return;
    // Cancels a waiting text that would overwrite this one. The stack stays, so a later leave can
    // still bring back an outer text.
    Deactivate(entry);
    entry->ShowText(text);
}

void SetHelpTextID(QWidget* widget, int32_t stringID)
{
    SetHelpText(widget, GStringPool::GetString(stringID));
}

void ForgetWidget(QWidget* widget)
{
    HandlerState& h = Handler();
    GDictIterator<QWidget*, HelpEntry*> it(h.areas);
    QWidget* const* area;
    HelpEntry* const* entry;
    GTable<HelpEntry*> changed;
    while (it.Next(area, entry)) {
        for (int32_t i = (*entry)->widgets.GetCount() - 1; i >= 0; --i)
            if ((*entry)->widgets[i] == widget) {
                (*entry)->widgets.Remove(i);
                (*entry)->texts.Remove(i);
                // An entry is noted once even if the widget was stacked several times, so its
                // timer is handled once below.
                if (changed.IndexOf(*entry) < 0) changed.Append(*entry);
            }
    }
    // As if the mouse had left it: the next text outward comes back after the delay.
    for (int32_t i = 0; i < changed.GetCount(); ++i) {
        if (changed[i]->texts.GetCount() > 0) {
            changed[i]->timer.Restart();
            Activate(changed[i]);
        } else {
            changed[i]->timer.Stop();
            Deactivate(changed[i]);
        }
    }
}

int32_t GetActiveCount()
{
    return Handler().active.GetCount();
}

bool IsArea(QWidget* widget)
{
    return Handler().areas.GetValuePtr(widget) != nullptr;
}

bool HasTimeIdler()
{
    return Handler().idler != nullptr;
}

// Stores the clock for areas registered later and hands it to the timers of those that exist.
void SetClock(GTimer::Clock clock)
{
    HandlerState& h = Handler();
    h.clock = clock;
    GDictIterator<QWidget*, HelpEntry*> it(h.areas);
    QWidget* const* area;
    HelpEntry* const* entry;
    while (it.Next(area, entry)) (*entry)->timer.SetClock(clock);
}

} // namespace GQUIHelpHandler

GQUIHelpHandlerTimeIdler::GQUIHelpHandlerTimeIdler(void (*function)()) : mFunction(function)
{
    Subscribe(GBasicSignals::cIdle);
}

GQUIHelpHandlerTimeIdler::~GQUIHelpHandlerTimeIdler() = default;

void GQUIHelpHandlerTimeIdler::Receive(int32_t number, const GEmptyMessage&)
{
    // Has to stay the last statement: the function may end the final wait and delete this very
    // object.
    if (number == GBasicSignals::cIdle) mFunction();
}
