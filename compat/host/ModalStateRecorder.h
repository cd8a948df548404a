// compat/host/ModalStateRecorder.h - the host's modal state: tokens handed out and given back,
// each step recorded, so that a test can ask whether a module's dialogs balanced.
#ifndef COMPAT_HOST_MODALSTATERECORDER_H
#define COMPAT_HOST_MODALSTATERECORDER_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin {

class ModalStateRecorder
{
public:
    /// A new token, never 0; the listener, if any, runs after it is handed out.
    int32_t Begin();
    /// Gives a token back; false (recorded as a fault) for one that is not out.
    bool End(int32_t token);

    /// Tokens out now.
    int32_t GetOutstanding() const { return static_cast<int32_t>(mOut.size()); }
    int32_t GetBeginCount() const { return mBegins; }
    /// Ends refused because their token was not out.
    int32_t GetFaultCount() const { return mFaults; }
    /// Every token given back and no end refused.
    bool IsBalanced() const { return mOut.empty() && mFaults == 0; }
    /// The steps in order: "begin 1", "end 1", "refused end 7".
    const std::vector<std::string>& GetEvents() const { return mEvents; }
    /// One line for a failing test: the balance and the steps.
    std::string Describe() const;

    void SetBeginListener(std::function<void(int32_t token)> listener) { mListener = std::move(listener); }

private:
    int32_t mNext = 1;
    int32_t mBegins = 0;
    int32_t mFaults = 0;
    std::vector<int32_t> mOut;
    std::vector<std::string> mEvents;
    std::function<void(int32_t)> mListener;
};

} // namespace standin

#endif // COMPAT_HOST_MODALSTATERECORDER_H
