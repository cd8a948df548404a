// QtUISupportLayer/Sources/GQEventsSenderHelper.h - Qt's posted events delivered on the
// framework's repeater signal.
#ifndef QTUISUPPORTLAYER_SOURCES_GQEVENTSSENDERHELPER_H
#define QTUISUPPORTLAYER_SOURCES_GQEVENTSSENDERHELPER_H
#include "GSignal.h"

/// While subscribed, every signal 101 sends all of Qt's posted events, so that a host whose own
/// event loop is not Qt's still gets deferred deletes and queued calls done.
class GQEventsSenderHelper : public GReceiver<GEmptyMessage>
{
public:
    /// Subscribes to signal 101.
    GQEventsSenderHelper();
    ~GQEventsSenderHelper() override;

    void Receive(int32_t number, const GEmptyMessage& message) override;
    /// Leaves signal 101 while the signals still exist, before the framework stops.
    void Stop();
};

#endif // QTUISUPPORTLAYER_SOURCES_GQEVENTSSENDERHELPER_H
