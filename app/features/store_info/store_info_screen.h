#pragma once
// What this till knows of its store and of the employee signed in on it, in four tabs: Employee
// (the store's profile, the employee's and the till's names, the employee's permissions), Holiday
// Surcharge (the surcharges the till holds), Settings (three till switches) and Network (the
// connection overview).

#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace tabrune {

class LoginSlot;
class NetworkGate;

enum class StoreInfoTab { employee, holidaySurcharge, settings, network };
QString storeInfoTabLabel(StoreInfoTab tab);
QString storeInfoTabKey(StoreInfoTab tab);  // "employee", "holidaySurcharge", ...

// A till setting the Settings tab shows: read, and written (true when it was stored).
struct TillSetting {
    std::function<QCoro::Task<bool>()> read;
    std::function<QCoro::Task<bool>(bool value)> write;
};

struct StoreInfoServices {
    std::function<std::optional<records::venue::RestaurentDetailModel>()> restaurantDetail;
    std::function<QString()> employeeFullName;
    std::function<QString()> tillName;       // this till's device name
    std::function<QString()> tillNameLabel;  // "Cashier Till:-" or "Captain Till:-"
    std::function<QCoro::Task<std::vector<records::catalog::SurchargeModel>>()> surcharges;
    TillSetting cashUpRequired;     // "Cash Up Required"
    TillSetting autoApproveAccounts;  // "Auto-Approve New Accounts"
    NetworkGate* gate = nullptr;    // "Auto Offline When No Internet"; none: the row is left out
    std::function<QWidget*()> networkTab;
    std::function<void(QWidget* context)> openDrawer;
    // The sign-in slot whose staff list holds the employee's rights; none: they are left out.
    LoginSlot* logins = nullptr;
};

class StoreInfoScreen : public QWidget {
    Q_OBJECT
public:
    explicit StoreInfoScreen(StoreInfoServices services, QWidget* parent = nullptr);
    // Shows `tab`, built afresh; choosing the tab shown does nothing.
    void select(StoreInfoTab tab);
    StoreInfoTab selected() const { return selected_; }
    QWidget* tabView() const { return view_; }

private:
    void showTabs();

    StoreInfoServices services_;
    StoreInfoTab selected_ = StoreInfoTab::employee;
    std::vector<QPushButton*> tabs_;
    QScrollArea* tabScroll_ = nullptr;  // the tab strip, wider than a phone
    QWidget* body_ = nullptr;
    QWidget* view_ = nullptr;
};

// The surcharge's percentage as the tab shows it: "-" for none or 0, else two decimals without a
// trailing ".00" and "%" (12.50%, 10%).
QString surchargePercentLabel(const std::optional<double>& percentage);
// "All Day": true when the surcharge is all day or lacks a start or an end time.
bool surchargeAllDay(const records::catalog::SurchargeModel& surcharge);

// The tabs' views, each built afresh when its tab is chosen.

// The store's profile, the employee's and the till's names and the employee's permissions.
class EmployeeDetailsInfo : public QWidget {
public:
    explicit EmployeeDetailsInfo(const StoreInfoServices& services, QWidget* parent = nullptr);
};

// Which drawer sections and guarded actions the signed-in employee has, one chip each; empty
// without the employee's record. Drawn again whenever the staff list changes.
class EmployeeAccessInfo : public QWidget {
public:
    explicit EmployeeAccessInfo(LoginSlot* logins, QWidget* parent = nullptr);

private:
    void rebuild();
    LoginSlot* logins_;
    QWidget* content_ = nullptr;
};

// The surcharges the till holds, read once when the tab is built.
class HolidaySurchargeInfo : public QWidget {
public:
    explicit HolidaySurchargeInfo(const StoreInfoServices& services, QWidget* parent = nullptr);
};

// The till's three switches.
class StoreSettingsInfo : public QWidget {
public:
    explicit StoreSettingsInfo(const StoreInfoServices& services, QWidget* parent = nullptr);
};

}  // namespace tabrune
