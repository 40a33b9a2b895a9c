#pragma once
// The cash-up as the start order builds it (controller, day state, day cycle, payment gate), on
// the process's database and cart controller, for tests of the screens and flows that use it.
// The back office is whatever the session's client points at; `canSync` says whether the till
// may use it.

#include "core/database/database_helper.h"
#include "core/navigation/navigator.h"
#include "features/cashup/cash_up_controller.h"
#include "features/cashup/day_cycle.h"
#include "core/navigation/route_registry.h"
#include "features/cashup/cash_up_screen.h"
#include "features/cashup/cash_up_ticket.h"
#include "features/cashup/payment_gate.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/cart/menu_list_controller.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace tabrune::test {

struct CashUpObjects {
    explicit CashUpObjects(QTimeZone zone = QTimeZone::systemTimeZone(), DatabaseHelper& db = DatabaseHelper::instance())
        : ownQueue(std::make_unique<kitchen::PrintQueueManager>(db)), printQueue(ownQueue.get())
    {
        cashup::CashUpServices services{db, tabrune::test::cart(), [this] { return online; },
                                        [this]() -> QWidget* {
                                            if (screen)
                                                return screen();
                                            return Navigator::instance() ? Navigator::instance()->top() : nullptr;
                                        },
                                        zone};
        controller = std::make_unique<cashup::CashUpController>(std::move(services));
        dayState = std::make_unique<cashup::DayStateService>(*controller);
        dayCycle = std::make_unique<cashup::DayAutoCycleService>(*controller, *dayState);
        gate = std::make_unique<cashup::CashUpPaymentGate>(*controller, *dayState, *dayCycle);
    }

    // Lets the work in flight end before the objects go: the database worker's earlier jobs
    // answer before a new one, and their continuations run here.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            (void)QCoro::waitFor(DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT 1")));
            test::drainPosted();
        }
        test::waitUntil([this] { return !dayCycle->isBusy() && !controller->daySync().isPushing(); });
    }
    ~CashUpObjects() { dayCycle->stop(); }

    // The Cash Up screen on these objects, its tickets through `printQueue`.
    cashup::CashUpScreen* makeScreen()
    {
        cashup::CashUpScreenServices services{*controller, *dayState, {}, {}, {}};
        kitchen::PrintQueueManager* queue = printQueue;
        services.printDay = [queue](records::cashup::CashUpListModel day) -> QCoro::Task<bill::BillPrintResult> {
            cashup::CashUpTicketBuilder tickets(*queue, [] {
                return tabrune::test::cart().restaurantDetail.get().restaurantTitle.value_or(QStringLiteral("Harbour Kitchen"));
            });
            co_return co_await tickets.printCashUp(std::move(day));
        };
        services.watchUploads = watchUploads;
        return new cashup::CashUpScreen(std::move(services));
    }
    // What the screens made from now on are told of the upload workers' cycles (none: nothing).
    std::function<void(QObject*, std::function<void()>)> watchUploads;
    // Registers makeScreen under the screen's route (the payment gate and the sync screen open it).
    void registerScreen()
    {
        RouteRegistry::setFactory(QString::fromLatin1(cashup::CashUpScreen::kRoute), [this] { return makeScreen(); });
    }

    // A print queue of their own, as the start builds the till's; a test of a whole till points
    // `printQueue` at that till's queue instead.
    std::unique_ptr<kitchen::PrintQueueManager> ownQueue;
    kitchen::PrintQueueManager* printQueue = nullptr;
    bool online = false;
    // The screen the cash-up's back-office calls are made from (none: the navigator's top one).
    std::function<QWidget*()> screen;
    std::unique_ptr<cashup::CashUpController> controller;
    std::unique_ptr<cashup::DayStateService> dayState;
    std::unique_ptr<cashup::DayAutoCycleService> dayCycle;
    std::unique_ptr<cashup::CashUpPaymentGate> gate;
};

}  // namespace tabrune::test
