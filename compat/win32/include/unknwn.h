// compat/win32/include/unknwn.h - the base interface of COM objects.
#ifndef COMPAT_WIN32_UNKNWN_H
#define COMPAT_WIN32_UNKNWN_H

#include <minwindef.h>
#include <guiddef.h>

#define STDMETHODCALLTYPE

extern const IID IID_IUnknown;

struct IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;  // objects go through Release
};

#endif // COMPAT_WIN32_UNKNWN_H
