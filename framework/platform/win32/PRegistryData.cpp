/*
 * Supplies the out-of-line destructor and type getter of the registry value base class.
 */
#include "PRegistryData.h"

PRegistryData::~PRegistryData() = default;

uint32_t PRegistryData::GetType() const
{
    return mType;
}
