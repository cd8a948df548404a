// compat/win32/include/lmcons.h - name length limits.
#ifndef COMPAT_WIN32_LMCONS_H
#define COMPAT_WIN32_LMCONS_H

#define CNLEN 15
#define UNLEN 256
#define DNLEN CNLEN

#endif // COMPAT_WIN32_LMCONS_H
