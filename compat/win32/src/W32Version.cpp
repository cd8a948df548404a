// Version resources read straight from a PE file: the resource directory (type 16, its first
// name, its first language) found through the section table, every offset and length checked
// against the file, and the VS_VERSIONINFO tree walked by key.
#include "W32Internal.h"

#include <winver.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr DWORD cVersionType = 16;  // RT_VERSION
// Index of the resource table among the optional header's data directories, which take 8 bytes
// each.
constexpr DWORD cResourceDirectory = 2;
// Set in a directory entry whose offset leads to another directory; clear when it leads to a data
// entry.
constexpr DWORD cSubdirectoryBit = 0x80000000u;
/// A version resource is a few kilobytes; anything far larger is no version resource.
constexpr DWORD cMaxResourceSize = 1u << 20;

/// A host file read at checked offsets.
class FileReader
{
public:
    // After a failed open nothing else is called, so errno still holds the reason when
    // ReadVersionResource reports it. If fstat fails the size stays 0, and every read of one byte
    // or more is refused.
    explicit FileReader(const std::string& host) : mFd(::open(host.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat info;
        if (mFd >= 0 && ::fstat(mFd, &info) == 0) mSize = uint64_t(info.st_size);
    }
    ~FileReader()
    {
        if (mFd >= 0) ::close(mFd);
    }
    // A copy would close the same descriptor a second time.
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    bool Read(uint64_t offset, void* out, size_t length) const
    {
        // The offset is tested first so that the subtraction cannot wrap. In a file of 100 bytes,
        // reading 20 at offset 90 is refused because only 10 remain.
        if (offset > mSize || length > mSize - offset) return false;
        return ::pread(mFd, out, length, off_t(offset)) == ssize_t(length);
    }
    // Takes the bytes as they lie in the file, so it suits plain integers on a little-endian host,
    // the byte order of PE files.
    template <class T> bool Value(uint64_t offset, T& value) const { return Read(offset, &value, sizeof value); }

private:
    int mFd = -1;
    uint64_t mSize = 0;
};

struct Section
{
    DWORD virtualAddress, virtualSize, rawSize, rawOffset;
};

// Turns an address in the loaded image into a position in the file. With a section at address
// 0x2000 stored at 0x600, address 0x2010 becomes 0x610.
bool FileOffset(const std::vector<Section>& sections, DWORD rva, uint64_t& offset)
{
    for (const Section& section : sections) {
        const DWORD extent = section.virtualSize > section.rawSize ? section.virtualSize : section.rawSize;
        if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) {
            // The address lies in the section, but past the bytes stored for it; that part exists
            // only in memory, so there is nothing to read.
            if (rva - section.virtualAddress >= section.rawSize) return false;
            offset = uint64_t(section.rawOffset) + (rva - section.virtualAddress);
            return true;
        }
    }
    return false;
}

/// The entry of a resource directory: with `id` the entry of that number, else the first one.
bool DirectoryEntry(const FileReader& file, uint64_t resources, DWORD directory, const DWORD* id, DWORD& target)
{
    // A directory has a 16-byte header that ends with the two counts, followed by 8-byte entries,
    // the named ones before the numbered ones.
    WORD named = 0, numbered = 0;
    if (!file.Value(resources + directory + 12, named) || !file.Value(resources + directory + 14, numbered))
        return false;
    for (DWORD i = 0; i < DWORD(named) + numbered; ++i) {
        DWORD name = 0, data = 0;
        const uint64_t entry = resources + directory + 16 + 8 * uint64_t(i);
        if (!file.Value(entry, name) || !file.Value(entry + 4, data)) return false;
        // When an id is sought, the first `named` entries are passed over, since their first field
        // refers to a string and not to a number.
        if (id && (i < named || name != *id)) continue;
        target = data;
        return true;
    }
    return false;
}

/// The bytes of the file's version resource; false with the last error set.
bool ReadVersionResource(LPCWSTR fileName, std::vector<BYTE>& resource)
{
    w32::ResolvedPath path;
    if (!fileName || !w32::ResolvePath(fileName, path)) return false;
    if (!path.exists) {
        SetLastError(w32::MissingPathError(path));
        return false;
    }
    const FileReader file(path.host);
    if (!file.IsOpen()) {
        w32::SetLastErrorFromErrno();
        return false;
    }
    // No resources at all (no PE file either) is 1812; resources without a version 1813.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    WORD magic = 0;
    DWORD header = 0, signature = 0;
    // The tests run left to right, each using what the one before has read: "MZ", the position of
    // the new header at 0x3C, then "PE" and two zero bytes.
    if (!file.Value(0, magic) || magic != 0x5A4D || !file.Value(0x3C, header) || !file.Value(header, signature) ||
        signature != 0x00004550)
        return false;
    WORD sectionCount = 0, optionalSize = 0, optionalMagic = 0;
    const uint64_t coff = uint64_t(header) + 4;
    if (!file.Value(coff + 2, sectionCount) || !file.Value(coff + 16, optionalSize)) return false;
    const uint64_t optional = coff + 20;
    if (!file.Value(optional, optionalMagic)) return false;
    // The directories start 112 bytes into a 64-bit optional header and 96 into a 32-bit one, with
    // their count in the four bytes before. Any other magic is rejected in the next test.
    const uint64_t directories = optional + (optionalMagic == 0x20B ? 112 : 96);
    DWORD directoryCount = 0, resourceRva = 0;
    if ((optionalMagic != 0x10B && optionalMagic != 0x20B) ||
        !file.Value(directories - 4, directoryCount) || directoryCount <= cResourceDirectory ||
        directories + 8 * cResourceDirectory + 8 > optional + optionalSize ||
        !file.Value(directories + 8 * cResourceDirectory, resourceRva) || resourceRva == 0)
        return false;

    std::vector<Section> sections;
    for (WORD i = 0; i < sectionCount; ++i) {
        // Section headers take 40 bytes each and begin where the optional header ends by its
        // stated size, not by an assumed one.
        const uint64_t at = optional + optionalSize + 40 * uint64_t(i);
        Section section;
        if (!file.Value(at + 8, section.virtualSize) || !file.Value(at + 12, section.virtualAddress) ||
            !file.Value(at + 16, section.rawSize) || !file.Value(at + 20, section.rawOffset))
            return false;
        sections.push_back(section);
    }
    uint64_t resources = 0;
    if (!FileOffset(sections, resourceRva, resources)) return false;
    // The error is set ahead of the steps it covers, so each failure below can simply return
    // false.
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);

    // Type, then name, then language: each a subdirectory but the last.
    const DWORD type = cVersionType;
    DWORD entry = 0;
    if (!DirectoryEntry(file, resources, 0, &type, entry) || !(entry & cSubdirectoryBit)) return false;
    // The offset is passed by value, so `entry` can serve as both the directory to search and the
    // result.
    if (!DirectoryEntry(file, resources, entry & ~cSubdirectoryBit, nullptr, entry) || !(entry & cSubdirectoryBit))
        return false;
    if (!DirectoryEntry(file, resources, entry & ~cSubdirectoryBit, nullptr, entry) || (entry & cSubdirectoryBit))
        return false;
    DWORD dataRva = 0, dataSize = 0;
    uint64_t data = 0;
    // Directory offsets count from the start of the resources, but the data entry holds an image
    // address, which has to go through the sections again. The size is limited before the buffer
    // is allocated to match.
    if (!file.Value(resources + entry, dataRva) || !file.Value(resources + entry + 4, dataSize) ||
        dataSize == 0 || dataSize > cMaxResourceSize || !FileOffset(sections, dataRva, data))
        return false;
    resource.resize(dataSize);
    if (!file.Read(data, resource.data(), dataSize)) return false;
    SetLastError(ERROR_SUCCESS);
    return true;
}

/// One node of the version tree: its key, its value and where its children lie.
struct Node
{
    // The pointers lead into the block given to ReadNode and own nothing; a Node is valid only
    // while that block is.
    const BYTE* start = nullptr;
    WORD length = 0;
    const BYTE* value = nullptr;
    UINT valueLength = 0;  // characters for text, bytes otherwise
    const BYTE* children = nullptr;
    std::u16string key;
};

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
size_t Align4(size_t offset) { return (offset + 3) & ~size_t(3); }

/// The node at `offset` of the block, inside `limit` bytes from the block's start.
bool ReadNode(const BYTE* block, size_t offset, size_t limit, Node& node)
{
    if (offset + 6 > limit) return false;
    WORD length, valueLength, type;
    std::memcpy(&length, block + offset, 2);
    std::memcpy(&valueLength, block + offset + 2, 2);
    std::memcpy(&type, block + offset + 4, 2);
    // A node shorter than its own 6-byte header is refused. This also guarantees that the walk
    // over siblings in VerQueryValueW moves forward at every step.
    if (length < 6 || offset + length > limit) return false;
    const size_t end = offset + length;
    size_t at = offset + 6;
    node.key.clear();
    for (;; at += 2) {
        if (at + 2 > end) return false;
        char16_t unit;
        std::memcpy(&unit, block + at, 2);
        if (!unit) break;
        node.key += unit;
    }
    at = Align4(at + 2);
    // For text (type 1) the length counts 16-bit characters, so 5 means 10 bytes; otherwise it
    // counts bytes.
    const size_t valueBytes = type == 1 ? size_t(valueLength) * 2 : valueLength;
    if (at > end || valueBytes > end - at) return false;
    node.start = block + offset;
    node.length = length;
    node.value = block + at;
    node.valueLength = valueLength;
    // Without children this may lie at or past the end of the node, so it must be compared with
    // the node's end before use.
    node.children = block + Align4(at + valueBytes);
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle) *handle = 0;
    std::vector<BYTE> resource;
    // Reads the whole resource just to learn its size, so the failures and error codes are those
    // of GetFileVersionInfoW.
    if (!ReadVersionResource(fileName, resource)) return 0;
    return DWORD(resource.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data)
{
    std::vector<BYTE> resource;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ReadVersionResource(fileName, resource)) return FALSE;
    // A shorter buffer receives only the beginning of the resource, and the call still succeeds.
    std::memcpy(data, resource.data(), length < resource.size() ? length : resource.size());
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BYTE* bytes = static_cast<const BYTE*>(block);
    // No size is passed in, so the root's own length field bounds the whole walk; the caller's
    // block must really hold that many bytes.
    WORD total;
    std::memcpy(&total, bytes, 2);
    Node node;
    if (!ReadNode(bytes, 0, total, node)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    const std::u16string path = subBlock;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string key = path.substr(start, end - start);
        start = end + 1;
        // Leading, doubled and trailing backslashes yield empty keys, which are skipped. The path
        // "\" therefore stays at the root and returns its value.
        if (key.empty()) continue;
        const size_t nodeEnd = size_t(node.start - bytes) + node.length;
        bool found = false;
        for (size_t at = size_t(node.children - bytes); at < nodeEnd;) {
            Node child;
            // A malformed child ends the search at this level, since without its length the next
            // sibling cannot be located; the key then counts as not found.
            if (!ReadNode(bytes, at, nodeEnd, child)) break;
            if (w32::EqualNoCase(child.key, key)) {
                node = child;
                found = true;
                break;
            }
            // Siblings start on multiples of four from the start of the block: a child at 40 with
            // length 21 is followed by one at 64.
            at = Align4(at + child.length);
        }
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
    }
    // A node that exists but carries no value is an error too. Otherwise the result points into
    // the caller's block and is not a copy.
    if (node.valueLength == 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return FALSE;
    }
    *buffer = const_cast<BYTE*>(node.value);
    *length = node.valueLength;
    return TRUE;
}
