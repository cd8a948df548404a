// compat/win32/include/objidl.h - objects kept in files.
#ifndef COMPAT_WIN32_OBJIDL_H
#define COMPAT_WIN32_OBJIDL_H

#include <unknwn.h>

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

extern const IID IID_IPersist;
extern const IID IID_IPersistFile;

struct IPersist : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) = 0;

protected:
    // Protected and non-virtual, so deleting through an interface pointer does not compile and a
    // holder lets go with Release; a virtual one would also add table entries ahead of the methods
    // of IPersistFile.
    ~IPersist() = default;
};

struct IPersistFile : IPersist
{
    // By COM convention S_OK means changed and S_FALSE unchanged; SUCCEEDED is true for both, so
    // compare with S_OK.
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(LPCOLESTR fileName, DWORD mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(LPCOLESTR fileName, BOOL remember) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR fileName) = 0;
    /// The name comes in memory from CoTaskMemAlloc.
    virtual HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* fileName) = 0;

protected:
    ~IPersistFile() = default;
};

#endif // COMPAT_WIN32_OBJIDL_H
