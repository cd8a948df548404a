// framework/core/GWinAnsiEncoding.h - the WinAnsi encoding of PDF fonts and text.
#ifndef FRAMEWORK_CORE_GWINANSIENCODING_H
#define FRAMEWORK_CORE_GWINANSIENCODING_H

#include "GSharedObject.h"
#include "GSimpleEncoding.h"

/// WinAnsi, the encoding of code page 1252 as PDF fonts know it; also the encoding of the built-in
/// English string tables.
class GWinAnsiEncoding : public GSimpleEncoding
{
public:
    GWinAnsiEncoding();
    ~GWinAnsiEncoding() override = default;

    /// The installed singleton, without a reference of the caller's; null before start-up.
    static GWinAnsiEncoding* GetInstance() { return sWinAnsiEncoding.Get(); }
    /// Takes a reference to p (when not null) and releases the previous instance.
    static void SetInstance(GWinAnsiEncoding* p) { sWinAnsiEncoding = p; }

private:
    static GSharedObject<GWinAnsiEncoding> sWinAnsiEncoding;
    static const GBuffer sWinAnsiDescription;
};

#endif // FRAMEWORK_CORE_GWINANSIENCODING_H
