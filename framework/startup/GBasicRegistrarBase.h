// framework/startup/GBasicRegistrarBase.h - base of registrars in modules that use the framework.
#ifndef FRAMEWORK_STARTUP_GBASICREGISTRARBASE_H
#define FRAMEWORK_STARTUP_GBASICREGISTRARBASE_H

/// A registrar with two flags: the first is false after construction, the second the negation
/// of the constructor's argument. Copies take both flags.
class GBasicRegistrarBase
{
public:
    virtual void Register() = 0;
    virtual void UnRegister() = 0;
    virtual ~GBasicRegistrarBase() = default;

    GBasicRegistrarBase(const GBasicRegistrarBase&) = default;
    GBasicRegistrarBase& operator=(const GBasicRegistrarBase&) = default;

    /// Sets the registrar's second flag when its first flag is set; otherwise changes nothing.
    static void TestInitialize(GBasicRegistrarBase& registrar);

protected:
    explicit GBasicRegistrarBase(bool flag) : mSecond(!flag) {}

    bool mFirst = false;
    bool mSecond;
};

#endif // FRAMEWORK_STARTUP_GBASICREGISTRARBASE_H
