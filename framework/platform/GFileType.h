// framework/platform/GFileType.h - registered file types and their static registry.
#ifndef FRAMEWORK_PLATFORM_GFILETYPE_H
#define FRAMEWORK_PLATFORM_GFILETYPE_H

#include "GBuffer.h"
#include "GDict.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

/// The platform part of the registry: descriptions of types the registry does not know.
class GFileTypeImp
{
public:
    virtual ~GFileTypeImp() = default;

    /// Codes as numbers, the first character in the most significant byte. Fills `descriptor`
    /// and returns true when the platform describes the pair.
    virtual bool GetDescriptorFromCreatorAndType(uint32_t creator, uint32_t type, GString& descriptor) = 0;
    /// Fills `descriptor` and returns true when the platform describes the extension.
    virtual bool GetDescriptorFromExtension(const GString& extension, GString& descriptor) = 0;

protected:
    GFileTypeImp() = default;
    GFileTypeImp(const GFileTypeImp&) = default;
    GFileTypeImp& operator=(const GFileTypeImp&) = default;
};

/// A registered file type: a descriptor (a string ID, or a text when the ID is -1), an extension
/// without a dot, a Mac creator and type code of 4 bytes each ("????" when not given) and a
/// user ID (0 for types made on demand).
///
/// All types live in one static registry that owns them; a pointer handed out stays valid until
/// Finalize. The lookups by extension and by creator and type never fail: a type the registry
/// does not know is made with a descriptor from the platform part and registered. No lock: the
/// registry is filled and emptied on one thread, and callers serialise lookups.
class GFileType
{
public:
    GFileType(const GFileType& other);
    GFileType& operator=(const GFileType& other);
    ~GFileType();

    /// Registers the descriptor and stream-type texts with the string pool and, unless they are
    /// registered already, the built-in types.
    static void Initialize();
    /// Empties the registry, deleting its types, and forgets the default; the platform part
    /// stays installed.
    static void Finalize();

    /// Deletes the installed platform part and keeps this one (which may be null).
    static void SetFileTypeImp(GFileTypeImp* imp);
    /// Remembers the pointer; not owned.
    static void SetDefault(const GFileType* type);
    /// The type set by SetDefault, else the first registered one; null with an empty registry.
    static const GFileType* GetDefault();

    static void AddFileType(int32_t descriptorID, const GString& extension, const GBuffer& creator, const GBuffer& type,
                            int32_t userID);
    static void AddFileType(const GString& descriptor, const GString& extension, const GBuffer& creator,
                            const GBuffer& type, int32_t userID);

    /// The type registered first for the extension, ignoring case; a new type when there is none.
    static const GFileType* GetFromExtension(const GString& extension);
    /// The first type whose codes equal the given ones, else the first one that matches with
    /// "????" as a wildcard on either side (a type whose codes are both "????" never matches
    /// that way), else a new type. A non-empty extension must also be equal, case counting.
    static const GFileType* GetFromCreatorAndType(const GBuffer& creator, const GBuffer& type,
                                                  const GString& extension);
    static const GFileType* GetFromCreatorAndType(uint32_t creator, uint32_t type, const GString& extension);
    /// The first registered type with those creator (type) bytes, or null.
    static const GFileType* GetFromCreator(const GBuffer& creator);
    static const GFileType* GetFromType(const GBuffer& type);
    /// The first registered type whose GetDescriptor equals the text exactly, or null.
    static const GFileType* GetFromDescriptor(const GString& descriptor);
    static const GFileType* GetFromUserID(int32_t userID);

    /// The string pool's text of the ID in the current language, or the stored text when the
    /// ID is -1.
    const GString& GetDescriptor() const;
    void GetDescriptor(GString& descriptor) const { descriptor = GetDescriptor(); }
    const GString& GetExtension() const { return mExtension; }
    void GetExtension(GString& extension) const { extension = mExtension; }
    const GBuffer& GetCreator() const { return mCreator; }
    void GetCreator(GBuffer& creator) const { creator = mCreator; }
    const GBuffer& GetType() const { return mType; }
    void GetType(GBuffer& type) const { type = mType; }
    /// The code bytes read as a big-endian number.
    uint32_t GetMacCreator() const;
    uint32_t GetMacType() const;
    int32_t GetUserID() const { return mUserID; }

private:
    friend bool operator==(const GFileType& a, const GFileType& b);

    GFileType(int32_t descriptorID, const GString& extension, const GBuffer& creator, const GBuffer& type,
              int32_t userID);
    GFileType(const GString& descriptor, const GString& extension, const GBuffer& creator, const GBuffer& type,
              int32_t userID);
    /// A type made on demand for an extension: codes "????", descriptor from the platform part.
    explicit GFileType(const GString& extension);
    /// A type made on demand for a pair of codes, descriptor from the platform part.
    GFileType(const GBuffer& creator, const GBuffer& type, const GString& extension);

    void Set(const GFileType& other);

    /// Appends the type and indexes it under its extension unless that key is taken.
    static const GFileType* Register(GFileType* type);
    static GBuffer ExtensionKey(const GString& extension);

    int32_t mDescriptorID = -1;
    GString mDescriptor;
    GString mExtension;
    GBuffer mCreator;
    GBuffer mType;
    int32_t mUserID = 0;

    static GFileTypeImp* sImp;
    static const GFileType* sDefault;
    static GTable<GFileType*> sTypes;
    static GDict<GBuffer, GFileType*> sExtensionIndex;
    static bool sBuiltInsRegistered;
};

/// Equal descriptor IDs, descriptor texts, creators, types and user IDs, and extensions that
/// differ at most in case.
bool operator==(const GFileType& a, const GFileType& b);
inline bool operator!=(const GFileType& a, const GFileType& b) { return !(a == b); }

#endif // FRAMEWORK_PLATFORM_GFILETYPE_H
