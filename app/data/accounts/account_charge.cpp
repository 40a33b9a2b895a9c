#include "data/accounts/account_charge.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "data/repositories/column_text.h"
#include "data/repositories/order_outbox_repository.h"
#include "data/repositories/order_totals_repository.h"
#include "data/repositories/settlement_repository.h"
#include "domain/entities/account/account_rules.h"
#include "domain/entities/money/decimal_rounding.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tabrune::data {

using column_text::n;
namespace acct = db::accountTable;
namespace aord = db::accountOrderTable;
namespace txn = db::accountTransactionTable;
namespace st = db::OrderBillSettlement;
namespace ot = db::OrderTable;
namespace AC = accounts::AccountCredit;

namespace account_charge_impl {

QString chargeCol(const char* name) { return QLatin1String(name); }

QString chargeMoney(double value, const QString& symbol)
{
    const QString digits = money::fixed(value, 2, money::Rounding::decimal);
    if (digits.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + symbol + digits.mid(1);
    return symbol + digits;
}

nlohmann::ordered_json chargeJson(const DbValue& v)
{
    if (v.isInteger())
        return *v.integer();
    if (v.isReal())
        return *v.real();
    if (v.isText())
        return v.text()->toStdString();
    return nullptr;
}

struct OrderLinesJson {
    QString text;
    int count = 0;
    QStringList undecoded;  // the lines whose options could not be read
};

// The order's stored lines, deleted ones included, as the account's order record keeps them:
// each with its chosen options under "customizations" (the line's first options row; none, or
// options that cannot be read, give an empty list).
DbResult<OrderLinesJson> orderLinesJson(SqliteConnection& c, const QString& orderId)
{
    namespace ic = db::ItemCustomizationTable;
    auto rows = c.query(QStringLiteral("SELECT * FROM OrderItemTable WHERE orderId = ? ORDER BY rowid"), {orderId});
    if (!rows)
        return rows.error();
    OrderLinesJson out;
    nlohmann::ordered_json lines = nlohmann::ordered_json::array();
    for (const DbRow& row : *rows) {
        nlohmann::ordered_json line = nlohmann::ordered_json::object();
        for (const auto& [name, value] : row.cells())
            line[name.toStdString()] = chargeJson(value);
        nlohmann::ordered_json customizations = nlohmann::ordered_json::array();
        const DbValue itemId = row.value(QStringLiteral("itemId"));
        auto options = c.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4 LIMIT 1")
                                   .arg(n(ic::optionItems), n(ic::table), n(ic::itemId), n(ic::customizationId)),
                               {itemId});
        if (!options)
            return options.error();
        if (!options->empty()) {
            const QString text = options->front().value(n(ic::optionItems)).toString();
            if (!text.trimmed().isEmpty()) {
                const JsonReadResult read = readBoundedJson(text.toUtf8());
                if (read && read->is_array()) {
                    for (const auto& option : *read)
                        if (option.is_object())
                            customizations.push_back(option);
                } else {
                    out.undecoded << itemId.toString();
                }
            }
        }
        line["customizations"] = std::move(customizations);
        lines.push_back(std::move(line));
        ++out.count;
    }
    out.text = QString::fromStdString(lines.dump());
    return out;
}

}  // namespace account_charge_impl

using namespace account_charge_impl;

QString AccountChargeStore::chargeBlockReason(const QString& status)
{
    if (status == QLatin1String(accounts::AccountStatus::kPending))
        return QStringLiteral("This account is waiting for admin approval and can't be charged yet");
    if (status == QLatin1String(accounts::AccountStatus::kHold))
        return QStringLiteral("This account has reached its credit limit. Take a payment or raise the limit to charge it");
    if (status == QLatin1String(accounts::AccountStatus::kSuspended))
        return QStringLiteral("This account is suspended and can't be charged");
    return {};
}

QString AccountChargeStore::limitMessage(double charge, double available, const QString& currencySymbol)
{
    return QStringLiteral("Amount %1 exceeds the available limit %2")
        .arg(chargeMoney(charge, currencySymbol), chargeMoney(std::max(available, 0.0), currencySymbol));
}

DbResult<DbRows> AccountChargeStore::orderLines(SqliteConnection& c, const QString& orderId)
{
    return c.query(QStringLiteral("SELECT i.localItemId, i.itemTitle, i.quantity, i.itemPrice, i.itemTotalPrice, i.deleteFlag, i.createdAt, "
                                  "IFNULL((SELECT o.optionItems FROM ItemCustomizationTable o WHERE o.itemId = i.itemId "
                                  "ORDER BY o.customizationId LIMIT 1), '') AS optionItems "
                                  "FROM OrderItemTable i WHERE i.orderId = ? ORDER BY i.rowid"),
                   {orderId});
}

DbResult<double> AccountChargeStore::lineTaxTotal(SqliteConnection& c, const QString& localItemId)
{
    namespace li = db::OrderItemTable;
    namespace tx = db::ItemTaxTable;
    auto v = c.scalar(QStringLiteral("SELECT IFNULL(SUM(%1), 0) FROM %2 WHERE %3 IN (SELECT %4 FROM %5 WHERE %6 = ?)")
                          .arg(n(tx::taxAmount), n(tx::table), n(tx::itemId), n(li::itemId), n(li::table), n(li::localItemId)),
                      {localItemId});
    if (!v)
        return v.error();
    return v->toFiniteNumber();
}

DbResult<double> AccountChargeStore::lineSurchargeTotal(SqliteConnection& c, const QString& localItemId)
{
    namespace li = db::OrderItemTable;
    auto v = c.scalar(QStringLiteral("SELECT IFNULL(SUM(%1), 0) FROM %2 WHERE %3 = ?")
                          .arg(n(li::itemSurchargeAmount), n(li::table), n(li::localItemId)),
                      {localItemId});
    if (!v)
        return v.error();
    return v->toFiniteNumber();
}

DbResult<DbRows> AccountChargeStore::insertOrderBillSettlement(SqliteConnection& c, const AccountChargeRequest& r, double chargedTotal,
                                                               double discountTotal)
{
    DbRows rows;
    // One row, or one per share of a split (the cents of the charge and of its discount shared
    // out, the last share taking what the others leave).
    auto maxSeq = SettlementRepository::lastSeqId(c, r.orderId);
    if (!maxSeq)
        return maxSeq.error();
    const bool split = r.settlementSection == QLatin1String("Split");
    const qint64 shares = split ? std::max(1, r.shares) : 1;
    const qint64 chargedCents = accounts::cents(chargedTotal);
    const qint64 discountCents = accounts::cents(discountTotal);
    for (qint64 i = 0; i < shares; ++i) {
        const bool last = i == shares - 1;
        const qint64 charged = last ? chargedCents - (shares - 1) * (chargedCents / shares) : chargedCents / shares;
        const qint64 discount = last ? discountCents - (shares - 1) * (discountCents / shares) : discountCents / shares;
        DbValues s;
        s.set(chargeCol(st::seqId), DbValue(*maxSeq + 1 + i));
        s.set(chargeCol(st::createdAt), DbValue(r.nowMs));
        s.set(chargeCol(st::settlementSection), r.settlementSection);
        s.set(chargeCol(st::settlementType), QStringLiteral("Account"));
        s.set(chargeCol(st::otherSettlementType), QString());
        s.set(chargeCol(st::amount), DbValue(static_cast<double>(charged) / 100.0));
        s.set(chargeCol(st::paymentTransactionId), DbValue());
        s.set(chargeCol(st::accountId), r.localAccountId);
        s.set(chargeCol(st::accountTransactionId), r.chargeId);
        s.set(chargeCol(st::localOrderItemIds), r.localOrderItemIds);
        s.set(chargeCol(st::localOrderItemQuantities), r.localOrderItemQuantities);
        s.set(chargeCol(st::orderId), r.orderId);
        s.set(chargeCol(st::paymentStatus), QStringLiteral("Pending"));  // an account charge is owed, not paid: it counts as paid by its type
        s.set(chargeCol(st::cashIn), DbValue(0.0));
        s.set(chargeCol(st::cashOut), DbValue(0.0));
        s.set(chargeCol(st::employeeUuid), r.employeeUuid);
        s.set(chargeCol(st::deviceId), r.deviceId);
        s.set(chargeCol(st::accountDiscountAmount), discount > 0 ? DbValue(static_cast<double>(discount) / 100.0) : DbValue());
        auto id = SettlementRepository::insert(c, s);
        if (!id)
            return id.error();
        s.set(chargeCol(st::orderBillSettlementId), DbValue(*id));
        rows.push_back(std::move(s));
    }
    return rows;
}

DbResult<AccountChargeOutcome> AccountChargeStore::chargeOrder(SqliteConnection& c, const AccountChargeRequest& r)
{
    AccountChargeOutcome out;
    if (r.localAccountId.isEmpty())
        return DbError{1, QStringLiteral("Account is not selected")};
    if (r.chargeId.isEmpty())
        return DbError{1, QStringLiteral("The charge has no id")};
    // A charge that was written already (the same confirmation tapped twice) is not written again.
    auto seen = c.query(QStringLiteral("SELECT transactionAmount, discountAmount FROM accountTransactionTable "
                                       "WHERE localAccountTransactionId = ?"),
                        {r.chargeId});
    if (!seen)
        return seen.error();
    if (!seen->empty()) {
        out.alreadyCharged = true;
        out.charged = seen->front().value(chargeCol(txn::transactionAmount)).toFiniteNumber();
        out.discount = seen->front().value(chargeCol(txn::discountAmount)).toFiniteNumber();
        return out;
    }
    if (!std::isfinite(r.amount) || accounts::cents(r.amount) <= 0)
        return DbError{1, QStringLiteral("Enter an amount above 0 to charge")};

    auto status = SettlementRepository::orderStatus(c, r.orderId);
    if (!status)
        return status.error();
    if (!status->has_value() || OrderOutboxRepository::finishedStatuses().contains(**status))
        return DbError{1, QStringLiteral("Order not found. maybe order already settled")};

    auto account = AccountStore::account(c, r.localAccountId);
    if (!account)
        return account.error();
    if (!account->has_value())
        return DbError{1, QStringLiteral("Account is not selected")};
    const DbRow& row = **account;
    if (const QString reason = chargeBlockReason(row.value(chargeCol(acct::accountStatus)).toString()); !reason.isEmpty())
        return DbError{1, reason};
    auto totals = AccountLedger::totals(c, r.localAccountId);
    if (!totals)
        return totals.error();
    const double percent = row.value(chargeCol(acct::discountValue)).toFiniteNumber();
    const double limit = row.value(chargeCol(acct::accountLimit)).toFiniteNumber();
    out.charged = AC::chargeFor(r.amount, percent);
    out.discount = accounts::round2(r.amount - out.charged);
    if (!AC::canCharge(totals->owed, out.charged, limit))
        return DbError{1, limitMessage(out.charged, AC::available(limit, totals->owed), r.currencySymbol)};

    // The account's record of the order; an order whose lines have all gone is not charged.
    auto lines = orderLinesJson(c, r.orderId);
    if (!lines)
        return lines.error();
    if (lines->count == 0)
        return DbError{1, QString::fromLatin1(kNoItems)};
    out.undecodedOptionLines = lines->undecoded;
    DbValues record;
    record.set(chargeCol(aord::accountId), r.localAccountId);
    record.set(chargeCol(aord::orderID), r.orderId);
    record.set(chargeCol(aord::orderJSON), lines->text);
    record.set(chargeCol(aord::createdOn), QString::number(r.nowMs));
    record.set(chargeCol(aord::modifiedOn), QString::number(r.nowMs));
    record.set(chargeCol(aord::totalBill), accounts::round2(r.billTotal));
    // The order's tax total as it stands when it is charged.
    auto tax = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(n(ot::orderTaxTotal), n(ot::table), n(ot::orderId)),
                        {r.orderId});
    if (!tax)
        return tax.error();
    record.set(chargeCol(aord::orderTaxTotal), DbValue(accounts::round2(tax->toFiniteNumber())));
    record.set(chargeCol(aord::paidAmount), out.charged);
    if (auto kept = c.insert(n(aord::table), record); !kept)
        return kept.error();

    // The ledger row with the account's new balance and status (the limit is checked again there).
    NewLedgerRow ledger;
    ledger.localAccountTransactionId = r.chargeId;
    ledger.localAccountId = r.localAccountId;
    ledger.orderId = r.orderId;
    ledger.amount = out.charged;
    ledger.isCharge = true;
    ledger.note = r.note;
    ledger.remark = r.remark;
    ledger.discountAmount = out.discount > 0 ? std::optional<double>(out.discount) : std::nullopt;
    ledger.deviceId = r.deviceId;
    ledger.createdOn = r.nowMs;
    auto movement = AccountStore::writeMovement(c, ledger, true, false, r.nowMs);
    if (!movement)
        return movement.error();
    out.movement = *movement;

    // The order's "Account" settlement.
    auto settlements = insertOrderBillSettlement(c, r, out.charged, out.discount);
    if (!settlements)
        return settlements.error();
    out.settlements = std::move(*settlements);

    DbValues order;
    order.set(chargeCol(ot::paymentType), QStringLiteral("Account"));
    if (auto updated = SettlementRepository::updateOrder(c, r.orderId, order); !updated)
        return updated.error();
    // The order's total drops by the account discount with the settlement that carries it.
    if (const DbStatus recalculated = recalcOrderTotals(c, r.orderId); !recalculated.ok())
        return recalculated.error();
    return out;
}

}  // namespace tabrune::data
