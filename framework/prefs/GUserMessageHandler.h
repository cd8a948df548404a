// framework/prefs/GUserMessageHandler.h - work posted from any thread, run on the idle signal.
#ifndef FRAMEWORK_PREFS_GUSERMESSAGEHANDLER_H
#define FRAMEWORK_PREFS_GUSERMESSAGEHANDLER_H

#include "GAutoPtr.h"
#include "GCommand.h"
#include "GMutex.h"
#include "GSignal.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

/// Queues commands, above all messages for the user, and runs them in posting order on the
/// thread that sends the idle signal (100). The handler is subscribed to that signal exactly
/// while commands wait, so it costs nothing when idle. The queue lock is taken before the
/// signal's lock.
class GUserMessageHandler : public GReceiver<GEmptyMessage>
{
public:
    /// An empty queue and no subscription.
    GUserMessageHandler();
    /// Deletes the queued commands, last first, without running them, and leaves every signal.
    ~GUserMessageHandler() override;

    /// Installs a new handler; run by the framework start-up.
    static void Initialize();
    /// Deletes the installed handler, dropping what is still queued; run at shut-down.
    static void Finalize();
    /// The installed handler, or null.
    static GUserMessageHandler* GetInstance() { return sInstance; }

    /// Takes the command from the holder and queues it; safe from any thread. The queue deletes
    /// every command once it has run.
    void RegisterMessage(GAutoPtr<GCommand, GDeletePtr> command);
    /// Queues the showing of an error message through GUserMessage; safe from any thread.
    void RegisterErrorMessage(const GString& caption, const GString& text);

    /// Shows its caption and text with GUserMessage's ShowErrorMessage when run.
    class ErrorMessageObject : public GCommand
    {
    public:
        ErrorMessageObject(const GString& caption, const GString& text) : mCaption(caption), mText(text) {}
        void Execute() override;

    private:
        GString mCaption;
        GString mText;
    };

protected:
    /// On signal 100 runs the queued commands one by one, outside the queue lock, so that a
    /// command may post more, which run in the same pass. A command that throws is deleted and
    /// its exception passes; the rest stay queued for the next idle signal.
    void Receive(int32_t number, const GEmptyMessage& message) override;

private:
    GMutex mQueueLock;
    GTable<GCommand*> mQueue;
    /// Whether this handler holds its idle subscription; changed only under the queue lock.
    bool mSubscribed = false;

    static GUserMessageHandler* sInstance;
};

#endif // FRAMEWORK_PREFS_GUSERMESSAGEHANDLER_H
