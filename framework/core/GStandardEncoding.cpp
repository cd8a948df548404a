// framework/core/GStandardEncoding.cpp - the standard Latin encoding of PDF fonts.
#include "GStandardEncoding.h"

#include "GDict.h"
#include "GUnicodeEncoding.h"
#include "data/GEncodingData.h"

GSharedObject<GStandardEncoding> GStandardEncoding::sStandardEncoding;
const GBuffer GStandardEncoding::sStandardDescription("StandardEncoding");

GStandardEncoding::GStandardEncoding() : GSimpleEncoding(sStandardDescription)
{
    // Filled in two steps: the first pass collects the names of the standard rows as keys, so that
    // one FindCharCodes call serves them together.
    GDict<GBuffer, GCharCode> characters;
    GBuffer name;
    for (const GEncodingData::LatinCharSetRow* row = GEncodingData::cLatinCharSet; row->mName; ++row)
        if (row->mStandard) {
            name.SetFromStatic(row->mName);
            characters.Put(name, GCharCode());
        }
    GUnicodeEncoding::FindCharCodes(characters);
    // The same filter as the first pass, so each name looked up here was put there. The pointer is
    // dereferenced unchecked, so both conditions must stay alike.
    for (const GEncodingData::LatinCharSetRow* row = GEncodingData::cLatinCharSet; row->mName; ++row)
        if (row->mStandard) {
            name.SetFromStatic(row->mName);
            AddMapping(row->mStandard, name, *characters.GetValuePtr(name), false);
        }
}
