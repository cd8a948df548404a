// framework/imaging/GJPXEncode.cpp
#include "GJPXEncode.h"

#include "GAllocator.h"
#include "GException.h"
#include "GFileInStream.h"
#include "GFileOutStream.h"
#include "GImageBitExpander.h"
#include "GJPXLibrary.h"
#include "GMessageIDs.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Must equal the default precinct size in GJPXEncOptions: ApplyOptions takes this value as "no
// precincts given" and then leaves the library's own default in place.
const int32_t cDefaultPrecinct = 32768;
// The library's rate table has 100 entries, and the last layer needs one of them, so at most 99
// layer rates fit.
const int32_t cMostLayers = 100;

/// One "name=value" item or flag of the option text.
struct Item
{
    std::string name;
    // Empty for a flag such as "sop".
    std::string value;
};

// Cuts the text at blanks and each word at its first equals sign: " rate=0.1 sop" gives {rate,
// 0.1} and {sop, empty}. Runs of blanks make no empty items.
std::vector<Item> SplitOptions(const GBuffer& text)
{
    std::vector<Item> items;
    const char* p = reinterpret_cast<const char*>(text.GetRawData());
    const char* end = p + text.GetLength();
    while (p < end) {
        while (p < end && *p == ' ') ++p;
        const char* start = p;
        while (p < end && *p != ' ') ++p;
        // An empty word can only mean that the text ended in blanks.
        if (p == start) break;
        const std::string word(start, p);
        const size_t equals = word.find('=');
        items.push_back(equals == std::string::npos ? Item{word, std::string()}
                                                    : Item{word.substr(0, equals), word.substr(equals + 1)});
    }
    return items;
}

// The whole text must be a number in range: "12" passes, while "12x", an empty text and an
// overflowing value fail. from_chars ignores the locale, which matches the way the option text is
// written.
bool ToInt(const std::string& text, int& value)
{
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ToDouble(const std::string& text, double& value)
{
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

/// The parameters of an option text made by GJPXEncOptions::GetOptions; false for a value the
/// library could not take. A rate (a fraction of the raw size) is the reciprocal of the library's
/// compression ratio; a lossless last layer has the ratio 0.
bool ApplyOptions(const GBuffer& text, int32_t components, opj_cparameters_t& parameters, opj_image_t& image)
{
    double rate = 0;
    bool lossy = false;
    std::vector<double> layerRates;
    int precinctWidth = cDefaultPrecinct, precinctHeight = cDefaultPrecinct;
    bool transform = true;
    // Without this the library ignores the tile width and height and codes the image as a single
    // tile.
    parameters.tile_size_on = OPJ_TRUE;
    for (const Item& item : SplitOptions(text)) {
        const std::string& n = item.name;
        int number = 0;
        // Tried on every item, and false for flags and words. Each branch tests the name and its
        // value together, so a known name with an unusable value falls through to the final else
        // and fails the whole text.
        const bool isNumber = ToInt(item.value, number);
        if (n == "imgareatlx" && isNumber && number >= 0) {
            image.x0 = static_cast<OPJ_UINT32>(number);
        } else if (n == "imgareatly" && isNumber && number >= 0) {
            image.y0 = static_cast<OPJ_UINT32>(number);
        } else if (n == "tilegrdtlx" && isNumber) {
            parameters.cp_tx0 = number;
        } else if (n == "tilegrdtly" && isNumber) {
            parameters.cp_ty0 = number;
        } else if (n == "tilewidth" && isNumber && number > 0) {
            parameters.cp_tdx = number;
        } else if (n == "tileheight" && isNumber && number > 0) {
            parameters.cp_tdy = number;
        } else if (n == "prcwidth" && isNumber && number > 0) {
            precinctWidth = number;
        } else if (n == "prcheight" && isNumber && number > 0) {
            precinctHeight = number;
        } else if (n == "cblkwidth" && isNumber) {
            parameters.cblockw_init = number;
        } else if (n == "cblkheight" && isNumber) {
            parameters.cblockh_init = number;
        } else if (n == "mode" && (item.value == "real" || item.value == "int")) {
            // 1 selects the irreversible 9-7 wavelet, 0 the reversible 5-3 one that lossless
            // coding needs.
            parameters.irreversible = item.value == "real" ? 1 : 0;
        } else if (n == "rate" && ToDouble(item.value, rate) && rate > 0) {
            lossy = true;
        } else if (n == "ilyrrates") {
            // The bound includes the text's end, so that an empty last entry is still looked at
            // and refused. For "0.1,0.2" (7 characters) the entries start at 0 and 4, and the next
            // start, 8, ends the loop.
            for (size_t at = 0; at <= item.value.size();) {
                size_t comma = item.value.find(',', at);
                if (comma == std::string::npos) comma = item.value.size();
                double layer = 0;
                if (!ToDouble(item.value.substr(at, comma - at), layer) || layer <= 0) return false;
                layerRates.push_back(layer);
                at = comma + 1;
            }
        } else if (n == "prg") {
            static const char* const cOrders[] = {"lrcp", "rlcp", "rpcl", "pcrl", "cprl"};
            static const OPJ_PROG_ORDER cLibraryOrders[] = {OPJ_LRCP, OPJ_RLCP, OPJ_RPCL, OPJ_PCRL, OPJ_CPRL};
            bool known = false;
            for (int i = 0; i < 5; ++i)
                if (item.value == cOrders[i]) {
                    parameters.prog_order = cLibraryOrders[i];
                    known = true;
                }
            if (!known) return false;
        } else if (n == "numrlvls" && isNumber) {
            parameters.numresolution = number;
        } else if (n == "nomct") {
            transform = false;
        } else if (n == "sop") {
            // Bits of the coding style: 0x02 puts SOP markers before packets, 0x04 EPH markers
            // after packet headers; 0x01, set further down, announces explicit precinct sizes.
            parameters.csty |= 0x02;
        } else if (n == "eph") {
            parameters.csty |= 0x04;
        } else if (n == "lazy") {
            // The mode bits are the code-block style flags of the standard, combined freely; the
            // order of the items in the text does not matter.
            parameters.mode |= 0x01;
        } else if (n == "resetprob") {
            parameters.mode |= 0x02;
        } else if (n == "termall") {
            parameters.mode |= 0x04;
        } else if (n == "vcausal") {
            parameters.mode |= 0x08;
        } else if (n == "pterm") {
            parameters.mode |= 0x10;
        } else if (n == "segsym") {
            parameters.mode |= 0x20;
        } else if (n == "numgbits" && isNumber) {
            // No counterpart: the library always codes 2 guard bits.
        } else {
            // An unknown name is an error rather than skipped, so an item added to GetOptions
            // needs a branch here too, even one that does nothing.
            return false;
        }
    }
    // Has to come before the precinct loop, which writes one entry per resolution level into
    // arrays of OPJ_J2K_MAXRLVLS entries.
    if (parameters.numresolution < 1 || parameters.numresolution > OPJ_J2K_MAXRLVLS) return false;
    // Changing one of the two sizes sends both, the other still at 32768, and every resolution
    // level gets the same pair.
    if (precinctWidth != cDefaultPrecinct || precinctHeight != cDefaultPrecinct) {
        parameters.csty |= 0x01;
        parameters.res_spec = parameters.numresolution;
        for (int i = 0; i < parameters.numresolution; ++i) {
            parameters.prcw_init[i] = precinctWidth;
            parameters.prch_init[i] = precinctHeight;
        }
    }
    if (static_cast<int32_t>(layerRates.size()) >= cMostLayers) return false;
    // The given layer rates come first and the overall rate closes the list as one more layer.
    // With layer rates 0.05 and 0.1 and an overall rate of 0.2 there are 3 layers, with the ratios
    // 20, 10 and 5; a lossless text ends in 0 instead of 5.
    parameters.tcp_numlayers = static_cast<int>(layerRates.size()) + 1;
    for (size_t i = 0; i < layerRates.size(); ++i) parameters.tcp_rates[i] = static_cast<float>(1 / layerRates[i]);
    parameters.tcp_rates[layerRates.size()] = lossy ? static_cast<float>(1 / rate) : 0;
    // Makes the library share out the data among the layers by the ratios in tcp_rates.
    parameters.cp_disto_alloc = 1;
    // The transform mixes the first three components, so images with one or two go without it
    // whatever the options say.
    parameters.tcp_mct = transform && components >= 3 ? 1 : 0;
    return true;
}

} // namespace

// Borrows the source, which is not read until the first Read; it has to live at least until that
// call has returned.
GJPXEncode::GJPXEncode(GInStream& source, GSmartPtr<GJPXImageInfo> info, const GJPXEncOptions& options)
    : mSource(&source), mOwnsSource(false), mInfo(info), mOptions(options)
{
}

// Adopts the source: the destructor deletes it.
GJPXEncode::GJPXEncode(GInStream* source, GSmartPtr<GJPXImageInfo> info, const GJPXEncOptions& options)
    : mSource(source), mOwnsSource(true), mInfo(info), mOptions(options)
{
}

GJPXEncode::~GJPXEncode()
{
    if (mOwnsSource) delete mSource;
    mInfo = nullptr;
    mStream = nullptr;  // the last reader of the temporary file removes it
    GAllocator::GetInstance().ReleaseFreeLists(-1);
}

// Null: callers cannot get a second, independent encoder this way.
GInStream* GJPXEncode::CreateClone() const
{
    return nullptr;
}

// Reads the source's rows, interleaved by component, into the library's separate planes of one
// 32-bit integer per sample. The caller owns the result. Null stands for dimensions or depths out
// of range, a failed allocation or a source that ends early; Init turns it into an exception.
opj_image* GJPXEncode::CreateImage() const
{
    const GJPXImageInfo& info = *mInfo;
    const int32_t bits = info.mBitsPerComponent;
    const int32_t components = info.mComponents;
    if (bits < 1 || bits > 16 || components < 1 || info.mWidth == 0 || info.mHeight == 0 ||
        info.mWidth > 0x7FFFFFFFu || info.mHeight > 0x7FFFFFFFu)
        return nullptr;
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
    for (opj_image_cmptparm_t& p : parameters) {
        // Clears the offsets too, so each component starts at the origin; Init moves them once the
        // options are known.
        std::memset(&p, 0, sizeof p);
        // A step of 1 both ways means no subsampling: each component has a sample for every pixel.
        p.dx = p.dy = 1;
        p.w = info.mWidth;
        p.h = info.mHeight;
        p.prec = static_cast<OPJ_UINT32>(bits);
        p.sgnd = 0;
    }
    // Held by the owning wrapper, so the early returns below free it.
    GJPXLibrary::Image image(opj_image_create(static_cast<OPJ_UINT32>(components), parameters.data(), OPJ_CLRSPC_UNKNOWN));
    if (!image) return nullptr;
    // Holds for an origin of 0; Init sets both again after ApplyOptions may have moved it.
    image->x1 = info.mWidth;
    image->y1 = info.mHeight;

    const int32_t width = static_cast<int32_t>(info.mWidth);
    // Depths of 9 to 16 bits take two bytes, so a 12-bit sample is not packed.
    const int32_t bytesPerSample = bits > 8 ? 2 : 1;
    const int32_t rowLength = components * bytesPerSample * width;
    // Packed rows of 1, 2 and 4 bits come one byte per sample, without their padding; other
    // depths below 8 come a byte per sample already.
    std::unique_ptr<GImageBitExpander> expander;
    if (bits == 1 || bits == 2 || bits == 4)
        expander.reset(new GImageBitExpander(*mSource, GSizeBase<int32_t>(width, static_cast<int32_t>(info.mHeight)),
                                             components, bits));
    GInStream& rows = expander ? static_cast<GInStream&>(*expander) : *mSource;
    GBuffer row, piece;
    for (uint32_t y = 0; y < info.mHeight; ++y) {
        row.Clear();
        // A stream may deliver less than asked for, so the row is gathered from pieces. Only the
        // missing bytes are requested, which keeps the next row's bytes in the stream.
        while (row.GetLength() < rowLength) {
            if (rows.Read(piece, rowLength - row.GetLength()) <= 0) return nullptr;
            row += piece;
        }
        const unsigned char* from = row.GetRawData();
        // The row's first sample in every plane: with a width of 640, row 2 starts at 1280.
        const size_t at = static_cast<size_t>(y) * info.mWidth;
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < components; ++c) {
                OPJ_INT32 value = *from++;
                // The high byte comes first: 0x01, 0x2C gives 300.
                if (bytesPerSample == 2) value = value << 8 | *from++;
                image->comps[c].data[at + static_cast<size_t>(x)] = value;
            }
    }
    // Ends the wrapper's ownership; from here on the caller has to destroy the image.
    return image.release();
}

// Encodes the whole image into a temporary file, first the JP2 header and then the code stream,
// and opens that file for Read. Any failure on the way throws before mStream is set.
void GJPXEncode::Init()
{
    GSmartPtr<GFile> file = GJPXLibrary::CreateTemporaryFile("jpxEncode_XXX");
    {
        GFileOutStream out(file.Get());
        WriteJP2Header(*mInfo, out);
        // Taken before the code stream is begun: this is the offset at which it starts in the
        // file.
        const __int64 headerLength = out.GetLength();
        GJPXLibrary::Image image(CreateImage());
        if (!image) throw GSimpleException(GMessageID::cInvalidDataToEncode);
        opj_cparameters_t parameters;
        opj_set_default_encoder_parameters(&parameters);
        // Comes after CreateImage because the options also set the image's origin, and after the
        // library's defaults because it overrides only some of them.
        if (!ApplyOptions(mOptions.GetOptions(*mInfo), mInfo->mComponents, parameters, *image))
            throw GSimpleException(GMessageID::cInvalidDataToEncode);
        // The image area's origin moves the whole image on the reference grid.
        image->x1 = image->x0 + mInfo->mWidth;
        // With an origin of (10, 20), a 640 by 480 image ends at (650, 500). Without this the area
        // would shrink by the origin and no longer match the planes' size.
        image->y1 = image->y0 + mInfo->mHeight;
        for (uint32_t c = 0; c < image->numcomps; ++c) {
            image->comps[c].x0 = image->x0;
            image->comps[c].y0 = image->y0;
        }
        GJPXLibrary::Codec codec = GJPXLibrary::CreateCodec(false);
        // Declared after the output stream it writes to, so it is destroyed first.
        GJPXLibrary::Stream stream = GJPXLibrary::CreateWriteStream(out, headerLength);
        // The order is the library's: set up, start, encode, end. The chain stops at the first
        // failure, so no step runs on a missing codec or stream or after a refused one.
        if (!codec || !stream || !opj_setup_encoder(codec.get(), &parameters, image.get()) ||
            !opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
            !opj_end_compress(codec.get(), stream.get()))
            throw GSimpleException(GMessageID::cInvalidDataToEncode);
    }
    // The block above has ended by now, so the output stream and the library's objects are gone
    // before the file is read.
    mStream = new GFileInStream(file);
    // Set last, so after a failed attempt the next Read enters Init again.
    mStarted = true;
}

// The first call does all the encoding, whatever the count; later ones just read on in the
// temporary file.
int32_t GJPXEncode::Read(GBuffer& buffer, int32_t count)
{
    buffer.Clear();
    if (!mStarted) Init();
    return mStream->Read(buffer, count);
}

void GJPXEncode::Reset()
{
    // Rewinds the encoded file, not the source, so nothing is encoded twice. Before the first Read
    // there is nothing to rewind.
    if (mStream.Get()) mStream->Reset();
}
