/*
 * Defines the shared counter, constant-initialised so that objects built during static
 * initialisation count correctly.
 */
#include "GUniqueNumber.h"

std::atomic<uint32_t> GUniqueNumber::sInstanceCount{0};
