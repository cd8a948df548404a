// Feeds arbitrary bytes to the string-file reader. A file is outside data: whatever it holds,
// the reader ends, storing records or throwing a data error (2452 no text, 2453 unexpected end),
// never crashing or hanging; every record stored is found in the pool afterwards.
#include "../../../core/tests/GBuiltInEncodings.h"
#include "GASCIIEncoding.h"
#include "GException.h"
#include "GMacRomanEncoding.h"
#include "GMessageIDs.h"
#include "GMemoryInStream.h"
#include "GPDFDocEncoding.h"
#include "GStringFileReader.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

/// Stores like the pool's reader, and notes each record to look it up afterwards.
class GCheckingReader : public GStringFileReader
{
public:
    GCheckingReader() : GStringFileReader(GPathName()) {}
    void Parse(const GBuffer& bytes)
    {
        GMemoryInStream source(bytes);
        ParseStream(source);
    }

    struct Record
    {
        GString language;
        int32_t id;
        GString text;
    };
    std::vector<Record> mRecords;

protected:
    void AddString(int32_t id, const GString& text) override
    {
        GStringFileReader::AddString(id, text);
        mRecords.push_back(Record{GetLanguageID(), id, text});
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartBuiltInEncodings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GStringPool::Initialize();
    GCheckingReader reader;
    try {
        reader.Parse(GBuffer(data, static_cast<int32_t>(size)));
    } catch (const GException& e) {
        // Invalid data (a record's own, with its text) and an unexpected end are the reader's.
        if (e.GetExceptionID() != GMessageID::cInvalidDataToDecode && e.GetExceptionID() != GMessageID::cUnexpectedEndOfData)
            throw;
    }
    // The last record of an ID in a language is what its table holds.
    for (size_t i = reader.mRecords.size(); i-- > 0;) {
        const GCheckingReader::Record& record = reader.mRecords[i];
        bool later = false;
        for (size_t j = i + 1; j < reader.mRecords.size() && !later; ++j)
            later = reader.mRecords[j].id == record.id && reader.mRecords[j].language == record.language;
        if (later) continue;
        const GString* stored = GStringPool::GetTable(record.language).FindStringForID(record.id);
        Check(stored && *stored == record.text);
    }
    GStringPool::Finalize();
    return 0;
}
