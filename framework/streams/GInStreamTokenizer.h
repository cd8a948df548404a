// framework/streams/GInStreamTokenizer.h - the byte-stream tokenizer's default separators.
#ifndef FRAMEWORK_STREAMS_GINSTREAMTOKENIZER_H
#define FRAMEWORK_STREAMS_GINSTREAMTOKENIZER_H

#include "GTable.h"

/// Cuts byte streams into tokens at single-byte separators.
class GInStreamTokenizer
{
public:
    /// The default separators after Initialize: 9, 8, 11, 13, 10, 0 and 32, in this order
    /// (backspace, not form feed).
    static GTable<unsigned char> cDefaultSeparators;

    /// Fills cDefaultSeparators; run by the framework's start-up.
    static void Initialize();
    /// Empties cDefaultSeparators; run by the framework's shut-down.
    static void Finalize();
};

#endif // FRAMEWORK_STREAMS_GINSTREAMTOKENIZER_H
