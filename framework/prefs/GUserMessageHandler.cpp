// framework/prefs/GUserMessageHandler.cpp - work posted from any thread, run on the idle signal.
#include "GUserMessageHandler.h"

#include "GUserMessage.h"

GUserMessageHandler* GUserMessageHandler::sInstance = nullptr;

GUserMessageHandler::GUserMessageHandler() = default;

GUserMessageHandler::~GUserMessageHandler()
{
    // First, and before the queue lock: no idle send may still be running the queue.
    UnSubscribeAll();
    GMutexLocker lock(mQueueLock);
    for (int32_t i = mQueue.GetCount() - 1; i >= 0; --i) delete mQueue[i];
    mQueue.RemoveAll();
}

void GUserMessageHandler::Initialize()
{
    GUserMessageHandler* handler = new GUserMessageHandler;
    delete sInstance;
    sInstance = handler;
}

void GUserMessageHandler::Finalize()
{
    GUserMessageHandler* handler = sInstance;
    sInstance = nullptr;
    delete handler;
}

void GUserMessageHandler::RegisterMessage(GAutoPtr<GCommand, GDeletePtr> command)
{
    if (!command.Get()) return;
    GMutexLocker lock(mQueueLock);
    mQueue.Grow();  // room first, so that a failure leaves the holder owning its command
    // One subscription however the queue filled up: a command posted while the queue is being
    // run finds the subscription still held, and a second one would outlive the empty queue.
    if (!mSubscribed) {
        Subscribe(GBasicSignals::cIdle);
        mSubscribed = true;
    }
    mQueue.Append(command.Release());
}

void GUserMessageHandler::Receive(int32_t number, const GEmptyMessage&)
{
    if (number != GBasicSignals::cIdle) return;
    for (;;) {
        GCommand* next;
        {
            GMutexLocker lock(mQueueLock);
            if (mQueue.GetCount() == 0) {
                if (mSubscribed) {
                    UnSubscribe(GBasicSignals::cIdle);
                    mSubscribed = false;
                }
                return;
            }
            next = mQueue[0];
            mQueue.Remove(0);
        }
        GAutoPtr<GCommand, GDeletePtr> command(next);  // deleted after running, also when it throws
        command->Execute();
    }
}

void GUserMessageHandler::RegisterErrorMessage(const GString& caption, const GString& text)
{
    RegisterMessage(GAutoPtr<GCommand, GDeletePtr>(new ErrorMessageObject(caption, text)));
}

void GUserMessageHandler::ErrorMessageObject::Execute()
{
    GUserMessage::GetInstance().ShowErrorMessage(mCaption, mText);
}
