/*
 * Owns a single assertion callback and deletes it when another replaces it.
 */
#include "GCallbackAssert.h"

GCallbackAssert* GCallbackAssert::sInstance = nullptr;
bool GCallbackAssert::sInstanceChosen = false;

GCallbackAssert* GCallbackAssert::GetInstance() { return sInstance; }

void GCallbackAssert::SetInstance(GCallbackAssert* callback)
{
    // Set even for a null callback, so a later default is deleted rather than installed.
    sInstanceChosen = true;
    if (callback == sInstance) return;  // installing the installed one must not delete it
    delete sInstance;
    sInstance = callback;
}

void GCallbackAssert::SetDefaultInstance(GCallbackAssert* callback)
{
    if (!sInstanceChosen)
        SetInstance(callback);
    else if (callback != sInstance)
        delete callback;
}
