// framework/core/tests/GMessageTestSupport.h - the encodings and a string pool for suites that
// render messages below the preferences layer.
#ifndef FRAMEWORK_CORE_TESTS_GMESSAGETESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GMESSAGETESTSUPPORT_H

#include "GBufferSupport.h"
#include "GEncodingTestSupport.h"
#include "GString.h"
#include "GStringLookup.h"
#include "GUTF8Encoding.h"
#include "GUnicodeEncoding.h"
#include "GWinAnsiEncoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

/// The string pool's look-ups as the pool answers them, without the pool (a layer above):
/// tables by language code, "enUS" and "Neutral" made at the start, the fall-back order
/// neutral, current, English. Built-in tables decode as WinAnsi, the encoding of every table of
/// the layers below the pool.
class GTestStringPool
{
public:
    static void Initialize()
    {
        Tables().clear();
        Tables()[u"enUS"];
        Tables()[u"Neutral"];
        Current() = u"enUS";
        static const GStringLookup::Hooks cHooks = {FindString, FindLanguageString, GetLanguage, AddStringData};
        GStringLookup::SetHooks(&cHooks);
    }
    static void Finalize()
    {
        GStringLookup::SetHooks(nullptr);
        Tables().clear();
    }

    /// Makes an empty table for the language when it has none.
    static void AddTable(const GString& language) { Tables()[Key(language)]; }
    /// Inserts or replaces a text of the language's table (made when missing).
    static void SetString(const GString& language, int32_t id, const GString& text) { Tables()[Key(language)][id] = text; }
    /// Makes the language current when it has a table, otherwise "enUS".
    static bool SetLanguage(const GString& language)
    {
        const bool has = Tables().count(Key(language)) != 0;
        Current() = has ? Key(language) : u"enUS";
        return has;
    }
    /// The number of texts of the language's table.
    static int32_t GetCount(const GString& language)
    {
        const auto table = Tables().find(Key(language));
        return table == Tables().end() ? 0 : static_cast<int32_t>(table->second.size());
    }

private:
    using GTableOfTexts = std::map<int32_t, GString>;

    static std::map<std::u16string, GTableOfTexts>& Tables()
    {
        static std::map<std::u16string, GTableOfTexts> sTables;
        return sTables;
    }
    static std::u16string& Current()
    {
        static std::u16string sCurrent;
        return sCurrent;
    }
    static std::u16string Key(const GString& language) { return ToUnits(language.GetBuffer(GUnicodeEncoding::GetInstance())); }
    static const GString* Find(const std::u16string& language, int32_t id)
    {
        const auto table = Tables().find(language);
        if (table == Tables().end()) return nullptr;
        const auto text = table->second.find(id);
        return text == table->second.end() ? nullptr : &text->second;
    }
    static const GString* FindString(int32_t id)
    {
        const GString* text = Find(u"Neutral", id);
        if (!text) text = Find(Current(), id);
        if (!text) text = Find(u"enUS", id);
        return text;
    }
    static const GString* FindLanguageString(const GString& language, int32_t id) { return Find(Key(language), id); }
    static void GetLanguage(GString& language)
    {
        language.Set(reinterpret_cast<const unsigned char*>(Current().data()), static_cast<int32_t>(2 * Current().size()),
                     GUnicodeEncoding::GetInstance(), true);
    }
    static void AddStringData(const GBuffer& language, const char* encodingName, const GStringPoolDataStruct* rows,
                              int32_t count, bool hex)
    {
        EXPECT_EQ(std::string(encodingName), "WinAnsiEncoding");
        EXPECT_FALSE(hex);
        GTableOfTexts& table = Tables()[Key(GString(language, GWinAnsiEncoding::GetInstance(), true))];
        int32_t id = -1;
        for (int32_t i = 0; i < count; ++i) {
            id = rows[i].mID == -1 ? id + 1 : rows[i].mID;
            GBuffer bytes(rows[i].mText);
            GBufferSupport::ASCIIPlatformLineEndings(bytes);
            table.emplace(id, GString(bytes, GWinAnsiEncoding::GetInstance(), true));  // a text already there stays
        }
    }
};

/// The encodings for the suite, and a fresh string pool with "enUS" current for each test.
class GMessageTestBase : public GEncodingTestBase
{
protected:
    void SetUp() override { GTestStringPool::Initialize(); }
    void TearDown() override
    {
        GTestStringPool::Finalize();
        GEncodingTestBase::TearDown();
    }
};

/// A text as UTF-8 bytes.
inline std::string Utf8(const GString& text) { return Text(text.GetBuffer(GUTF8Encoding::GetInstance())); }

/// A text in the WinAnsi encoding, as built-in tables hold theirs.
inline GString WinAnsi(const char* text) { return GString(text, GWinAnsiEncoding::GetInstance(), true); }

#endif // FRAMEWORK_CORE_TESTS_GMESSAGETESTSUPPORT_H
