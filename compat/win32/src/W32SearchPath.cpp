// Finding a file in a list of folders, as SearchPathW does.
#include "W32Internal.h"

#include <vector>

// Joins the file name to each folder in turn and returns the first candidate that exists and is
// not a directory. The folders come from `path`, or from the system and Windows directories when
// it is null. If nothing matches, it returns 0 with ERROR_FILE_NOT_FOUND.
DWORD SearchPathW(LPCWSTR path, LPCWSTR fileName, LPCWSTR extension, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    if (!fileName || !*fileName || (!buffer && bufferLength > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name(fileName);
    const size_t separator = name.find_last_of(u"\\/");
    const size_t leaf = separator == std::u16string::npos ? 0 : separator + 1;
    // Only a dot after the last separator counts, so `a.b\tool` still gets the extension.
    if (extension && name.find(u'.', leaf) == std::u16string::npos) name += extension;

    std::vector<std::u16string> folders;
    if (path) {
        const std::u16string list(path);
        for (size_t start = 0; start <= list.size();) {
            // A missing semicolon gives npos, which the minimum turns into the end of the list.
            const size_t end = std::min(list.find(u';', start), list.size());
            if (end > start) folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    } else {
        WCHAR folder[MAX_PATH];
        if (GetSystemDirectoryW(folder, MAX_PATH)) folders.push_back(folder);
        if (GetWindowsDirectoryW(folder, MAX_PATH)) folders.push_back(folder);
    }
    for (const std::u16string& folder : folders) {
        const bool ended = folder.back() == u'\\' || folder.back() == u'/';
        const std::u16string candidate = folder + (ended ? u"" : u"\\") + name;
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const DWORD length = w32::CopyOut(candidate, buffer, bufferLength);
        // Set only when the path fitted, since it points into `buffer`.
        if (filePart && length < bufferLength) *filePart = buffer + candidate.find_last_of(u"\\/") + 1;
        return length;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}
