// QtSupportLayer/Sources/GQFilePathSupport.h - framework paths as the files Qt opens, and back.
#ifndef QTSUPPORTLAYER_SOURCES_GQFILEPATHSUPPORT_H
#define QTSUPPORTLAYER_SOURCES_GQFILEPATHSUPPORT_H

#include "GPathName.h"

#include <QString>

/// Qt opens files by host paths: a framework path reaches Qt through ToQtFilePath and comes back
/// through FromQtFilePath. Stateless.
namespace GQFilePathSupport {

/// The file Qt opens for a framework path: its host path on the stand-in's drives; empty for
/// the empty path.
QString ToQtFilePath(const GPathName& path);
/// The framework path of a file Qt names: GPathName::SetNativePathString of the Windows form of
/// its absolute host path.
GPathName FromQtFilePath(const QString& file);

} // namespace GQFilePathSupport

#endif // QTSUPPORTLAYER_SOURCES_GQFILEPATHSUPPORT_H
