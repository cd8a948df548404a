// QtUISupportLayer/Sources/GQUIPreferenceBridge.h - the interface options that widgets observe to
// keep their state in step.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIPREFERENCEBRIDGE_H
#define QTUISUPPORTLAYER_SOURCES_GQUIPREFERENCEBRIDGE_H

#include "GSubject.h"

/// One per process, made on first use and kept to the end. Four flags, all true at first: the
/// first shows the RGB colour grids in per cent (false: 0 to 255), the fourth locks the
/// position grids; the second and third are free flags for further widgets. Every setter
/// notifies the observers, changed or not. The UI thread's alone: no lock.
class GQUIPreferenceBridge : public GSubject
{
public:
    static GQUIPreferenceBridge& GetInstance();

    bool GetOption1() const { return mOption1; }
    bool GetOption2() const { return mOption2; }
    bool GetOption3() const { return mOption3; }
    bool GetPositionLock() const { return mPositionLock; }

    void SetOption1(bool on);
    void SetOption2(bool on);
    void SetOption3(bool on);
    void SetPositionLock(bool on);

    GQUIPreferenceBridge(const GQUIPreferenceBridge&) = delete;
    GQUIPreferenceBridge& operator=(const GQUIPreferenceBridge&) = delete;

private:
    GQUIPreferenceBridge() = default;
    ~GQUIPreferenceBridge() override = default;

    void Set(bool& option, bool on);

    bool mOption1 = true;
    bool mOption2 = true;
    bool mOption3 = true;
    bool mPositionLock = true;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIPREFERENCEBRIDGE_H
