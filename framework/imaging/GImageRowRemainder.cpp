// framework/imaging/GImageRowRemainder.cpp
#include "GImageRowRemainder.h"

#include <cstring>

// Keeps the unread tail at the end of mRow, so mLeft alone gives both its size and its start: with
// a 10-byte row and mLeft 4, Take resumes at byte 6.
void GImageRowRemainder::SetRowBytes(int32_t bytes)
{
    mRow.SetLength(bytes);
    mLeft = 0;
}

int32_t GImageRowRemainder::Take(unsigned char* to, int32_t room)
{
    const int32_t taken = mLeft < room ? mLeft : room;
    std::memcpy(to, mRow.GetRawData() + (mRow.GetLength() - mLeft), static_cast<size_t>(taken));
    mLeft -= taken;
    return taken;
}

void GImageRowRemainder::Cut(unsigned char* to, int32_t part)
{
    std::memcpy(to, mRow.GetRawData(), static_cast<size_t>(part));
    mLeft = mRow.GetLength() - part;
}
