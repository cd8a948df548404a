// framework/imaging/GImageCodecLayers.h - the image codecs' places in the framework's start-up.
#ifndef FRAMEWORK_IMAGING_GIMAGECODECLAYERS_H
#define FRAMEWORK_IMAGING_GIMAGECODECLAYERS_H

/// The TIFF, JBIG2, JPEG 2000 and JPEG layers sit above the start-up library, so a program that
/// links them puts them into `GBasicFrameworkLayer`'s order once, before its first start.
class GImageCodecLayers
{
public:
    static void Install();
    /// Takes them out of the order again.
    static void Remove();
};

#endif // FRAMEWORK_IMAGING_GIMAGECODECLAYERS_H
