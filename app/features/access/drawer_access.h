#pragma once
// Which sections of the navigation drawer the signed-in employee may open and which guarded
// actions they may perform, decided from the rights the back office sends with each employee
// record ("drawerAccess"), and whether this till is a captain till that takes no payment.
//
// The back office restricts what it names: with nobody signed in, an employee the list does not
// hold, a record without rights or rights of a shape not understood, everything is allowed (an
// explicitly empty or null list allows nothing). The guarded screens are reached only through
// the picture-card sign-in. Every answer is computed afresh from the current session and
// employee list, so a screen that rebuilds after a sign-in reflects the new employee. Nothing
// here throws.

#include "core/lifecycle/scoped_link.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune {

class LoginSlot;

using records::staff::RestaurentEmployeList;

enum class DrawerSection {
    onlineOrder,
    inventory,
    customerRequest,
    history,
    tableBuilder,
    account,
    printersAndKds,
    logs,
    cashUp,
    reservation,
    logout,
};

enum class ActionPermission { refund, deleteOrder, discount, voidItem };

// The name under which the back office grants the value (equal to the value's name).
QString key(DrawerSection section);
QString key(ActionPermission action);
// The drawer entry's title / the action's label.
QString label(DrawerSection section);
QString label(ActionPermission action);
// "DrawerSection.onlineOrder", "ActionPermission.refund".
QString toString(DrawerSection section);
QString toString(ActionPermission action);

const QList<DrawerSection>& allDrawerSections();
const QList<ActionPermission>& allActionPermissions();

class DrawerAccess {
public:
    // The sign-in slot whose controller of now holds the staff list the rights are read from:
    // the start links its slot once for the process (a test links its own). The rights are asked
    // from many screens and dialogs, each with no sign-in area of its own.
    using Link = ScopedLink<LoginSlot*>;

    // The signed-in employee's record from the linked sign-in controller's list, or none
    // (nobody signed in, not in the list, or no slot linked).
    static std::optional<RestaurentEmployeList> current();
    // The same from the controller of now of `logins` (none: no slot).
    static std::optional<RestaurentEmployeList> employeeIn(LoginSlot* logins);

    static bool allows(const std::optional<RestaurentEmployeList>& employee, DrawerSection section);
    static bool allows(const std::optional<RestaurentEmployeList>& employee, ActionPermission action);
    static bool currentAllowsAction(ActionPermission action);
    static bool currentAllowsSection(DrawerSection section);
    // The rule behind `allows`.
    static bool allowsKey(const std::optional<RestaurentEmployeList>& employee, const QString& key);

    // This till takes no payment: its till device type is "nosettlement" in any case.
    static bool isNoSettlementDevice();
    // Sections a captain till never offers, whatever the rights.
    static bool neverOnCaptainTill(DrawerSection section);
    // Whether the drawer shows `section` on this till for the signed-in employee.
    static bool drawerShows(DrawerSection section);
};

}  // namespace tabrune
