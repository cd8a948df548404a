// plugin/GDPTAbstractAction.cpp - a command of the plug-in's menu.
#include "GDPTAbstractAction.h"

#include "GQStringSupport.h"

#include <QObject>

// Translates both titles once, at construction, through Qt's tr, so a command that already exists
// keeps its titles if the language changes.
GDPTAbstractAction::GDPTAbstractAction()
    : mTitle(GQStringSupport::ToGString(QObject::tr("Export to Parcelon..."), true)),
      mDialogTitle(GQStringSupport::ToGString(QObject::tr("Export to Parcelon"), true))
{
}

GDPTAbstractAction::~GDPTAbstractAction() = default;
