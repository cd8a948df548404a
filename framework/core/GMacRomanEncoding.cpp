// framework/core/GMacRomanEncoding.cpp - the MacRoman encoding of PDF fonts.
#include "GMacRomanEncoding.h"

#include "data/GEncodingData.h"

GSharedObject<GMacRomanEncoding> GMacRomanEncoding::sMacRomanEncoding;
const GBuffer GMacRomanEncoding::sMacRomanDescription("MacRomanEncoding");

GMacRomanEncoding::GMacRomanEncoding() : GSimpleEncoding(sMacRomanDescription)
{
    // Names first: the first code given a name keeps it, so "space" finds 0x20 and not 0xCA.
    GBuffer name;
    for (const GEncodingData::LatinCharSetRow* row = GEncodingData::cLatinCharSet; row->mName; ++row)
        if (row->mMacRoman) {
            name.SetFromStatic(row->mName);
            AddMapping(row->mMacRoman, name);
        }
    for (int32_t c = 0; c < 256; ++c)
        if (const uint16_t u = GEncodingData::cMacRomanToUnicode[c])
            AddMapping(static_cast<unsigned char>(c), static_cast<unsigned short>(u));
}
