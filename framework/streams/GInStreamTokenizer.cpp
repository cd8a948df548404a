#include "GInStreamTokenizer.h"

GTable<unsigned char> GInStreamTokenizer::cDefaultSeparators;

void GInStreamTokenizer::Initialize()
{
    static const unsigned char cSeparators[] = {9, 8, 11, 13, 10, 0, 32};
    cDefaultSeparators.RemoveAll();
    cDefaultSeparators.AppendArray(cSeparators, sizeof cSeparators);
}

void GInStreamTokenizer::Finalize()
{
    cDefaultSeparators.RemoveAll();
}
