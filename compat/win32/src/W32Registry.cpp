// The registry: each predefined root is one file, <folder>/<root name>.reg, that every call reads
// whole and every change writes whole (to a new file renamed over the old, so that a crash leaves
// either version). A companion <root name>.lock carries a flock: shared while a call reads,
// exclusive while it changes the root, so that processes sharing the folder see one registry.
//
// An open key is a handle to the key's serial number, not to its path: a key deleted while open
// stays deleted for its handles (ERROR_KEY_DELETED) even when a new key takes its name.
#include "W32Internal.h"

#include <winreg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// Works on a tree of keys that exists in memory for one call only. Typically an entry point checks
// its arguments, turns text into UTF-16 and takes RegistryMutex; Resolve maps the handle to a root
// index and a key id; WithStore then locks that root, parses its file, runs the call's lambda on
// the tree and saves the tree if the lambda reports a change. Between calls a process keeps just
// its handle table, so pointers into the tree must not outlive the lambda and results are copied
// out inside it.
struct Value
{
    // Empty for the key's default value; a null name from the caller becomes this too.
    std::u16string name;
    DWORD type = REG_NONE;
    // Raw bytes. Strings set through RegSetValueExA are converted to UTF-16 first, but nothing
    // here guarantees a terminating zero or an even length.
    std::string data;
};

// A key owns its whole subtree by value, so inserting into or erasing from `subKeys` can move
// siblings and invalidate pointers to them. A new member survives a call only if both Writer::Put
// and Reader::Get carry it, in the same position.
struct Key
{
    // 1 for a root, otherwise taken from Store::nextId. Handles find their key by this number, so
    // it stays the same for the life of the key.
    uint64_t id = 0;
    uint64_t lastWrite = 0;  // FILETIME ticks
    std::u16string name;
    std::u16string className;
    std::vector<Value> values;  // in the order they were first set
    // RegCreateKeyExW keeps this order when it inserts, and the index of RegEnumKeyExW is a
    // position in it.
    std::vector<Key> subKeys;   // sorted by name, ignoring case
};

/// One root as its file holds it.
struct Store
{
    // Saved in front of the tree and only ever counted up. If a number were given out twice, a
    // handle to a deleted key would reach the newer key instead of failing with ERROR_KEY_DELETED.
    uint64_t nextId = 2;
    Key root;
};

// Must differ from every id handed out, which is why nextId starts at 2. WithStore rejects a file
// whose root has another id.
constexpr uint64_t cRootId = 1;

struct RootInfo
{
    uintptr_t handle;
    const char* name;
};

// OpenKey::root is an index into this table. Each root is a separate tree: nothing links
// HKEY_CURRENT_USER to a key below HKEY_USERS, for example.
const RootInfo cRoots[] = {
    {reinterpret_cast<uintptr_t>(HKEY_CLASSES_ROOT), "HKEY_CLASSES_ROOT"},
    {reinterpret_cast<uintptr_t>(HKEY_CURRENT_USER), "HKEY_CURRENT_USER"},
    {reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE"},
    {reinterpret_cast<uintptr_t>(HKEY_USERS), "HKEY_USERS"},
    {reinterpret_cast<uintptr_t>(HKEY_CURRENT_CONFIG), "HKEY_CURRENT_CONFIG"},
};

/// What a handle stands for: a key of a root, with the rights it was opened with.
struct OpenKey
{
    size_t root = 0;
    uint64_t id = cRootId;
    DWORD access = 0;
};

/// One lock for the handle table and for every call, so that the threads of a process never
/// contend for the file lock among themselves.
std::mutex& RegistryMutex()
{
    // The mutex is not recursive, so a lambda passed to WithStore or WithKey must not call a
    // registry function that locks it again.
    static std::mutex sMutex;
    return sMutex;
}

// Holds the handles made by AddHandle; predefined roots are never entered. Use it with
// RegistryMutex held.
std::map<uintptr_t, OpenKey>& Handles()
{
    static std::map<uintptr_t, OpenKey> sHandles;
    return sHandles;
}

// Guarded by RegistryMutex. Values run 0x1000, 0x1004, 0x1008 and so on and are not reused after a
// close, so a closed handle is refused rather than reaching a key opened later.
uintptr_t sNextHandle = 0x1000;

/// Generic rights become key rights; the WOW64 view flags select nothing here.
DWORD MapAccess(REGSAM desired)
{
    DWORD access = desired & ~DWORD(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
    // The generic bits stay set beside the rights they imply. GENERIC_READ, for instance, brings
    // in KEY_QUERY_VALUE and KEY_ENUMERATE_SUB_KEYS but not KEY_SET_VALUE, so WithKey lets such a
    // handle query and enumerate but not set a value.
    if (access & GENERIC_READ) access |= KEY_READ;
    if (access & GENERIC_WRITE) access |= KEY_WRITE;
    if (access & GENERIC_EXECUTE) access |= KEY_EXECUTE;
    if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= KEY_ALL_ACCESS;
    return access;
}

/// The key a handle stands for; a predefined root has every right.
LONG Resolve(HKEY key, OpenKey& out)
{
    // Roots are matched before the table, so they work without having been opened. Call with
    // RegistryMutex held, since the look-up reads the shared table.
    const uintptr_t value = reinterpret_cast<uintptr_t>(key);
    for (size_t i = 0; i < sizeof cRoots / sizeof cRoots[0]; ++i)
        if (cRoots[i].handle == value) {
            out = OpenKey{i, cRootId, KEY_ALL_ACCESS};
            return ERROR_SUCCESS;
        }
    const auto found = Handles().find(value);
    if (found == Handles().end()) return ERROR_INVALID_HANDLE;
    out = found->second;
    return ERROR_SUCCESS;
}

HKEY AddHandle(const OpenKey& key)
{
    const uintptr_t value = sNextHandle;
    sNextHandle += 4;
    Handles()[value] = key;
    return reinterpret_cast<HKEY>(value);
}

uint64_t Now()
{
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t ticks)
{
    FILETIME time;
    time.dwLowDateTime = DWORD(ticks);
    time.dwHighDateTime = DWORD(ticks >> 32);
    return time;
}

// Decides which data the "A" functions convert and which CopyData may terminate. Data of other
// types passes byte for byte.
bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A null pointer becomes empty text: as a sub-key path that means the key itself, as a value name
// the default value.
std::u16string Units(LPCWSTR text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

// ---------------------------------------------------------------------------------------------
// ANSI text of the "A" functions: lenient conversion, as the system's own.

std::u16string FromAnsi(const char* bytes, size_t length)
{
    // The conversion call treats a length of 0 as an error, so empty text is answered here. The
    // length is explicit so that zeros inside the data, such as those between REG_MULTI_SZ
    // strings, are converted rather than ending the text.
    if (length == 0) return std::u16string();
    // The first call only measures; the second fills a string of exactly that size. A failed
    // conversion yields empty text, not an error.
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes, int(length), nullptr, 0);
    if (units <= 0) return std::u16string();
    std::u16string text(size_t(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes, int(length), &text[0], units);
    return text;
}

std::u16string FromAnsi(LPCSTR text)
{
    return text ? FromAnsi(text, std::strlen(text)) : std::u16string();
}

// The counterpart of FromAnsi, with the same measure-then-fill steps; zeros within `count` are
// kept.
std::string ToAnsi(const char16_t* units, size_t count)
{
    if (count == 0) return std::string();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, units, int(count), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string text(size_t(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, units, int(count), &text[0], bytes, nullptr, nullptr);
    return text;
}

/// Stored UTF-16 data as ANSI bytes; an odd last byte is no character and is dropped.
std::string DataToAnsi(const std::string& data)
{
    // Copied into real char16_t storage instead of casting the byte pointer, which need not be
    // aligned for 16-bit units.
    std::u16string units(data.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(&units[0], data.data(), 2 * units.size());
    return ToAnsi(units.data(), units.size());
}

// ---------------------------------------------------------------------------------------------
// Paths and look-ups

/// Splits a sub-key path at backslashes; runs of them count as one, a leading one is an error.
LONG SplitPath(const std::u16string& path, std::vector<std::u16string>& parts)
{
    // An empty path is fine and leaves `parts` empty, which makes callers act on the key they
    // started from.
    if (!path.empty() && path[0] == u'\\') return ERROR_BAD_PATHNAME;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos) end = path.size();
        // Skips the empty pieces of doubled and trailing separators. For `A\\B\` the pieces are
        // [0,1), [2,2), [3,4), so `parts` receives A and B.
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

/// The key with the serial number below `node`, and the key that holds it (null for `node`).
Key* FindById(Key& node, uint64_t id, Key** parent)
{
    // A match here leaves `*parent` untouched, so a caller that wants it must set it to null
    // first; RegDeleteKeyW recognises a root that way.
    if (node.id == id) return &node;
    for (Key& child : node.subKeys) {
        if (child.id == id) {
            if (parent) *parent = &node;
            return &child;
        }
        // Depth-first search of the tree. The pointer is passed down unchanged, so the level that
        // finds the key records its direct holder, not an ancestor further up.
        if (Key* found = FindById(child, id, parent)) return found;
    }
    return nullptr;
}

// Looks at direct children only; callers walk a path one part at a time.
Key* FindChild(Key& key, const std::u16string& name)
{
    for (Key& child : key.subKeys)
        if (w32::EqualNoCase(child.name, name)) return &child;
    return nullptr;
}

Value* FindValue(Key& key, const std::u16string& name)
{
    for (Value& value : key.values)
        if (w32::EqualNoCase(value.name, name)) return &value;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The store files

const char cMagic[8] = {'W', '3', '2', 'R', 'E', 'G', '1', '\n'};

// Serialises the tree as raw integers in the machine's byte order, each text and list preceded by
// its 32-bit count. Reader must take back the same fields in the same order.
class Writer
{
public:
    void U32(uint32_t v) { mOut.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void U64(uint64_t v) { mOut.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void Text(const std::u16string& s)
    {
        // Counts UTF-16 units, not bytes: "AB" is stored as the number 2 and then 4 bytes, 8 in
        // all. Bytes() counts bytes.
        U32(uint32_t(s.size()));
        mOut.append(reinterpret_cast<const char*>(s.data()), 2 * s.size());
    }
    void Bytes(const std::string& s)
    {
        U32(uint32_t(s.size()));
        mOut += s;
    }
    void Put(const Key& key)
    {
        // A key without names, values or children takes 32 bytes: two 64-bit numbers and four
        // 32-bit counts. Children follow their parent recursively.
        U64(key.id);
        U64(key.lastWrite);
        Text(key.name);
        Text(key.className);
        U32(uint32_t(key.values.size()));
        for (const Value& value : key.values) {
            Text(value.name);
            U32(value.type);
            Bytes(value.data);
        }
        U32(uint32_t(key.subKeys.size()));
        for (const Key& child : key.subKeys) Put(child);
    }
    std::string mOut;
};

// Parses what Writer wrote, with every length checked against the bytes left so that a damaged
// file gives false rather than a read past the end. Keeps a reference to the input, which must
// outlive it.
class Reader
{
public:
    explicit Reader(const std::string& in) : mIn(in) {}
    bool U32(uint32_t& v) { return Raw(&v, sizeof v); }
    bool U64(uint64_t& v) { return Raw(&v, sizeof v); }
    bool Text(std::u16string& s)
    {
        uint32_t n = 0;
        // Dividing what is left, instead of doubling `n`, keeps the comparison free of overflow.
        // The check also comes before resize, so a damaged count cannot ask for a huge buffer.
        if (!U32(n) || n > (mIn.size() - mAt) / 2) return false;
        s.resize(n);
        return Raw(n ? &s[0] : nullptr, 2 * size_t(n));
    }
    bool Bytes(std::string& s)
    {
        uint32_t n = 0;
        if (!U32(n) || n > mIn.size() - mAt) return false;
        s.assign(mIn, mAt, n);
        mAt += n;
        return true;
    }
    bool Get(Key& key, int depth)
    {
        uint32_t count = 0;
        // The depth limit stops a file with extreme nesting from exhausting the stack through
        // recursion. The root is at depth 0.
        if (depth > 512 || !U64(key.id) || !U64(key.lastWrite) || !Text(key.name) || !Text(key.className) ||
            !U32(count))
            return false;
        // A coarse bound before the resize: every value takes more than one byte, so a count above
        // the file's size must be damage. The reads below do the exact checks.
        if (count > mIn.size()) return false;
        key.values.resize(count);
        for (Value& value : key.values)
            if (!Text(value.name) || !U32(value.type) || !Bytes(value.data)) return false;
        if (!U32(count) || count > mIn.size()) return false;
        key.subKeys.resize(count);
        for (Key& child : key.subKeys)
            if (!Get(child, depth + 1)) return false;
        return true;
    }
    // Lets WithStore reject a file that has bytes left over after the tree.
    bool AtEnd() const { return mAt == mIn.size(); }

private:
    bool Raw(void* p, size_t n)
    {
        // `mAt` never passes the end, so the subtraction cannot wrap. That relies on the input
        // being at least as long as the magic, which WithStore tests before the first read.
        if (n > mIn.size() - mAt) return false;
        if (n) std::memcpy(p, mIn.data() + mAt, n);
        mAt += n;
        return true;
    }
    const std::string& mIn;
    // Starts behind the magic, which WithStore compares itself.
    size_t mAt = sizeof cMagic;
};

std::string StoreFolder()
{
    return w32::Setting("W32_REGISTRY_ROOT", (w32::StandInRoot() + "/registry").c_str());
}

/// The file lock of one root for the length of a call.
class StoreLock
{
public:
    // A failure is kept for GetError instead of thrown, so check it before touching the store. The
    // lock has its own file because WriteWhole replaces the .reg file: a lock on that would stay
    // with the old one after the rename.
    StoreLock(const std::string& path, bool exclusive)
    {
        mFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);  // never writable by others, whatever the umask
        if (mFd < 0) {
            mError = w32::ErrorFromErrno(errno);
            return;
        }
        // Blocks until the lock is granted; a signal only restarts the wait.
        while (::flock(mFd, exclusive ? LOCK_EX : LOCK_SH) != 0)
            if (errno != EINTR) {
                mError = w32::ErrorFromErrno(errno);
                return;
            }
    }
    ~StoreLock()
    {
        if (mFd >= 0) ::close(mFd);  // closing drops the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    LONG GetError() const { return LONG(mError); }

private:
    int mFd = -1;
    DWORD mError = ERROR_SUCCESS;
};

// Appends the file's content to `bytes`. A file that does not exist is success with `missing` set,
// which WithStore takes as an empty root; other failures are errors.
LONG ReadWhole(const std::string& path, std::string& bytes, bool& missing)
{
    missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            missing = true;
            return ERROR_SUCCESS;
        }
        return LONG(w32::ErrorFromErrno(errno));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved before the close, which may change errno.
            const LONG error = LONG(w32::ErrorFromErrno(errno));
            ::close(fd);
            return error;
        }
        if (got == 0) break;
        bytes.append(buffer, size_t(got));
    }
    ::close(fd);
    return ERROR_SUCCESS;
}

// Replaces the file in one step, so `path` is never seen half written. The temporary name is
// fixed, so two writers would clash; the exclusive StoreLock of WithStore keeps them apart.
LONG WriteWhole(const std::string& path, const std::string& bytes)
{
    const std::string fresh = path + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return LONG(w32::ErrorFromErrno(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the data; the loop goes on from where it stopped.
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            const LONG error = LONG(w32::ErrorFromErrno(errno));
            ::close(fd);
            ::unlink(fresh.c_str());
            return error;
        }
        done += size_t(put);
    }
    // The close is checked too, because some file systems report a failed write only then. On
    // failure the temporary file is removed and the old store stays in place.
    if (::close(fd) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0) {
        const LONG error = LONG(w32::ErrorFromErrno(errno));
        ::unlink(fresh.c_str());
        return error;
    }
    return ERROR_SUCCESS;
}

/// Runs `work(store, changed)` on the root's store under both locks, and writes the store back
/// when the work succeeded and set `changed`. Call with RegistryMutex held.
template <class Work> LONG WithStore(size_t root, bool write, Work work)
{
    const std::string folder = StoreFolder();
    if (!w32::MakeHostFolders(folder)) return LONG(w32::ErrorFromErrno(errno));
    const std::string base = folder + "/" + cRoots[root].name;
    // Held until the function returns, so the read, the work and the write are one step to other
    // processes. Two processes creating the same key therefore cannot both find it absent.
    StoreLock lock(base + ".lock", write);
    if (lock.GetError() != ERROR_SUCCESS) return lock.GetError();

    std::string bytes;
    bool missing = false;
    LONG result = ReadWhole(base + ".reg", bytes, missing);
    if (result != ERROR_SUCCESS) return result;
    Store store;
    if (missing) {
        // Nothing is written yet: the file first appears with the first change. `nextId` keeps its
        // initial 2.
        store.root.id = cRootId;
        store.root.name = w32::ToUtf16(cRoots[root].name);
    } else {
        Reader reader(bytes);
        // The length test must come first, since both the comparison and the reader assume that
        // the magic is there. A file that fails any test gives ERROR_BADDB and is left as it is.
        if (bytes.size() < sizeof cMagic || std::memcmp(bytes.data(), cMagic, sizeof cMagic) != 0 ||
            !reader.U64(store.nextId) || !reader.Get(store.root, 0) || !reader.AtEnd() ||
            store.root.id != cRootId)
            return ERROR_BADDB;
    }

    bool changed = false;
    result = work(store, changed);
    // A failed work's edits vanish with the local `store`. Without `write` only a shared lock is
    // held, so the store is not saved even if a change is reported.
    if (result != ERROR_SUCCESS || !write || !changed) return result;
    Writer writer;
    writer.mOut.assign(cMagic, sizeof cMagic);
    writer.U64(store.nextId);
    writer.Put(store.root);
    return WriteWhole(base + ".reg", writer.mOut);
}

// ---------------------------------------------------------------------------------------------
// The calls, in UTF-16; the "A" entry points convert and come here.

LONG OpenKeyW(HKEY key, const std::u16string& subKey, REGSAM desired, PHKEY result)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Taken before Resolve and held through AddHandle, as both use the handle table.
    std::lock_guard<std::mutex> guard(RegistryMutex());
    OpenKey parent;
    LONG error = Resolve(key, parent);
    std::vector<std::u16string> parts;
    if (error == ERROR_SUCCESS) error = SplitPath(subKey, parts);
    if (error != ERROR_SUCCESS) return error;
    // The id stays 0 until the look-up succeeds. An empty path yields a second, independent handle
    // to the same key, with the rights asked for now.
    OpenKey opened{parent.root, 0, MapAccess(desired)};
    error = WithStore(parent.root, false, [&](Store& store, bool&) -> LONG {
        Key* at = FindById(store.root, parent.id, nullptr);
        if (!at) return ERROR_KEY_DELETED;
        for (const std::u16string& part : parts)
            if (!(at = FindChild(*at, part))) return ERROR_FILE_NOT_FOUND;
        opened.id = at->id;
        return ERROR_SUCCESS;
    });
    if (error == ERROR_SUCCESS) *result = AddHandle(opened);
    return error;
}

/// Runs `use` on the key behind an open handle, under the process's registry lock, after the
/// checks every key operation shares: a valid handle, the `needed` access, a key not deleted.
/// `write` stores the root again when `use` reports a change.
template <class Use>
LONG WithKey(HKEY key, REGSAM needed, bool write, Use use)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    OpenKey open;
    const LONG error = Resolve(key, open);
    if (error != ERROR_SUCCESS) return error;
    // One shared bit is enough to pass, so `needed` should be a single right, as it is in each
    // call here.
    if (!(open.access & needed)) return ERROR_ACCESS_DENIED;
    return WithStore(open.root, write, [&](Store& store, bool& changed) -> LONG {
        // Searched anew on every call, because the tree was just parsed and another process may
        // have moved or deleted the key since the last one.
        Key* at = FindById(store.root, open.id, nullptr);
        if (!at) return ERROR_KEY_DELETED;
        return use(at, changed);
    });
}

LONG SetValueW(HKEY key, const std::u16string& name, DWORD type, std::string data)
{
    return WithKey(key, KEY_SET_VALUE, true, [&](Key* at, bool& changed) -> LONG {
        // An existing value keeps its place and the spelling of its name; only type and data are
        // replaced.
        Value* value = FindValue(*at, name);
        if (!value) {
            at->values.push_back(Value{name, type, std::string()});
            // Taken after push_back, which may move the whole vector.
            value = &at->values.back();
        }
        value->type = type;
        value->data = std::move(data);
        at->lastWrite = Now();
        changed = true;
        return ERROR_SUCCESS;
    });
}

/// A value's type and stored bytes.
LONG GetValue(HKEY key, const std::u16string& name, DWORD& type, std::string& data)
{
    return WithKey(key, KEY_QUERY_VALUE, false, [&](Key* at, bool& changed) -> LONG {
        const Value* value = FindValue(*at, name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        // Copied out, since the store is gone once WithStore returns.
        type = value->type;
        data = value->data;
        return ERROR_SUCCESS;
    });
}

/// Hands bytes out as the query functions do: ERROR_MORE_DATA with the size needed when they do
/// not fit, and a zero added after a string that lacks one when the buffer has room for it.
LONG CopyData(const std::string& bytes, DWORD type, size_t zeroSize, LPBYTE data, LPDWORD dataSize)
{
    LONG error = ERROR_SUCCESS;
    if (data) {
        // `dataSize` must not be null when `data` is given; the callers check that. Nothing is
        // copied when the data does not fit.
        if (bytes.size() > *dataSize) {
            error = ERROR_MORE_DATA;
        } else {
            std::memcpy(data, bytes.data(), bytes.size());
            const size_t n = bytes.size();
            // `zeroSize` is 2 for UTF-16 and 1 for ANSI, and the search looks at the last
            // character only. "AB" stored without a zero is 4 bytes: a buffer of 6 gets bytes 4
            // and 5 cleared, a buffer of 4 gets the bare text and still succeeds.
            if (IsStringType(type) && n > 0 && n % zeroSize == 0 && n + zeroSize <= *dataSize &&
                bytes.find_first_not_of('\0', n - zeroSize) != std::string::npos)
                std::memset(data + n, 0, zeroSize);
        }
    }
    // The stored size, without an added zero. With `data` null this is the whole answer, and the
    // result is ERROR_SUCCESS.
    if (dataSize) *dataSize = DWORD(bytes.size());
    return error;
}

LONG QueryValue(HKEY key, const std::u16string& name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                LPDWORD dataSize, bool ansi)
{
    if (reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    DWORD stored = REG_NONE;
    std::string bytes;
    const LONG error = GetValue(key, name, stored, bytes);
    if (error != ERROR_SUCCESS) return error;
    // Set before the size check, so the caller learns the type even with ERROR_MORE_DATA.
    if (type) *type = stored;
    // Converted before it is measured, so sizes are in ANSI bytes: "AB" with its zero is stored as
    // 6 bytes and reported as 3.
    if (ansi && IsStringType(stored)) return CopyData(DataToAnsi(bytes), stored, 1, data, dataSize);
    return CopyData(bytes, stored, 2, data, dataSize);
}

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    return OpenKeyW(key, Units(subKey), desired, result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    return OpenKeyW(key, FromAnsi(subKey), desired, result);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD, REGSAM desired,
                     LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition)
{
    if (reserved) return ERROR_INVALID_PARAMETER;
    if (!result) return ERROR_BADKEY;
    *result = nullptr;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    OpenKey parent;
    LONG error = Resolve(key, parent);
    std::vector<std::u16string> parts;
    if (error == ERROR_SUCCESS) error = SplitPath(Units(subKey), parts);
    if (error != ERROR_SUCCESS) return error;
    OpenKey opened{parent.root, 0, MapAccess(desired)};
    bool created = false;
    // Asks for the exclusive lock even though the key may exist, because that is known only after
    // the look-up.
    error = WithStore(parent.root, true, [&](Store& store, bool& changed) -> LONG {
        Key* at = FindById(store.root, parent.id, nullptr);
        if (!at) return ERROR_KEY_DELETED;
        const uint64_t now = Now();
        for (const std::u16string& part : parts) {
            if (Key* child = FindChild(*at, part)) {
                at = child;
                continue;
            }
            // Finds the first sibling that does not sort before the new name, which keeps
            // `subKeys` sorted.
            auto place = at->subKeys.begin();
            while (place != at->subKeys.end() && w32::CompareNoCase(place->name, part) < 0) ++place;
            Key fresh;
            fresh.id = store.nextId++;
            fresh.lastWrite = now;
            fresh.name = part;
            // The holder's time changes because it gained a sub-key; it must be stamped before
            // `at` moves on to the new key.
            at->lastWrite = now;
            at = &*at->subKeys.insert(place, std::move(fresh));
            created = true;
        }
        // Once one part is created, all later parts are new as well, so `at` is a new key here.
        // The class goes to the last key of the path alone, and an existing key keeps its own.
        if (created && className) at->className = Units(className);
        // Opening an existing key leaves the file unwritten.
        changed = created;
        opened.id = at->id;
        return ERROR_SUCCESS;
    });
    if (error != ERROR_SUCCESS) return error;
    *result = AddHandle(opened);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard<std::mutex> guard(RegistryMutex());
    OpenKey open;
    const LONG error = Resolve(key, open);
    // For a predefined root this erases nothing and the close still succeeds, so the root stays
    // usable.
    if (error == ERROR_SUCCESS) Handles().erase(reinterpret_cast<uintptr_t>(key));
    return error;
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    OpenKey open;
    LONG error = Resolve(key, open);
    std::vector<std::u16string> parts;
    if (error == ERROR_SUCCESS) error = SplitPath(Units(subKey), parts);
    if (error != ERROR_SUCCESS) return error;
    return WithStore(open.root, true, [&](Store& store, bool& changed) -> LONG {
        Key* parent = nullptr;
        // With an empty path the key behind the handle is itself deleted, so its holder is needed
        // from the search; the loop below replaces both pointers at each step.
        Key* at = FindById(store.root, open.id, &parent);
        if (!at) return ERROR_KEY_DELETED;
        for (const std::u16string& part : parts) {
            parent = at;
            if (!(at = FindChild(*at, part))) return ERROR_FILE_NOT_FOUND;
        }
        // A null `parent` means a root, which cannot be deleted. A key with sub-keys is refused as
        // well, so a tree has to be deleted from the leaves up.
        if (!parent || !at->subKeys.empty()) return ERROR_ACCESS_DENIED;
        // The pointer difference is the key's index in its holder's vector. Open handles stay in
        // the table and from now on get ERROR_KEY_DELETED.
        parent->subKeys.erase(parent->subKeys.begin() + (at - parent->subKeys.data()));
        parent->lastWrite = Now();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    const std::u16string name = Units(valueName);
    return WithKey(key, KEY_SET_VALUE, true, [&](Key* at, bool& changed) -> LONG {
        const Value* value = FindValue(*at, name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        // Later values move down one place, which shifts their indexes for RegEnumValueW.
        at->values.erase(at->values.begin() + (value - at->values.data()));
        at->lastWrite = Now();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return QueryValue(key, Units(valueName), reserved, type, data, dataSize, false);
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return QueryValue(key, FromAnsi(valueName), reserved, type, data, dataSize, true);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, CONST BYTE* data, DWORD dataSize)
{
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    return SetValueW(key, Units(valueName), type,
                     std::string(reinterpret_cast<const char*>(data), data ? dataSize : 0));
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, CONST BYTE* data, DWORD dataSize)
{
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    // As Windows does, a string without its terminating zero gets the zero that follows it in
    // the caller's memory, when one does: the byte after the data is read.
    if (IsStringType(type) && dataSize && data[dataSize - 1] && !data[dataSize]) ++dataSize;
    std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    if (IsStringType(type)) {
        // Stored as UTF-16, so that either query function can read it: the 3 bytes of "AB" with
        // its zero become 6.
        const std::u16string units = FromAnsi(bytes.data(), bytes.size());
        bytes.assign(reinterpret_cast<const char*>(units.data()), 2 * units.size());
    }
    return SetValueW(key, FromAnsi(valueName), type, std::move(bytes));
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR className,
                   LPDWORD classLength, PFILETIME lastWriteTime)
{
    if (!name || !nameLength || reserved) return ERROR_INVALID_PARAMETER;
    return WithKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](Key* at, bool& changed) -> LONG {
        if (index >= at->subKeys.size()) return ERROR_NO_MORE_ITEMS;
        const Key& child = at->subKeys[index];
        // Greater or equal because the terminating zero needs room: a name of 3 units needs a
        // length of 4. Both size checks come before any output, so on failure the caller's lengths
        // are unchanged.
        if (child.name.size() >= *nameLength) return ERROR_MORE_DATA;
        if (className && classLength && child.className.size() >= *classLength) return ERROR_MORE_DATA;
        *nameLength = w32::CopyOut(child.name, name, *nameLength);
        if (classLength) {
            if (className)
                *classLength = w32::CopyOut(child.className, className, *classLength);
            else
                *classLength = DWORD(child.className.size());
        }
        if (lastWriteTime) *lastWriteTime = ToFileTime(child.lastWrite);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    if (!valueName || !valueNameLength || reserved || (data && !dataSize)) return ERROR_INVALID_PARAMETER;
    return WithKey(key, KEY_QUERY_VALUE, false, [&](Key* at, bool& changed) -> LONG {
        if (index >= at->values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& value = at->values[index];
        if (type) *type = value.type;
        // When the name does not fit, the type and the data size are still reported, but neither
        // name nor data is copied.
        if (value.name.size() >= *valueNameLength) {
            if (dataSize) *dataSize = DWORD(value.data.size());
            return ERROR_MORE_DATA;
        }
        *valueNameLength = w32::CopyOut(value.name, valueName, *valueNameLength);
        // The name has already been written by now, even if this returns ERROR_MORE_DATA for the
        // data.
        return CopyData(value.data, value.type, 2, data, dataSize);
    });
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR className, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    if (reserved || (className && !classLength)) return ERROR_INVALID_PARAMETER;
    return WithKey(key, KEY_QUERY_VALUE, false, [&](Key* at, bool& changed) -> LONG {
        // Names and classes are measured in UTF-16 units without the terminating zero, data in
        // bytes. They stay 0 for a key with no children or values.
        DWORD maxName = 0, maxClass = 0, maxValueName = 0, maxData = 0;
        for (const Key& child : at->subKeys) {
            maxName = std::max(maxName, DWORD(child.name.size()));
            maxClass = std::max(maxClass, DWORD(child.className.size()));
        }
        for (const Value& value : at->values) {
            maxValueName = std::max(maxValueName, DWORD(value.name.size()));
            maxData = std::max(maxData, DWORD(value.data.size()));
        }
        if (subKeys) *subKeys = DWORD(at->subKeys.size());
        if (maxSubKeyLength) *maxSubKeyLength = maxName;
        if (maxClassLength) *maxClassLength = maxClass;
        if (values) *values = DWORD(at->values.size());
        if (maxValueNameLength) *maxValueNameLength = maxValueName;
        if (maxValueLength) *maxValueLength = maxData;
        if (securityDescriptorSize) *securityDescriptorSize = 0;
        if (lastWriteTime) *lastWriteTime = ToFileTime(at->lastWrite);
        // Done last, so the counts and the time are filled in even when the class buffer is too
        // small.
        if (classLength) {
            if (className && at->className.size() >= *classLength) {
                *classLength = DWORD(at->className.size());
                return ERROR_MORE_DATA;
            }
            *classLength = className ? w32::CopyOut(at->className, className, *classLength)
                                     : DWORD(at->className.size());
        }
        return ERROR_SUCCESS;
    });
}
