// The process's command line and its splitting into arguments by the shell's rules.
#include "W32Internal.h"

#include <shellapi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Space and tab are the separators here; a newline stays part of an argument.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The result holds at least one word: the program name is pushed even when it is empty. It is read
// by simpler rules than the arguments after it.
std::vector<std::u16string> Split(const std::u16string& line)
{
    std::vector<std::u16string> words;
    const size_t n = line.size();
    size_t i = 0;
    std::u16string word;
    if (i < n && line[i] == u'"') {
        const size_t end = line.find(u'"', 1);
        // The text starts at 1, so its length is end - 1. Without a closing quote the rest of the
        // line is the name.
        word = line.substr(1, (end == std::u16string::npos ? n : end) - 1);
        i = end == std::u16string::npos ? n : end + 1;
    } else {
        while (i < n && !IsBlank(line[i])) word += line[i++];
    }
    words.push_back(word);
    for (;;) {
        while (i < n && IsBlank(line[i])) ++i;
        // Trailing blanks end the line here, before an empty argument could be added.
        if (i >= n) break;
        word.clear();
        bool quoted = false;
        // A blank ends the word outside quotes; an unclosed quote runs to the end of the line.
        while (i < n && (quoted || !IsBlank(line[i]))) {
            if (line[i] == u'\\') {
                size_t slashes = 0;
                while (i < n && line[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    word.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        word += u'"';
                        ++i;
                    }
                } else {
                    word.append(slashes, u'\\');
                }
            } else if (line[i] == u'"') {
                // A doubled quote inside quotes is one literal quote and the quoting goes on:
                // "a""b" gives a"b.
                if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    word += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word += line[i++];
            }
        }
        // Pushed even when empty, so that "" counts as an argument.
        words.push_back(word);
    }
    return words;
}

// One argument quoted so that Split gives it back.
std::u16string Quote(const std::u16string& argument)
{
    // An empty argument needs its quotes, or Split would skip it. Backslashes alone need none, as
    // Split keeps them when no quote follows.
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) return argument;
    std::u16string quoted = u"\"";
    size_t slashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: one backslash and
        // a quote become three and a quote.
        quoted.append(c == u'"' ? 2 * slashes + 1 : slashes, u'\\');
        slashes = 0;
        quoted += c;
    }
    // The closing quote follows these, so they are doubled to keep it from being escaped.
    quoted.append(2 * slashes, u'\\');
    return quoted + u"\"";
}

std::u16string BuildCommandLine()
{
    // Read with the system calls: a file stream would first set up the C++ locales, which costs
    // a short-lived tool more than all the rest of its command line.
    std::string bytes;
    const int file = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
        char buffer[4096];
        for (;;) {
            // Read until 0, in pieces of any length. An error other than EINTR ends the loop and
            // keeps what has arrived.
            const ssize_t n = ::read(file, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, size_t(n));
            else if (n == 0 || errno != EINTR) break;
        }
        ::close(file);
    }
    std::u16string line;
    size_t start = 0;
    bool first = true;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        const std::u16string argument = w32::ToUtf16(bytes.substr(start, end - start));
        if (first) line = argument.find_first_of(u" \t") == std::u16string::npos ? argument : u"\"" + argument + u"\"";
        else line += u" " + Quote(argument);
        first = false;
        // Steps over the terminator. Two in a row give an empty argument, which Quote writes as
        // "".
        start = end + 1;
    }
    return line;
}

} // namespace

LPWSTR GetCommandLineW()
{
    // Made once and kept, as the system keeps the line it was started with.
    static std::once_flag sOnce;
    static std::u16string sLine;
    std::call_once(sOnce, [] { sLine = BuildCommandLine(); });
    // Every caller gets this same buffer and must not free it.
    return reinterpret_cast<LPWSTR>(&sLine[0]);
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count)
{
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> words;
    if (!commandLine || !*commandLine) {
        WCHAR path[32768];
        const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
        words.emplace_back(reinterpret_cast<const char16_t*>(path), length < 32768 ? length : 0);
    } else {
        words = Split(reinterpret_cast<const char16_t*>(commandLine));
    }
    // One block: the pointers with a final null, then the texts.
    size_t bytes = (words.size() + 1) * sizeof(LPWSTR);
    // With 8-byte pointers, ab and c take 24 + 6 + 4 = 34 bytes.
    for (const std::u16string& word : words) bytes += (word.size() + 1) * sizeof(char16_t);
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* pointers = reinterpret_cast<LPWSTR*>(block);
    auto* text = reinterpret_cast<char16_t*>(block + (words.size() + 1) * sizeof(LPWSTR));
    for (size_t i = 0; i < words.size(); ++i) {
        std::memcpy(text, words[i].c_str(), (words[i].size() + 1) * sizeof(char16_t));
        pointers[i] = reinterpret_cast<LPWSTR>(text);
        text += words[i].size() + 1;
    }
    pointers[words.size()] = nullptr;
    *count = int(words.size());
    return pointers;
}
