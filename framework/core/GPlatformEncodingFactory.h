// framework/core/GPlatformEncodingFactory.h - where the platform encodings come from.
#ifndef FRAMEWORK_CORE_GPLATFORMENCODINGFACTORY_H
#define FRAMEWORK_CORE_GPLATFORMENCODINGFACTORY_H

class GPlatformEncoding;

/// Hands out one platform encoding per code page. The platform layer installs its factory at
/// set-up; until then there is none, and GPlatformEncoding::GetInstance gives null.
class GPlatformEncodingFactory
{
public:
    GPlatformEncodingFactory() = default;
    GPlatformEncodingFactory(const GPlatformEncodingFactory&) = default;
    GPlatformEncodingFactory& operator=(const GPlatformEncodingFactory&) = default;

    /// The encoding of the system's default ANSI code page; the factory keeps the reference.
    virtual GPlatformEncoding* GetDefaultEncoding() = 0;
    /// The encoding of code page 932; the factory keeps the reference.
    virtual GPlatformEncoding* GetShiftJISEncoding() = 0;
    virtual ~GPlatformEncodingFactory() = default;

    /// The installed factory, or null.
    static GPlatformEncodingFactory* GetInstance() { return sPlatformEncodingFactory; }
    /// Deletes the installed factory and installs `factory`, which the class then owns (null
    /// uninstalls). Set-up and shut-down only: it takes no lock.
    static void SetInstance(GPlatformEncodingFactory* factory);

private:
    static GPlatformEncodingFactory* sPlatformEncodingFactory;
};

#endif // FRAMEWORK_CORE_GPLATFORMENCODINGFACTORY_H
