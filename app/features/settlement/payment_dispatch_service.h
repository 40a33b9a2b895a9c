#pragma once
// Between the payment screen's tender buttons and the payment record: one tender at a time,
// the amount by the screen's section (the ticked split shares, the selected units of the lines,
// the typed part or the remainder), the order's payment type, then the record. Tenders this
// feature does not settle itself (card terminals, accounts) go to a slot the owning feature
// sets; an empty slot refuses with a message. "Pay Later" is this service's own: it keeps the
// order open, stores its payment type and leads back to the tables.

#include "features/settlement/payment_record_service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace tabrune::payment {
class PaymentState;
}

namespace tabrune::settlement {

struct DispatchArgs {
    double cashIn = 0.0;
    double cashOut = 0.0;
    double amountDue = 0.0;  // a card tender: the amount the terminal is to charge (without cash-out)
    bool isCardFlow = false;
    QString tapToken;
    // An account charge: the section it is for, the split shares it pays, and on the Items
    // section the lines it pays (in the order they were ticked) with their units.
    int section = -1;
    int shares = 1;
    QStringList lineIds;
    QMap<QString, int> lineUnits;
};

class PaymentDispatchService {
public:
    using TenderSlot = std::function<QCoro::Task<>(QString label, DispatchArgs args)>;

    explicit PaymentDispatchService(payment::PaymentState& controller);

    // Slot names: a tender label ("Pay Later", "Card") or "Account mode" (a payment into a
    // customer account).
    void setSlot(const QString& name, TenderSlot slot) { slots_[name] = std::move(slot); }
    bool hasSlot(const QString& name) const { return slots_.contains(name); }

    // A second call while one runs returns at once (the tender is dropped). Answers what the
    // payment record wrote (nothing for a tender handed to a slot).
    QCoro::Task<RecordResult> runPaymentDispatch(QString label, DispatchArgs args);
    bool busy() const { return busy_; }
    // The "Complementary" tender of the current section with its head and note (Remainder: the
    // amount due; Partial: the keypad amount; Split: the ticked shares; Items: the ticked units,
    // refused above the amount due); any other section records nothing, and nothing is given
    // away while nothing is due. Dropped while another tender runs.
    QCoro::Task<RecordResult> complementaryTap(QString head, QString note);
    // Hands `label` to the slot `name` directly (a tender that opens a screen of its own, such as
    // "Account"); an empty slot refuses with a message.
    QCoro::Task<> runSlot(QString name, QString label, DispatchArgs args);

private:
    QCoro::Task<RecordResult> inner(QString label, DispatchArgs args);
    QCoro::Task<> toSlot(QString name, QString label, DispatchArgs args);
    // "Pay Later" on the open order of a section that allows it: the order's payment type and
    // totals are stored (its unsent lines count as placed), its discount is kept and every
    // screen gives way to the tables. Anything else does nothing.
    QCoro::Task<> handlePayLater();

    payment::PaymentState& pc_;
    QHash<QString, TenderSlot> slots_;
    bool busy_ = false;
};

}  // namespace tabrune::settlement
