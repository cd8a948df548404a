// compat/host/ModalStateRecorder.cpp
#include "ModalStateRecorder.h"

#include <algorithm>

namespace standin {

// Hands out rising tokens, lists those still out and logs each step. The listener runs inside
// Begin, when the token already counts as out.
int32_t ModalStateRecorder::Begin()
{
    const int32_t token = mNext++;
    ++mBegins;
    mOut.push_back(token);
    mEvents.push_back("begin " + std::to_string(token));
    if (mListener) mListener(token);
    return token;
}

bool ModalStateRecorder::End(int32_t token)
{
    // Searched by value, so tokens may come back in any order; ending the same one twice finds
    // nothing and counts as a fault.
    auto it = std::find(mOut.begin(), mOut.end(), token);
    if (it == mOut.end()) {
        ++mFaults;
        mEvents.push_back("refused end " + std::to_string(token));
        return false;
    }
    mOut.erase(it);
    mEvents.push_back("end " + std::to_string(token));
    return true;
}

std::string ModalStateRecorder::Describe() const
{
    std::string text = std::to_string(mOut.size()) + " token(s) out, " + std::to_string(mFaults) + " refused end(s):";
    for (const std::string& event : mEvents) text += " " + event + ";";
    return text;
}

} // namespace standin
