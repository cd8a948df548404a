// framework/prefs/GVariableMgr.cpp - variables such as "%Date%" expanded in user-entered texts.
#include "GVariableMgr.h"

#include "GFileSystem.h"
#include "GPathName.h"
#include "PSystem.h"

#include <cstdio>

namespace {

// Expands percent-sign names in a text by cutting it into pieces and replacing each variable piece
// with its value. The selected names are kept in mSelected, which maps each to its identifier;
// values are not stored but fetched from the getters at every lookup. Tokenize does the cutting
// for both ExtractVars and ExpandVars. ExpandVars resolves a piece through GetVar, which tries the
// selected names first and GetCustomVariable after them, and then joins folders and text with a
// single separator.
const char* const cNames[] = {"%Date%",          "%Time%", "%User Name%",  "%User Company%",
                              "%Desktop%",       "%My Documents%", "%Program Files%", "%Temp%",
                              "%Unique ID%",     "%Current Document Name%", "%System Disk%"};
// Must equal the number of names above, which must stand in the order of the Variables values,
// because SelectVar uses the value as index: cTemp is 7 and picks "%Temp%".
constexpr int32_t cVariableCount = 11;
/// Every platform's forbidden characters.
constexpr int32_t cAllPlatforms = 1 | 2 | 4 | 8;

GString FolderText(const GPathName& folder)
{
    return folder.GetLegacyPlatformString();
}

/// Calls `token` for each piece of the text: (false, text) for plain text, (true, name) for a
/// variable with its percent signs; "%%" is plain text "%". False when a percent sign is never
/// closed, after the pieces before it.
template <class Token>
bool Tokenize(const GString& text, Token token)
{
    const int32_t length = text.GetLength();
    int32_t i = 0;
    while (i < length) {
        if (text[i] != u'%') {
            int32_t end = i;
            while (end < length && text[end] != u'%') ++end;
            token(false, text.GetSubstring(i, end - i));
            i = end;
            continue;
        }
        // Looks for the closing sign. "a%%b%Date%" yields plain "a", plain "%", plain "b" and the
        // variable "%Date%".
        int32_t close = i + 1;
        while (close < length && text[close] != u'%') ++close;
        // The earlier pieces have been handed out by now, so the caller decides what becomes of
        // them: ExtractVars keeps them, ExpandVars discards them.
        if (close >= length) return false;
        if (close == i + 1)
            token(false, GString("%"));
        else
            token(true, text.GetSubstring(i, close - i + 1));
        i = close + 1;
    }
    return true;
}

} // namespace

GVariableMgr::GVariableMgr(bool makeFilenameFriendly, VariableCategories categories)
    : mMakeFilenameFriendly(makeFilenameFriendly)
{
    // Stores only names and identifiers, so no getter of the derived class is called before that
    // class is constructed.
    SelectVars(categories);
}

GVariableMgr::~GVariableMgr() = default;

void GVariableMgr::SelectVars(VariableCategories categories)
{
    mSelected.RemoveAll();
    for (int32_t v = 0; v < cVariableCount; ++v) {
        const Variables variable = static_cast<Variables>(v);
        const bool path = IsPathVar(variable);
        if ((path && categories == cPathVariables) || (!path && categories == cTextVariables) ||
            categories == cAllVariables)
            SelectVar(variable);
    }
}

void GVariableMgr::SelectVar(Variables variable)
{
    // The range test keeps a number cast to Variables from reading outside cNames.
    if (variable >= 0 && variable < cVariableCount) mSelected.Put(GString(cNames[variable]), variable);
}

void GVariableMgr::DeselectVar(Variables variable)
{
    // The names are gathered first and removed after the walk, so that the dictionary doesn't
    // change under its iterator.
    GTable<GString> names;
    GDictIterator<GString, Variables> it(mSelected);
    const GString* name;
    const Variables* selected;
    while (it.Next(name, selected))
        if (*selected == variable) names.Append(*name);
    for (int32_t i = 0; i < names.GetCount(); ++i) mSelected.Remove(names[i]);
}

bool GVariableMgr::IsPathVar(Variables variable)
{
    return variable == cDesktop || variable == cMyDocuments || variable == cProgramFiles || variable == cTemp ||
           variable == cSystemDisk;
}

bool GVariableMgr::IsPathVar(const GString& name) const
{
    Variables variable;
    // FindVar leaves the identifier unset when it fails, so it must be tested first.
    return FindVar(name, variable) && IsPathVar(variable);
}

bool GVariableMgr::FindVar(const GString& name, Variables& variable) const
{
    const Variables* found = mSelected.GetValuePtr(name);
    if (!found) return false;
    variable = *found;
    return true;
}

bool GVariableMgr::GetVar(const GString& name, GString& value) const
{
    Variables variable;
    // A selected name wins over a custom variable of the same name; a built-in name that isn't
    // selected is still offered to GetCustomVariable.
    if (FindVar(name, variable)) {
        GetVar(variable, value);
        return true;
    }
    if (GetCustomVariable(name, value)) return true;
    // Comes after the custom lookup, which may have cleared or changed the value.
    value = name;
    return false;
}

void GVariableMgr::GetVar(Variables variable, GString& value) const
{
    // A getter that writes nothing thus gives an empty text, not the value of an earlier call.
    value.Clear();
    switch (variable) {
    case cDate: GetDate(value); break;
    case cTime: GetTime(value); break;
    case cUserName: GetUserName(value); break;
    case cUserCompany: GetUserCompany(value); break;
    case cDesktop: GetDesktop(value); break;
    case cMyDocuments: GetMyDocuments(value); break;
    case cProgramFiles: GetProgramFiles(value); break;
    case cTemp: GetTemp(value); break;
    case cUniqueID: GetUniqueID(value); break;
    case cCurrentDocumentName: GetCurrentDocumentName(value); break;
    case cSystemDisk: GetSystemDisk(value); break;
    }
    // Path values are left out, as their separators would be replaced too.
    if (mMakeFilenameFriendly && !IsPathVar(variable)) MakeFileNameSafe(value);
}

void GVariableMgr::GetVars(GTable<GString>& names) const
{
    GDictIterator<GString, Variables> it(mSelected);
    const GString* name;
    const Variables* variable;
    while (it.Next(name, variable)) names.Append(*name);
}

void GVariableMgr::GetVars(GDict<GString, GString>& values) const
{
    GTable<GString> names;
    // Names and values both come through virtual methods, so names added by an override get
    // entries as well. Where GetVar fails, the entry holds the name itself.
    GetVars(names);
    GString value;
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        GetVar(names[i], value);
        values.Put(names[i], value);
    }
}

void GVariableMgr::ExtractVars(const GString& text, GTable<GString>& names) const
{
    names.RemoveAll();
    // A variable that occurs twice in the text is listed twice.
    Tokenize(text, [&](bool variable, const GString& piece) {
        if (variable) names.Append(piece);
    });
}

bool GVariableMgr::ExpandVars(const GString& text, GString& result) const
{
    result.Clear();
    const GUniChar separator = PSystem::GetPathSeparator();
    // Carried from one piece to the next: true only directly after a path variable.
    bool afterPath = false;
    bool failed = false;
    const bool complete = Tokenize(text, [&](bool isVariable, const GString& piece) {
        // Tokenize can't be stopped from here, so the pieces after a failure are skipped.
        if (failed) return;
        if (!isVariable) {
            // With "/" as separator and "/tmp" as the temporary folder, "%Temp%/a" becomes "/tmp/"
            // and then "a". Only one separator is dropped.
            if (afterPath && piece.GetLength() > 0 && piece[0] == separator)
                result += piece.GetSubstring(1, -1);
            else
                result += piece;
            afterPath = false;
            return;
        }
        GString value;
        if (!GetVar(piece, value)) {
            failed = true;
            return;
        }
        Variables variable;
        // GetVar doesn't tell which variable it found. For a custom variable this is false, so its
        // value is added unchanged, without a separator.
        const bool selected = FindVar(piece, variable);
        afterPath = selected && IsPathVar(variable);
        if (afterPath) {
            // A folder that ends in its separator already (a drive's root) gets no second one.
            if (value.GetLength() == 0 || value[value.GetLength() - 1] != separator) value += separator;
        } else if (selected && (variable == cUserName || variable == cCurrentDocumentName)) {
            // Done even when mMakeFilenameFriendly is off.
            MakeFileNameSafe(value);
        }
        result += value;
    });
    if (!complete || failed) {
        // Drops what was already joined, so no half-expanded text gets out.
        result.Clear();
        return false;
    }
    return true;
}

void GVariableMgr::GetDate(GString& value) const
{
    const GDateTime now = GetCurrentDateTime();
    int32_t day = now.GetDay(), month = now.GetMonth(), year = now.GetYear();
    int32_t hour = now.GetHour(), minute = now.GetMinute(), second = now.GetSecond();
    // All six fields go in together because the shift can carry over: 23:30 on 31 December, one
    // hour ahead, is 00:30 on 1 January of the next year.
    GDateTime::TranslateUTCToLocal(day, month, year, hour, minute, second, now.GetRelationToUTC(), now.GetOffsetHours(),
                                   now.GetOffsetMinutes());
    char text[32];
    // Zero padding keeps the widths fixed: 7 March 2024 gives "2024-03-07".
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day));
    value = GString(text);
}

void GVariableMgr::GetTime(GString& value) const
{
    GetCurrentDateTime().GetTimeAsString(value, false, GString());
}

void GVariableMgr::GetDesktop(GString& value) const
{
    GPathName folder;
    GFileSystem::GetDesktopFolder(folder);
    value = FolderText(folder);
}

void GVariableMgr::GetMyDocuments(GString& value) const
{
    GPathName folder;
    GFileSystem::GetUserDocumentsFolder(folder);
    value = FolderText(folder);
}

void GVariableMgr::GetProgramFiles(GString& value) const
{
    GPathName folder;
    GFileSystem::GetApplicationsFolder(folder);
    value = FolderText(folder);
}

void GVariableMgr::GetTemp(GString& value) const
{
    value = FolderText(GFileSystem::GetSpecialPath(-2));
}

void GVariableMgr::GetSystemDisk(GString& value) const
{
    value = FolderText(GFileSystem::GetSpecialPath(-1).GetRootPath());
}

bool GVariableMgr::GetCustomVariable(const GString&, GString& value) const
{
    value.Clear();
    // This answer makes GetVar fail for an unknown name, and with it the whole ExpandVars call.
    return false;
}

void GVariableMgr::MakeFileNameSafe(GString& name)
{
    GPathName::CreateValidFileName(name, cAllPlatforms, u'_');
    // An empty name starts as false and stays empty. For ".." the flag survives the loop and the
    // result is "__", while ".a" clears it at the "a" and keeps its dot.
    bool onlyDots = name.GetLength() > 0;
    for (int32_t i = 0; i < name.GetLength() && onlyDots; ++i) onlyDots = name[i] == u'.';
    if (onlyDots) name.Replace(0, u'.', u'_');
}
