#include "GUniqueNumber.h"

uint32_t GUniqueNumber::sInstanceCount = 0;
