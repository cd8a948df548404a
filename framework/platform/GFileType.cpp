/*
 * Keeps the table of known file types and finds entries by extension, creator and type codes,
 * descriptor or user ID. Initialize fills the table from the built-in rows, and Register is the
 * single way in for later additions. Lookups by extension or by a pair of codes register a new
 * type on a miss, while the other lookups return null. The table owns its types, so the pointers
 * handed out last until Finalize.
 */
#include "GFileType.h"

#include "GASCIIEncoding.h"
#include "GStringLookup.h"
#include "GStringSupport.h"
#include "GUTF8Encoding.h"

GFileTypeImp* GFileType::sImp = nullptr;
const GFileType* GFileType::sDefault = nullptr;
// Owns the types; the extension index and sDefault only borrow pointers to them.
GTable<GFileType*> GFileType::sTypes;
GDict<GBuffer, GFileType*> GFileType::sExtensionIndex;
bool GFileType::sBuiltInsRegistered = false;

namespace {

// Stands for a code that is not known, and acts as a wildcard in CodesMatch.
const char* const cUnknownCode = "????";

const GStringPoolDataStruct cFileTypeStrings[] = {
    {7000, "PDF Files"},
    {7001, "Job Profile"},
    {7002, "Output Profile"},
    {7003, "Action List"},
    {7004, "Job Template"},
    {7005, "ICC Profile"},
    {7006, "Temporary File"},
    {7007, "Text Document"},
    {7008, "PostScript Document"},
    {7009, "QuarkXPress PDF Export Options"},
    {7010, "Adobe PDF Settings"},
    {7011, "QuarkXPress Print Styles"},
    {7012, "InDesign PDF Styles"},
    {7013, "InDesign Printer Styles"},
    {7014, "Queue"},
    {7015, "PostScript Printer Definition"},
    {7016, "Executable Files"},
    {7017, "Settings File"},
    {7018, "Colour Library"},
    {7019, "Adobe Print Settings"},
    {7020, "Variable Set"},
    {7022, "Curve"},
    {7023, "XML File"},
    {7024, "QuarkXPress PDF Output Style"},
    {7025, "QuarkXPress PS Output Style"},
    {7026, "Keyboard Shortcuts"},
    {7027, "Page Template"},
    {7028, "Marks Profile"},
    {7029, "Separation Profile"},
    {7200, "Undefined"},
    {7201, "Not Implemented"},
    {7202, "Empty"},
    {7203, "Portable Document Format (PDF)"},
    {7204, "PostScript"},
    {7205, "Extended PostScript"},
    {7206, "JPG"},
    {7207, "GIF"},
    {7208, "TIFF"},
    {7209, "Bitmap"},
    {7210, "CMap"},
    {7211, "MMType1"},
    {7212, "WinType1"},
    {7213, "PS Type1"},
    {7214, "OpenType CFF"},
    {7215, "TrueType"},
    {7216, "OpenType CFF TrueType"},
    {7217, "TrueType Collection"},
    {7218, "Type1 Mac SFNT"},
    {7219, "TrueType Mac"},
    {7220, "Mac Resource Fork"},
    {7221, "ICC Profile"},
    {7222, "FontMetrics"},
    {7228, "Colour Conversion Profile"},
    {7229, "Spot Colour Library"},
    {7230, "Queue Template"},
    {7231, "Comma Separated Values"},
    {7232, "Adobe Color Table"},
    {7233, "Adobe Photoshop Swatch"},
    {7234, "Adobe Swatch Exchange"},
    {7235, "Action Set"},
    {7236, "Export Settings"},
    {7237, "Variable Set Text"},
    {7238, "Shortcut Exchange"},
    {7239, "Curve Exchange"},
};

struct BuiltInType
{
    // An identifier of its own, not a position: user ID 10 is registered after 21.
    int32_t mUserID;
    int32_t mDescriptorID;
    const char* mExtension;
    const char* mCreator;
    const char* mType;
};

// In registration order. The first registration of an extension wins its lookup, and the
// lookups by codes scan in this order: the framework's own document kinds use extensions and
// type codes no other row has, and the one with the type "????" comes after every row a
// wildcard lookup must find.
const BuiltInType cBuiltInTypes[] = {
    {1, 7000, "pdf", "CARO", "PDF "},
    {2, 7001, "hjp", "HRBX", "HJPr"},
    {3, 7002, "hop", "HRBX", "HOPr"},
    {4, 7003, "hal", "HRBX", "HAct"},
    {5, 7004, "hjt", "HRBX", "HTpl"},
    {6, 7005, "icc", "sync", "prof"},
    {7, 7005, "icm", "sync", "prof"},
    {8, 7005, "pf", "KCMM", "prof"},
    {9, 7006, "tmp", "????", "TEXT"},
    {12, 7010, "joboptions", "DSTL", "JOpt"},
    {14, 7007, "txt", "????", "TEXT"},
    {15, 7008, "ps", "LMAN", "TEXT"},
    {16, 7009, "qpo", "LMAN", "XQPO"},
    {17, 7011, "qpj", "XPR3", "XQPJ"},
    {18, 7012, "pdfs", "LMAN", "TEXT"},
    {19, 7013, "prst", "LMAN", "TEXT"},
    {20, 7017, "hst", "HRBX", "HSet"},
    {21, 7015, "ppd", "ALD5", "TEXT"},
    {10, 7016, "exe", "????", "APPL"},
    {13, 7014, "hqu", "HRBQ", "HQue"},
    {22, 7018, "hcl", "HRBX", "HCLb"},
    {23, 7019, "printsettings", "????", "????"},
    {24, 7020, "hvs", "HRBX", "HVSt"},
    {25, 7022, "hcv", "HRBX", "HCrv"},
    {26, 7023, "xml", "????", "????"},
    {27, 7024, "xml", "XPR3", "XML "},
    {28, 7025, "xml", "XPR3", "XML "},
    {29, 7026, "hsk", "HRBX", "HSKy"},
    {30, 7027, "hpt", "HRBX", "HPTp"},
    {31, 7028, "hmp", "HRBX", "HMPr"},
    {32, 7029, "hsp", "HRBS", "HSPr"},
    {33, 7228, "hcp", "HRBX", "HCPr"},
    {34, 7229, "hsl", "HRBL", "HSpL"},
    {35, 7230, "hqt", "HRBX", "HQTp"},
    {36, 7231, "csv", "????", "TEXT"},
    {37, 7232, "act", "8BIM", "8BCT"},
    {38, 7233, "aco", "8BIM", "8BCO"},
    {39, 7234, "ase", "ART5", "ASE "},
    {40, 7235, "has", "HRBX", "HAcS"},
    {41, 7236, "hes", "HRBE", "HExS"},
    {43, 7235, "hax", "HRBX", "HAcX"},
    {42, 7237, "hvt", "????", "TEXT"},
    {44, 7238, "hsx", "????", "HShX"},
    {45, 7239, "hcx", "HRBX", "????"},
};

// Puts the most significant byte first, whatever the machine's byte order: 0x50444620 becomes "PDF
// ".
GBuffer CodeBytes(uint32_t code)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(code >> 24), static_cast<unsigned char>(code >> 16),
                                    static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    return GBuffer(bytes, 4);
}

// The reverse of CodeBytes. A short code is filled up with zero bytes at the low end, so "AB"
// gives 0x41420000, and bytes after the fourth are ignored.
uint32_t CodeNumber(const GBuffer& code)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < 4; ++i) value = (value << 8) | (i < code.GetLength() ? code[i] : 0u);
    return value;
}

bool IsUnknown(const GBuffer& code)
{
    return code == GBuffer(cUnknownCode);
}

bool CodesMatch(const GBuffer& given, const GBuffer& own)
{
    return IsUnknown(given) || IsUnknown(own) || given == own;
}

} // namespace

GFileType::GFileType(const GFileType& other)
{
    Set(other);
}

GFileType& GFileType::operator=(const GFileType& other)
{
    if (this != &other) Set(other);
    return *this;
}

GFileType::~GFileType() = default;

GFileType::GFileType(int32_t descriptorID, const GString& extension, const GBuffer& creator, const GBuffer& type,
                     int32_t userID)
    : mDescriptorID(descriptorID), mExtension(extension), mCreator(creator), mType(type), mUserID(userID)
{
}

GFileType::GFileType(const GString& descriptor, const GString& extension, const GBuffer& creator,
                     const GBuffer& type, int32_t userID)
    : mDescriptor(descriptor), mExtension(extension), mCreator(creator), mType(type), mUserID(userID)
{
}

GFileType::GFileType(const GString& extension)
    : mExtension(extension), mCreator(cUnknownCode), mType(cUnknownCode)
{
    // Without a platform implementation, or when it finds nothing, mDescriptor is left as it was.
    // The local string keeps output from a failed call out of the member.
    GString descriptor;
    if (sImp && sImp->GetDescriptorFromExtension(extension, descriptor)) mDescriptor = descriptor;
}

GFileType::GFileType(const GBuffer& creator, const GBuffer& type, const GString& extension)
    : mExtension(extension), mCreator(creator), mType(type)
{
    GString descriptor;
    if (sImp && sImp->GetDescriptorFromCreatorAndType(CodeNumber(creator), CodeNumber(type), descriptor))
        mDescriptor = descriptor;
}

// Shared by the copy constructor and the assignment, so a field missing here would be lost in
// both.
void GFileType::Set(const GFileType& other)
{
    mDescriptorID = other.mDescriptorID;
    mDescriptor = other.mDescriptor;
    mExtension = other.mExtension;
    mCreator = other.mCreator;
    mType = other.mType;
    mUserID = other.mUserID;
}

// Has to run before the first lookup by extension or codes. A miss registers a type of its own,
// and an early request for "pdf" would then hold that extension in the index ahead of the built-in
// row.
void GFileType::Initialize()
{
    GStringLookup::AddStringData(GBuffer("enUS"), "WinAnsiEncoding", cFileTypeStrings,
                                 static_cast<int32_t>(sizeof cFileTypeStrings / sizeof cFileTypeStrings[0]));
    // A second start without a shut-down between must not register every row again.
    if (sBuiltInsRegistered) return;
    sBuiltInsRegistered = true;
    for (const BuiltInType& row : cBuiltInTypes)
        AddFileType(row.mDescriptorID, GString(row.mExtension, GASCIIEncoding::GetInstance(), false),
                    GBuffer(row.mCreator), GBuffer(row.mType), row.mUserID);
}

// Invalidates every pointer the lookups have returned. The platform implementation stays set.
void GFileType::Finalize()
{
    sExtensionIndex.RemoveAll();
    // Going from the back removes the last entry each time, so the indexes still to be visited do
    // not shift.
    for (int32_t i = sTypes.GetCount() - 1; i >= 0; --i) {
        delete sTypes[i];
        sTypes.Remove(i);
    }
    // A default left behind would point at a deleted type.
    sDefault = nullptr;
    sBuiltInsRegistered = false;
}

// Takes ownership of imp. Passing the current object again must return early, or it would be
// deleted and then kept; null removes the implementation, and new types then get no descriptor
// from it.
void GFileType::SetFileTypeImp(GFileTypeImp* imp)
{
    if (imp == sImp) return;
    delete sImp;
    sImp = imp;
}

// Does not take ownership. Null brings back the fallback to the first registered type.
void GFileType::SetDefault(const GFileType* type)
{
    sDefault = type;
}

const GFileType* GFileType::GetDefault()
{
    if (sDefault) return sDefault;
    // After Initialize on an empty table this is the "pdf" row.
    return sTypes.IsEmpty() ? nullptr : sTypes[0];
}

void GFileType::AddFileType(int32_t descriptorID, const GString& extension, const GBuffer& creator,
                            const GBuffer& type, int32_t userID)
{
    Register(new GFileType(descriptorID, extension, creator, type, userID));
}

void GFileType::AddFileType(const GString& descriptor, const GString& extension, const GBuffer& creator,
                            const GBuffer& type, int32_t userID)
{
    Register(new GFileType(descriptor, extension, creator, type, userID));
}

// Ignores case through ExtensionKey. For "xml", which three rows share, the result is user ID 26,
// the first registered. An unknown extension is added to the table, so asking again returns the
// same object.
const GFileType* GFileType::GetFromExtension(const GString& extension)
{
    if (GFileType* const* found = sExtensionIndex.GetValuePtr(ExtensionKey(extension))) return *found;
    return Register(new GFileType(extension));
}

const GFileType* GFileType::GetFromCreatorAndType(const GBuffer& creator, const GBuffer& type,
                                                  const GString& extension)
{
    const bool anyExtension = extension.IsEmpty();
    for (int32_t i = 0; i < sTypes.GetCount(); ++i) {
        const GFileType* t = sTypes[i];
        if (t->mCreator == creator && t->mType == type && (anyExtension || t->mExtension == extension)) return t;
    }
    for (int32_t i = 0; i < sTypes.GetCount(); ++i) {
        const GFileType* t = sTypes[i];
        if (CodesMatch(creator, t->mCreator) && CodesMatch(type, t->mType) &&
            !(IsUnknown(t->mCreator) && IsUnknown(t->mType)) && (anyExtension || t->mExtension == extension))
            return t;
    }
    return Register(new GFileType(creator, type, extension));
}

const GFileType* GFileType::GetFromCreatorAndType(uint32_t creator, uint32_t type, const GString& extension)
{
    return GetFromCreatorAndType(CodeBytes(creator), CodeBytes(type), extension);
}

// Compares exactly, with no wildcards, and the earliest registration wins: "HRBX" gives user ID 2,
// although many rows share that creator.
const GFileType* GFileType::GetFromCreator(const GBuffer& creator)
{
    for (int32_t i = 0; i < sTypes.GetCount(); ++i)
        if (sTypes[i]->mCreator == creator) return sTypes[i];
    return nullptr;
}

// Also exact and first come, first served: "TEXT" gives the "tmp" row.
const GFileType* GFileType::GetFromType(const GBuffer& type)
{
    for (int32_t i = 0; i < sTypes.GetCount(); ++i)
        if (sTypes[i]->mType == type) return sTypes[i];
    return nullptr;
}

const GFileType* GFileType::GetFromDescriptor(const GString& descriptor)
{
    // Compares the resolved text, so types with a descriptor ID and types with a literal
    // descriptor are both found. Where rows share a descriptor, as "icc", "icm" and "pf" do, the
    // first is returned.
    for (int32_t i = 0; i < sTypes.GetCount(); ++i)
        if (sTypes[i]->GetDescriptor() == descriptor) return sTypes[i];
    return nullptr;
}

const GFileType* GFileType::GetFromUserID(int32_t userID)
{
    for (int32_t i = 0; i < sTypes.GetCount(); ++i)
        if (sTypes[i]->mUserID == userID) return sTypes[i];
    return nullptr;
}

const GString& GFileType::GetDescriptor() const
{
    // -1 means the descriptor is held as literal text; any other ID is looked up among the
    // registered strings.
    return mDescriptorID == -1 ? mDescriptor : GStringLookup::GetString(mDescriptorID);
}

// Packs the code with its first byte highest: "CARO" gives 0x4341524F.
uint32_t GFileType::GetMacCreator() const
{
    return CodeNumber(mCreator);
}

uint32_t GFileType::GetMacType() const
{
    return CodeNumber(mType);
}

// Takes ownership of the type. The table stores pointers, so its growth does not move types
// already handed out.
const GFileType* GFileType::Register(GFileType* type)
{
    sTypes.Append(type);
    const GBuffer key = ExtensionKey(type->mExtension);
    // A later type with the same extension stays out of the index but remains in the table, where
    // the scans by codes or user ID still reach it, as with user IDs 27 and 28 for "xml".
    if (!sExtensionIndex.Find(key)) sExtensionIndex.Put(key, type);
    return type;
}

// Storing and searching must both use this key, or "PDF" and "pdf" would become separate entries.
GBuffer GFileType::ExtensionKey(const GString& extension)
{
    GString lower = extension;
    lower.ToLower();
    return lower.GetBuffer(GUTF8Encoding::GetInstance());
}

bool operator==(const GFileType& a, const GFileType& b)
{
    return a.mDescriptorID == b.mDescriptorID && a.mDescriptor == b.mDescriptor &&
           GStringSupport::IsEqualIgnoreCase(a.mExtension, b.mExtension) && a.mCreator == b.mCreator &&
           a.mType == b.mType && a.mUserID == b.mUserID;
}
