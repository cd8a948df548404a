// framework/core/GPDFDocEncoding.cpp - the encoding of PDF text strings.
#include "GPDFDocEncoding.h"

#include "data/GEncodingData.h"

GSharedObject<GPDFDocEncoding> GPDFDocEncoding::sPDFDocEncoding;
const GBuffer GPDFDocEncoding::sPDFDocDescription("PDFDocEncoding");

GPDFDocEncoding::GPDFDocEncoding() : GSimpleEncoding(sPDFDocDescription)
{
    GBuffer name;
    // The table ends at a row with a null name; rows whose PDFDoc code is 0 are skipped.
    for (const GEncodingData::LatinCharSetRow* row = GEncodingData::cLatinCharSet; row->mName; ++row)
        if (row->mPDFDoc) {
            name.SetFromStatic(row->mName);
            AddMapping(row->mPDFDoc, name);
        }
    // Adds the Unicode side; a zero entry means no mapping. The counter is wider than a byte, as
    // an unsigned char would wrap before reaching 256.
    for (int32_t c = 0; c < 256; ++c)
        if (const uint16_t u = GEncodingData::cPDFDocToUnicode[c])
            AddMapping(static_cast<unsigned char>(c), static_cast<unsigned short>(u));
}
