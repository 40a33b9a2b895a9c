#pragma once
// The back-office calls of sign-in and device binding, with what each stores on success and
// shows on failure: this till's machine identifier, the username and password login, the
// brand by code, the account's devices, binding this till to one of them, the employee list
// and the restaurant detail. None throws: failures come back as empty records, false or a
// `DeviceBinding` that says why.

#include "core/lifecycle/scoped_link.h"
#include "domain/entities/device/brand_model.h"
#include "domain/entities/device/login.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <nlohmann/json.hpp>

#include <functional>

namespace tabrune {

class LoginController;

// How binding this till to a device of the account ended.
struct DeviceBinding {
    enum class Outcome {
        bound,    // stored, the local working tables emptied, the first sync opened
        refused,  // the back office said no (its message was shown); nothing changed here
        failed,   // the answer could not be used or the local tables could not be emptied;
                  // nothing changed here
    };
    Outcome outcome = Outcome::failed;
    QString message;
    bool bound() const { return outcome == Outcome::bound; }
};

class AuthApiService {
public:
    explicit AuthApiService(LoginController* controller) : controller(controller) {}

    // What binding asks of the areas above sign-in; the start builds the `Link` with them and
    // owns it (a test builds its own). An unset one does nothing.
    struct Neighbours {
        // Takes "masterPosDeviceId" and "masterPosDeviceName" from a device packet.
        std::function<void(const nlohmann::ordered_json& packet)> applyMasterPos;
        // Fetches the bill logo again from a fresh restaurant detail (not awaited).
        std::function<void(const nlohmann::ordered_json& restaurantDetail)> refreshBillLogo;
    };
    using Link = ScopedLink<Neighbours>;

    QPointer<LoginController> controller;

    // This till's machine identifier, stored under "deviceIdValue": the stored one, else the
    // platform's (`machineIdOf` of `platformDeviceInfo`). The platform's stays the same across
    // a logout or a reset, so the device this machine was bound to is still offered to it.
    static QCoro::Task<QString> getDeviceId();
    // The platform's device-information record: "machineId" (the operating system's machine
    // identifier) and "computerName" (the host name), each only when the platform has it.
    static QVariantMap platformDeviceInfo();
    // The machine identifier of a device-information record: "machineId", else "systemGUID",
    // else "computerName", else "desktop-unknown". Only an absent value moves on: a present
    // empty one is taken as it is.
    static QString machineIdOf(const QVariantMap& deviceInfo);
    // Signs the account in. Refused: a toast with the back office's message and an empty
    // record; accepted: a short snack bar with the message and the answer's record.
    static QCoro::Task<records::device::Login> login(nlohmann::ordered_json body, QWidget* context, QString brandUuid);
    // The brand of `brandCode`, the same way: an empty record when refused. `refused` is set
    // only when the back office itself turned the code down; a call that got no verdict (no
    // connection, a time-out, an unreadable or refused-access answer) leaves it false, so the
    // screen does not call a code invalid that was never judged.
    struct BrandLookup {
        records::device::BrandModel brand;
        bool refused = false;
    };
    static QCoro::Task<BrandLookup> brandCodeApi(QWidget* context, QString brandCode);
    // Fetches the restaurant detail and keeps it as it came in "restaurent_Detail"; true
    // when stored.
    static QCoro::Task<bool> restaurantDetail(QWidget* context);
    // Hands a device packet to the link's `applyMasterPos` (nothing when none is set): the one
    // way binding, pairing and the device check take the master till from a packet.
    static void takeMasterPosOf(const nlohmann::ordered_json& packet);

    // Copies the session's brand name and picture paths into the controller.
    void getBrandImage();
    // Fills the controller's device list (unchanged when refused); the loading flag is off
    // at the end in every case.
    QCoro::Task<> getDevices(QWidget* context);
    // Binds this till to the account's device `serverDeviceId`. Accepted with a device in
    // the answer: stores the device details, empties the local working tables and opens the
    // first sync. Anything else changes nothing here.
    QCoro::Task<DeviceBinding> updateDevice(nlohmann::ordered_json body, QWidget* context, QString serverDeviceId);
    // Opens the first data sync in place of every screen.
    void navigateToWelcomeScreen();
    // Fetches the employees into the controller and "restaurent_List"; true when stored.
    QCoro::Task<bool> getRestaurentEmployeeList(QWidget* context);
    // Sets the controller's start screen from the stored sign-in state.
    void checkLogin();
};

}  // namespace tabrune
