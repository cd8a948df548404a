// plugin/GIDCSPHostText.h - the framework's texts and paths as the host's strings and files.
#ifndef PLUGIN_GIDCSPHOSTTEXT_H
#define PLUGIN_GIDCSPHOSTTEXT_H

#include "GPathName.h"
#include "GString.h"

#include "IDFile.h"
#include "PMString.h"

/// The text as a host string that the host never translates. It goes over as UTF-8, which the
/// host reads back through its own platform reader, so that every character survives whatever
/// the host's ANSI code page is; characters beyond the 16-bit range included.
void ToPMString(const GString& text, PMString& out);
/// The host string's UTF-16 units as a text in the Unicode encoding.
void FromPMString(const PMString& text, GString& out);
/// The host's file value for a path: its Windows form ("C:\folder\leaf.pdf").
IDFile ToIDFile(const GPathName& path);

#endif // PLUGIN_GIDCSPHOSTTEXT_H
