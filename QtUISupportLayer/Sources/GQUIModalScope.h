// QtUISupportLayer/Sources/GQUIModalScope.h - one begin/end-modal pair of the host's hooks.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIMODALSCOPE_H
#define QTUISUPPORTLAYER_SOURCES_GQUIMODALSCOPE_H

class QWidget;

/// Calls the host's begin-modal hook when made and its end-modal hook when destroyed, also when
/// the modal run is left by an exception, both with the window's native handle (a null handle
/// for a system dialog that Qt makes and destroys inside the scope).
class GQUIModalScope
{
public:
    explicit GQUIModalScope(QWidget* window);
    ~GQUIModalScope();
    GQUIModalScope(const GQUIModalScope&) = delete;
    GQUIModalScope& operator=(const GQUIModalScope&) = delete;

private:
    void* mHandle;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIMODALSCOPE_H
