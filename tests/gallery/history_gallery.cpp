// The order history with local and back-office orders and a selected order's detail, its
// Transactions tab, and the send-bill panel. The lists are put in as the loads would leave them.
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/history/history_screen.h"
#include "features/history/transaction_info.h"
#include "features/refund/refund_service.h"
#include "gallery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tabrune::gallery {
namespace {

using history::BillSettlementModel;
using history::Datum;
using history::HistoryScreen;
using Json = nlohmann::ordered_json;

// A local time in December 2026 as epoch milliseconds: at(17, 12, 41) is 12:41 on the 17th. Using
// local time keeps the clock texts the same in any time zone. Minutes must stay within 0 to 59,
// since Qt turns an invalid time into midnight.
qint64 at(int day, int hour, int minute) { return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::LocalTime).toMSecsSinceEpoch(); }

// One payment settlement, with its amount in minor units (4740 for $47.40). The other type stays
// unset unless a name is passed. Each settlement gets sequence id 1, which suits orders with a
// single payment.
BillSettlementModel paid(const char* type, double minor, qint64 when, const char* other = nullptr)
{
    BillSettlementModel s;
    s.seqId = 1;
    s.settlementType = QString::fromLatin1(type);
    if (other)
        s.otherSettlementType = QString::fromLatin1(other);
    s.settlementSection = QStringLiteral("Payment");
    s.amount = minor;
    s.createdAtTimestamp = when;
    return s;
}

// An order taken on this till. Its total is in whole currency units while its settlement is in
// minor units, so the total is multiplied by 100: 58.20 is settled as 5820.
Datum local(const char* id, qint64 sno, double total, const char* type, qint64 when, const char* tender)
{
    Datum d;
    d.orderId = QString::fromLatin1(id);
    d.sno = sno;
    d.orderTotal = total;
    d.orderType = QString::fromLatin1(type);
    d.orderStatus = QStringLiteral("Delivered");
    d.orderSettledDateTimestamp = when;
    d.settlementList = records::List<BillSettlementModel>({paid(tender, total * 100, when)});
    return d;
}

// A back-office order. Unlike local(), the total is already in minor units and goes unchanged into
// both the order and its settlement.
Datum server(const char* id, const char* pos, double minor, const char* type, const char* app, const char* provider, qint64 when)
{
    Datum d;
    d.orderId = QString::fromLatin1(id);
    d.posOrderId = QString::fromLatin1(pos);
    d.posDeviceDetail = records::common::Detail{std::nullopt, QStringLiteral("Terrace")};
    d.orderTotal = minor;
    d.orderType = QString::fromLatin1(type);
    d.pointOfSell = QString::fromLatin1(app);
    d.deliveryProvider = QString::fromLatin1(provider);
    d.orderStatus = QStringLiteral("Delivered");
    d.orderSettledDateTimestamp = when;
    // The first character of the provider decides the payment: an empty string gives a Card
    // settlement, a name gives Other with that name as the other type. The provider may be empty
    // but not null, because it is dereferenced here.
    d.settlementList = records::List<BillSettlementModel>({paid(*provider ? "Other" : "Card", minor, when, *provider ? provider : nullptr)});
    return d;
}

// An order line in the JSON shape that FoodOrderItem::fromJson reads. The price is for the whole
// line, not for one piece: 2400, 980 (for two) and 1360 add up to the order's 4740.
Json line(const char* title, double quantity, double minor, Json options = Json::array())
{
    return Json{{"itemDetail", {{"parentTitle", title}}}, {"title", title}, {"quantity", quantity}, {"itemTotalPrice", minor},
                {"itemType", "Recipe"}, {"itemCustomizations", options}};
}

// A refund service that is never asked (the pictures only show what staff are offered).
refund::RefundService* idleRefunds()
{
    // These are allocated once and not deleted, so the service and the two clients it refers to
    // stay valid for each screen until the process ends. The clients must exist before the
    // service.
    static auto* windcave = new card_terminal::WindcavePaymentService;
    static auto* adyen = new card_terminal::AdyenTerminalClient;
    static auto* service = new refund::RefundService(card_terminal::TerminalClients{*windcave, *adyen}, nullptr);
    return service;
}

// The selected order's settlements: cash refunded already, a card payment still refundable.
Json refundableSettlements()
{
    // The three payments make 2000 + 2740 + 500 = 5240, the total page() sets when refunds are on.
    // The fourth row undoes the first through refundOfSeqId, with a negative amount, so keep that
    // id and amount in step with the cash row.
    return Json::array({{{"seqId", 1}, {"settlementSection", "Payment"}, {"settlementType", "Cash"}, {"amount", 2000}},
                        {{"seqId", 2}, {"settlementSection", "Payment"}, {"settlementType", "Card"}, {"amount", 2740},
                         {"paymentTransactionId", "TXN-1042"}},
                        {{"seqId", 3}, {"settlementSection", "Payment"}, {"settlementType", "Other"},
                         {"otherSettlementType", "Gift Voucher Harbour Kitchen Summer Promotion"}, {"amount", 500}},
                        {{"seqId", 4}, {"settlementSection", "refund"}, {"settlementType", "Cash"}, {"amount", -2000},
                         {"refundOfSeqId", 1}}});
}

// Pushes a history screen, lets its own load finish, then overwrites the controller's state with
// the sample orders and the detail of BO-1042. The tab is 0 for the orders and 1 for the
// transactions. The last three parameters add the refund service and settlements, more local
// orders, and kitchen times on the lines.
HistoryScreen* page(Stage& s, int tab, bool refunds = false, int moreLocal = 0, bool punched = false)
{
    history::HistoryScreenServices services;
    if (refunds) {
        services.refunds = idleRefunds();
        services.employeeMayRefund = [] { return true; };
    }
    // Reports the back office as not readable, so the online orders in the picture are the ones
    // put in below. The lambdas here capture nothing from this function, so the screen can call
    // them after it returns.
    services.data.canReadServer = []() -> QCoro::Task<bool> { co_return false; };
    services.data.store = [] {
        history::HistoryStore store;
        store.tillName = QStringLiteral("Counter");
        store.sendBillOnMessage = true;
        store.refundAllowed = true;
        return store;
    };
    auto* screen = new HistoryScreen(services);
    s.navigator->push(screen, QStringLiteral("OrderHistory"));
    QElapsedTimer waited;
    waited.start();
    // Runs the event loop until the screen's first load has ended with no orders found. A load
    // that ended later could overwrite the sample data. After two seconds it goes on anyway, so a
    // stuck load doesn't hang the run.
    while (waited.elapsed() < 2000 && (screen->controller().isDetailLoading.get() || !screen->controller().noOrdersFound.get()))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    auto& c = screen->controller();
    std::vector<Datum> offline = {local("L-31", 31, 26.73, "TakeAway", at(17, 12, 41), "Cash"),
                                  local("L-30", 30, 58.20, "DineIn", at(17, 12, 5), "Card")};
    // With 40 extra orders the times run from 11:59 back to 11:20 and the totals from 12.5 up to
    // 51.5. More than 60 would push the minute below zero, outside what at() can take.
    for (int i = 0; i < moreLocal; ++i)  // a long day: the list shows its first page
        offline.push_back(local("L-2x", 29 - i, 12.5 + i, "TakeAway", at(17, 11, 59 - i), "Cash"));
    std::vector<Datum> online = {server("BO-1042", "28", 4740, "DineIn", "PosApp", "", at(17, 11, 20)),
                                 server("BO-1041", "17", 2850, "HomeDelivery", "WebCustomerApp", "Menulog", at(17, 10, 52)),
                                 server("BO-1040-LONG-ID-2026", "12", 1290, "TakeAway", "KioskApp", "", at(16, 18, 3))};
    online[1].schedule = true;  // ordered ahead for a later time
    std::vector<Datum> all = offline;
    all.insert(all.end(), online.begin(), online.end());
    c.offlineOrders.set(offline);
    c.onlineOrders.set(online);
    c.showOnlineOrders.set(true);
    c.historyOrders.set(all);
    c.selectedOrderId.set(QStringLiteral("BO-1042"));
    // The local orders come first in the joined list, so their count is the index of the first
    // online order, BO-1042: 2 normally, 42 with 40 extra orders. Keep this in step with the
    // selected id above if the lists change.
    c.selectItem(static_cast<int>(offline.size()));  // its transactions, marked by its place in the list
    c.isOnlineOrder.set(true);
    history::OrderDetailModel d;
    d.orderId = QStringLiteral("BO-1042");
    d.orderSubTotal = 4740;
    // The tax is part of the total and not added to it: subtotal and total are both 4740.
    d.orderTaxTotal = 431;
    d.orderTotal = 4740;
    d.customerDetail = Json{{"email", "priya@example.com"}};
    if (refunds) {
        d.orderTotal = 5240;
        // One hour before the current Clock time and not a fixed date, so the order's age stays
        // the same if the clock is set differently.
        d.createdAtTimestamp = Clock::instance().nowMs() - 3'600'000;
        d.orderBillSettlementList = refundableSettlements();
    }
    const Json bacon = Json::array({{{"title", "Options"}, {"customizationOptions", Json::array({{{"title", "Add bacon"}, {"price", 4.5}}})}}});
    Json lines[] = {line("Eggs Benedict", 1, 2400, bacon), line("Flat White", 2, 980),
                    line("Sourdough Toast with Whipped Butter and Seasonal Jam", 1, 1360)};
    // The times must be written before the lines are turned into records below, since later
    // changes to the JSON would not reach them. Two lines share 11:02 and the third has 11:14,
    // which makes the two batches.
    if (punched) {  // sent to the kitchen in two batches
        lines[0]["orderPunchAtTimestamp"] = at(17, 11, 2);
        lines[1]["orderPunchAtTimestamp"] = at(17, 11, 2);
        lines[2]["orderPunchAtTimestamp"] = at(17, 11, 14);
    }
    d.foodOrderItems = records::List<records::orderdetail::FoodOrderItem>(
        {records::orderdetail::FoodOrderItem::fromJson(lines[0]), records::orderdetail::FoodOrderItem::fromJson(lines[1]),
         records::orderdetail::FoodOrderItem::fromJson(lines[2])});
    c.orderDetail.set(d);
    c.paymentMode.set(QStringLiteral("Card"));
    // Cleared only after the detail is in place, and also needed when the wait above ran out while
    // the screen was still loading.
    c.isDetailLoading.set(false);
    c.tabIndex.set(tab);
    return screen;
}

TABRUNE_GALLERY("history-orders", [](Stage& s) { page(s, 0); });
TABRUNE_GALLERY("history-transactions", [](Stage& s) { page(s, 1); });
TABRUNE_GALLERY("history-transaction-info-card", [](Stage& s) {
    HistoryScreen* screen = page(s, 1);
    BillSettlementModel card = paid("Card", 4740, at(17, 11, 20));
    card.settlementSection = QStringLiteral("Payment");
    card.paymentTransactionId = QStringLiteral("8816034719263752");
    // The terminal's reply is kept as JSON text. The adjacent raw strings are joined into one, so
    // a single piece is not valid JSON and the closing braces at the end must match all the
    // pieces. The authorised 47.4 is the same sum as the settlement's 4740.
    card.cardResponseData = QStringLiteral(
        R"({"SaleToPOIResponse":{"TransactionStatusResponse":{"RepeatedMessageResponse":{"RepeatedResponseMessageBody":)"
        R"({"PaymentResponse":{"POIData":{"POITransactionID":{"TransactionID":"oLkO001734412800000","TimeStamp":"2026-12-17T00:20:11.000Z"}},)"
        R"("SaleData":{"SaleTransactionID":{"TransactionID":"BO-1042-1","TimeStamp":"2026-12-17T00:20:05.000Z"}},)"
        R"("PaymentResult":{"AmountsResp":{"AuthorizedAmount":47.4,"Currency":"AUD"},)"
        R"("PaymentInstrumentData":{"CardData":{"MaskedPan":"541333******4111","PaymentBrand":"mc","CardCountryCode":"036"}},)"
        R"("PaymentAcquirerData":{"MerchantID":"KelvorPOS_AU","ApprovalCode":"123456"}}}}}}}})");
    history::transactionInfoDialog(screen, card);
});
TABRUNE_GALLERY("history-transaction-info-account", [](Stage& s) {
    HistoryScreen* screen = page(s, 1);
    // An account payment is identified by the account and its transaction, and carries no card
    // transaction id or terminal reply.
    BillSettlementModel account = paid("Account", 2850, at(17, 10, 52));
    account.settlementSection = QStringLiteral("Payment");
    account.accountId = QStringLiteral("ACC-0001");
    account.accountTransactionId = QStringLiteral("TXN-ACC-0001-1");
    history::transactionInfoDialog(screen, account);
});
TABRUNE_GALLERY("history-transaction-status", [](Stage& s) {
    history::transactionCancelInfoDialog(page(s, 1), QStringLiteral("CancelByPos"));
});
TABRUNE_GALLERY("history-refund-offered", [](Stage& s) { page(s, 0, true); });
TABRUNE_GALLERY("history-refund-dialog", [](Stage& s) { page(s, 0, true)->showRefundDialog(); });
TABRUNE_GALLERY("history-refund-dialog-processing", [](Stage& s) {
    // With all receivers of refundRequested disconnected, the click changes the dialog but starts
    // no refund. The disconnect must therefore come before the click. If no dialog is returned,
    // the picture shows the page alone.
    if (history::RefundDialog* dialog = page(s, 0, true)->showRefundDialog()) {
        // the busy state: what staff see while the refund runs (the service is not asked here)
        QObject::disconnect(dialog, &history::RefundDialog::refundRequested, nullptr, nullptr);
        if (auto* reason = dialog->findChild<QPlainTextEdit*>(QStringLiteral("refund-reason")))
            reason->setPlainText(QStringLiteral("Customer request: card charged twice"));
        if (auto* process = dialog->findChild<QPushButton*>(QStringLiteral("refund-process")))
            process->click();
    }
});
TABRUNE_GALLERY("history-refund-successful", [](Stage& s) {
    refund::RefundService::showRefundSuccessDialog(page(s, 0, true), QStringLiteral("$14.30"));
});
// 2 + 40 local orders and 3 online ones make a list of 45.
TABRUNE_GALLERY("history-orders-first-page", [](Stage& s) { page(s, 0, false, 40); });
// The lines need their kitchen times here, hence the last argument. The button is found by object
// name, and if none matches nothing is clicked and the picture shows just the page.
TABRUNE_GALLERY("history-reprint-kot", [](Stage& s) {
    if (auto* kot = page(s, 0, false, 0, true)->findChild<QPushButton*>(QStringLiteral("history-print-kot")))
        kot->click();  // the back office is not read here: the batches come from the order's lines
});
TABRUNE_GALLERY("history-send-bill", [](Stage& s) { page(s, 0)->openSendBill(QStringLiteral("BO-1042")); });

}  // namespace
}  // namespace tabrune::gallery
