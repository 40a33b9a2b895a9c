#pragma once
// How an order's payments are named on its bill and in the order history: every kind of tender
// it was paid with, in the order they were first taken, joined by ", " ("Cash, Card" for an order
// paid partly in cash and partly by card). A tender is named by its type, an "Other" tender by the
// payment type staff chose ("Gift voucher"); refunds name nothing. One figure wherever an order's
// payment mode shows, so the bill, the history's detail and a reprint agree.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <vector>

namespace tabrune {

// One payment of an order as its settlement row or the back office's settlement entry holds it.
struct TenderEntry {
    QString settlementType;       // "Cash", "Card", "Account", "Complementary", "Other", ...
    QString otherSettlementType;  // the payment type of an "Other" tender
    QString settlementSection;    // "refund" (any letter case) for a refund
};

// The names of the kinds of tender, each once, in the order of `tenders`; refunds and tenders
// without a name are left out.
QStringList tenderNames(const std::vector<TenderEntry>& tenders);
// The names joined by ", "; "N/A" when there is none.
QString paymentModeText(const QStringList& names);
// The same of a settlement list as the back office sends it (a list of maps); "N/A" for
// anything that is not a list of payments.
QString paymentModeOf(const nlohmann::ordered_json& settlements);

}  // namespace tabrune
