// compat/win32/include/shobjidl.h - shell links.
#ifndef COMPAT_WIN32_SHOBJIDL_H
#define COMPAT_WIN32_SHOBJIDL_H

#include <minwindef.h>
#include <minwinbase.h>
#include <windef.h>
#include <objbase.h>

#define SFGAO_LINK 0x00010000u
#define SFGAO_FOLDER 0x20000000u
#define SFGAO_FILESYSTEM 0x40000000u

#define SLR_NO_UI 0x0001
#define SLR_ANY_MATCH 0x0002
#define SLR_UPDATE 0x0004
#define SLGP_SHORTPATH 0x1
#define SLGP_UNCPRIORITY 0x2
#define SLGP_RAWPATH 0x4

typedef struct _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

extern const CLSID CLSID_ShellLink;
extern const IID IID_IShellLinkW;

/// The link files are in the shell's own format (a header, the target's location and the text
/// fields), so that Windows reads them too. Item ID lists are not kept: GetIDList and SetIDList
/// answer E_NOTIMPL, and a link that names its target only by an ID list loads without a path.
struct IShellLinkW : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* findData, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* idList) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE idList) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(LPWSTR name, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPCWSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPWSTR folder, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCWSTR folder) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArguments(LPWSTR arguments, int size) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetArguments(LPCWSTR arguments) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHotkey(WORD* hotkey) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHotkey(WORD hotkey) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetShowCmd(int* showCommand) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetShowCmd(int showCommand) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIconLocation(LPWSTR iconPath, int size, int* icon) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetIconLocation(LPCWSTR iconPath, int icon) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRelativePath(LPCWSTR relativePath, DWORD reserved) = 0;
    /// S_OK when the target exists, S_FALSE when it does not: moved targets are not searched for.
    virtual HRESULT STDMETHODCALLTYPE Resolve(HWND window, DWORD flags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR file) = 0;

protected:
    ~IShellLinkW() = default;
};

#endif // COMPAT_WIN32_SHOBJIDL_H
