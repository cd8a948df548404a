// framework/platform/win32/PWin32ObjectSecurity.h - the security of the named kernel objects
// that this process creates for other processes of its user.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32OBJECTSECURITY_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32OBJECTSECURITY_H

/// Security attributes whose DACL gives all access to the current user and to the system
/// account (so that a service running as the system still opens the object), and no access to
/// anyone else; not inherited. When the user's identity cannot be read, the attributes are
/// null: the object gets the default security of the process's token, never a null DACL.
class PWin32ObjectSecurity
{
public:
    PWin32ObjectSecurity();
    ~PWin32ObjectSecurity();
    PWin32ObjectSecurity(const PWin32ObjectSecurity&) = delete;
    PWin32ObjectSecurity& operator=(const PWin32ObjectSecurity&) = delete;

    /// A SECURITY_ATTRIBUTES pointer for the Create calls, or null.
    void* GetAttributes() const;

private:
    struct Data;
    Data* mData;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32OBJECTSECURITY_H
