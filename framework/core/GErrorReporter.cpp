/*
 * Keeps one lazily created reporter behind a static pointer.
 */
#include "GErrorReporter.h"

GErrorReporter* GErrorReporter::sInstance = nullptr;

void GErrorReporter::Report(const GString&) const {}

GErrorReporter* GErrorReporter::GetInstance()
{
    if (!sInstance) sInstance = new GErrorReporter;
    return sInstance;
}

void GErrorReporter::SetInstance(GErrorReporter* reporter)
{
    // Invalidates pointers GetInstance returned earlier; deleting null does nothing.
    delete sInstance;
    sInstance = reporter;
}
