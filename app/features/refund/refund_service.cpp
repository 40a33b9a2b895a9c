/*
 * Takes a refund from the operator's request to a recorded end. `processRefund` checks the request
 * and claims a stored record, and `run` picks the next step from that record's status: `initiate`
 * obtains a refund id from the back office, then the money goes back as cash, as another tender or
 * through the card terminal, and `reportOutcome` tells the back office. The status is stored along
 * the way so that an interrupted refund is continued, not sent twice: `recoverPending` asks the
 * terminal or repeats the report. `running_` and `recovering_` keep a new refund and a recovery
 * round apart.
 */
#include "features/refund/refund_service.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/api/back_office_api.h"
#include "data/repositories/payment_recovery_repository.h"
#include "data/repositories/refund_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/payment_gateway_service.h"
#include "features/card_terminal/sektor_payment_service.h"
#include "features/card_terminal/terminal_settings.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/card_terminal/windcave_response.h"
#include "features/payment/terminal_dialog_frame.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_panel.h"
#include "features/card_payment_log/payment_log_service.h"
#include "shared/ui/dimen.h"
#include "shared/ui/toasts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tabrune::refund {

using Json = nlohmann::ordered_json;
using card_terminal::kSektorGateway;
using card_terminal::kWindcaveGateway;
using records::logs::PaymentGateway;
using records::logs::PaymentTxnStatus;
using records::payment::DeviceItem;

namespace {

// These three are compared exactly, including case, with the settlement type of the request.
const QString kCash = QStringLiteral("Cash");
const QString kCard = QStringLiteral("Card");
const QString kOther = QStringLiteral("Other");

QString noteText(const Json& note) { return QString::fromStdString(note.dump()); }

std::string s(const QString& text) { return text.toStdString(); }

// The refund request the back office is sent to start a refund (its amount a floating number).
Json requestJson(const RefundRecord& r, int factor)
{
    // The amount leaves as major units, so 1250 minor units at factor 100 are sent as 12.5.
    return Json{{"orderId", s(r.orderId)},
                {"refundAmount", refundUnits(r.amountMinor, factor)},
                {"refundReason", s(r.reason)},
                {"paymentGateway", s(r.gateway)},
                {"originalTxnRef", s(r.originalTxnRef)},
                {"settlementSeqId", r.settlementSeqId}};
}

Json updateJson(const RefundRecord& r, const QString& status, const QString& gatewayResponse = {})
{
    Json u{{"orderId", s(r.orderId)},
           {"refundTxnId", s(r.refundTxnId)},
           {"refundStatus", s(status)},
           {"refundAmount", refundUnits(r.amountMinor, 100)}};
    // The parse is told not to throw, and text that is not valid JSON yields a value that is no
    // object. An unreadable or non-object response is therefore left out and the status update
    // still goes.
    if (!gatewayResponse.isEmpty()) {
        const Json parsed = Json::parse(gatewayResponse.toStdString(), nullptr, false);
        if (parsed.is_object())
            u["gatewayResponse"] = parsed;
    }
    return u;
}

// The back office took the call: an HTTP 200 answer with errorCode 0.
bool confirmed(const ApiResponse& answer) { return answer.statusCode == 200 && answer.status; }

QString refundTxnIdOf(const ApiResponse& answer)
{
    // The id is accepted in three shapes: a text under "refundTxnId" in an object, a bare text, or
    // a bare number, so 481 becomes "481". Everything else gives an empty string, which `initiate`
    // treats as a failed start.
    if (answer.data.is_object()) {
        const Json& id = answer.data.value("refundTxnId", Json());
        return id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString();
    }
    if (answer.data.is_string())
        return QString::fromStdString(answer.data.get<std::string>());
    if (answer.data.is_number())
        return QString::fromStdString(answer.data.dump());
    return {};
}

// Formats with two decimals, so 1250 at factor 100 reads "$12.50".
QString money(qint64 minor, int factor) { return QStringLiteral("$") + money::fixed(refundUnits(minor, factor), 2, money::Rounding::decimal); }

// The terminal of `gateway` whose log id is `terminalId`: a Windcave terminal by its id, a Sektor
// terminal by "<ip>:<port>". Never the first of its kind instead.
std::optional<DeviceItem> terminalOf(const QString& gateway, const QString& terminalId)
{
    if (gateway == kWindcaveGateway)
        return card_terminal::TerminalSettings::find(gateway, terminalId);
    for (const auto& [name, devices] : card_terminal::TerminalSettings::deviceMap()) {
        if (name != gateway)
            continue;
        for (const DeviceItem& d : devices) {
            if (!d.otherPaymentOptionMap)
                continue;
            const auto& o = *d.otherPaymentOptionMap;
            // The key has to be put together as `sektor` builds the log's `terminalId`, with the
            // port passed through `portFrom` in both places; a difference in either would make the
            // lookup miss a configured terminal.
            const QString key = o.sektorIp.value_or(QString()) + QLatin1Char(':') +
                                QString::number(card_terminal::sektor::SectorPaymentService::portFrom(o.sektorPort.value_or(QString())));
            if (key == terminalId)
                return d;
        }
    }
    return std::nullopt;
}

// The progress dialog of a card refund: the gateway, the amount, what the terminal does and a
// Cancel that is always there.
struct ProgressDialog {
    // The full length of the countdown bar. The time limit itself comes from `kTerminalWindowMs`
    // in `windcave`; `secondsLeft` clamps to this value, so the two have to agree for the bar to
    // move evenly.
    static constexpr int kWindowSeconds = 120;
    static constexpr int kRedFromSeconds = 30;

    // The widgets belong to the dialog and can vanish while a refund is still waiting. Guarded
    // pointers become null then, and the methods test them, so copies of this struct can outlive
    // the dialog.
    QPointer<DialogRoute> route;
    QPointer<QLabel> message;
    QPointer<BusySpinner> spinner;
    QPointer<QLabel> status;      // what the terminal says (with a countdown only)
    QPointer<QProgressBar> bar;   // the seconds left of the terminal's window
    QPointer<QLabel> remaining;

    // `countdown`: the dialog shows the seconds left of the terminal's window (a Windcave refund).
    static ProgressDialog open(QWidget* context, const QString& gateway, const QString& amount, std::function<void()> onCancel,
                               bool countdown = false)
    {
        // Without a parent widget the pointers all stay null and the methods do nothing, so the
        // refund steps call them without asking whether a dialog exists.
        ProgressDialog d;
        if (!context)
            return d;
        payment::TerminalDialogFrame frame = payment::terminalDialogFrame(
            context, QStringLiteral("Card Refund · ") + gateway, QStringLiteral("refundProgress"), QStringLiteral("refund"));
        auto* caption = new QLabel(QStringLiteral("Refund Amount"));
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(QStringLiteral("color: #616161; font-size: 15px;"));
        auto* figure = new QLabel(amount);
        figure->setObjectName(QStringLiteral("refundAmount"));
        figure->setAlignment(Qt::AlignCenter);
        figure->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 32px; font-weight: bold;"));
        // Turns while the terminal works on the refund.
        auto* spinner = new BusySpinner(QColor(QStringLiteral("#D32F2F")), 4);
        spinner->setObjectName(QStringLiteral("refundSpinner"));
        spinner->setFixedSize(20, 20);
        auto* message = new QLabel(QStringLiteral("Connecting to terminal..."));
        message->setObjectName(QStringLiteral("refundMessage"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("color: #212121; font-size: 17px;"));
        frame.content->addWidget(caption);
        frame.content->addWidget(figure);
        frame.content->addSpacing(4);
        // The spinner beside the message: the dialog keeps its height.
        auto* working = new QHBoxLayout;
        working->setSpacing(10);
        working->addStretch(1);
        working->addWidget(spinner, 0, Qt::AlignVCenter);
        working->addWidget(message, 0, Qt::AlignVCenter);
        working->addStretch(1);
        frame.content->addLayout(working);
        // Only here do `status`, `bar` and `remaining` get widgets; in a dialog without a
        // countdown they stay null, and `secondsLeft` and `terminalSays` return at once.
        if (countdown) {
            auto* status = new QLabel;
            status->setObjectName(QStringLiteral("refundTerminalStatus"));
            status->setAlignment(Qt::AlignCenter);
            status->setWordWrap(true);
            status->setStyleSheet(QStringLiteral("color: #757575; font-size: 13px;"));
            status->hide();
            auto* bar = new QProgressBar;
            bar->setObjectName(QStringLiteral("refundCountdownBar"));
            bar->setRange(0, kWindowSeconds);
            bar->setTextVisible(false);
            bar->setFixedHeight(8);
            auto* remaining = new QLabel;
            remaining->setObjectName(QStringLiteral("refundCountdown"));
            remaining->setAlignment(Qt::AlignCenter);
            frame.content->addWidget(status);
            frame.content->addSpacing(8);
            frame.content->addWidget(bar);
            frame.content->addWidget(remaining);
            d.status = status;
            d.bar = bar;
            d.remaining = remaining;
            d.secondsLeft(kWindowSeconds);
        }
        // The cancel is asked of the terminal: the dialog says so until the refund ends.
        QPointer<QLabel> said(message);
        // Cancel is a request and does not close the dialog: the terminal may still approve, so
        // the refund runs on until it has an answer. With the button as context, the connection
        // ends with the button.
        QObject::connect(frame.cancel, &QPushButton::clicked, frame.cancel, [onCancel, said] {
            if (said)
                said->setText(QStringLiteral("Cancelling..."));
            onCancel();
        });
        d.route = DialogRoute::open(context, frame.panel, payment::terminalDialogOptions(context, 0.3));
        d.message = message;
        d.spinner = spinner;
        return d;
    }
    // The seconds left of the terminal's window, red from 30 seconds down.
    void secondsLeft(int seconds) const
    {
        if (!bar || !remaining)
            return;
        // Values outside the window are pulled to its ends, so a late tick shows 0 and not a
        // negative number. 31 seconds are still blue, 30 are red.
        seconds = std::clamp(seconds, 0, kWindowSeconds);
        const QString colour = seconds <= kRedFromSeconds ? QStringLiteral("#D32F2F") : QStringLiteral("#1565C0");
        bar->setValue(seconds);
        bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #E0E0E0; border-radius: 4px; }"
                                          " QProgressBar::chunk { background: %1; border-radius: 4px; }").arg(colour));
        remaining->setText(QString::number(seconds) + QStringLiteral("s remaining"));
        remaining->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(colour));
    }
    // The terminal's status and display texts, each shown when it is not empty.
    void terminalSays(const QString& cardStatus, const QString& terminalMessage) const
    {
        if (!status)
            return;
        // With two texts each has its own line; with none the label is hidden and takes no room.
        QStringList lines;
        if (!cardStatus.isEmpty())
            lines << cardStatus;
        if (!terminalMessage.isEmpty())
            lines << terminalMessage;
        status->setText(lines.join(QLatin1Char('\n')));
        status->setVisible(!lines.isEmpty());
    }
    void say(const QString& text) const
    {
        if (message)
            message->setText(text);
    }
    // The terminal has answered: the spinner stops.
    void answered() const
    {
        if (spinner)
            spinner->hide();
    }
    void close() const
    {
        if (route)
            route->dismiss();
    }
    // What the terminal decided stays on view for a second before the dialog closes (nothing
    // is waited for without a dialog).
    QCoro::Task<> closeAfterASecond() const
    {
        // The route is copied to a local before waiting and tested again afterwards, since the
        // dialog may have been closed by other means during that second.
        QPointer<DialogRoute> shown = route;
        if (!shown)
            co_return;
        co_await Clock::instance().delay(kVerdictShownMs);
        if (shown)
            shown->dismiss();
    }
    static constexpr qint64 kVerdictShownMs = 1000;
};

// Counts the dialog's seconds down once a second until `deadlineMs` or until the dialog goes.
QCoro::Task<> countDown(ProgressDialog dialog, qint64 deadlineMs)
{
    // Adding 999 rounds up to whole seconds: 1500 ms left show as 2, 1 ms as 1 and 0 ms as 0. The
    // display therefore reaches zero only at the deadline.
    auto secondsTo = [deadlineMs] { return static_cast<int>((deadlineMs - Clock::instance().nowMs() + 999) / 1000); };
    // The label is tested before its pointer is used, and a false result of `delayWhile` ends the
    // loop without touching the dialog.
    while (dialog.remaining && secondsTo() > 0 && co_await Clock::instance().delayWhile(dialog.remaining.data(), 1000))
        dialog.secondsLeft(secondsTo());
}

// The notes of the card steps (built outside the coroutines: GCC 12 cannot keep a string
// literal's array in a coroutine's frame).
QString gatewayNote(const QString& gateway, const QString& txnId, const char* key = nullptr, const QString& value = {})
{
    // The key and its value are optional; without a key the note holds just the gateway and the
    // refund id.
    Json note{{"gateway", s(gateway)}, {"refundTxnId", s(txnId)}};
    if (key)
        note[key] = s(value);
    return noteText(note);
}

QString terminalSentNote(const QString& gateway, const QString& txnId, double amount, const QString& terminal)
{
    Json note{{"gateway", s(gateway)}, {"refundTxnId", s(txnId)}, {"amount", amount}};
    // The terminal is left out when empty, as for the Windcave call; the Sektor call passes its
    // address and port.
    if (!terminal.isEmpty())
        note["terminal"] = s(terminal);
    return noteText(note);
}

QString errorNote(const QString& gateway, const QString& error) { return noteText(Json{{"gateway", s(gateway)}, {"error", s(error)}}); }

QString userCancelNote(const QString& gateway) { return noteText(Json{{"gateway", s(gateway)}, {"cancelledBy", "user"}}); }

// A missing value becomes JSON null, which keeps it distinct from a text that is present but
// empty.
Json optText(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(); }

QString responseTextNote(const QString& gateway, const std::optional<QString>& text)
{
    return noteText(Json{{"gateway", s(gateway)}, {"responseText", optText(text)}});
}

// What the back office hears of a Sektor decline: the terminal's response text (null without one).
QString declineResponse(const std::optional<QString>& text) { return noteText(Json{{"responseText", optText(text)}}); }

QString referenceResponse(const QString& reference, const QString& authCode = {})
{
    // The approval code is added only when there is one, so a refund known by its reference alone
    // carries no empty field.
    Json gr{{"paymentTransactionId", s(reference)}};
    if (!authCode.isEmpty())
        gr["approvalCode"] = s(authCode);
    return noteText(gr);
}

QString sektorResponse(const card_terminal::sektor::TransactionResponse& t)
{
    // The terminal's answer to an approved refund, which `approved` stores with the record and
    // sends on to the back office. Fields the terminal did not fill are null.
    return noteText(Json{{"approvalCode", optText(t.approvalCode)}, {"stan", optText(t.stan)},
                         {"maskedCardNumber", optText(t.maskedCard)}, {"cardLogo", optText(t.cardLogo)},
                         {"authorizedTotal", t.lAuthorizedTotal}, {"responseText", optText(t.responseText)}});
}

const QString kWindCaveName = QStringLiteral("WindCave");
const QString kSektorName = QStringLiteral("Sektor");

}  // namespace

double refundUnits(qint64 minor, int factor)
{
    // A factor of zero or less counts as 100, which also avoids dividing by zero: 1999 gives
    // 19.99, and 1500 at factor 1000 gives 1.5.
    return static_cast<double>(minor) / static_cast<double>(factor > 0 ? factor : 100);
}

// Returns the first rule that is broken, as the text for the operator, or nothing when the refund
// may go on. It looks at the request alone and reads no stored data.
std::optional<QString> refundRequestProblem(const RefundRequest& r)
{
    if (r.orderId.trimmed().isEmpty())
        return QStringLiteral("No order to refund");
    if (r.settlementType != kCash && r.settlementType != kCard && r.settlementType != kOther)
        return QStringLiteral("Only cash, card and other payments can be refunded");
    if (r.amountMinor <= 0)
        return QStringLiteral("A refund must be more than 0");
    // Of 5000 paid and 2000 refunded, 3000 are left, so a request for 3500 is refused naming
    // $30.00 at factor 100. A negative refunded sum counts as 0 and cannot raise the limit, and
    // the message never shows a negative rest.
    const qint64 left = r.paidMinor - std::max<qint64>(0, r.alreadyRefundedMinor);
    if (r.amountMinor > left)
        return QStringLiteral("A refund cannot be more than was paid and not yet refunded (%1)")
            .arg(money(std::max<qint64>(0, left), r.minorUnitFactor));
    if (r.reason.trimmed().isEmpty())
        return QStringLiteral("Enter a reason for the refund");
    // The reference is the key by which `processRefund` finds the original payment and its
    // terminal in the log, so a card refund cannot start without it.
    if (r.settlementType == kCard && r.originalTxnRef.trimmed().isEmpty())
        return QStringLiteral("This card payment has no terminal reference and cannot be refunded to the card");
    return std::nullopt;
}

RefundService::RefundService(card_terminal::TerminalClients clients, std::shared_ptr<data::RefundRepository> repository,
                             QObject* parent)
    : QObject(parent),
      windcave_(clients.windcave), idleLock_(clients.idleLock), paymentLog_(clients.paymentLog),
      card_(std::make_unique<card_terminal::CardFlowState>()),
      repository_(repository ? std::move(repository) : std::make_shared<data::RefundRepository>())
{
    // The default way to show a message is a toast. The callback can be replaced or emptied;
    // `tell` tests it before use.
    notice = [](const QString& message) { Utils::showToast(message); };
}

RefundService::~RefundService() = default;

void RefundService::tell(const QString& message) const
{
    if (notice && !message.isEmpty())
        notice(message);
}

void RefundService::cancelRunning()
{
    // The flag is set even if there is no terminal to call: `sektor` reads it after its merchant
    // lookup and stops before a refund is sent. `cancelTerminal_` is filled only while a terminal
    // step can be cancelled.
    cancelRequested_ = true;
    if (cancelTerminal_)
        cancelTerminal_();
}

// The texts are taken by value because the coroutine outlives the expression that called it. A
// failed write is reported but does not stop the refund: the stored status decides how it
// continues, not this trail.
QCoro::Task<> RefundService::audit(QString orderId, QString action, QString note)
{
    const DbStatus written = co_await repository_->insertAudit(orderId, action, Session::instance().employeeUuid, note,
                                                               Clock::instance().nowMs());
    if (!written)
        AppErrors::report(QStringLiteral("The refund step %1 of order %2 could not be written: %3")
                              .arg(action, orderId, written.error().message),
                          {}, QStringLiteral("RefundService.audit"), ErrorSeverity::recoverable);
}

// The record is taken by reference, so the caller's copy has the new status as soon as this
// starts, and it must stay alive until the write is done. The refund id is written along with each
// status, which is how `initiate` stores it. Without a `gatewayResponse` the one in the record is
// kept.
QCoro::Task<> RefundService::setStatus(RefundRecord& record, RefundStatus status, std::optional<QString> gatewayResponse)
{
    record.status = status;
    if (gatewayResponse)
        record.gatewayResponse = *gatewayResponse;
    const DbStatus done = co_await repository_->update(record.id, status, Clock::instance().nowMs(), record.refundTxnId,
                                                       gatewayResponse);
    // The refund goes on after a failed write, as money may already have moved. It is reported as
    // critical because a later recovery relies on the stored status.
    if (!done)
        AppErrors::report(QStringLiteral("The refund of order %1 could not be marked %2: %3")
                              .arg(record.orderId, records::payment::refundStatusText(status), done.error().message),
                          {}, QStringLiteral("RefundService.setStatus"), ErrorSeverity::critical);
}

// The checks run before the claim, so a request refused by one of them leaves no record behind and
// nothing to recover. After the claim the outcome comes from `run`, and the screen is used only if
// it still exists.
QCoro::Task<RefundOutcome> RefundService::processRefund(QWidget* context, RefundRequest request)
{
    // The screen can be closed during each wait below; the guarded pointer turns null then and the
    // refund continues without dialogs.
    QPointer<QWidget> screen(context);
    request.reason = request.reason.trimmed();
    if (running_ || recovering_) {
        const QString m = running_ ? QStringLiteral("A refund is already running")
                                   : QStringLiteral("Unfinished refunds are being checked: try again in a moment");
        tell(m);
        co_return RefundOutcome{RefundResult::refused, m};
    }
    if (auto problem = refundRequestProblem(request)) {
        tell(*problem);
        co_return RefundOutcome{RefundResult::refused, *problem};
    }
    // Asked before the claim, so an attempt without a network does not leave a record.
    if (!co_await NetworkGate::checkInternet()) {
        const QString m = QStringLiteral("Refund needs internet. Check the network and try again.");
        tell(m);
        co_return RefundOutcome{RefundResult::refused, m};
    }

    RefundRecord record;
    record.orderId = request.orderId;
    record.settlementSeqId = request.settlementSeqId;
    record.settlementType = request.settlementType;
    record.amountMinor = request.amountMinor;
    record.paidMinor = request.paidMinor;
    record.reason = request.reason;
    // Trimmed here because it is used as the lookup key just below and as the original reference
    // sent to the terminal.
    record.originalTxnRef = request.originalTxnRef.trimmed();
    record.employeeUuid = Session::instance().employeeUuid;
    record.createdAt = Clock::instance().nowMs();

    // A card refund goes back to the terminal that took the payment, known from this till's
    // payment log; it is checked before anything is started.
    if (request.settlementType == kCard) {
        data::PaymentRecoveryRepository payments(DatabaseHelper::instance());
        auto found = co_await payments.findByTxnId(record.originalTxnRef);
        // The read can succeed without finding a payment, so there are two levels: `row` points at
        // the optional inside the result, and `*row` tells whether it holds an entry.
        const auto* row = found ? &*found : nullptr;
        if (!row || !*row) {
            const QString m = QStringLiteral("This card payment was not taken on this till: refund it on the till that took it");
            tell(m);
            co_return RefundOutcome{RefundResult::refused, m};
        }
        const records::logs::PaymentTransactionLog& payment = **row;
        // A payment that was declined, cancelled or never settled took no money, so there is
        // nothing to give back to the card.
        if (payment.status != PaymentTxnStatus::approved) {
            const QString m = QStringLiteral("The card payment %1 was not approved on the terminal").arg(record.originalTxnRef);
            tell(m);
            co_return RefundOutcome{RefundResult::refused, m};
        }
        if (payment.gateway == PaymentGateway::windcave)
            record.gateway = kWindcaveGateway;
        else if (payment.gateway == PaymentGateway::sektor)
            record.gateway = kSektorGateway;
        else {
            const QString m = QStringLiteral("Refund not supported for ") +
                              (payment.gateway == PaymentGateway::adyen ? QStringLiteral("Adyen") : QStringLiteral("this terminal"));
            tell(m);
            co_return RefundOutcome{RefundResult::refused, m};
        }
        record.terminalId = payment.terminalId.value_or(QString());
        // Checked now and looked up again in the terminal step. Without this a refund id would be
        // requested for a refund that no terminal can carry out.
        if (!terminalOf(record.gateway, record.terminalId)) {
            const QString m = QStringLiteral("The terminal that took this payment (%1) is not configured on this till")
                                  .arg(record.terminalId);
            tell(m);
            co_return RefundOutcome{RefundResult::refused, m};
        }
    }

    // From here on `claim->record` counts and not `record`: when the refund was claimed before,
    // `fresh` is false and the stored status and refund id decide how it continues.
    auto claim = co_await repository_->claim(record);
    if (!claim) {
        const QString m = QStringLiteral("The refund could not be recorded: ") + claim.error().message;
        AppErrors::report(m, {}, QStringLiteral("RefundService.claim"), ErrorSeverity::critical);
        tell(m);
        co_return RefundOutcome{RefundResult::refused, m};
    }
    running_ = true;
    // Reset for each refund, so a cancel pressed during an earlier one does not stop this one.
    cancelRequested_ = false;
    RefundOutcome out = co_await run(screen, claim->record, claim->fresh);
    running_ = false;
    // The callback refers to the terminal step that has just ended; cleared, a late
    // `cancelRunning` sets its flag and calls nothing.
    cancelTerminal_ = nullptr;
    // The money went back: a refund the back office confirmed, or money handed back (in cash, as
    // another tender, or on the card by the terminal) whose confirmation is still to be retried.
    const bool handedBack = out.result == RefundResult::done || out.result == RefundResult::notConfirmed;
    if (handedBack && screen && out.record)
        showRefundSuccessDialog(screen, money(out.record->amountMinor, 100));
    // A confirmed refund is announced by the dialog alone, or by a message when the screen is
    // gone. One still to be confirmed gets both: the dialog, because the money went back, and the
    // message about the retry.
    if (out.result != RefundResult::done || !screen)
        tell(out.message);
    co_return out;
}

DialogRoute* RefundService::showRefundSuccessDialog(QWidget* context, const QString& amountText)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("refundSuccess"));
    auto* column = new QVBoxLayout(body);
    column->setSpacing(10);
    auto* check = new QLabel(QStringLiteral("\u2714"));
    check->setAlignment(Qt::AlignCenter);
    check->setStyleSheet(QStringLiteral("color: #2E7D32; font-size: 56px; font-weight: bold;"));
    auto* title = new QLabel(QStringLiteral("Refund Successful!"));
    title->setObjectName(QStringLiteral("refundSuccessTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #212121; font-size: 22px; font-weight: bold;"));
    auto* amount = new QLabel(amountText + QStringLiteral(" refunded"));
    amount->setObjectName(QStringLiteral("refundSuccessAmount"));
    amount->setAlignment(Qt::AlignCenter);
    amount->setStyleSheet(QStringLiteral("color: #424242; font-size: 18px;"));
    column->addWidget(check);
    column->addWidget(title);
    column->addWidget(amount);
    AppDialogOptions options;
    // The operator has to press OK: a tap outside, going back and a close icon are all switched
    // off.
    options.barrierDismissible = false;
    options.canPop = false;
    options.showCloseIcon = false;
    const int width = Dimen::screenOf(context).width();
    // At most 360 wide with 40 left free on a narrow screen, but never under 30 percent of the
    // screen: a width of 380 gives 340, 800 gives 360 and 1920 gives 576.
    options.maxWidth = std::max(std::min(360, width - 40), width * 30 / 100);
    options.actions = {AppDialogAction{QStringLiteral("OK"), [](DialogRoute& route) { route.closeWith(true); }, std::nullopt}};
    return AppDialog::open(body, context, QStringLiteral("Refund"), options);
}

QCoro::Task<RefundOutcome> RefundService::run(QPointer<QWidget> context, RefundRecord record, bool fresh)
{
    // A record that existed before is continued from where it stopped. Once the money has gone
    // back, only the report is repeated; once the terminal may have the command, it is asked and
    // not sent another refund. Starting from `initiate` in either case could pay out twice.
    if (!fresh) {
        switch (record.status) {
        case RefundStatus::done:
            co_return RefundOutcome{RefundResult::alreadyRefunded, QStringLiteral("This payment was already refunded"), record};
        case RefundStatus::approved:
        case RefundStatus::backendUpdateFailed:
            co_return co_await reportOutcome(context, record);
        case RefundStatus::atTerminal:
            co_return co_await askTerminal(record);
        default:
            break;  // claimed before without an answer of the back office: asked again
        }
    }
    co_return co_await initiate(context, record);
}

QCoro::Task<RefundOutcome> RefundService::initiate(QPointer<QWidget> context, RefundRecord record)
{
    // Built once, so the audit notes show exactly what was sent.
    const Json request = requestJson(record, 100);
    {
        const QString arg1_ = QStringLiteral("refundInitiated");
        const QString arg2_ = noteText(Json{{"request", request}});
        co_await audit(record.orderId, arg1_, arg2_);
    }
    const ApiResponse answer = co_await OrderSyncApi::initiateRefund(context.data(), request);
    // An answer with status 200 but without data counts as a failure too, as it cannot contain a
    // refund id.
    if (answer.statusCode != 200 || answer.data.is_null()) {
        {
            const QString arg3_ = QStringLiteral("refundInitiateFailed");
            const QString arg4_ = noteText(Json{{"request", request},
                                     {"response", {{"errorCode", answer.statusCode}, {"message", s(answer.message)}}}});
            co_await audit(record.orderId, arg3_, arg4_);
        }
        const QString m = answer.message.isEmpty() || answer.message == QLatin1String(ApiResponse::kOfflineMessage)
                              ? QStringLiteral("Refund initiation failed")
                              : answer.message;
        // No refund id exists yet and no action is named, so `ended` stores the status but neither
        // writes a second audit entry nor calls the back office.
        co_return co_await ended(record, RefundStatus::failed, {}, {}, m);
    }
    const QString id = refundTxnIdOf(answer);
    if (id.isEmpty()) {
        {
            const QString arg5_ = QStringLiteral("refundTxnIdFailed");
            const QString arg6_ = noteText(Json{{"request", request}, {"response", answer.data.dump()}});
            co_await audit(record.orderId, arg5_, arg6_);
        }
        {
            const QString arg7_ = QStringLiteral("Failed to get refund transaction ID");
            co_return co_await ended(record, RefundStatus::failed, {}, {}, arg7_);
        }
    }
    // The id has to be in the record before `setStatus`, which is what writes it to the database.
    // The terminal command, later queries and the status update all refer to the refund by it.
    record.refundTxnId = id;
    co_await setStatus(record, RefundStatus::starting);
    {
        const QString arg8_ = QStringLiteral("refundTxnIdReceived");
        const QString arg9_ = noteText(Json{{"refundTxnId", s(id)}, {"settlementType", s(record.settlementType)}, {"gateway", s(record.gateway)}});
        co_await audit(record.orderId, arg8_, arg9_);
    }
    // Only cash and other tenders skip the terminal. For a card, `processRefund` lets just two
    // gateways through, so what is not Windcave is Sektor.
    if (record.settlementType != kCard)
        co_return co_await cashOrOther(context, record);
    if (record.gateway == kWindcaveGateway)
        co_return co_await windcave(context, record);
    co_return co_await sektor(context, record);
}

QCoro::Task<RefundOutcome> RefundService::cashOrOther(QPointer<QWidget> context, RefundRecord record)
{
    // No device has to agree, so the refund counts as approved at once. Storing that before the
    // back office is called means that a repeat goes straight to the report.
    co_await setStatus(record, RefundStatus::approved);
    {
        const QString arg10_ = QStringLiteral("refundCashOtherSuccess");
        const QString arg11_ = noteText(Json{{"updatePayload", updateJson(record, QStringLiteral("Success"))}});
        co_await audit(record.orderId, arg10_, arg11_);
    }
    co_return co_await reportOutcome(context, record);
}

// Tells the back office that the money went back; the refund is done only when it confirms.
QCoro::Task<RefundOutcome> RefundService::reportOutcome(QPointer<QWidget> context, RefundRecord record)
{
    // The terminal's response comes from the record, so a repeated report carries the same details
    // as the first.
    const Json u = updateJson(record, QStringLiteral("Success"), record.gatewayResponse);
    const ApiResponse answer = co_await OrderSyncApi::updateRefundStatus(context.data(), u);
    if (!confirmed(answer)) {
        // The money is already back, so a failed call must not end as failed or refused. This
        // status makes `run` and `recoverPending` repeat the report alone, without going near the
        // terminal.
        co_await setStatus(record, RefundStatus::backendUpdateFailed);
        {
            const QString arg12_ = QStringLiteral("refundBackendUpdateFailed");
            const QString arg13_ = noteText(Json{{"request", u}, {"errorCode", answer.statusCode}, {"message", s(answer.message)}});
            co_await audit(record.orderId, arg12_, arg13_);
        }
        co_return RefundOutcome{RefundResult::notConfirmed,
                                QStringLiteral("%1 refunded, but the back office could not be told yet; it will be retried")
                                    .arg(money(record.amountMinor, 100)),
                                record};
    }
    co_await setStatus(record, RefundStatus::done);
    {
        const QString arg14_ = QStringLiteral("refundBackendUpdated");
        const QString arg15_ = noteText(Json{{"request", u}, {"result", "Success"}});
        co_await audit(record.orderId, arg14_, arg15_);
    }
    co_return RefundOutcome{RefundResult::done, QStringLiteral("Refund Successful! %1 refunded").arg(money(record.amountMinor, 100)),
                            record};
}

// Closes a refund in which no money went back. An empty `action` means neither an audit entry nor
// a call to the back office; `told` set to false keeps the audit entry but leaves out the call.
QCoro::Task<RefundOutcome> RefundService::ended(RefundRecord record, RefundStatus status, QString action, QString note,
                                                QString message, bool told, QString gatewayResponse)
{
    co_await setStatus(record, status);
    if (!action.isEmpty())
        co_await audit(record.orderId, action, note);
    // The back office can only be told about a refund it has given an id, and only failed and
    // cancelled are reported from here; success goes through `reportOutcome`.
    if (!record.refundTxnId.isEmpty() && (status == RefundStatus::failed || status == RefundStatus::cancelled) &&
        !action.isEmpty() && told) {
        const Json u = updateJson(record, status == RefundStatus::failed ? QStringLiteral("Failed") : QStringLiteral("Cancelled"),
                                  gatewayResponse);
        // The answer does not alter the outcome: the refund stays failed or cancelled on this
        // till.
        co_await OrderSyncApi::updateRefundStatus(nullptr, u);
    }
    // A decline and other failures share the status failed, so they are told apart by the action
    // text. Renaming "refundDeclined" at a caller without changing it here would turn declines
    // into refusals.
    const RefundResult result = status == RefundStatus::cancelled ? RefundResult::cancelled
                                : action == QLatin1String("refundDeclined") ? RefundResult::declined
                                                                           : RefundResult::refused;
    co_return RefundOutcome{result, message, record};
}

QCoro::Task<RefundOutcome> RefundService::approved(QPointer<QWidget> context, RefundRecord record, QString gatewayResponse)
{
    // The approval and the terminal's response are stored before the back office hears of them, so
    // if the till stops in between, the report can still be made from the record.
    co_await setStatus(record, RefundStatus::approved, gatewayResponse);
    {
        const QString arg16_ = QStringLiteral("refundApproved");
        const QString arg17_ = noteText(Json{{"gateway", s(record.gateway)},
                                 {"updatePayload", updateJson(record, QStringLiteral("Success"), gatewayResponse)}});
        co_await audit(record.orderId, arg16_, arg17_);
    }
    co_return co_await reportOutcome(context, record);
}

QCoro::Task<RefundOutcome> RefundService::windcave(QPointer<QWidget> context, RefundRecord record)
{
    const auto device = terminalOf(kWindcaveGateway, record.terminalId);
    if (!device)
        {
            const QString arg18_ = QStringLiteral("The Windcave terminal is not configured");
            co_return co_await ended(record, RefundStatus::failed, {}, {}, arg18_);
        }
    // The flow state belongs to the service and is used again for each refund. It is filled and
    // cleared first, and the refund flag and order id are set afterwards so that the clearing
    // cannot remove them.
    card_terminal::CardFlowState& st = *card_;
    card_terminal::TerminalSettings::fill(st, *device, QString());  // a Windcave refund names no currency
    st.clearForTransaction();
    st.isCardRefund.set(true);
    st.cardOrderId.set(record.orderId);
    const double amount = refundUnits(record.amountMinor, 100);
    // Recorded before the terminal hears of it: a till stopped from here on asks the terminal.
    co_await setStatus(record, RefundStatus::atTerminal);
    {
        const QString arg19_ = QStringLiteral("refundTerminalSent");
        const QString arg20_ = terminalSentNote(kWindCaveName, record.refundTxnId, amount, {});
        co_await audit(record.orderId, arg19_, arg20_);
    }
    card_terminal::WindcavePaymentService* client = &windcave_;
    card_terminal::CardFlowState* state = card_.get();
    // Captures the client and the state directly. The callback is emptied as soon as the polling
    // is over, so a late cancel cannot reach a finished transaction.
    cancelTerminal_ = [client, state] { client->cancelTransaction(*state); };
    ProgressDialog dialog = ProgressDialog::open(context, QStringLiteral("WindCave"), money(record.amountMinor, 100),
                                                 [this] { cancelRunning(); }, /*countdown=*/true);
    dialog.say(QStringLiteral("Processing Refund..."));

    // The call takes a list of terminals; it gets just the one that took the payment, so the
    // refund cannot land on another.
    std::vector<DeviceItem> devices;
    devices.push_back(*device);
    std::optional<card_terminal::WindcaveResponse> answer =
        co_await windcave_.sendRefund(devices, record.originalTxnRef, st, record.refundTxnId, amount);
    // The window starts when the terminal step has answered, not when the command was sent. The
    // polling loop and the countdown use the same deadline, so the display and the actual limit
    // end together.
    const qint64 deadline = Clock::instance().nowMs() + kTerminalWindowMs;
    if (dialog.remaining)
        countDown(dialog, deadline);  // not awaited: ends with the dialog or the window
    auto outcomeOf = [](const std::optional<card_terminal::WindcaveResponse>& a) {
        // No answer at all counts as undecided and keeps the polling going, since silence does not
        // show that the refund failed.
        return a ? card_terminal::windcaveOutcome(*a) : card_terminal::WindcaveOutcome::undecided;
    };
    card_terminal::WindcaveOutcome outcome = outcomeOf(answer);
    // Ends on a verdict, on a confirmed cancel or at the deadline. The deadline is tested before
    // the pause, so the last poll can finish somewhat after it. An answer that already decides
    // skips the loop.
    while (outcome != card_terminal::WindcaveOutcome::approved && outcome != card_terminal::WindcaveOutcome::declined) {
        if (answer && answer->isCancelled())
            break;
        if (Clock::instance().nowMs() >= deadline)
            break;
        dialog.terminalSays(st.cardStatus.get(), st.terminalMessage.get());
        co_await Clock::instance().delay(kPollEveryMs);
        answer = co_await windcave_.pollStatus(nullptr, st);
        outcome = outcomeOf(answer);
    }
    // The dialog, the flag and the cancel callback are cleared before the result is handled,
    // because the steps below wait on the back office and cancelling no longer has a meaning
    // there.
    dialog.close();
    st.isCardRefund.set(false);
    cancelTerminal_ = nullptr;
    if (outcome == card_terminal::WindcaveOutcome::approved) {
        // The reference in the answer is preferred; without a result part, the one kept in the
        // flow state is used.
        const QString gr = referenceResponse(answer && answer->result ? answer->result->txnRef : st.txnReferenceId.get());
        co_return co_await approved(context, record, gr);
    }
    if (outcome == card_terminal::WindcaveOutcome::declined)
        {
            const QString arg21_ = QStringLiteral("refundDeclined");
            const QString arg22_ = gatewayNote(kWindCaveName, record.refundTxnId, "cardStatus", st.cardStatus.get());
            const QString arg23_ = QStringLiteral("Refund Declined");
            co_return co_await ended(record, RefundStatus::failed, arg21_, arg22_, arg23_);
        }
    // Reached only without a verdict, so an approval or a decline wins over a cancel that came too
    // late.
    if (answer && answer->isCancelled())
        {
            const QString arg24_ = QStringLiteral("refundCancelled");
            const QString arg25_ = gatewayNote(kWindCaveName, record.refundTxnId, "cardStatus", st.cardStatus.get());
            const QString arg26_ = QStringLiteral("Refund Cancelled");
            co_return co_await ended(record, RefundStatus::cancelled, arg24_, arg25_, arg26_);
        }
    // No verdict in time (or a cancel the terminal did not confirm): the terminal is asked once
    // more, and asked again later by the recovery while it cannot tell.
    {
        const QString arg27_ = QStringLiteral("refundTimeout");
        const QString arg28_ = gatewayNote(kWindCaveName, record.refundTxnId);
        co_await audit(record.orderId, arg27_, arg28_);
    }
    co_return co_await askTerminal(record);
}

QCoro::Task<RefundOutcome> RefundService::sektor(QPointer<QWidget> context, RefundRecord record)
{
    const auto device = terminalOf(kSektorGateway, record.terminalId);
    // The address is needed to open the connection, so an entry without one is treated like a
    // terminal that is missing.
    if (!device || !device->otherPaymentOptionMap || device->otherPaymentOptionMap->sektorIp.value_or(QString()).isEmpty())
        {
            const QString arg29_ = QStringLiteral("Sektor terminal IP not configured");
            co_return co_await ended(record, RefundStatus::failed, {}, {}, arg29_);
        }
    const auto& o = *device->otherPaymentOptionMap;
    const QString ip = o.sektorIp.value_or(QString());
    const int port = card_terminal::sektor::SectorPaymentService::portFrom(o.sektorPort.value_or(QString()));
    // The terminal takes whole cents. The amount passes through major units and is rounded back:
    // 1250 becomes 12.5 and then 1250 again.
    const qint64 cents = money::scaled(refundUnits(record.amountMinor, 100), 100, money::Rounding::decimal);
    // Ties the terminal's log entries to this refund by its id. `askTerminal` searches the payment
    // log by the same id to find the terminal's session.
    auto log = std::make_shared<paymentlog::PaymentLogContext>();
    log->service = paymentLog_;
    log->gateway = PaymentGateway::sektor;
    log->correlationId = record.refundTxnId;
    log->orderId = record.orderId;
    log->amount = refundUnits(record.amountMinor, 100);
    log->terminalId = ip + QLatin1Char(':') + QString::number(port);
    auto client = std::make_shared<card_terminal::sektor::SectorPaymentService>(ip, port, log, std::nullopt, idleLock_);
    {
        const QString arg30_ = QStringLiteral("refundTerminalSent");
        const QString arg31_ = terminalSentNote(kSektorName, record.refundTxnId, refundUnits(record.amountMinor, 100), ip + QLatin1Char(':') + o.sektorPort.value_or(QString()));
        co_await audit(record.orderId, arg30_, arg31_);
    }
    // The callback holds the client weakly: it does not keep the connection object alive, and a
    // cancel after the client has gone does nothing.
    std::weak_ptr<card_terminal::sektor::SectorPaymentService> weak = client;
    cancelTerminal_ = [weak] {
        if (auto c = weak.lock())
            c->cancelTransaction();
    };
    ProgressDialog dialog = ProgressDialog::open(context, QStringLiteral("Sektor"), money(record.amountMinor, 100),
                                                 [this] { cancelRunning(); });
    // This lookup comes before any refund command, so a failure here proves that no money moved
    // and the refund can end as failed. The back office is not told.
    const auto merchant = co_await client->resolveMerchantId();
    if (!merchant) {
        dialog.close();
        {
            const QString arg32_ = QStringLiteral("refundConnectionFailed");
            const QString arg33_ = errorNote(kSektorName, merchant.failure().message);
            const QString arg34_ = QStringLiteral("Connection Failed: ") + merchant.failure().message;
            co_return co_await ended(record, RefundStatus::failed, arg32_, arg33_, arg34_, /*told=*/false);
        }
    }
    // Catches a cancel pressed during the merchant lookup. It is the last point at which the
    // refund can be dropped without asking the terminal.
    if (cancelRequested_) {  // nothing went to the terminal yet
        dialog.close();
        {
            const QString arg35_ = QStringLiteral("refundCancelled");
            const QString arg36_ = userCancelNote(kSektorName);
            const QString arg37_ = QStringLiteral("Refund Cancelled");
            co_return co_await ended(record, RefundStatus::cancelled, arg35_, arg36_, arg37_, /*told=*/false);
        }
    }
    dialog.say(QStringLiteral("Processing refund...\nPlease present card on terminal"));
    // Stored before the command goes out: if the till stops during the refund, the record says
    // that the terminal may have acted, and it is asked instead of being sent a second refund.
    co_await setStatus(record, RefundStatus::atTerminal);
    const auto answer = co_await client->refund(cents, merchant.value(), record.refundTxnId);
    cancelTerminal_ = nullptr;
    // Without an answer there is no verdict to show, so the dialog goes at once. With one it stays
    // for a further second, below.
    if (!answer)
        dialog.close();
    if (!answer && answer.failure().kind == card_terminal::sektor::PaxException::Kind::cancelled) {
        // The terminal accepted the operator's cancel: nothing was refunded.
        const QString arg49_ = QStringLiteral("refundCancelled");
        const QString arg50_ = userCancelNote(kSektorName);
        const QString arg51_ = QStringLiteral("Refund Cancelled");
        co_return co_await ended(record, RefundStatus::cancelled, arg49_, arg50_, arg51_, /*told=*/false);
    }
    if (!answer) {
        // The command may have reached the terminal before the connection broke. Ending as failed
        // could hide a refund that was paid, so the terminal is asked and the record stays open
        // while it cannot tell.
        if (answer.failure().outcomeUnknown()) {
            {
                const QString arg38_ = QStringLiteral("refundConnectionFailed");
                const QString arg39_ = errorNote(kSektorName, answer.failure().message);
                co_await audit(record.orderId, arg38_, arg39_);
            }
            co_return co_await askTerminal(record);
        }
        {
            // In the remaining failures the outcome is known, so the refund ends as failed and the
            // operator can start again.
            const QString arg40_ = QStringLiteral("refundConnectionFailed");
            const QString arg41_ = errorNote(kSektorName, answer.failure().message);
            const QString arg42_ = QStringLiteral("Connection Failed: ") + answer.failure().message;
            co_return co_await ended(record, RefundStatus::failed, arg40_, arg41_, arg42_, /*told=*/false);
        }
    }
    const auto& t = answer.value();
    dialog.answered();
    if (t.success)
        dialog.say(QStringLiteral("Refund Approved!"));
    co_await dialog.closeAfterASecond();
    // The error test comes before the success test, so an answer marked as an error is never
    // booked as a refund.
    if (t.isError())
        {
            const QString arg43_ = QStringLiteral("refundTerminalError");
            const QString arg44_ = errorNote(kSektorName, t.errMessage.value_or(QString()));
            const QString arg45_ = QStringLiteral("Refund Failed: ") + t.errMessage.value_or(QString());
            co_return co_await ended(record, RefundStatus::failed, arg43_, arg44_, arg45_, /*told=*/false);
        }
    if (t.success) {
        const QString gr = sektorResponse(t);
        co_return co_await approved(context, record, gr);
    }
    {
        const QString arg46_ = QStringLiteral("refundDeclined");
        const QString arg47_ = responseTextNote(kSektorName, t.responseText);
        const QString arg48_ = QStringLiteral("Refund Declined: ") + t.responseText.value_or(QStringLiteral("Unknown"));
        // A decline is the one ending without money here that is passed to the back office,
        // together with the terminal's text, or null when it gave none.
        const QString arg52_ = declineResponse(t.responseText);
        co_return co_await ended(record, RefundStatus::failed, arg46_, arg47_, arg48_, /*told=*/true, arg52_);
    }
}

// Asks the terminal of a refund whose verdict is not known what became of it; without an answer
// the refund stays at the terminal and is asked about again later.
QCoro::Task<RefundOutcome> RefundService::askTerminal(RefundRecord record)
{
    using card_terminal::TerminalVerdictKind;
    card_terminal::TerminalVerdict verdict;
    if (record.gateway == kWindcaveGateway) {
        // The query expects a payment log entry, so one is built in memory with the refund's id,
        // gateway, operation and terminal; it is not stored here.
        records::logs::PaymentTransactionLog row;
        row.txnId = record.refundTxnId;
        row.gateway = PaymentGateway::windcave;
        row.operation = records::logs::PaymentLogOperation::refund;
        row.terminalId = record.terminalId;
        verdict = co_await windcave_.queryOutcome(row);
    } else {
        data::PaymentRecoveryRepository payments(DatabaseHelper::instance());
        auto logged = co_await payments.findByTxnId(record.refundTxnId);
        // The session is what the terminal knows the refund by. If the log has no entry or no
        // session, the terminal is not queried and `verdict` stays as it was created.
        const QString session = logged && *logged ? (*logged)->gatewayTxnId.value_or(QString()) : QString();
        if (!session.isEmpty()) {
            const auto v = co_await card_terminal::sektor::SectorPaymentService::queryOutcome(record.terminalId, session,
                                                                                             record.refundTxnId);
            using K = card_terminal::sektor::SektorVerdict::Kind;
            // A terminal that does not know the transaction never carried it out, so notFound is
            // handled as cancelled. What fits none of the named kinds stays unknown and leads to
            // another query later, not to a guess.
            verdict.kind = v.kind == K::approved    ? TerminalVerdictKind::approved
                           : v.kind == K::declined  ? TerminalVerdictKind::declined
                           : v.kind == K::cancelled ? TerminalVerdictKind::cancelled
                           : v.kind == K::notFound  ? TerminalVerdictKind::cancelled
                                                    : TerminalVerdictKind::unknown;
            verdict.authCode = v.authCode;
            verdict.reference = v.reference;
            verdict.detail = v.detail;
        }
    }
    switch (verdict.kind) {
    case TerminalVerdictKind::approved: {
        const QString gr = referenceResponse(verdict.reference, verdict.authCode);
        // No screen is passed on, as this also runs from the recovery, where there is none.
        co_return co_await approved(nullptr, record, gr);
    }
    case TerminalVerdictKind::declined:
        {
            const QString arg49_ = QStringLiteral("refundDeclined");
            const QString arg50_ = gatewayNote(record.gateway, record.refundTxnId, "responseText", verdict.detail);
            const QString arg51_ = QStringLiteral("Refund Declined");
            co_return co_await ended(record, RefundStatus::failed, arg49_, arg50_, arg51_);
        }
    case TerminalVerdictKind::cancelled:
        {
            const QString arg52_ = QStringLiteral("refundCancelled");
            const QString arg53_ = gatewayNote(record.gateway, record.refundTxnId);
            const QString arg54_ = QStringLiteral("Refund Cancelled");
            co_return co_await ended(record, RefundStatus::cancelled, arg52_, arg53_, arg54_);
        }
    default:
        // The stored status is deliberately not touched: it stays at the terminal, which is what
        // makes `run` and `recoverPending` ask again.
        co_return RefundOutcome{RefundResult::pending,
                                QStringLiteral("Refund Timeout: the terminal has not said whether it refunded; it will be asked again"),
                                record};
    }
}

QCoro::Task<int> RefundService::recoverPending()
{
    // Steps aside for a refund in progress, whose record is also unfinished and would otherwise be
    // handled twice. The flag is set before the first wait, so `processRefund` refuses new refunds
    // from then on.
    if (recovering_ || running_)
        co_return 0;
    recovering_ = true;
    int reached = 0;
    // The service can be destroyed while this waits, so `self` is tested after each wait before
    // members are used. The local copy of the repository keeps it alive through the read.
    QPointer<RefundService> self(this);
    std::shared_ptr<data::RefundRepository> repository = repository_;
    auto open = co_await repository->unfinished();
    if (!self)  // the till stopped meanwhile
        co_return 0;
    if (!open) {
        AppErrors::report(open.error().message, {}, QStringLiteral("RefundService.recoverPending"), ErrorSeverity::recoverable);
    } else {
        for (const RefundRecord& record : *open) {
            // (Two awaits in one conditional expression are miscompiled by GCC 12: one each.)
            RefundOutcome out;
            // A status other than at the terminal is taken to mean that the money has gone back
            // and only the report is open. `unfinished` must therefore not return refunds that
            // were claimed but never paid out.
            if (record.status == RefundStatus::atTerminal)
                out = co_await askTerminal(record);
            else
                out = co_await reportOutcome(nullptr, record);
            if (!self)
                co_return reached;
            // Counts the refunds that came to an end, whatever it was: of one confirmed, one
            // declined and one still pending, two are counted.
            if (out.result != RefundResult::pending && out.result != RefundResult::notConfirmed)
                ++reached;
        }
    }
    recovering_ = false;
    co_return reached;
}

// Runs a round now and sets a timer that calls this method again, so the rounds go on while the
// service lives. A round that falls into a running refund or an unfinished round returns at once,
// and the next one makes up for it.
void RefundService::startRecovery()
{
    recoverPending();  // not awaited
    QPointer<RefundService> self(this);
    recoveryTimer_ = Clock::instance().startTimer(kRecoveryEveryMs, [self] {
        if (self)
            self->startRecovery();
    });
}

}  // namespace tabrune::refund
