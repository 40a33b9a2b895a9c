/*
 * Answers what the signed-in employee may open or do by turning a section or action into its grant
 * key and testing that key against the employee's rights. A question about the current user looks
 * up the session's employee uuid in the staff list of the linked sign-in slot, then passes the
 * record found, or none, to `allowsKey`, where the `allows` overloads end as well. The drawer puts
 * a device rule in front of the rights. No answer is stored between calls.
 */
#include "features/access/drawer_access.h"

#include "core/session/session.h"
#include "features/auth/login_controller.h"

namespace tabrune {

namespace {
struct Named {
    const char* key;
    const char* label;
};

// The key is the word compared with the granted rights, so changing one changes which grant
// matches, while a label is only display text. A value outside the enum gives empty strings rather
// than null pointers.
Named named(DrawerSection section)
{
    switch (section) {
    case DrawerSection::onlineOrder: return {"onlineOrder", "Online Order"};
    case DrawerSection::inventory: return {"inventory", "Inventory"};
    case DrawerSection::customerRequest: return {"customerRequest", "Customer Request"};
    case DrawerSection::history: return {"history", "History"};
    case DrawerSection::tableBuilder: return {"tableBuilder", "Table Builder"};
    case DrawerSection::account: return {"account", "Account"};
    case DrawerSection::printersAndKds: return {"printersAndKds", "Printers & KDS"};
    case DrawerSection::logs: return {"logs", "Logs"};
    case DrawerSection::cashUp: return {"cashUp", "Cash Up"};
    case DrawerSection::reservation: return {"reservation", "Reservation"};
    case DrawerSection::logout: return {"logout", "Logout"};
    }
    return {"", ""};
}

Named named(ActionPermission action)
{
    switch (action) {
    case ActionPermission::refund: return {"refund", "Refund"};
    case ActionPermission::deleteOrder: return {"deleteOrder", "Delete Order"};
    case ActionPermission::discount: return {"discount", "Discount & Coupon"};
    case ActionPermission::voidItem: return {"voidItem", "Void Item"};
    }
    return {"", ""};
}
}  // namespace

QString key(DrawerSection section) { return QString::fromLatin1(named(section).key); }
QString key(ActionPermission action) { return QString::fromLatin1(named(action).key); }
QString label(DrawerSection section) { return QString::fromLatin1(named(section).label); }
QString label(ActionPermission action) { return QString::fromLatin1(named(action).label); }
QString toString(DrawerSection section) { return QStringLiteral("DrawerSection.") + key(section); }
QString toString(ActionPermission action) { return QStringLiteral("ActionPermission.") + key(action); }

const QList<DrawerSection>& allDrawerSections()
{
    // Built on the first call and alive until the program ends, so the returned reference stays
    // valid. A new section has to be added here by hand as well as to `named`.
    static const QList<DrawerSection> all{
        DrawerSection::onlineOrder, DrawerSection::inventory,      DrawerSection::customerRequest,
        DrawerSection::history,     DrawerSection::tableBuilder,   DrawerSection::account,
        DrawerSection::printersAndKds, DrawerSection::logs,        DrawerSection::cashUp,
        DrawerSection::reservation, DrawerSection::logout,
    };
    return all;
}

const QList<ActionPermission>& allActionPermissions()
{
    static const QList<ActionPermission> all{ActionPermission::refund, ActionPermission::deleteOrder,
                                             ActionPermission::discount, ActionPermission::voidItem};
    return all;
}

std::optional<RestaurentEmployeList> DrawerAccess::current() { return employeeIn(Link::current()); }

std::optional<RestaurentEmployeList> DrawerAccess::employeeIn(LoginSlot* logins)
{
    const QString uuid = Session::instance().employeeUuid;
    // Stops here so that a session without an employee cannot match a record whose uuid is present
    // but empty.
    if (uuid.isEmpty())
        return std::nullopt;
    // Stays empty without a slot, so the search then ends in no employee.
    QList<RestaurentEmployeList> employees;
    // The staff list of the sign-in controller of now.
    if (logins)
        employees = logins->current().employees.get();
    // The first record with the uuid wins, and a record without a uuid is passed over before it is
    // dereferenced.
    for (const auto& employee : employees)
        if (employee.uuid && *employee.uuid == uuid)
            return employee;
    return std::nullopt;
}

bool DrawerAccess::allowsKey(const std::optional<RestaurentEmployeList>& employee, const QString& key)
{
    if (!employee)
        return true;  // nobody signed in, or not in the list: the back office restricts nobody
    return records::staff::drawerAccessAllows(employee->drawerAccess, key);
}

bool DrawerAccess::allows(const std::optional<RestaurentEmployeList>& employee, DrawerSection section)
{
    return allowsKey(employee, key(section));
}

bool DrawerAccess::allows(const std::optional<RestaurentEmployeList>& employee, ActionPermission action)
{
    return allowsKey(employee, key(action));
}

bool DrawerAccess::currentAllowsAction(ActionPermission action) { return allows(current(), action); }

bool DrawerAccess::currentAllowsSection(DrawerSection section) { return allows(current(), section); }

bool DrawerAccess::isNoSettlementDevice()
{
    // Case is ignored but nothing is trimmed: "NoSettlement" matches, "nosettlement " with a
    // trailing space does not.
    return Session::instance().tillDevice.toLower() == QLatin1String("nosettlement");
}

bool DrawerAccess::neverOnCaptainTill(DrawerSection section)
{
    switch (section) {
    case DrawerSection::logs:
    case DrawerSection::reservation:
    case DrawerSection::logout:
        return false;
    // A section added to the enum falls in here and stays hidden on captain tills until it is
    // listed above.
    default:
        return true;
    }
}

bool DrawerAccess::drawerShows(DrawerSection section)
{
    // The device rule comes first and no right overrides it: on a captain till `cashUp` is hidden
    // even when granted, while `logs` goes on to the rights check.
    if (isNoSettlementDevice() && neverOnCaptainTill(section))
        return false;
    return currentAllowsSection(section);
}

}  // namespace tabrune
