/*
 * Seeds the C runtime's generator under one shared flag, so whichever seeding call runs first
 * decides the seed, and forwards requests for system random bytes.
 */
#include "GRandom.h"

#include "GException.h"
#include "GMessageIDs.h"
#include "win32/PWin32CoreSupport.h"

#include <cstdlib>
#include <time.h>

bool GRandom::sInited = false;

void GRandom::Init(uint32_t seed)
{
    if (sInited) return;
    std::srand(seed);
    sInited = true;
}

void GRandom::Init()
{
    if (sInited) return;
    std::srand(static_cast<uint32_t>(_time64(nullptr)));
    sInited = true;
}

void GRandom::InitFirst(uint32_t seed)
{
    if (sInited) throw GSimpleException(GMessageID::cRandomAlreadyInitialised);
    std::srand(seed);
    sInited = true;
}

uint32_t GRandom::rand_r(uint32_t* state)
{
    *state = *state * 1103515245u + 12345u;
    // Starting from state 1, the new state is 1103527590 and the result 16838.
    return (*state >> 16) & 0x7FFF;
}

void GRandom::GetSystemRandom(void* buffer, uint32_t size)
{
    if (!PWin32CoreSupport::GetSystemRandom(buffer, size)) throw GSimpleException(GMessageID::cSystemError);
}
