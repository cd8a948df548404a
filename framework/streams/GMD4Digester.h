// framework/streams/GMD4Digester.h - the MD4 message digest over data given in pieces.
#ifndef FRAMEWORK_STREAMS_GMD4DIGESTER_H
#define FRAMEWORK_STREAMS_GMD4DIGESTER_H

#include <cstdint>

class GBuffer;
class GInStream;

/// MD4 (RFC 1320), for formats that prescribe it: it is broken for any use that needs collision
/// or preimage resistance. A copy carries the whole context, so a partial digest can be forked.
class GMD4Digester
{
public:
    GMD4Digester();
    GMD4Digester(const GMD4Digester& other);
    GMD4Digester& operator=(const GMD4Digester& other);
    ~GMD4Digester();

    void Update(const unsigned char* data, uint32_t length);
    void Update(const GBuffer& data);
    /// Reads the source to its end in requests of 1 MB and adds what it gives.
    void Update(GInStream& source);
    /// The digest of everything added so far. The context is left as it was, so that more data
    /// may follow for a longer message's digest.
    void Finalize(unsigned char digest[16]) const;

private:
    /// The library's digest handle (gcry_md_hd_t).
    void* mContext = nullptr;
};

#endif // FRAMEWORK_STREAMS_GMD4DIGESTER_H
