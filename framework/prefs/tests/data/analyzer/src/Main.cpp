#include "GStringPool.h"

void Show()
{
    Print(GStringPool::GetString(2450));
    Print(GStringPool::GetString(2450)); // once in the report
    Print(GStringPool::GetString(2400+50));
    Print(GStringPool::GetString(Strings::kB));
    Print(GStringPool::GetString( kA ));
    Print(GStringPool::GetString(kLocal));
    Print(GStringPool::GetString(kZero));
    Print(GStringPool::GetString(kMissing));
    Print(GStringPool :: GetString(2451)); // not seen: blanks
    Print(GStringPool::GetString(0));
    Print(Strings::kConst);
}

static const int kLocal = 42;
static const int kZero = 0;
