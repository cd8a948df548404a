#include "GClipboard.h"

GClipboard* GClipboard::sInstance = nullptr;

void GClipboard::SetInstance(GClipboard* clipboard)
{
    if (clipboard == sInstance) return;  // installing the installed one must not delete it
    delete sInstance;
    sInstance = clipboard;
}
