// compat/host/AlertRecorder.cpp
#include "AlertRecorder.h"

namespace standin {

// Stores the alert after answering it, so the recorded copy holds the answer.
int16 AlertRecorder::Show(AlertRecord alert)
{
    alert.answer = mPresenter ? mPresenter(alert) : alert.defaultButton;
    mAlerts.push_back(alert);
    return alert.answer;
}

} // namespace standin
