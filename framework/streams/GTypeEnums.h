// framework/streams/GTypeEnums.h - the kinds of data that stream sniffing recognises.
#ifndef FRAMEWORK_STREAMS_GTYPEENUMS_H
#define FRAMEWORK_STREAMS_GTYPEENUMS_H

#include <cstdint>

struct GTypeEnums
{
    /// Stored and compared as numbers: the values never change.
    enum Types : int32_t
    {
        cNotImplemented = 0,
        cEmpty = 1,
        cPDF = 2,
        cPostScript = 3,
        cEPS = 4,
        cJPG = 5,
        cGIF = 6,
        cTIFF = 7,
        cBitmap = 8,
        cCMap = 9,
        cMMType1 = 10,
        cWinType1 = 11,
        cPSType1 = 12,
        cOpenTypeCFF = 13,
        cTrueType = 14,
        cOpenTypeCFFTrueType = 15,
        cTrueTypeCollection = 16,
        cType1MacSFNT = 17,
        cTrueTypeMac = 18,
        cMacResourceFork = 19,
        cICCProfile = 20,
        cFontMetrics = 21,
        cXML = 22,
    };
};

#endif // FRAMEWORK_STREAMS_GTYPEENUMS_H
