#pragma once
// The tab information of the open order (tab name, covers, mobile number, special and table
// instructions), edited from the order screens. "Update" refuses a cover count that is 0, empty
// or no whole number ("Enter Valid Cover"), stores the values on the order and in the cart
// controller, closes, and then runs the caller's follow-up (the till syncs the edit).

#include "features/item_entry/item_entry_service.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace tabrune::item_entry {

// Opens the dialog filled with `shown` (what the order screen gathered from the order's row,
// the controller and its own values); completes when it has closed.
QCoro::Task<> openTabInfoDialog(QWidget* context, MenuListController& controller, TabInfoValues shown,
                                std::function<void()> onConfirmed = {});

class TabInfoPanel : public QWidget {
    Q_OBJECT
public:
    TabInfoPanel(MenuListController& controller, bool phone, const TabInfoValues& shown);
    QCoro::Task<bool> update();
    QLineEdit* coversField() const { return covers_; }
    QLineEdit* nameField() const { return name_; }

Q_SIGNALS:
    void updated();
    void closeRequested();

private:
    MenuListController& controller_;
    bool busy_ = false;
    QLineEdit* name_ = nullptr;
    QLineEdit* covers_ = nullptr;
    QLineEdit* mobile_ = nullptr;
    QLineEdit* cooking_ = nullptr;
    QLineEdit* table_ = nullptr;
};

}  // namespace tabrune::item_entry
