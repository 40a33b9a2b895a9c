#pragma once
// The session of an employee signed in on a named till, as the log writers read it: the session
// is emptied first, then the given fields are set (an empty one stays empty).

#include "core/session/session.h"

#include <QString>

namespace tabrune::testing {

struct SignedInStaff {
    QString employeeUuid;
    QString firstName;
    QString lastName;
    QString serverDeviceId;
    QString deviceName;
    QString posDeviceId;
};

inline void signInStaff(const SignedInStaff& staff)
{
    Session& s = Session::instance();
    s.resetForTests();
    s.employeeUuid = staff.employeeUuid;
    s.empFirstName = staff.firstName;
    s.empLastName = staff.lastName;
    s.serverDeviceId = staff.serverDeviceId;
    s.deviceName = staff.deviceName;
    s.posDeviceId = staff.posDeviceId;
}

}  // namespace tabrune::testing
