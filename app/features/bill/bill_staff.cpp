/*
 * Works out the names a bill prints: who took an order, who settled it and which account it was
 * charged to. Staff come either from the till's own rows or from the back office's copy of the
 * order, and both ways resolve uuids against the same directory. The account charge is read in one
 * database job that looks for a stored charge first and then tries the account id it was given.
 * Failed reads are not passed on: the caller gets empty staff or no value, and the bill can still
 * be printed.
 */
#include "features/bill/bill_staff.h"

#include "core/database/schema/columns.h"
#include "data/repositories/account_charge_repository.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_rows_repository.h"
#include "data/repositories/settlement_repository.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_field_text.h"

#include <QDebug>

#include <cmath>

namespace tabrune::bill {

namespace {

QString textOr(const std::optional<QString>& v) { return v.value_or(QString()); }

// A stored integer is returned directly; otherwise the text is parsed, and text that is not a
// whole number, such as "12.5", gives 0.
qint64 wholeOf(const DbValue& v)
{
    if (auto i = v.integer())
        return *i;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

}  // namespace

std::optional<QString> OrderStaffService::nameForUuid(const QString& raw) const
{
    const QString uuid = raw.trimmed();
    if (uuid.isEmpty())
        return std::nullopt;
    for (const auto& e : directory_.employees) {
        // A match with a blank name does not end the search, so a later entry with the same uuid,
        // or the signed-in pair below, can still supply the name.
        if (textOr(e.uuid).trimmed() != uuid)
            continue;
        // Trimming removes the joining space when one part is missing: no first name and "Lee"
        // give "Lee", and two missing parts give an empty text.
        const QString name = (textOr(e.firstName) + QLatin1Char(' ') + textOr(e.lastName)).trimmed();
        if (!name.isEmpty())
            return name;
    }
    // The list comes first; the signed-in pair covers an employee the list lacks or holds without
    // a name.
    if (directory_.signedInUuid.trimmed() == uuid && !directory_.signedInName.trimmed().isEmpty())
        return directory_.signedInName.trimmed();
    return std::nullopt;
}

// Names keep the order in which they first appear, and unknown uuids are dropped. `seen` saves
// repeated lookups, while the check on `names` merges different uuids with one name: a, b, a that
// both resolve to "Sam" give one "Sam".
QStringList OrderStaffService::resolveDistinct(const QStringList& uuids) const
{
    QStringList seen;
    QStringList names;
    for (const QString& raw : uuids) {
        const QString uuid = raw.trimmed();
        if (uuid.isEmpty() || seen.contains(uuid))
            continue;
        seen << uuid;
        const auto name = nameForUuid(uuid);
        if (name && !names.contains(*name))
            names << *name;
    }
    return names;
}

QCoro::Task<OrderStaff> OrderStaffService::forLocalOrder(QString orderId)
{
    if (orderId.trimmed().isEmpty())
        co_return OrderStaff{};
    namespace I = db::OrderItemTable;
    // The live lines' creators and the settlement rows' employees, in the order they were stored.
    auto job = [orderId](SqliteConnection& c) -> DbResult<std::pair<QStringList, QStringList>> {
        auto lines = data::readOrderLines(c, orderId);
        if (!lines)
            return lines.error();
        QStringList creators;
        // Voided lines are left out, so someone whose lines were all voided is not named as
        // captain.
        for (const DbRow& line : *lines)
            if (!data::isVoidedLine(line))
                creators << line.value(QLatin1String(I::orderCreatedByUserUuid)).toString();
        auto settlers = data::SettlementRepository::employeesOf(c, orderId);
        if (!settlers)
            return settlers.error();
        // Both lists come from one job, and an error in either read ends it, so a half-filled
        // result is never returned.
        return std::make_pair(std::move(creators), std::move(*settlers));
    };
    const auto found = co_await data::runJob(helper_, std::move(job));
    if (!found) {
        qDebug().noquote() << QStringLiteral("OrderStaffService.forLocalOrder(%1) failed: %2\n")
                                  .arg(orderId, found.error().message);
        // Empty staff makes printHistoryBill fall back to the names in the back office's copy.
        co_return OrderStaff{};
    }
    const QStringList& creators = found->first;
    const QStringList& settlers = found->second;
    OrderStaff staff;
    staff.captains = resolveDistinct(creators);
    const QStringList cashiers = resolveDistinct(settlers);
    // The last of the distinct names counts as cashier: settlers A and B give B. A repeat keeps
    // its first place, so A, B, A gives B as well.
    staff.cashier = cashiers.isEmpty() ? QString() : cashiers.last();
    co_return staff;
}

namespace {

QString jsonText(const nlohmann::ordered_json& map, const char* key)
{
    return records::jsonFieldText(map, key);
}

}  // namespace

// Each settlement is searched in three steps, and the first name found ends its search: nested
// person objects, plain name fields, then uuids. The last settlement with a name wins; one without
// a name leaves the earlier result in place.
QString OrderStaffService::cashierFromSettlements(const nlohmann::ordered_json& settlements) const
{
    if (!settlements.is_array() || settlements.empty())
        return {};
    QString last;
    for (const auto& entry : settlements) {
        if (!entry.is_object())
            continue;
        QString name;
        for (const char* key : {"employeeDetail", "userDetail", "createdByUserDetail", "orderSettledByUserDetail",
                                "settledByUserDetail"}) {
            const auto found = entry.find(key);
            if (found == entry.end() || !found->is_object())
                continue;
            // The written title is preferred, and the uuid is looked up when the title is blank.
            // If neither gives a name, the next nested object is tried.
            name = jsonText(*found, "parentTitle").trimmed();
            if (name.isEmpty())
                name = nameForUuid(jsonText(*found, "parentUuid")).value_or(QString());
            if (!name.isEmpty())
                break;
        }
        // Written names come before uuids because they need no match in the directory, which may
        // not know the employee.
        if (name.isEmpty())
            for (const char* key : {"settleByEmployeeName", "settledByEmployeeName", "orderSettleByEmployeeName", "employeeName"}) {
                name = jsonText(entry, key).trimmed();
                if (!name.isEmpty())
                    break;
            }
        if (name.isEmpty())
            for (const char* key : {"settleByEmployeeUuid", "settledByEmployeeUuid", "employeeUuid", "userUuid",
                                    "createdByUserUuid"}) {
                name = nameForUuid(jsonText(entry, key)).value_or(QString());
                if (!name.isEmpty())
                    break;
            }
        if (!name.isEmpty())
            last = name;
    }
    return last;
}

// Captains follow the order of the lines, each name once. The cashier is sought from the most
// direct field to the least: the settling employee's detail, the uuid, the id and at last the
// settlement list, each step running while the name is still empty.
OrderStaff OrderStaffService::fromOrderDetail(const records::orderdetail::OrderDetailModel& order) const
{
    OrderStaff staff;
    for (const auto& line : order.foodOrderItems) {
        if (!line.orderCreatedByUserDetail)
            continue;
        QString name = textOr(line.orderCreatedByUserDetail->parentTitle).trimmed();
        if (name.isEmpty())
            name = nameForUuid(textOr(line.orderCreatedByUserDetail->parentUuid)).value_or(QString());
        if (!name.isEmpty() && !staff.captains.contains(name))
            staff.captains << name;
    }
    const auto& settledBy = order.orderSettleByEmployeeDetail;
    if (settledBy.is_object()) {
        staff.cashier = jsonText(settledBy, "parentTitle").trimmed();
        if (staff.cashier.isEmpty())
            staff.cashier = nameForUuid(jsonText(settledBy, "parentUuid")).value_or(QString());
    }
    auto textOfLoose = [](const nlohmann::ordered_json& v) { return records::jsonFieldText(v); };
    if (staff.cashier.isEmpty())
        staff.cashier = nameForUuid(textOfLoose(order.orderSettleByEmployeeUuid)).value_or(QString());
    // The id goes through the same uuid comparison, so it yields a name when its text equals an
    // employee's uuid.
    if (staff.cashier.isEmpty())
        staff.cashier = nameForUuid(textOfLoose(order.orderSettleByEmployeeId)).value_or(QString());
    if (staff.cashier.isEmpty())
        staff.cashier = cashierFromSettlements(order.orderBillSettlementList);
    return staff;
}

namespace AccountCharge {

namespace T = db::accountTransactionTable;
using data::AccountChargeRepository;

QCoro::Task<std::optional<QString>> accountName(DatabaseHelper& helper, QString localId,
                                                std::optional<QString> serverAccountId)
{
    const QString server = serverAccountId.value_or(QString());
    auto job = [localId, server](SqliteConnection& c) { return AccountChargeRepository::accountName(c, localId, server); };
    const auto found = co_await data::runJob(helper, std::move(job));
    // A failed read and an account without a name look the same to the caller: nullopt.
    co_return found ? *found : std::nullopt;
}

}  // namespace AccountCharge

}  // namespace tabrune::bill

namespace tabrune {

// Works in two stages: the latest stored charge of the order with its balance, then the given
// account with the caller's amount. If neither yields an account name, the result is empty and the
// bill has no account block.
QCoro::Task<std::optional<AccountChargeLine>> AccountChargeLine::forOrder(DatabaseHelper& helper, QStringList orderIds,
                                                                          std::optional<QString> accountId,
                                                                          double fallbackAmount)
{
    using namespace bill;
    namespace T = db::accountTransactionTable;
    using data::AccountChargeRepository;
    // Ids are trimmed, and blanks and repeats dropped: " 5 ", "5" and "" leave the single id "5".
    QStringList ids;
    for (const QString& raw : orderIds) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    const QString fallbackId = accountId.value_or(QString()).trimmed();
    auto job = [ids, fallbackId, fallbackAmount](SqliteConnection& c) -> DbResult<std::optional<AccountChargeLine>> {
        if (!ids.isEmpty()) {
            auto charge = AccountChargeRepository::latestCharge(c, ids);
            if (!charge)
                return charge.error();
            if (charge->has_value()) {
                const DbRow& row = **charge;
                const QString localId = row.value(QLatin1String(T::localAccountId)).toString();
                auto name = AccountChargeRepository::accountName(c, localId, QString());
                if (!name)
                    return name.error();
                // A charge whose account has no name is not returned; control falls through to the
                // fallback account below.
                if (*name) {
                    const qint64 createdOn = wholeOf(row.value(QLatin1String(T::createdOn)));
                    const qint64 rowId = wholeOf(row.value(QStringLiteral("chargeRow")));
                    // The totals stop at this charge, marked by its time and row, so a reprint
                    // shows the balance of that moment and leaves later transactions out.
                    auto sums = AccountChargeRepository::totalsUpTo(c, localId, createdOn, rowId);
                    if (!sums)
                        return sums.error();
                    const DbRow totals = *sums;
                    // A lessTotal of 120.5 and an addTotal of 100 give 20.5. The sign is kept, and
                    // AccountCredit splits the value into due and advance when the block is
                    // printed.
                    const double balance = totals.value(QStringLiteral("lessTotal")).toFiniteNumber() -
                                           totals.value(QStringLiteral("addTotal")).toFiniteNumber();
                    AccountChargeLine line;
                    line.accountName = **name;
                    line.amount = row.value(QLatin1String(T::transactionAmount)).toFiniteNumber();
                    // Rounding to two decimals removes the residue of adding doubles, as when 0.1
                    // + 0.2 gives 0.30000000000000004. Such a residue could otherwise pass the
                    // test for an advance above zero in accountChargeRows.
                    line.balance = money::fixed(balance, 2, money::Rounding::decimal).toDouble();
                    line.discount = row.value(QLatin1String(T::discountAmount)).toFiniteNumber();
                    return std::optional<AccountChargeLine>(line);
                }
            }
        }
        if (!fallbackId.isEmpty()) {
            // The caller does not say which kind of id it holds, so it is passed both as the local
            // and as the server id.
            auto name = AccountChargeRepository::accountName(c, fallbackId, fallbackId);
            if (!name)
                return name.error();
            if (*name) {
                AccountChargeLine line;
                line.accountName = **name;
                // The amount is used as given, so it must already be in currency units. No balance
                // is set, and accountChargeRows therefore prints no balance rows.
                line.amount = fallbackAmount;
                return std::optional<AccountChargeLine>(line);
            }
        }
        return std::optional<AccountChargeLine>();
    };
    const auto found = co_await data::runJob(helper, std::move(job));
    // A failed read is logged and then looks like an order without a charge.
    if (!found) {
        qDebug().noquote() << QStringLiteral("AccountChargeLine.forOrder failed: ") + found.error().message;
        co_return std::nullopt;
    }
    co_return *found;
}

}  // namespace tabrune
