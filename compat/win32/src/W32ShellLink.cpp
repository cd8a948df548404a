// The shell link object (IShellLinkW with IPersistFile) and its file format: a 76-byte header, a
// location record naming the target by drive path or by share, and the counted UTF-16 text fields,
// as the shell writes them, so that links made here open on Windows and links from Windows open
// here.
#include "W32Internal.h"

#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

// Keeps a shortcut's fields in memory and converts them to and from the binary link file. Setters
// change the fields and mark the object dirty; Save turns them into bytes with Encode, and Load
// fills them through Decode, which reads by way of the bounds-checked Reader. Encode and Decode
// mirror each other, so a change to the offsets, flags or field order in one must be made in the
// other. CreateShellLink makes the reference-counted object, and SHGetFileInfoW separately answers
// shell queries about a path from the file system.
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersist = {0x0000010C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellLinkW = {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID CLSID_ShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

constexpr uint32_t cHeaderSize = 0x4C;
// These bits say which optional parts follow the header. The parts carry no tags of their own, so
// a wrong bit makes a reader take one part for another.
constexpr uint32_t cHasIdList = 0x01, cHasLinkInfo = 0x02, cHasName = 0x04, cHasRelativePath = 0x08,
                   cHasWorkingDir = 0x10, cHasArguments = 0x20, cHasIconLocation = 0x40, cIsUnicode = 0x80;
constexpr uint32_t cVolumeAndLocalPath = 0x1, cNetworkAndSuffix = 0x2;
constexpr int cShowNormal = 1;

// Writes the low byte first whatever the host's byte order: 0x4C becomes 4C 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
// Patches a value into bytes that must already exist; it does not grow the buffer. Encode uses it
// for sizes and offsets known only after the data behind them is written.
void Set32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}
void PutFileTime(std::vector<uint8_t>& out, const FILETIME& time)
{
    Put32(out, time.dwLowDateTime);
    Put32(out, time.dwHighDateTime);
}
// The terminator is for the texts of the location record, which are found by offset. The counted
// text fields have none and are not written through here.
void PutWide(std::vector<uint8_t>& out, const std::u16string& text)
{
    for (char16_t c : text) Put16(out, c);
    Put16(out, 0);
}

// Converts in two calls, the first only to measure. The length is passed explicitly, so the result
// holds no terminator, and empty text returns early because the conversion call rejects a length
// of zero. A failed conversion gives an empty string.
std::string Ansi(const std::u16string& text)
{
    if (text.empty()) return std::string();
    const int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), &out[0], length, nullptr, nullptr);
    return out;
}

std::u16string FromAnsi(const char* text, size_t length)
{
    if (!length) return std::u16string();
    const int count = MultiByteToWideChar(CP_ACP, 0, text, int(length), nullptr, 0);
    std::u16string out(size_t(count > 0 ? count : 0), u'\0');
    if (count > 0) MultiByteToWideChar(CP_ACP, 0, text, int(length), &out[0], count);
    return out;
}

void PutAnsi(std::vector<uint8_t>& out, const std::u16string& text)
{
    const std::string narrow = Ansi(text);
    out.insert(out.end(), narrow.begin(), narrow.end());
    out.push_back(0);
}

// Reads little-endian values and terminated texts from a loaded link file, never past its end.
struct Reader
{
    // Held by reference, so the vector must outlive the reader.
    const std::vector<uint8_t>& data;
    // Once false it stays false. A failed read returns zero or the text so far, which lets Decode
    // run on and test this once at its end.
    bool ok = true;

    uint32_t Get32(size_t at)
    {
        if (at + 4 > data.size()) { ok = false; return 0; }
        // Each byte is widened before the shift; a byte of 0x80 or more moved up by 24 would
        // otherwise reach the sign bit of an int.
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    }
    uint16_t Get16(size_t at)
    {
        if (at + 2 > data.size()) { ok = false; return 0; }
        return uint16_t(data[at] | data[at + 1] << 8);
    }
    // A text that reaches the end of the data without a zero byte counts as a failure, as does a
    // start beyond the end.
    std::u16string AnsiAt(size_t at)
    {
        size_t end = at;
        while (end < data.size() && data[end]) ++end;
        if (end >= data.size()) { ok = false; return std::u16string(); }
        return FromAnsi(reinterpret_cast<const char*>(&data[at]), end - at);
    }
    // Get16 clears ok at the end of the data, and that also ends this loop. After any earlier
    // failure it returns an empty text at once.
    std::u16string WideAt(size_t at)
    {
        std::u16string text;
        for (;; at += 2) {
            const uint16_t c = Get16(at);
            if (!ok || !c) return text;
            text += char16_t(c);
        }
    }
};

class ShellLink final : public IShellLinkW, public IPersistFile
{
public:
    // IUnknown is answered with the IShellLinkW pointer every time, since COM compares that
    // pointer to tell whether two interfaces belong to one object. IPersist goes through
    // IPersistFile, which derives from it. The casts matter because the two bases sit at different
    // addresses.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IShellLinkW) {
            *object = static_cast<IShellLinkW*>(this);
        } else if (riid == IID_IPersistFile || riid == IID_IPersist) {
            *object = static_cast<IPersistFile*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mCount; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The decremented value is kept in a local because the object may be gone after the next
        // line, and another thread may change the count meanwhile.
        const ULONG left = --mCount;
        if (!left) delete this;
        return left;
    }

    // An empty target still writes an empty string but returns S_FALSE. The find data describes
    // the target as it is on disk now, not as the link file recorded it.
    HRESULT STDMETHODCALLTYPE GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD) override
    {
        if (!file || size <= 0) return E_INVALIDARG;
        CopyText(mPath, file, size);
        if (findData) {
            std::memset(findData, 0, sizeof *findData);
            HANDLE find = mPath.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(mPath.c_str(), findData);
            if (find != INVALID_HANDLE_VALUE) FindClose(find);
        }
        return mPath.empty() ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* idList) override
    {
        // The output is cleared even though the call is not implemented, so a caller that ignores
        // the result does not use a stray pointer.
        if (idList) *idList = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDescription(LPWSTR name, int size) override { return Get(mDescription, name, size); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPCWSTR name) override { return Set(mDescription, name); }
    HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPWSTR folder, int size) override
    {
        return Get(mWorkingDirectory, folder, size);
    }
    HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCWSTR folder) override { return Set(mWorkingDirectory, folder); }
    HRESULT STDMETHODCALLTYPE GetArguments(LPWSTR arguments, int size) override
    {
        return Get(mArguments, arguments, size);
    }
    HRESULT STDMETHODCALLTYPE SetArguments(LPCWSTR arguments) override { return Set(mArguments, arguments); }
    HRESULT STDMETHODCALLTYPE GetHotkey(WORD* hotkey) override
    {
        if (!hotkey) return E_POINTER;
        *hotkey = mHotkey;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHotkey(WORD hotkey) override
    {
        mHotkey = hotkey;
        mDirty = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetShowCmd(int* showCommand) override
    {
        if (!showCommand) return E_POINTER;
        *showCommand = mShowCommand;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetShowCmd(int showCommand) override
    {
        mShowCommand = showCommand;
        mDirty = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIconLocation(LPWSTR iconPath, int size, int* icon) override
    {
        // The index is delivered before the buffer is checked, so it is set even when the call
        // returns E_INVALIDARG.
        if (icon) *icon = mIconIndex;
        return Get(mIconLocation, iconPath, size);
    }
    HRESULT STDMETHODCALLTYPE SetIconLocation(LPCWSTR iconPath, int icon) override
    {
        mIconIndex = icon;
        // Set marks the object dirty, which covers the index stored above as well.
        return Set(mIconLocation, iconPath);
    }
    // The relative path is only stored and written to the file; Resolve and GetPath work from
    // mPath alone.
    HRESULT STDMETHODCALLTYPE SetRelativePath(LPCWSTR relativePath, DWORD) override
    {
        return Set(mRelativePath, relativePath);
    }
    HRESULT STDMETHODCALLTYPE Resolve(HWND, DWORD) override
    {
        // Only tests whether the stored path exists. It does not search for a moved target or
        // change the link, and a missing target gives S_FALSE, which still counts as success.
        return !mPath.empty() && GetFileAttributesW(mPath.c_str()) != INVALID_FILE_ATTRIBUTES ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR file) override
    {
        // Null is refused here, unlike in the other text setters, where it clears the field. An
        // empty string clears the target, and Encode then writes no location record.
        if (!file) return E_INVALIDARG;
        std::u16string full;
        size_t rootLength = 0;
        // The shell keeps the full form of the path it is given.
        if (!*file) full.clear();
        else if (!w32::FullWindowsPath(file, w32::PathUse::Name, full, rootLength)) full = file;
        mPath = full;
        mDirty = true;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override
    {
        if (!classId) return E_POINTER;
        *classId = CLSID_ShellLink;
        return S_OK;
    }
    // Both answers are success codes, so callers must compare with S_OK; SUCCEEDED is true either
    // way.
    HRESULT STDMETHODCALLTYPE IsDirty() override { return mDirty ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPCOLESTR fileName, DWORD) override;
    HRESULT STDMETHODCALLTYPE Save(LPCOLESTR fileName, BOOL remember) override;
    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* fileName) override
    {
        if (!fileName) return E_POINTER;
        *fileName = nullptr;
        if (mFile.empty()) return S_FALSE;
        // The caller owns this copy and must release it with CoTaskMemFree. The extra unit holds
        // the terminator, which c_str supplies to the copy below.
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((mFile.size() + 1) * sizeof(WCHAR)));
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, mFile.c_str(), (mFile.size() + 1) * sizeof(WCHAR));
        *fileName = copy;
        return S_OK;
    }

private:
    // Private so that the object can end only through Release; it cannot be placed on the stack or
    // deleted from outside.
    ~ShellLink() = default;

    // Needs a size of at least 1, which both callers check, since zero would wrap around in the
    // subtraction. Longer text is cut and still terminated: "abcdef" into a buffer of 4 gives
    // "abc".
    static void CopyText(const std::u16string& text, LPWSTR buffer, int size)
    {
        const size_t length = text.size() < size_t(size) ? text.size() : size_t(size) - 1;
        std::memcpy(buffer, text.data(), length * sizeof(WCHAR));
        buffer[length] = 0;
    }
    static HRESULT Get(const std::u16string& text, LPWSTR buffer, int size)
    {
        if (!buffer || size <= 0) return E_INVALIDARG;
        CopyText(text, buffer, size);
        return S_OK;
    }
    HRESULT Set(std::u16string& field, LPCWSTR text)
    {
        field = text ? text : u"";
        mDirty = true;
        return S_OK;
    }

    std::vector<uint8_t> Encode() const;
    bool Decode(const std::vector<uint8_t>& data);

    // Starts at 1 for the creator's own reference, which CreateShellLink gives up.
    std::atomic<ULONG> mCount{1};
    // mFile is the link file itself, set by Load and Save, and is not part of the encoded data.
    std::u16string mPath, mDescription, mRelativePath, mWorkingDirectory, mArguments, mIconLocation, mFile;
    int mIconIndex = 0;
    int mShowCommand = cShowNormal;
    WORD mHotkey = 0;
    bool mDirty = false;
};

std::vector<uint8_t> ShellLink::Encode() const
{
    // What the header records of the target, when it can be read.
    WIN32_FIND_DATAW target;
    // With no target set, the attributes, times and size in the header come out as zeros instead
    // of stray memory.
    std::memset(&target, 0, sizeof target);
    if (!mPath.empty()) {
        HANDLE find = FindFirstFileW(mPath.c_str(), &target);
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
    // The tests here must match the conditions under which the parts are written below. A link
    // with just a path and arguments gets 0x80 + 0x02 + 0x20 = 0xA2.
    uint32_t flags = cIsUnicode;
    if (!mPath.empty()) flags |= cHasLinkInfo;
    if (!mDescription.empty()) flags |= cHasName;
    if (!mRelativePath.empty()) flags |= cHasRelativePath;
    if (!mWorkingDirectory.empty()) flags |= cHasWorkingDir;
    if (!mArguments.empty()) flags |= cHasArguments;
    if (!mIconLocation.empty()) flags |= cHasIconLocation;

    std::vector<uint8_t> out;
    Put32(out, cHeaderSize);
    const uint8_t* id = reinterpret_cast<const uint8_t*>(&CLSID_ShellLink);
    Put32(out, CLSID_ShellLink.Data1);
    Put16(out, CLSID_ShellLink.Data2);
    Put16(out, CLSID_ShellLink.Data3);
    // The first three GUID fields are numbers and need a fixed byte order; the last eight are
    // plain bytes, starting after 4 + 2 + 2, and are copied as they stand.
    out.insert(out.end(), id + 8, id + 16);
    Put32(out, flags);
    Put32(out, target.dwFileAttributes);
    PutFileTime(out, target.ftCreationTime);
    PutFileTime(out, target.ftLastAccessTime);
    PutFileTime(out, target.ftLastWriteTime);
    Put32(out, target.nFileSizeLow);
    // The cast keeps the bit pattern of a negative index: -1 is stored as FFFFFFFF and Decode's
    // cast to int brings it back.
    Put32(out, uint32_t(mIconIndex));
    Put32(out, uint32_t(mShowCommand));
    Put16(out, mHotkey);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);

    if (flags & cHasLinkInfo) {
        // Offsets in the record's header count from here, not from the start of the file.
        const size_t start = out.size();
        const bool share = mPath.size() > 2 && mPath[0] == u'\\' && mPath[1] == u'\\';
        out.resize(start + 0x24, 0);
        // A header of 0x24 bytes tells readers that the Unicode offsets at 28 and 32 are present;
        // Decode tests for this size.
        Set32(out, start + 4, 0x24);
        if (share) {
            // \\server\share, then the rest as the common suffix.
            const size_t serverEnd = mPath.find(u'\\', 2);
            // Without the test for npos, adding 1 would wrap to 0 and the search would find the
            // leading backslash. A path with no share or nothing after it becomes the name as a
            // whole.
            const size_t shareEnd = serverEnd == std::u16string::npos ? serverEnd : mPath.find(u'\\', serverEnd + 1);
            const std::u16string name = mPath.substr(0, shareEnd);
            // For \\srv\pub\a.txt the name is \\srv\pub and the suffix a.txt. The backslash
            // between them is dropped here and put back by Decode.
            const std::u16string suffix = shareEnd == std::u16string::npos ? u"" : mPath.substr(shareEnd + 1);
            Set32(out, start + 8, cNetworkAndSuffix);
            Set32(out, start + 20, uint32_t(out.size() - start));
            // Offsets inside the network record count from this point. In the example above the
            // ANSI name is at 28, the Unicode name at 38, and the record is 58 bytes long.
            const size_t network = out.size();
            out.resize(network + 0x1C, 0);
            Set32(out, network + 8, 0x1C);  // past 0x14: the Unicode name's offset follows
            PutAnsi(out, name);
            Set32(out, network + 20, uint32_t(out.size() - network));
            PutWide(out, name);
            Set32(out, network, uint32_t(out.size() - network));
            Set32(out, start + 24, uint32_t(out.size() - start));
            PutAnsi(out, suffix);
            Set32(out, start + 32, uint32_t(out.size() - start));
            PutWide(out, suffix);
        } else {
            Set32(out, start + 8, cVolumeAndLocalPath);
            Set32(out, start + 12, uint32_t(out.size() - start));
            // 0x11 is four 32-bit values plus one byte for the label's terminator, and 0x10 is the
            // offset of that byte.
            Put32(out, 0x11);  // the volume record: size, drive type, serial, label offset, empty label
            Put32(out, DRIVE_FIXED);
            Put32(out, 0);
            Put32(out, 0x10);
            out.push_back(0);
            // For C:\a.txt the volume record takes bytes 36 to 52, so the ANSI path is at 53, its
            // suffix at 62, the Unicode path at 63, its suffix at 81, and the record ends at 83.
            Set32(out, start + 16, uint32_t(out.size() - start));
            PutAnsi(out, mPath);
            Set32(out, start + 24, uint32_t(out.size() - start));
            // The whole path is in the base text, so the suffix is empty, but its terminator must
            // exist because Decode reads a suffix for either kind of target.
            out.push_back(0);
            Set32(out, start + 28, uint32_t(out.size() - start));
            PutWide(out, mPath);
            Set32(out, start + 32, uint32_t(out.size() - start));
            Put16(out, 0);
        }
        // Filled in last, when the length is known. Decode adds this size to the record's start to
        // find the text fields.
        Set32(out, start, uint32_t(out.size() - start));
    }
    // The text fields, each a count and UTF-16 units, in the format's order.
    for (const std::u16string* text :
         {&mDescription, &mRelativePath, &mWorkingDirectory, &mArguments, &mIconLocation}) {
        if (text->empty()) continue;
        // The count is in UTF-16 units, not bytes, and there is no terminator: "ab" is 02 00 61 00
        // 62 00.
        Put16(out, uint16_t(text->size()));
        for (char16_t c : *text) Put16(out, c);
    }
    Put32(out, 0);  // no extra data blocks
    return out;
}

bool ShellLink::Decode(const std::vector<uint8_t>& data)
{
    Reader read{data};
    // An empty file fails the first test because Get32 returns 0. Passing both means the fixed
    // header reads and the copy from byte 4 stay within the data.
    if (read.Get32(0) != cHeaderSize || data.size() < cHeaderSize) return false;
    CLSID id;
    std::memcpy(&id, &data[4], 16);
    id.Data1 = read.Get32(4);
    id.Data2 = read.Get16(8);
    id.Data3 = read.Get16(10);
    if (id != CLSID_ShellLink) return false;
    const uint32_t flags = read.Get32(20);
    mIconIndex = int(read.Get32(56));
    mShowCommand = int(read.Get32(60));
    mHotkey = read.Get16(64);
    size_t at = cHeaderSize;
    // The item list is skipped, not interpreted. Its 16-bit length does not count itself, so a
    // length of 20 moves ahead by 22 bytes.
    if (flags & cHasIdList) at += 2 + read.Get16(at);
    // Loading may reuse an object, so an old target must not survive when the file has no location
    // record. The text fields are cleared in the loop for the same reason.
    mPath.clear();
    if (flags & cHasLinkInfo) {
        const size_t start = at;
        const uint32_t size = read.Get32(start);
        const uint32_t headerSize = read.Get32(start + 4);
        const uint32_t infoFlags = read.Get32(start + 8);
        const bool unicode = headerSize >= 0x24;
        // The Unicode text is preferred because the ANSI one can lose characters outside the code
        // page. A short header or a zero offset falls back to ANSI.
        std::u16string suffix = unicode && read.Get32(start + 32) ? read.WideAt(start + read.Get32(start + 32))
                                                                  : read.AnsiAt(start + read.Get32(start + 24));
        // When both flags are set, the local path wins. Base and suffix are joined as they are,
        // without adding a separator.
        if (infoFlags & cVolumeAndLocalPath) {
            mPath = unicode && read.Get32(start + 28) ? read.WideAt(start + read.Get32(start + 28))
                                                      : read.AnsiAt(start + read.Get32(start + 16));
            mPath += suffix;
        } else if (infoFlags & cNetworkAndSuffix) {
            const size_t network = start + read.Get32(start + 20);
            const uint32_t nameOffset = read.Get32(network + 8);
            // A name offset above 0x14 means the network record's header is long enough to hold
            // the Unicode offset at 20; in a shorter one those bytes would belong to the name.
            mPath = nameOffset > 0x14 && read.Get32(network + 20) ? read.WideAt(network + read.Get32(network + 20))
                                                                  : read.AnsiAt(network + nameOffset);
            if (!suffix.empty()) mPath += u"\\" + suffix;
        }
        // Moves by the stored size rather than by what was read, so parts of the record that are
        // not used here are passed over too.
        at = start + size;
    }
    // The order must stay the same as in Encode's loop, because a field's position follows from
    // the lengths of those before it.
    const struct { uint32_t flag; std::u16string* field; } texts[] = {
        {cHasName, &mDescription}, {cHasRelativePath, &mRelativePath}, {cHasWorkingDir, &mWorkingDirectory},
        {cHasArguments, &mArguments}, {cHasIconLocation, &mIconLocation}};
    for (const auto& text : texts) {
        text.field->clear();
        if (!(flags & text.flag)) continue;
        const uint16_t count = read.Get16(at);
        at += 2;
        if (flags & cIsUnicode) {
            for (uint16_t i = 0; i < count; ++i, at += 2) *text.field += char16_t(read.Get16(at));
        } else {
            // FromAnsi takes a raw pointer and bypasses the reader's checks, so the range is
            // tested here. In this form the count is in bytes.
            if (at + count > data.size()) return false;
            *text.field = FromAnsi(reinterpret_cast<const char*>(&data[at]), count);
            at += count;
        }
    }
    return read.ok;
}

HRESULT ShellLink::Load(LPCOLESTR fileName, DWORD)
{
    if (!fileName) return E_INVALIDARG;
    HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) data.insert(data.end(), buffer, buffer + got);
    CloseHandle(file);
    if (!Decode(data)) return E_FAIL;
    // The file name and the dirty flag change only once decoding has succeeded.
    mFile = fileName;
    mDirty = false;
    return S_OK;
}

HRESULT ShellLink::Save(LPCOLESTR fileName, BOOL remember)
{
    // A null name means saving to the current file; an object never loaded or saved under a name
    // has none and gets E_INVALIDARG.
    const std::u16string name = fileName ? std::u16string(fileName) : mFile;
    if (name.empty()) return E_INVALIDARG;
    // Encoded before the file is opened, because CREATE_ALWAYS empties an existing one.
    const std::vector<uint8_t> data = Encode();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    DWORD written = 0;
    const BOOL ok = WriteFile(file, data.data(), DWORD(data.size()), &written, nullptr);
    // Taken before CloseHandle, which could replace the error code.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok) return HRESULT_FROM_WIN32(error);
    // With a name given and remember false this was a copy: the current file stays as it was and
    // unsaved changes still count as unsaved.
    if (remember || !fileName) {
        mFile = name;
        mDirty = false;
    }
    return S_OK;
}

} // namespace

namespace w32 {

HRESULT CreateShellLink(REFIID riid, void** object)
{
    ShellLink* link = new ShellLink;
    const HRESULT result = link->QueryInterface(riid, object);
    // Drops the creator's reference. After a successful query the caller's reference is the one
    // left; after a failed one the count reaches zero and the object is deleted.
    link->Release();
    return result;
}

} // namespace w32

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT infoSize, UINT flags)
{
    if (!path || (info && infoSize < sizeof(SHFILEINFOW))) return 0;
    w32::ResolvedPath resolved;
    if (!w32::ResolvePath(path, resolved) || !resolved.exists) return 0;
    // Without a structure to fill, the call serves as a test of whether the path exists.
    if (!info) return 1;
    // Also supplies the terminator of the display name, which is copied below without one.
    std::memset(info, 0, sizeof *info);
    if (flags & SHGFI_ATTRIBUTES) {
        DWORD attributes = SFGAO_FILESYSTEM;
        // With no backslash, npos + 1 wraps to 0 and the leaf is the whole text. For C:\a.lnk\b
        // the leaf starts at 9 and the dot is at 4, so the folder's extension is not taken for the
        // file's.
        const size_t leaf = resolved.windows.rfind(u'\\') + 1;
        const size_t dot = resolved.windows.rfind(u'.');
        // Tested first, so a folder whose name ends in .lnk is reported as a folder and not as a
        // link.
        if (S_ISDIR(resolved.info.st_mode)) attributes |= SFGAO_FOLDER;
        else if (dot != std::u16string::npos && dot >= leaf && w32::EqualNoCase(resolved.windows.substr(dot), u".lnk"))
            attributes |= SFGAO_LINK;
        info->dwAttributes = attributes;
    }
    if (flags & SHGFI_DISPLAYNAME) {
        const std::u16string name =
            resolved.isRoot ? resolved.windows : resolved.windows.substr(resolved.windows.rfind(u'\\') + 1);
        const size_t units = std::min<size_t>(name.size(), MAX_PATH - 1);
        std::memcpy(info->szDisplayName, name.c_str(), units * sizeof(WCHAR));
    }
    return 1;
}
