// framework/core/GMacExpertEncoding.cpp - the expert-set encoding of PDF fonts.
#include "GMacExpertEncoding.h"

#include "GUnicodeEncoding.h"
#include "data/GEncodingData.h"

GSharedObject<GMacExpertEncoding> GMacExpertEncoding::sMacExpertEncoding;
const GBuffer GMacExpertEncoding::sMacExpertDescription("MacExpertEncoding");

GMacExpertEncoding::GMacExpertEncoding() : GSimpleEncoding(sMacExpertDescription)
{
    const GUnicodeEncoding* unicode = GUnicodeEncoding::GetInstance();
    GBuffer name;
    GCharCode character;
    for (const GEncodingData::MacExpertRow* row = GEncodingData::cMacExpertCharSet; row->mName; ++row) {
        name.SetFromStatic(row->mName);
        unicode->GetCharCode(name, character);
        AddMapping(row->mCode, name, character, false);
    }
}
