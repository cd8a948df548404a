// framework/platform/GShMemID.h - validated identifiers of shared-memory blocks and mutexes.
#ifndef FRAMEWORK_PLATFORM_GSHMEMID_H
#define FRAMEWORK_PLATFORM_GSHMEMID_H

#include "GBuffer.h"
#include "GTable.h"

#include <cstdint>

class GString;

/// ASCII text of letters, digits and '_', or empty. Every way of making one checks the text and
/// throws GSimpleException 40162 for any other character.
class GShMemID
{
public:
    /// The longest identifier that still fits a named mutex: the mutex's GetMaxIDSize minus
    /// the kind prefix "HarMtx", fixed when the module is loaded. Nothing enforces it.
    static const int32_t cMaxLength;

    GShMemID() = default;
    GShMemID(const char* text);
    GShMemID(const GBuffer& text);
    /// A text with non-ASCII characters throws 40162 before its characters are checked.
    GShMemID(const GString& text);
    GShMemID(const GShMemID& other) = default;
    GShMemID& operator=(const GShMemID& other) = default;
    ~GShMemID() = default;

    /// Appends the other identifier's text.
    GShMemID& operator+=(const GShMemID& other);

    operator const GBuffer&() const { return mText; }
    bool IsEmpty() const { return mText.IsEmpty(); }

    /// Builds the numbered special identifiers: 1 "P", 2 "G", 3 "M", 101 "MQ", 102 "PS",
    /// 201 "GIPC" and 202 "GIPCTest".
    static void Initialize();
    /// Empties the special table.
    static void Finalize();
    /// The special identifier of a number; empty for other numbers and outside
    /// Initialize/Finalize.
    static const GShMemID& GetSpecialID(int32_t number);

private:
    void CheckAndInitialize(const char* text, int32_t length);

    GBuffer mText;
};
G_DECLARE_RELOCATABLE(GShMemID);

/// The two texts joined with nothing between them.
GShMemID operator+(const GShMemID& a, const GShMemID& b);

#endif // FRAMEWORK_PLATFORM_GSHMEMID_H
