// framework/core/GStandardEncoding.cpp - the standard Latin encoding of PDF fonts.
#include "GStandardEncoding.h"

#include "GUnicodeEncoding.h"
#include "data/GEncodingData.h"

GSharedObject<GStandardEncoding> GStandardEncoding::sStandardEncoding;
const GBuffer GStandardEncoding::sStandardDescription("StandardEncoding");

GStandardEncoding::GStandardEncoding() : GSimpleEncoding(sStandardDescription)
{
    const GUnicodeEncoding* unicode = GUnicodeEncoding::GetInstance();
    GBuffer name;
    GCharCode character;
    for (const GEncodingData::LatinCharSetRow* row = GEncodingData::cLatinCharSet; row->mName; ++row)
        if (row->mStandard) {
            name.SetFromStatic(row->mName);
            unicode->GetCharCode(name, character);
            AddMapping(row->mStandard, name, character, false);
        }
}
