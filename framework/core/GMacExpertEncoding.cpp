// framework/core/GMacExpertEncoding.cpp - the expert-set encoding of PDF fonts.
#include "GMacExpertEncoding.h"

#include "GDict.h"
#include "GUnicodeEncoding.h"
#include "data/GEncodingData.h"

// Builds the encoding in two passes over one table: the first collects glyph names, the second
// maps each row's code to the character looked up for its name.
GSharedObject<GMacExpertEncoding> GMacExpertEncoding::sMacExpertEncoding;
const GBuffer GMacExpertEncoding::sMacExpertDescription("MacExpertEncoding");

GMacExpertEncoding::GMacExpertEncoding() : GSimpleEncoding(sMacExpertDescription)
{
    GDict<GBuffer, GCharCode> characters;
    GBuffer name;
    for (const GEncodingData::MacExpertRow* row = GEncodingData::cMacExpertCharSet; row->mName; ++row) {
        name.SetFromStatic(row->mName);
        characters.Put(name, GCharCode());
    }
    // Looks up the whole batch at once, so it must come after the last Put and before the values
    // are read.
    GUnicodeEncoding::FindCharCodes(characters);
    for (const GEncodingData::MacExpertRow* row = GEncodingData::cMacExpertCharSet; row->mName; ++row) {
        name.SetFromStatic(row->mName);
        // Dereferenced without a null check because the first loop put this same name in as a key.
        AddMapping(row->mCode, name, *characters.GetValuePtr(name), false);
    }
}
