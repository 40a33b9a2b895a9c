#pragma once
// A signed-in till against the back-office stand-in with a payment controller of its own, the
// store's currency set (a symbol other than "$"), a fake bill printer and the staff messages
// collected instead of shown.

#include "features/order_sync/order_sync_fixture.h"

#include "features/cart/menu_list_controller.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/lock/idle_lock_service.h"
#include "features/card_payment_log/payment_log_service.h"
#include "features/payment/payment_controller.h"
#include "features/print_queue/print_queue_manager.h"
#include "features/settlement/notice.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_record_service.h"
#include "features/settlement/remaining_amount_service.h"
#include "features/order_sync/order_sync_worker.h"
#include "support/installed_cart.h"

#include <QPointer>

#include <functional>
#include <memory>

using Json = nlohmann::ordered_json;

// Records what it was asked to print; `missing` plays a till without a bill printer.
class FakeBillPrinter : public tabrune::payment::BillPrintPort {
public:
    QStringList bills;
    int drawerKicks = 0;
    bool missing = false;

    QCoro::Task<tabrune::payment::PrintOutcome> printBill(QString orderId, QString paymentMode) override
    {
        if (missing)
            co_return tabrune::payment::PrintOutcome{false, QStringLiteral("Printer not found")};
        bills << orderId + QLatin1Char('/') + paymentMode;
        co_return tabrune::payment::PrintOutcome{true, {}};
    }
    QCoro::Task<tabrune::payment::PrintOutcome> openCashDrawer() override
    {
        if (missing)
            co_return tabrune::payment::PrintOutcome{false, QStringLiteral("Printer not found")};
        ++drawerKicks;
        co_return tabrune::payment::PrintOutcome{true, {}};
    }
    QCoro::Task<tabrune::payment::BillNumbers> billNumbers(QString orderId) override
    {
        co_return tabrune::payment::BillNumbers{orderNumber.isEmpty() ? QStringLiteral("#") + orderId : orderNumber,
                                                QStringLiteral("T-1")};
    }
    // `orderNumber` (when set) is the number a later upload brought; `numbersArrived` tells the watchers.
    QString orderNumber;
    void watchBillNumbers(QObject* context, std::function<void()> changed) override
    {
        watchers.push_back({QPointer<QObject>(context), std::move(changed)});
    }
    void numbersArrived()
    {
        for (auto& [context, changed] : watchers)
            if (context)
                changed();
    }
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
};

// The payment controller as the till builds it, on the fake printer and telling the staff into
// `notices` (none: nowhere), its receipts through `printQueue`, leading to a quick order after a
// sale through `quickOrderMenu` (none: the home screen alone), and the cart's store values set as
// a till leaves them.
inline std::unique_ptr<tabrune::payment::PaymentController> preparePaymentTill(tabrune::card_terminal::TerminalClients terminals,
                                                                                const std::shared_ptr<FakeBillPrinter>& printer,
                                                                                QStringList* notices,
                                                                                tabrune::kitchen::PrintQueueManager& printQueue,
                                                                                tabrune::settlement::QuickOrderMenu quickOrderMenu = {})
{
    using namespace tabrune;
    auto controller = std::make_unique<payment::PaymentController>(terminals, printer, settlement::Notice([notices](const QString& m) {
                                                                        if (notices)
                                                                            notices->append(m);
                                                                    }),
                                                                    test::installedCartSource(), &printQueue,
                                                                    std::move(quickOrderMenu));
    payment::PaymentController& pc = *controller;
    pc.insertOrderLogs(false);
    pc.remainingAmount.set(0.0);
    // No outbox worker runs here: a paid order waits (a test drains an outbox of its own).
    MenuListController& menu = tabrune::test::cart();
    menu.unitSubdivision.set(100);
    menu.currencySymbol.set(QStringLiteral("€"));
    menu.tillDeviceType.set(QStringLiteral("Till"));
    RestaurentDetailModel store;
    store.autoPrintBot = true;
    menu.restaurantDetail.set(store);
    return controller;
}

class SettlementFixture : public OrderSyncFixture {
protected:
    void SetUp() override
    {
        OrderSyncFixture::SetUp();
        currency();
        printer = std::make_shared<FakeBillPrinter>();
        payments = preparePaymentTill({windcave, adyen, &idleLock, &paymentLog}, printer, &notices, printQueue);
        backOffice.server().handle("POST", kSyncOrder, [](const tabrune::test::RecordedRequest& r) {
            const Json sent = Json::parse(r.body.toStdString(), nullptr, false);
            Json copy{{"localOrderId", sent.value("localOrderId", "")}, {"orderId", "srv-" + sent.value("localOrderId", std::string())},
                      {"orderSyncedDateTimestamp", 1700000009000}};
            return std::optional<ScriptedResponse>(tabrune::test::BackOfficeStandIn::envelope(copy));
        });
    }

    // What the screens and the payment state started on the database ends while the payment
    // state still lives: the one database worker answers in order, so a read queued behind the
    // started work comes back after it, and the follow-ups run before the next round.
    void TearDown() override
    {
        // Log writes still on their way finish before the fixture's log goes.
        QCoro::waitFor(paymentLog.drain());
        drainDatabaseWork();
        OrderSyncFixture::TearDown();
    }
    static void drainDatabaseWork()
    {
        for (int round = 0; round < 5; ++round) {
            auto behind = tabrune::test::start(tabrune::DatabaseHelper::instance().rawQuery(QStringLiteral("SELECT 1")));
            tabrune::test::waitUntil([&] { return behind.done(); }, 30000);
            QCoreApplication::processEvents();
        }
    }

    tabrune::payment::PaymentController& pc() { return *payments; }

    // Opens the order for payment as the payment screen does.
    void openForPayment(const QString& orderId)
    {
        pc().insertOrderLogs(false);
        pc().orderId.set(orderId);
        ASSERT_TRUE(QCoro::waitFor(pc().remaining().getRemainingAmount(orderId)));
    }

    tabrune::settlement::RecordResult tender(const QString& label, double cashIn, double cashOut, const QString& token)
    {
        tabrune::settlement::DispatchArgs args;
        args.cashIn = cashIn;
        args.cashOut = cashOut;
        args.tapToken = token;
        return QCoro::waitFor(pc().dispatch().runPaymentDispatch(label, args));
    }

    void typeOnKeypad(const QString& amount)
    {
        pc().clearKeypad();
        for (QChar ch : amount)
            pc().calculations(ch == QLatin1Char('.') ? -1 : ch.digitValue());
    }

    std::shared_ptr<FakeBillPrinter> printer;
    QStringList notices;
    // The till's idle lock, the terminal clients and the payment controller as the start builds them.
    tabrune::IdleLockService idleLock;
    tabrune::paymentlog::PaymentLogService paymentLog{dataTestDatabase()};
    tabrune::card_terminal::WindcavePaymentService windcave{&idleLock, &paymentLog};
    tabrune::card_terminal::AdyenTerminalClient adyen{&idleLock, &paymentLog};
    // The till's print queue, as the start builds it.
    tabrune::kitchen::PrintQueueManager printQueue{tabrune::DatabaseHelper::instance()};
    std::unique_ptr<tabrune::payment::PaymentController> payments;
};
