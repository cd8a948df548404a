// QtUISupportLayer/Sources/GQUIPreferenceBridge.cpp
#include "GQUIPreferenceBridge.h"

GQUIPreferenceBridge& GQUIPreferenceBridge::GetInstance()
{
    // Never destroyed: observers detach from it in their own destructors, which may run after
    // static destruction has begun.
    static GQUIPreferenceBridge* const sInstance = new GQUIPreferenceBridge;
    return *sInstance;
}

void GQUIPreferenceBridge::SetOption1(bool on) { Set(mOption1, on); }
void GQUIPreferenceBridge::SetOption2(bool on) { Set(mOption2, on); }
void GQUIPreferenceBridge::SetOption3(bool on) { Set(mOption3, on); }
void GQUIPreferenceBridge::SetPositionLock(bool on) { Set(mPositionLock, on); }

void GQUIPreferenceBridge::Set(bool& option, bool on)
{
    option = on;
    Notify();
}
