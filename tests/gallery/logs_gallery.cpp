// The logs hub and its own tabs (event log, order-sync log with its detail dialog, order
// outbox), drawn with sample entries handed in instead of read from the till's database.

#include "core/database/database_helper.h"
#include "core/time/clock.h"
#include "features/cashup/cash_up_log.h"
#include "features/logs/cash_up_log_screen.h"
#include "features/logs/firebase_log_screen.h"
#include "features/logs/kds_log_widgets.h"
#include "features/logs/logs_screen.h"
#include "features/logs/order_outbox_screen.h"
#include "features/logs/order_sync_log_detail_dialog.h"
#include "features/logs/order_sync_log_screen.h"
#include "features/logs/payment_log_widgets.h"
#include "features/logs/refund_log_screen.h"
#include "features/cart/menu_list_controller.h"
#include "gallery.h"
#include "shared/ui/dialog_route.h"
#include "support/async_helpers.h"
#include "support/installed_cart.h"

#include <QDateTime>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace tabrune::gallery {
namespace {

using namespace tabrune::logs;
using records::logs::OrderStuckStatus;
using records::logs::OrderSyncFailureKind;
using records::logs::OrderSyncFailureLog;
using records::logs::OrderSyncFailureScope;
using records::logs::OrderSyncFailureUploadStatus;

// A time on one fixed day, in the local time zone and with 5 seconds added: at(21, 14) is
// 21:14:05. The pictures using it therefore do not change with the day they are drawn on.
qint64 at(int hour, int minute) { return QDateTime(QDate(2026, 12, 16), QTime(hour, minute, 5)).toMSecsSinceEpoch(); }

// Newest first. The first entry differs from the others in its last flag, so both states are in
// the picture.
std::vector<data::FirebaseEventEntry> sampleEvents()
{
    return {{"e1", "OrderUpdated", at(21, 14), false}, {"e2", "TableUpdated", at(21, 2), true},
            {"e3", "ForceMenuUpdated", at(20, 40), true}, {"e4", "NewOrder", at(19, 55), true}};
}

// Three failures: a refused order, a single item skipped in a conflict, and an order that could
// not be sent. Their order matters, because the two detail pictures take the first and the second
// by position.
std::vector<OrderSyncFailureLog> sampleFailures()
{
    OrderSyncFailureLog a;
    a.logId = "5d1f7c2e-0b4a-4d35-9b9f-1c2d3e4f5a6b";
    a.failureKind = OrderSyncFailureKind::rejected;
    a.reason = "Invoice number already used";
    a.errorCode = 5;
    a.attempts = 3;
    a.firstFailedAt = at(20, 31);
    a.lastFailedAt = at(21, 12);
    a.localOrderId = "L-20261216-0042";
    a.serverOrderId = "BO-88123";
    a.fyInvoiceNumber = "INV-2026-1042";
    a.orderType = "DineIn";
    a.orderTotal = 48.5;
    a.employeeName = "Maya Chen";
    a.deviceName = "Front Till";
    a.orderSnapshot = QStringLiteral(R"({"orderId": "L-20261216-0042", "orderType": "DineIn", "orderTotal": 48.5})");
    // Starts as a copy, so a field not set again below keeps the value of the first entry, such as
    // the order number and the employee. A field added to the first entry shows up in the other
    // two as well.
    OrderSyncFailureLog b = a;
    b.logId = "7a8b9c0d-1e2f-4a3b-8c4d-5e6f7a8b9c0d";
    b.scope = OrderSyncFailureScope::item;
    b.failureKind = OrderSyncFailureKind::conflictItemSkipped;
    b.reason = "Item present on this till but absent on the server copy";
    // Takes the copied code away, so this entry has none at all, which is different from a code of
    // 0.
    b.errorCode.reset();
    b.attempts = 1;
    b.itemTitle = "Fish and Chips";
    b.itemQuantity = 2;
    b.firstFailedAt = at(19, 50);
    b.status = OrderStuckStatus::synced;
    b.resolvedAt = at(20, 5);
    b.uploadStatus = OrderSyncFailureUploadStatus::synced;
    OrderSyncFailureLog c = a;
    c.logId = "0c1d2e3f-4a5b-4c6d-8e7f-9a0b1c2d3e4f";
    c.failureKind = OrderSyncFailureKind::transport;
    c.reason = "Offline - request not sent";
    c.errorCode = -2;
    c.attempts = 1;
    c.firstFailedAt = at(18, 20);
    c.localOrderId = "L-20261216-0031";
    // Cleared because the copy brought along the server id of the first entry, while this order
    // has not reached the server.
    c.serverOrderId.clear();
    c.uploadStatus = OrderSyncFailureUploadStatus::synced;
    return {a, b, c};
}

// Supplies the order-sync screen with functions that return sample data, so that it runs its usual
// loading without a database.
OrderSyncLogSource sampleSyncSource()
{
    OrderSyncLogSource s;
    // The text and the status passed in are ignored, so searching or filtering in this picture
    // changes nothing. The first page holds all the entries and a later offset gives an empty one,
    // which tells the screen that there is no more.
    s.page = [](QString, std::optional<OrderStuckStatus>, int offset) -> QCoro::Task<std::vector<OrderSyncFailureLog>> {
        co_return offset == 0 ? sampleFailures() : std::vector<OrderSyncFailureLog>{};
    };
    // These counts are written by hand and not worked out: one of the three samples is marked
    // synced, the other two are not. Change them together with sampleFailures.
    s.counts = []() -> QCoro::Task<std::pair<qint64, qint64>> { co_return std::make_pair(qint64(2), qint64(1)); };
    s.currencySymbol = [] { return QStringLiteral("$"); };
    return s;
}

// Builds one row of the outbox as the screen expects it from its query. All values are stored as
// text, the times included.
DbRow orderRow(const char* id, const char* server, const char* sno, const char* status, const char* type, const char* total,
               const char* kind, qint64 changed)
{
    DbRow r;
    r.set("orderId", DbValue(QString::fromLatin1(id)));
    r.set("orderId1", DbValue(QString::fromLatin1(server)));
    r.set("sno", DbValue(QString::fromLatin1(sno)));
    r.set("orderStatus", DbValue(QString::fromLatin1(status)));
    r.set("orderType", DbValue(QString::fromLatin1(type)));
    r.set("orderTotal", DbValue(QString::fromLatin1(total)));
    r.set("tokenNumber", DbValue(QStringLiteral("12")));
    // Ten minutes before the last change: a row changed at 21:12:05 was created at 21:02:05.
    r.set("createdAt", DbValue(QString::number(changed - 600000)));
    r.set("modifiedAt", DbValue(QString::number(changed)));
    // A settling time is given to finished orders alone; for an open one the column is there but
    // holds an empty text.
    r.set("orderSettledDateTime", DbValue(QString::fromLatin1(kind) == QLatin1String("finished") ? QString::number(changed) : QString()));
    r.set("pendingKind", DbValue(QString::fromLatin1(kind)));
    return r;
}

OrderOutboxSource sampleOutboxSource()
{
    OrderOutboxSource s;
    s.rows = []() -> QCoro::Task<DbRows> {
        // The three rows cover three forms of the server id: the word null as text, a real id, and
        // an empty text. The last two arguments of each set whether the order is finished and when
        // it changed.
        co_return DbRows{orderRow("L-0042", "null", "42", "Delivered", "DineIn", "48.5", "finished", at(21, 12)),
                         orderRow("L-0041", "BO-88120", "41", "Placed", "TakeAway", "12", "open", at(21, 3)),
                         orderRow("L-0031", "", "31", "CancelByPos", "Delivery", "19.9", "finished", at(18, 20))};
    };
    s.failures = []() -> QCoro::Task<QHash<QString, data::PendingFailure>> {
        QHash<QString, data::PendingFailure> f;
        // The key is the local order id and must be equal to the first argument of orderRow, or
        // the failure belongs to no row. L-0041 has no entry here, so one row is shown without a
        // failure.
        f.insert(QStringLiteral("L-0042"), data::PendingFailure{OrderSyncFailureKind::rejected, 3, at(21, 12),
                                                                 QStringLiteral("Table 12 is closed on the server"), 4});
        f.insert(QStringLiteral("L-0031"), data::PendingFailure{OrderSyncFailureKind::transport, 1, at(18, 20),
                                                                 QStringLiteral("Offline - request not sent"), -2});
        co_return f;
    };
    s.currencySymbol = [] { return QStringLiteral("$"); };
    s.tillName = [] { return QStringLiteral("Front Till"); };
    return s;
}

// Builds one row of the refund log. The note is read as UTF-8, as it can hold free text, and the
// time is stored as a number, not as text as in orderRow.
DbRow refundRow(const char* action, const char* orderId, const char* note, qint64 when)
{
    DbRow r;
    r.set("action", DbValue(QString::fromLatin1(action)));
    r.set("orderId", DbValue(QString::fromLatin1(orderId)));
    r.set("note", DbValue(QString::fromUtf8(note)));
    r.set("timestamp", DbValue(when));
    return r;
}

QCoro::Task<std::optional<DbRows>> sampleRefundPage(int offset)
{
    // There is a single page: a call with a later offset gets an empty list, which ends the
    // loading of more rows.
    if (offset > 0)
        co_return DbRows{};
    // The first five rows are the steps of one refund of the same order, newest first. The rows
    // after them stand alone, and the last one has a plain sentence instead of JSON as its note
    // and a time of 0, so that both cases are drawn.
    co_return DbRows{
        refundRow("refundBackendUpdated", "BO-88123",
                  R"({"request": {"orderId": "BO-88123", "refundTxnId": "RF-1042", "refundStatus": "Success", "refundAmount": 12.5}, "result": "Success"})",
                  at(21, 14)),
        refundRow("refundApproved", "BO-88123", R"({"gateway": "WindCave", "updatePayload": {"refundTxnId": "RF-1042"}})", at(21, 13)),
        refundRow("refundTerminalSent", "BO-88123", R"({"gateway": "WindCave", "refundTxnId": "RF-1042", "amount": 12.5})", at(21, 12)),
        refundRow("refundTxnIdReceived", "BO-88123", R"({"refundTxnId": "RF-1042", "settlementType": "Card", "gateway": "WindCave"})", at(21, 12)),
        refundRow("refundInitiated", "BO-88123", R"({"request": {"orderId": "BO-88123", "refundAmount": 12.5, "refundReason": "Cold food"}})", at(21, 11)),
        refundRow("refundDeclined", "BO-88101", R"({"gateway": "Sektor", "responseText": "NOT APPROVED"})", at(20, 40)),
        refundRow("refundCashOtherSuccess", "BO-88090", R"({"updatePayload": {"refundStatus": "Success", "refundAmount": 8.0}})", at(19, 5)),
        refundRow("refundConnectionFailed", "BO-88077", "Terminal did not answer", 0),
    };
}

// The refund log with its first card opened.
void refundLogOpened(Stage& s)
{
    auto* screen = new RefundLogScreen(&sampleRefundPage);
    s.navigator->push(screen, QStringLiteral("RefundLogScreen"));
    // The rows arrive through a coroutine, so the card heads can be looked for once loading has
    // ended. Without the wait there might be nothing to click.
    test::waitUntil([screen] { return !screen->loading(); });
    // Takes the first button found with this object name. If there is none, the picture is simply
    // drawn with the cards closed.
    if (auto* head = screen->findChild<QPushButton*>(QStringLiteral("refundLogHead")))
        head->click();
}

// A send log of sample rows on a database of its own: sent, refused, timed out and not sent.
kdslog::KdsSendLog& sampleKdsLog()
{
    // The order of these statics matters: the database file lies in the folder and the log uses
    // the database, and they are destroyed in the reverse order.
    static QTemporaryDir dir;
    static DatabaseHelper helper(dir.filePath(QStringLiteral("kds.db")));
    static kdslog::KdsSendLog log(helper, test::installedCartSource());
    static bool filled = false;
    if (!filled) {
        // Set before the writes, because waitFor runs the event loop while it waits. A call
        // arriving in that time finds the flag set and does not write the rows again.
        filled = true;
        // No menu controller is offered to the log here, so the function answers with a null
        // pointer.
        log.menu = [] { return static_cast<MenuListController*>(nullptr); };
        using nlohmann::ordered_json;
        // The times are counted back from the clock of the application, so these rows are recent
        // whenever the picture is drawn, unlike those made with at().
        const qint64 now = Clock::instance().nowMs();
        // One payload is shared by the three attempts. Its second item carries the delete flag,
        // written as the text true and not as a boolean.
        const ordered_json payload{{"tableTitle", "Table 4"},
                                   {"itemRequestList",
                                    ordered_json::array({{{"localItemId", "I1"}, {"title", "Tomato Soup"}, {"quantity", 2},
                                                          {"itemSpecialInstruction", "No croutons"}},
                                                         {{"localItemId", "I2"}, {"title", "Flat White"}, {"quantity", 1},
                                                          {"deleteFlag", "true"}}})}};
        using cartport::KdsLogAction;
        using cartport::KdsLogMessage;
        using cartport::KdsLogReason;
        // The attempt that went through: started 120,000 ms ago and ended 119,962 ms ago, so it
        // took 38 ms. It has no error text and no reason, just the status 200.
        QCoro::waitFor(log.recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, QStringLiteral("L-0042")},
                                         QStringLiteral("192.168.1.40"), 28082, payload, now - 120'000, now - 119'962,
                                         std::nullopt, std::nullopt, 200));
        // The same order sent to a second display, which answers with status 500 after 130 ms. The
        // answer is kept as the error text.
        QCoro::waitFor(log.recordAttempt({KdsLogAction::cartPlaceOrder, KdsLogMessage::newItems, QStringLiteral("L-0042")},
                                         QStringLiteral("192.168.1.41"), 28082, payload, now - 119'000, now - 118'870,
                                         QStringLiteral(R"({"status":"error","message":"bump queue full"})"),
                                         KdsLogReason::httpError, 500));
        // Ten seconds pass without an answer, so there is a reason but no HTTP status.
        QCoro::waitFor(log.recordAttempt({KdsLogAction::itemVoid, KdsLogMessage::orderUpdate, QStringLiteral("L-0043")},
                                         QStringLiteral("192.168.1.41"), 28082, payload, now - 60'000, now - 50'000,
                                         QStringLiteral("Operation timed out"), KdsLogReason::timeout, std::nullopt));
    }
    return log;
}

// A cash-up log of sample rows on a database of its own: every kind of event, two uploaded.
cashup::CashUpLogService& sampleCashUpLog()
{
    // Folder, database and log build on each other in this order, and the flag is set before the
    // first write for the same reason as in sampleKdsLog.
    static QTemporaryDir dir;
    static DatabaseHelper helper(dir.filePath(QStringLiteral("cashup.db")));
    static cashup::CashUpLogService log(helper);
    static bool filled = false;
    if (!filled) {
        filled = true;
        // The day was opened ten hours ago, since 36,000,000 ms are ten hours.
        const qint64 day = Clock::instance().nowMs() - 36'000'000;
        const QString maya = QStringLiteral("704b2595-ec22-5396-a355-89de4fd61b14");
        QCoro::waitFor(log.logAutoOpenDay(day, QStringLiteral("Maya Chen"), maya));
        QCoro::waitFor(log.logOpeningEdit(day, QStringLiteral("Maya Chen"), maya, 250.0, 200.0));
        // Closed 30,000,000 ms after the opening, which is 8 hours and 20 minutes later and so 1
        // hour and 40 minutes before now.
        QCoro::waitFor(log.logManualCloseDay(1184.7, day, QStringLiteral("Maya Chen"), maya, QStringLiteral("Two coins short"),
                                             QStringLiteral("DAY-1765958400000-3"), day + 30'000'000));
        // Repeats the id, the opening time, the count and the remark of the close logged above,
        // because the edit is logged against the values as they were before it.
        records::cashup::CashUpListModel closed;
        closed.uuid = QStringLiteral("DAY-1765958400000-3");
        closed.dayOpeningAtTimeStamp = day;
        closed.actualCashupSummaryCount = 1184.7;
        closed.remark = QStringLiteral("Two coins short");
        // The JSON holds the new values: the count goes from 1184.7 to 1186.7 and the remark is
        // replaced.
        QCoro::waitFor(log.logClosingEdit(closed, QStringLiteral("Tom Walker"), QStringLiteral("5f6889b9-be15-5fc0-bb58-a5a252a6faf7"),
                                          nlohmann::ordered_json{{"actualCashupSummaryCount", 1186.7}, {"remark", "Found under the tray"}}));
        // The opening time plus ten hours is the moment the sample was made. The employee name and
        // id are left empty, so one event is shown without a person.
        QCoro::waitFor(log.logManualOpenDay(day + 36'000'000, QString(), QString(), 200.0));
        // Asks the log for its entries again because their ids are given when they are written.
        // The first two are marked as uploaded and three of the five stay pending; if the query
        // fails or finds fewer than two, nothing is marked.
        auto first = QCoro::waitFor(log.pending());
        if (first && first->size() >= 2)
            (void)QCoro::waitFor(log.markSynced({first->at(0).logId, first->at(1).logId}));
    }
    return log;
}

// A payment log of sample transactions on a database of its own: approved, approved but not
// saved, declined, still running and cancelled, with a conversation for the detail.
records::logs::PaymentTransactionLog samplePayment(const char* id, records::logs::PaymentTxnStatus status,
                                                    records::logs::PaymentGateway gateway, qint64 startedAt, qint64 ms)
{
    using namespace records::logs;
    // Fills the part that the sample payments have in common. What differs beyond the status,
    // gateway and times is set by samplePayments on the returned value.
    PaymentTransactionLog t;
    t.logId = QStringLiteral("log-") + QString::fromLatin1(id);
    t.txnId = QString::fromLatin1(id);
    t.gateway = gateway;
    t.operation = PaymentLogOperation::purchase;
    t.status = status;
    t.startedAt = startedAt;
    t.updatedAt = startedAt + ms;
    // A payment still running has no end, so the field stays empty for it. For the others the end
    // is equal to the last update.
    if (status != PaymentTxnStatus::inProgress)
        t.completedAt = startedAt + ms;
    t.amount = 47.40;
    t.orderId = QStringLiteral("L-0042");
    // The form of the terminal id depends on the gateway: an address with a port for one, a short
    // name for the other.
    t.terminalId = gateway == PaymentGateway::sektor ? QStringLiteral("192.168.1.60:5643") : QStringLiteral("wc-1");
    t.employeeName = QStringLiteral("Maya Chen");
    t.deviceName = QStringLiteral("Counter");
    return t;
}

// The position in the returned list matters: the detail pictures take entry 3, the approved
// payment that was not saved. Put new samples at the end, or change those pictures too.
std::vector<records::logs::PaymentTransactionLog> samplePayments()
{
    using namespace records::logs;
    // Read again on each call, so the entries of two calls have the same ids but slightly
    // different times.
    const qint64 now = Clock::instance().nowMs();
    // The payment itself is approved, while the update of the back office failed. The two results
    // are kept in separate fields, and this sample shows them disagreeing.
    PaymentTransactionLog notSaved = samplePayment("TXN-20261217-0042", PaymentTxnStatus::approved, PaymentGateway::windcave, now - 600'000, 18'400);
    notSaved.backendUpdate = PaymentBackendUpdateStatus::failed;
    notSaved.backendFailureReason = QStringLiteral("HTTP 502 from the back office");
    notSaved.gatewayTxnId = QStringLiteral("0000000a1b2c3d4e");
    notSaved.authCode = QStringLiteral("123456");
    notSaved.resultCode = QStringLiteral("00");
    notSaved.resultText = QStringLiteral("APPROVED");
    notSaved.serverOrderId = QStringLiteral("BO-1042");
    PaymentLogStep request;
    request.operation = PaymentLogOperation::purchase;
    request.event = PaymentLogEvent::request;
    request.at = notSaved.startedAt;
    request.httpStatus = 200;
    request.durationMs = 412;
    // The user and the key are already replaced by asterisks in the sample, and the line breaks
    // let the detail show a request of several lines.
    request.requestPayload = QStringLiteral("<Scr action=\"doScrHIT\" user=\"***\" key=\"***\">\n  <Amount>47.40</Amount>\n  <TxnRef>TXN-20261217-0042</TxnRef>\n</Scr>");
    request.responsePayload = QStringLiteral("<Scr><TxnRef>TXN-20261217-0042</TxnRef><StatusId>1</StatusId></Scr>");
    PaymentLogStep poll;
    poll.operation = PaymentLogOperation::status;
    poll.event = PaymentLogEvent::response;
    // One step stands for three equal answers: the first came after 5 seconds and the last after
    // 15, with the count in repeatCount instead of three separate steps.
    poll.at = notSaved.startedAt + 5'000;
    poll.lastAt = notSaved.startedAt + 15'000;
    poll.repeatCount = 3;
    poll.statusText = QStringLiteral("PRESENT / INSERT CARD");
    PaymentLogStep approved;
    approved.operation = PaymentLogOperation::purchase;
    approved.event = PaymentLogEvent::approved;
    approved.at = notSaved.startedAt + 17'900;
    approved.resultCode = QStringLiteral("00");
    approved.responsePayload = QStringLiteral("<Scr><Complete>1</Complete><Success>1</Success><CardNumber>4111........1111</CardNumber></Scr>");
    PaymentLogStep saved;
    saved.operation = PaymentLogOperation::backendUpdate;
    saved.event = PaymentLogEvent::error;
    // The failed update ends the conversation, 18,400 ms after the start. That is the duration
    // passed to samplePayment above, so the last step falls together with the end of the payment.
    saved.at = notSaved.startedAt + 18'400;
    saved.httpStatus = 502;
    saved.failureReason = QStringLiteral("HTTP 502 from the back office");
    // Listed in the order of their times: 0, 5,000, 17,900 and 18,400 ms after the start.
    notSaved.steps = {request, poll, approved, saved};
    PaymentTransactionLog declined = samplePayment("SK-7781", PaymentTxnStatus::declined, PaymentGateway::sektor, now - 400'000, 9'800);
    declined.failureReason = QStringLiteral("Card declined by issuer");
    declined.syncStatus = PaymentLogSyncStatus::synced;
    PaymentTransactionLog ok = samplePayment("TXN-20261217-0041", PaymentTxnStatus::approved, PaymentGateway::windcave, now - 900'000, 12'300);
    ok.backendUpdate = PaymentBackendUpdateStatus::ok;
    ok.syncStatus = PaymentLogSyncStatus::synced;
    ok.serverOrderId = QStringLiteral("BO-1041");
    // A duration of 0 makes the last update equal to the start, and the status keeps the
    // completion time empty.
    PaymentTransactionLog running = samplePayment("TXN-20261217-0043", PaymentTxnStatus::inProgress, PaymentGateway::windcave, now - 20'000, 0);
    PaymentTransactionLog cancelled = samplePayment("TXN-20261217-0040", PaymentTxnStatus::cancelled, PaymentGateway::windcave, now - 1'200'000, 31'000);
    // The amount is optional; removing it shows how a payment without one is drawn.
    cancelled.amount.reset();
    return {cancelled, ok, declined, notSaved, running};
}

// Puts the samples directly into the table and not through the methods of the service, so that
// each status and time is stored just as samplePayments made it.
paymentlog::PaymentLogService& samplePaymentLog()
{
    static QTemporaryDir dir;
    static DatabaseHelper helper(dir.filePath(QStringLiteral("payments.db")));
    static paymentlog::PaymentLogService log(helper);
    static bool filled = false;
    if (!filled) {
        filled = true;
        for (const auto& t : samplePayments()) {
            auto db = QCoro::waitFor(helper.database());
            // A payment that cannot be stored gives a warning and the loop goes on, so the picture
            // is still drawn, with fewer rows.
            if (!db || !QCoro::waitFor(db->insert(QStringLiteral("PaymentTransactionLogs"), t.toMap())).ok())
                qWarning("a sample payment could not be stored");
        }
    }
    return log;
}

// Given to the hub as the function that makes the content of a tab. Each call returns a new
// widget, while the logs behind the cash-up, kitchen and payment tabs are shared and filled once.
QWidget* sampleTab(LogTab tab)
{
    switch (tab) {
    case LogTab::cashUp:
        return new CashUpLogScreen(&sampleCashUpLog(), [] { return QStringLiteral("$"); });
    case LogTab::kds:
        return new KdsLogScreen(sampleKdsLog());
    case LogTab::payment:
        return new PaymentLogScreen(samplePaymentLog(), [] { return QStringLiteral("$"); });
    case LogTab::firebase:
        // The sample list is wrapped in a coroutine because the screen waits for its events as it
        // would for a query.
        return new FirebaseLogScreen([]() -> QCoro::Task<std::vector<data::FirebaseEventEntry>> { co_return sampleEvents(); });
    case LogTab::orderSync:
        return new OrderSyncLogScreen(sampleSyncSource());
    case LogTab::orderOutbox:
        return new OrderOutboxScreen(sampleOutboxSource());
    case LogTab::refund:
        return new RefundLogScreen(&sampleRefundPage);
    default: {
        // The tabs without sample data are made by the hub's own function. The cart is static
        // because the screen made with it is used after this function has returned.
        static MenuListController cart;
        return LogsScreen::screenFor(cart, tab, samplePaymentLog());
    }
    }
}

// The tab is chosen before the hub is pushed, so the hub comes up with that tab and does not
// change while it is shown.
void hubOn(Stage& s, LogTab tab)
{
    auto* hub = new LogsScreen(&sampleTab);
    hub->select(tab);
    s.navigator->push(hub, QStringLiteral("LogsScreen"));
}

// No tab is selected here, so this picture shows the hub as it opens by itself.
TABRUNE_GALLERY("logs-hub", [](Stage& s) { s.navigator->push(new LogsScreen(&sampleTab, [](QWidget*) {}), QStringLiteral("LogsScreen")); });
TABRUNE_GALLERY("logs-firebase", [](Stage& s) { hubOn(s, LogTab::firebase); });
TABRUNE_GALLERY("logs-order-sync", [](Stage& s) { hubOn(s, LogTab::orderSync); });
TABRUNE_GALLERY("logs-order-outbox", [](Stage& s) { hubOn(s, LogTab::orderOutbox); });
TABRUNE_GALLERY("dialog-order-outbox-detail", [](Stage& s) {
    // Written out instead of calling hubOn, because the hub is needed afterwards to find the
    // outbox screen inside it.
    auto* hub = new LogsScreen(&sampleTab);
    hub->select(LogTab::orderOutbox);
    s.navigator->push(hub, QStringLiteral("LogsScreen"));
    auto* screen = hub->findChild<OrderOutboxScreen*>();
    // Waits for the end of loading and for at least one row, since row 0 must exist before its
    // detail can be shown. If the wait runs out, the list is drawn without the dialog.
    if (screen && test::waitUntil([screen] { return !screen->loading() && screen->rowCount() > 0; }))
        screen->showDetail(0);
});
TABRUNE_GALLERY("logs-refund", [](Stage& s) { hubOn(s, LogTab::refund); });
TABRUNE_GALLERY("logs-refund-opened", [](Stage& s) { refundLogOpened(s); });
TABRUNE_GALLERY("logs-kds", [](Stage& s) {
    hubOn(s, LogTab::kds);
    // hubOn returns nothing, so the screen is looked up below the navigator. The wait lets the
    // rows arrive before the picture is taken.
    if (auto* screen = s.navigator->findChild<KdsLogScreen*>())
        test::waitUntil([screen] { return !screen->controller().loading.get(); });
});
TABRUNE_GALLERY("logs-cash-up", [](Stage& s) {
    auto* hub = new LogsScreen(&sampleTab);
    hub->select(LogTab::cashUp);
    s.navigator->push(hub, QStringLiteral("LogsScreen"));
    // The log is read in the background too, so the picture waits for the controller to finish
    // loading.
    if (auto* screen = hub->findChild<CashUpLogScreen*>())
        test::waitUntil([screen] { return !screen->controller().loading; });
});
TABRUNE_GALLERY("logs-cash-up-empty", [](Stage& s) {
    // A database of its own that gets no rows. The one in sampleCashUpLog cannot be used, as it is
    // filled on its first call.
    static QTemporaryDir dir;
    static DatabaseHelper helper(dir.filePath(QStringLiteral("cashup-empty.db")));
    static cashup::CashUpLogService log(helper);
    auto* screen = new CashUpLogScreen(&log);
    s.navigator->push(screen, QStringLiteral("CashUpLogScreen"));
    test::waitUntil([screen] { return !screen->controller().loading; });
});
TABRUNE_GALLERY("dialog-kds-log-detail-failed", [](Stage& s) {
    // Three attempts are stored and up to 20 are asked for, so they fit on one page. The entry at
    // position 1 is the middle one whichever way the page is sorted: the attempt refused with
    // status 500.
    const kdslog::KdsLogPage page = QCoro::waitFor(sampleKdsLog().page({}, 20));
    showKdsLogDetailDialog(s.screen, page.entries.at(1));
});
TABRUNE_GALLERY("dialog-kds-log-detail-sent", [](Stage& s) {
    const kdslog::KdsLogPage page = QCoro::waitFor(sampleKdsLog().page({}, 20));
    // The attempt with status 200 is written first in sampleKdsLog, so taking it from the end
    // relies on a page that lists the newest first.
    showKdsLogDetailDialog(s.screen, page.entries.back());
});
TABRUNE_GALLERY("logs-payment", [](Stage& s) { hubOn(s, LogTab::payment); });
TABRUNE_GALLERY("dialog-payment-log-detail", [](Stage& s) {
    // Called for its effect alone, which is to create and fill the payment log. The entry shown
    // comes from a fresh list, where position 3 is the approved payment that was not saved.
    samplePaymentLog();
    showPaymentLogDetailDialog(s.screen, QStringLiteral("$"), samplePayments().at(3));
});
TABRUNE_GALLERY("dialog-payment-log-detail-open-step", [](Stage& s) {
    samplePaymentLog();
    showPaymentLogDetailDialog(s.screen, QStringLiteral("$"), samplePayments().at(3));
    // The dialog was opened by the call above and is found again as the topmost one of the window.
    // Each lookup is checked, so a missing part leaves the picture as it is without the opened
    // step.
    if (DialogRoute* route = DialogRoute::topmost(s.screen->window()))
        if (auto* head = route->panel()->findChild<QPushButton*>(QStringLiteral("payment-step-head"))) {
            head->click();
            // the conversation is at the end of the dialog: shown from its first step
            if (auto* scroll = route->panel()->findChild<QScrollArea*>()) {
                // The click changes the height of the content. Handling the waiting events first
                // lets the layout settle, so that the position read in the next line is the new
                // one.
                QApplication::processEvents();
                // The position is measured inside the scrolled content and not on the screen.
                // Eight pixels less leave a small gap above the head of the step.
                scroll->verticalScrollBar()->setValue(head->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
            }
        }
});
TABRUNE_GALLERY("dialog-order-sync-detail", [](Stage& s) {
    // The first sample is the failure of a whole order.
    showOrderSyncLogDetailDialog(s.screen, QStringLiteral("$"), sampleFailures().front());
});
TABRUNE_GALLERY("dialog-order-sync-detail-item", [](Stage& s) {
    // The second sample is the failure of a single item, with its title and quantity and without
    // an error code.
    showOrderSyncLogDetailDialog(s.screen, QStringLiteral("$"), sampleFailures().at(1));
});

}  // namespace
}  // namespace tabrune::gallery
