// DovraneUISupportLayer/Sources/GDUSIconBundle.cpp - the layer's images under ":/DUSIcons".
#include "GDUSIconBundle.h"

// Made by rcc from DUSIcons.qrc, in an object of its own that every module linking the layer
// carries, so that its load-time registration runs even where nothing calls these.
int qInitResources_DUSIcons();
int qCleanupResources_DUSIcons();

int GDUSIconBundle::Register()
{
    return qInitResources_DUSIcons();
}

int GDUSIconBundle::Unregister()
{
    return qCleanupResources_DUSIcons();
}
