/*
 * Turns text into identifiers that can be built into kernel object names. The constructors that
 * take text all end in CheckAndInitialize, which stores it only after each character has passed.
 * The numbered identifiers live in one heap table shared by the static methods, so Initialize must
 * run before GetSpecialID finds anything and Finalize ends that.
 */
#include "GShMemID.h"

#include "GDict.h"
#include "GException.h"
#include "GIPPrefix.h"
#include "GMessageIDs.h"
#include "GString.h"
#include "win32/PWin32IPMutexImp.h"

#include <cstring>

namespace {

/// The special identifiers; null outside Initialize/Finalize.
GDict<int32_t, GShMemID>* sSpecialIDs = nullptr;

const GShMemID cEmptyID;

bool IsIdentifierCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

const int32_t GShMemID::cMaxLength =
    PWin32IPMutexImp::GetMaxIDSize() - static_cast<int32_t>(std::strlen(GIPPrefix::GetPrefix(GIPPrefix::cMutexKind)));

GShMemID::GShMemID(const char* text)
{
    CheckAndInitialize(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

GShMemID::GShMemID(const GBuffer& text)
{
    CheckAndInitialize(reinterpret_cast<const char*>(text.GetPtr()), text.GetLength());
}

GShMemID::GShMemID(const GString& text)
{
    // Only ASCII survives a round trip through the ASCII encoding unchanged.
    GBuffer ascii;
    ascii.SetLength(text.GetLength());
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const GUniChar c = text[i];
        // Must come before the narrowing cast: U+0141 would shrink to 0x41, an 'A', and pass the
        // character check.
        if (c >= 0x80) throw GSimpleException(GMessageID::cInvalidSharedMemoryID);
        ascii[i] = static_cast<unsigned char>(c);
    }
    CheckAndInitialize(reinterpret_cast<const char*>(ascii.GetPtr()), ascii.GetLength());
}

GShMemID& GShMemID::operator+=(const GShMemID& other)
{
    // Two valid texts joined are valid, so nothing is checked again; the sum may still exceed
    // cMaxLength.
    mText += other.mText;
    return *this;
}

GShMemID operator+(const GShMemID& a, const GShMemID& b)
{
    GShMemID joined(a);
    joined += b;
    return joined;
}

void GShMemID::CheckAndInitialize(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (!IsIdentifierCharacter(static_cast<unsigned char>(text[i])))
            throw GSimpleException(GMessageID::cInvalidSharedMemoryID);
    mText = GBuffer(reinterpret_cast<const unsigned char*>(text), length);
}

void GShMemID::Initialize()
{
    if (!sSpecialIDs) sSpecialIDs = new GDict<int32_t, GShMemID>;
    sSpecialIDs->RemoveAll();
    sSpecialIDs->Put(1, GShMemID("P"));
    sSpecialIDs->Put(2, GShMemID("G"));
    sSpecialIDs->Put(3, GShMemID("M"));
    sSpecialIDs->Put(101, GShMemID("MQ"));
    sSpecialIDs->Put(102, GShMemID("PS"));
    // Reads the table while it is being filled, so number 2 must already be in: "G" + "IPC" gives
    // "GIPC", while an empty lookup would leave "IPC".
    sSpecialIDs->Put(201, GetSpecialID(2) + GShMemID("IPC"));
    sSpecialIDs->Put(202, GetSpecialID(2) + GShMemID("IPCTest"));
}

void GShMemID::Finalize()
{
    delete sSpecialIDs;
    sSpecialIDs = nullptr;
}

// The reference may point into the table, which Finalize deletes; copy the identifier to keep it
// longer.
const GShMemID& GShMemID::GetSpecialID(int32_t number)
{
    if (!sSpecialIDs) return cEmptyID;
    const GShMemID* id = sSpecialIDs->GetValuePtr(number);
    return id ? *id : cEmptyID;
}
