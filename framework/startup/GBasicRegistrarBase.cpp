/*
 * Carries a set first flag over to the second, never clearing it.
 */
#include "GBasicRegistrarBase.h"

void GBasicRegistrarBase::TestInitialize(GBasicRegistrarBase& registrar)
{
    if (registrar.mFirst) registrar.mSecond = true;
}
