#include "GLngString.h"

#include "GStringLookup.h"

GLngString::GLngString(int32_t id) : mStringID(id) {}

GLngString::GLngString(const GString& literal) : mText(literal) {}

GLngString::GLngString(const GLngString& other)
    : mStringID(other.mStringID), mText(other.mText), mParameters(CopyParameters(other.mParameters))
{
}

GLngString& GLngString::operator=(const GLngString& other)
{
    if (this == &other) return *this;
    // Everything that can fail comes first, so a failure leaves this message as it was.
    Parameters* parameters = CopyParameters(other.mParameters);
    try {
        mText = other.mText;
    } catch (...) {
        DeleteParameters(parameters);
        throw;
    }
    DeleteParameters(mParameters);
    mParameters = parameters;
    mStringID = other.mStringID;
    return *this;
}

GLngString::~GLngString() { DeleteParameters(mParameters); }

void GLngString::AddStringID(int32_t id) { AddParameter(cStringID, new int32_t(id)); }

void GLngString::AddInt32(int32_t value) { AddParameter(cInt32, new int32_t(value)); }

void GLngString::AddString(const GString& text) { AddParameter(cString, new GString(text)); }

void GLngString::AddLngString(const GLngString& message) { AddParameter(cLngString, new GLngString(message)); }

GLngString& GLngString::operator+=(const GLngString& other)
{
    if (IsEmpty()) return *this = other;
    if (other.IsEmpty()) return *this;
    GLngString joined(GString("%1%2"));
    joined.AddLngString(*this);
    joined.AddLngString(other);
    return *this = joined;
}

bool GLngString::GetReadableString(const GString& language, GString& text) const
{
    if (mStringID != 0) {
        if (!GStringLookup::GetString(language, mStringID, text)) return false;
    } else {
        text = mText;
    }
    if (!mParameters || mParameters->IsEmpty()) return true;

    const int32_t n = mParameters->GetCount();
    GTable<GString> rendered;
    rendered.SetSize(n);
    for (int32_t i = 0; i < n; ++i) {
        const Parameter& parameter = (*mParameters)[i];
        switch (parameter.mType) {
        case cStringID:
            GStringLookup::GetString(language, *static_cast<const int32_t*>(parameter.mValue), rendered[i]);
            break;
        case cInt32:
            rendered[i] = GString(*static_cast<const int32_t*>(parameter.mValue));
            break;
        case cString:
            rendered[i] = *static_cast<const GString*>(parameter.mValue);
            break;
        case cLngString:
            if (!static_cast<const GLngString*>(parameter.mValue)->GetReadableString(language, rendered[i])) {
                text.Clear();
                return false;
            }
            break;
        }
    }
    GTable<const GString*> values;
    for (int32_t i = 0; i < n; ++i) values.Append(&rendered[i]);
    text.SubstituteParams(values);
    return true;
}

void GLngString::GetReadableString(GString& text) const
{
    GString language;
    GStringLookup::GetLanguage(language);
    if (!GetReadableString(language, text)) GetReadableString(GString("enUS"), text);
}

GString GLngString::GetReadableString() const
{
    GString text;
    GetReadableString(text);
    return text;
}

GLngString::Parameters* GLngString::CopyParameters(const Parameters* from)
{
    if (!from || from->IsEmpty()) return nullptr;
    Parameters* copy = new Parameters;
    try {
        copy->SetAllocation(from->GetCount());
        for (int32_t i = 0; i < from->GetCount(); ++i) {
            const Parameter& parameter = (*from)[i];
            void* value = nullptr;
            switch (parameter.mType) {
            case cStringID:
            case cInt32: value = new int32_t(*static_cast<const int32_t*>(parameter.mValue)); break;
            case cString: value = new GString(*static_cast<const GString*>(parameter.mValue)); break;
            case cLngString: value = new GLngString(*static_cast<const GLngString*>(parameter.mValue)); break;
            }
            copy->Append(Parameter{parameter.mType, value});  // room was made: cannot fail
        }
    } catch (...) {
        DeleteParameters(copy);
        throw;
    }
    return copy;
}

void GLngString::DeleteValue(const Parameter& parameter)
{
    switch (parameter.mType) {
    case cStringID:
    case cInt32: delete static_cast<int32_t*>(parameter.mValue); break;
    case cString: delete static_cast<GString*>(parameter.mValue); break;
    case cLngString: delete static_cast<GLngString*>(parameter.mValue); break;
    }
}

void GLngString::DeleteParameters(Parameters* parameters)
{
    if (!parameters) return;
    for (int32_t i = 0; i < parameters->GetCount(); ++i) DeleteValue((*parameters)[i]);
    delete parameters;
}

void GLngString::AddParameter(ParameterType type, void* value)
{
    const Parameter parameter{type, value};
    try {
        if (!mParameters) mParameters = new Parameters;
        mParameters->Append(parameter);
    } catch (...) {
        DeleteValue(parameter);
        throw;
    }
}

GLngString operator+(const GLngString& a, const GLngString& b)
{
    GLngString sum(a);
    sum += b;
    return sum;
}
