// DovraneUISupportLayer/Sources/GDUSDialog.cpp - the base of the product's dialogs.
#include "GDUSDialog.h"

GDUSDialog::GDUSDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // QDialog adds the help button on its own for dialog windows, so it is taken off afterwards.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}
