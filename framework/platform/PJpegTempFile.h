// framework/platform/PJpegTempFile.h - temporary files for the codec libraries.
#ifndef FRAMEWORK_PLATFORM_PJPEGTEMPFILE_H
#define FRAMEWORK_PLATFORM_PJPEGTEMPFILE_H

#include <cstdio>

/// A new, empty file in the temporary folder, open for binary reading and writing at position 0;
/// it vanishes when the stream is closed or the process ends. Null on any failure; never throws.
extern "C" FILE* jpeg_open_temp_file(void);

#endif // FRAMEWORK_PLATFORM_PJPEGTEMPFILE_H
