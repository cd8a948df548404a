// framework/core/GExceptionMessages.h - the framework's built-in English message table.
#ifndef FRAMEWORK_CORE_GEXCEPTIONMESSAGES_H
#define FRAMEWORK_CORE_GEXCEPTIONMESSAGES_H

#include "GStringLookup.h"

#include <cstdint>

constexpr int32_t cNumExceptionMessages = 141;

/// The texts of the messages 2450 to 40270 in ascending ID order, in WinAnsiEncoding.
extern const GStringPoolDataStruct cExceptionMessages[cNumExceptionMessages];

#endif // FRAMEWORK_CORE_GEXCEPTIONMESSAGES_H
