// The program that the external-process tests start, built with the executable name that the
// process lookups look for. Its first argument says what to do:
//   exit <code>                  ends at once with the code
//   wait <file> <code>           runs until the file exists (at most two minutes), then ends with the code
//   args <file> <arguments...>   writes the arguments as it received them, each UTF-16 text
//                                followed by a zero unit, and ends with 0
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

int Number(const WCHAR* text)
{
    int value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + (*text - u'0');
    return value;
}

bool Is(const WCHAR* text, const char* word)
{
    for (; *word; ++word, ++text)
        if (*text != WCHAR(*word)) return false;
    return *text == 0;
}

int Run(WCHAR** args, int count)
{
    if (!args || count < 3) return 100;
    if (Is(args[1], "exit")) return Number(args[2]);
    if (Is(args[1], "wait") && count >= 4) {
        for (int i = 0; i < 2400; ++i) {
            if (GetFileAttributesW(args[2]) != INVALID_FILE_ATTRIBUTES) return Number(args[3]);
            Sleep(50);
        }
        return 101;
    }
    if (Is(args[1], "args")) {
        std::basic_string<WCHAR> out;
        for (int i = 3; i < count; ++i) {
            out += args[i];
            out += WCHAR(0);
        }
        HANDLE file = CreateFileW(args[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 102;
        DWORD written = 0;
        const BOOL ok = WriteFile(file, out.data(), DWORD(out.size() * sizeof(WCHAR)), &written, nullptr);
        CloseHandle(file);
        return ok ? 0 : 103;
    }
    return 104;
}

} // namespace

int main()
{
    int count = 0;
    WCHAR** args = CommandLineToArgvW(GetCommandLineW(), &count);
    const int code = Run(args, count);
    LocalFree(args);
    return code;
}
