// compat/host/AlertRecorder.h - the host's message boxes, recorded, and answered by a presenter
// (a real box in the host's window) or else by their default button.
#ifndef COMPAT_HOST_ALERTRECORDER_H
#define COMPAT_HOST_ALERTRECORDER_H

#include "PMTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace standin {

struct AlertRecord
{
    std::string message;
    std::string buttons[3];  ///< empty: no such button
    int16 defaultButton = 1;
    int16 cancelButton = 1;
    int16 answer = 0;
};

class AlertRecorder
{
public:
    /// Shows (or answers) an alert and records it with its answer.
    int16 Show(AlertRecord alert);
    const std::vector<AlertRecord>& GetAlerts() const { return mAlerts; }
    /// Shows alerts for real; the presenter returns the button chosen.
    void SetPresenter(std::function<int16(const AlertRecord&)> presenter) { mPresenter = std::move(presenter); }

private:
    std::vector<AlertRecord> mAlerts;
    std::function<int16(const AlertRecord&)> mPresenter;
};

} // namespace standin

#endif // COMPAT_HOST_ALERTRECORDER_H
