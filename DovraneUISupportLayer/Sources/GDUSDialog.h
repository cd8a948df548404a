// DovraneUISupportLayer/Sources/GDUSDialog.h - the base of the product's dialogs.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSDIALOG_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSDIALOG_H
#include <QDialog>

/// A QDialog that never shows the context-help button, whatever flags it was given.
class GDUSDialog : public QDialog
{
public:
    explicit GDUSDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSDIALOG_H
