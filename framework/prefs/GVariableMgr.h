// framework/prefs/GVariableMgr.h - variables such as "%Date%" expanded in user-entered texts.
#ifndef FRAMEWORK_PREFS_GVARIABLEMGR_H
#define FRAMEWORK_PREFS_GVARIABLEMGR_H

#include "GDateTime.h"
#include "GDict.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

/// Expands names between two percent signs in texts such as output file names and folder
/// paths. A product derives from it to supply what only it knows (the clock, the user, the
/// current document, unique IDs) and, through GetCustomVariable, variables of its own. Path
/// variables expand to a folder with a trailing separator, and a separator after them in the
/// text is dropped. A name variable ("%User Name%", "%Current Document Name%") is made a valid
/// file name wherever ExpandVars builds a text from it, so that a name cannot lead out of the
/// folder the text names.
class GVariableMgr
{
public:
    enum Variables : int32_t {
        cDate = 0,
        cTime = 1,
        cUserName = 2,
        cUserCompany = 3,
        cDesktop = 4,
        cMyDocuments = 5,
        cProgramFiles = 6,
        cTemp = 7,
        cUniqueID = 8,
        cCurrentDocumentName = 9,
        cSystemDisk = 10,
    };
    /// 1 the text variables, 2 the path variables, 3 both.
    enum VariableCategories : int32_t { cTextVariables = 1, cPathVariables = 2, cAllVariables = 3 };

    /// With makeFilenameFriendly the values of the text variables are made valid file names.
    GVariableMgr(bool makeFilenameFriendly, VariableCategories categories);
    GVariableMgr(const GVariableMgr&) = default;
    GVariableMgr& operator=(const GVariableMgr&) = default;
    virtual ~GVariableMgr();

    /// Selects only the variables of the categories.
    void SelectVars(VariableCategories categories);
    /// Whether the name is selected and a path variable.
    bool IsPathVar(const GString& name) const;

    /// The value of a selected name, else of a custom variable; false, with the value the name
    /// itself, for neither.
    virtual bool GetVar(const GString& name, GString& value) const;
    /// Appends the selected names; the table is not cleared.
    virtual void GetVars(GTable<GString>& names) const;
    /// Sets the entry of every selected name to its value.
    virtual void GetVars(GDict<GString, GString>& values) const;
    /// Empties the table, then appends every variable of the text, percent signs included, in
    /// text order; a percent sign never closed ends the search.
    void ExtractVars(const GString& text, GTable<GString>& names) const;
    /// The text with every variable replaced by its value and "%%" by "%"; false, with an empty
    /// result, for an unknown variable or a percent sign never closed.
    bool ExpandVars(const GString& text, GString& result) const;

    /// The local date of GetCurrentDateTime as "YYYY-MM-DD".
    virtual void GetDate(GString& value) const;
    /// GetCurrentDateTime as GDateTime::GetTimeAsString gives it.
    virtual void GetTime(GString& value) const;
    virtual GDateTime GetCurrentDateTime() const = 0;
    virtual void GetUserName(GString& value) const = 0;
    virtual void GetUserCompany(GString& value) const = 0;
    virtual void GetCurrentDocumentName(GString& value) const = 0;
    virtual void GetUniqueID(GString& value) const = 0;
    /// The folders in the platform's own form.
    virtual void GetDesktop(GString& value) const;
    virtual void GetMyDocuments(GString& value) const;
    virtual void GetProgramFiles(GString& value) const;
    /// Special folder -2.
    virtual void GetTemp(GString& value) const;
    /// The root of special folder -1, the Windows folder.
    virtual void GetSystemDisk(GString& value) const;
    /// Clears the value: no custom variables.
    virtual bool GetCustomVariable(const GString& name, GString& value) const;

    /// Replaces the characters that some platform forbids in file names by "_", and a name of
    /// dots only ("..") by as many "_", so that it names nothing outside its folder.
    static void MakeFileNameSafe(GString& name);

protected:
    void SelectVar(Variables variable);
    /// Removes every selected name of the variable.
    void DeselectVar(Variables variable);

private:
    static bool IsPathVar(Variables variable);
    /// The selected name's identifier, or false.
    bool FindVar(const GString& name, Variables& variable) const;
    /// The getter's value, made a valid file name for a text variable when asked to.
    void GetVar(Variables variable, GString& value) const;

    GDict<GString, Variables> mSelected;
    bool mMakeFilenameFriendly;
};

#endif // FRAMEWORK_PREFS_GVARIABLEMGR_H
