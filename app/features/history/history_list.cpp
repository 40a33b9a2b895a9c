#include "features/history/history_list.h"

#include "core/database/schema/columns.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_value.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace tabrune::history {

namespace {

namespace hl_st = db::OrderBillSettlement;

QString hlCol(const char* name) { return QString::fromLatin1(name); }

QString textOrNone(const DbRow& row, const char* column)
{
    return row.value(hlCol(column)).toString();
}

records::Text optionalText(const DbRow& row, const char* column)
{
    const DbValue v = row.value(hlCol(column));
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

records::Whole wholeOf(const DbRow& row, const char* column)
{
    const DbValue v = row.value(hlCol(column));
    if (v.isNull())
        return std::nullopt;
    if (auto i = v.integer())
        return *i;
    if (auto r = v.real())
        return static_cast<qint64>(*r);
    bool ok = false;
    const qint64 parsed = v.toString().trimmed().toLongLong(&ok);
    return ok ? records::Whole(parsed) : std::nullopt;
}

qint64 sortKey(const Datum& d)
{
    if (d.orderSettledDateTimestamp)
        return *d.orderSettledDateTimestamp;
    return d.createdAtTimestamp.value_or(0);
}

}  // namespace

bool matchesSearch(const Datum& entry, const QString& lowerQuery, const QString& tillName)
{
    // Compared without case and without lower-cased copies: this runs over every entry per key.
    if (entry.posOrderId && entry.posOrderId->contains(lowerQuery, Qt::CaseInsensitive))
        return true;
    if (entry.orderId1 && entry.orderId1->contains(lowerQuery, Qt::CaseInsensitive))
        return true;
    if (!entry.sno)
        return false;
    const QString serial = QString::number(*entry.sno);
    if (serial.contains(lowerQuery))
        return true;
    QString label;
    label.reserve(tillName.size() + 1 + serial.size());
    label.append(tillName).append(QLatin1Char('-')).append(serial);
    return label.contains(lowerQuery, Qt::CaseInsensitive);
}

std::vector<int> matchingPositions(const std::vector<Datum>& entries, const HistoryFilter& filter, const QString& tillName)
{
    std::vector<int> kept;
    kept.reserve(entries.size());
    if (!filter.isActive()) {
        for (size_t i = 0; i < entries.size(); ++i)
            kept.push_back(static_cast<int>(i));
        return kept;
    }
    const QString query = filter.searchText.trimmed().toLower();
    for (size_t i = 0; i < entries.size(); ++i) {
        const Datum& d = entries[i];
        if (!query.isEmpty() && !matchesSearch(d, query, tillName))
            continue;
        if (!filter.orderType.isEmpty() && filter.orderType != d.orderType.value_or(QString()))
            continue;
        if (!filter.appType.isEmpty() && filter.appType != d.pointOfSell.value_or(QStringLiteral("PosApp")))
            continue;
        if (filter.thirdPartyOnly && d.deliveryProvider.value_or(QString()).trimmed().isEmpty())
            continue;
        kept.push_back(static_cast<int>(i));
    }
    return kept;
}

std::vector<Datum> applyFilter(const std::vector<Datum>& entries, const HistoryFilter& filter, const QString& tillName)
{
    if (!filter.isActive())
        return entries;
    std::vector<Datum> kept;
    for (int i : matchingPositions(entries, filter, tillName))
        kept.push_back(entries[static_cast<size_t>(i)]);
    return kept;
}

std::vector<Datum> localEntries(const DbRows& orders)
{
    std::vector<Datum> entries;
    entries.reserve(orders.size());
    for (const DbRow& row : orders) {
        try {
            entries.push_back(Datum::fromMap(row));
        } catch (const std::exception&) {
            // a row with a column of the wrong kind is not listed
        }
    }
    return entries;
}

BillSettlementModel settlementFromRow(const DbRow& row, double scale)
{
    BillSettlementModel s;
    s.orderBillSettlementId = wholeOf(row, hl_st::orderBillSettlementId);
    s.seqId = wholeOf(row, hl_st::seqId);
    s.createdAtTimestamp = wholeOf(row, hl_st::createdAt).value_or(0);
    s.settlementSection = optionalText(row, hl_st::settlementSection);
    s.settlementType = optionalText(row, hl_st::settlementType);
    s.otherSettlementType = optionalText(row, hl_st::otherSettlementType);
    s.paymentTransactionId = optionalText(row, hl_st::paymentTransactionId);
    s.accountId = optionalText(row, hl_st::accountId);
    s.accountTransactionId = optionalText(row, hl_st::accountTransactionId);
    s.complementaryHead = optionalText(row, hl_st::complementaryHead);
    s.complementaryNote = optionalText(row, hl_st::complementaryNote);
    s.paymentStatus = optionalText(row, hl_st::paymentStatus);
    s.orderId = textOrNone(row, hl_st::orderId);
    s.cashIn = wholeOf(row, hl_st::cashIn);
    s.cashOut = wholeOf(row, hl_st::cashOut);
    const DbValue amount = row.value(hlCol(hl_st::amount));
    if (!amount.isNull()) {
        bool ok = false;
        const double value = amount.isText() ? amount.toString().trimmed().toDouble(&ok) : (ok = true, amount.toDouble());
        if (ok)
            s.amount = money::rounded(value * scale, 0, money::Rounding::decimal);
    }
    return s;
}

std::vector<Datum> withLocalSettlements(std::vector<Datum> entries, const DbRows& settlements, double scale)
{
    QHash<QString, std::vector<BillSettlementModel>> groups;
    for (const DbRow& row : settlements) {
        const QString orderId = textOrNone(row, hl_st::orderId);
        if (!orderId.isEmpty())
            groups[orderId].push_back(settlementFromRow(row, scale));
    }
    for (Datum& d : entries) {
        auto found = groups.constFind(d.orderId.value_or(QString()));
        if (found == groups.constEnd() && !d.localOrderId.value_or(QString()).isEmpty())
            found = groups.constFind(*d.localOrderId);
        if (found != groups.constEnd())
            d.settlementList = records::List<BillSettlementModel>(*found);
    }
    return entries;
}

void sortNewestFirst(std::vector<Datum>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Datum& a, const Datum& b) { return sortKey(a) > sortKey(b); });
}

MergedHistory mergeHistory(std::vector<Datum> server, std::vector<Datum> local)
{
    QSet<QString> known;
    for (const Datum& d : server) {
        if (!d.orderId.value_or(QString()).isEmpty())
            known.insert(*d.orderId);
        if (!d.localOrderId.value_or(QString()).isEmpty())
            known.insert(*d.localOrderId);
    }
    MergedHistory merged;
    merged.orders = std::move(server);
    merged.orders.reserve(merged.orders.size() + local.size());
    for (Datum& d : local) {
        const QString id = d.orderId.value_or(QString());
        if (known.contains(id))
            continue;
        merged.localIds.insert(id);
        merged.orders.push_back(std::move(d));
    }
    sortNewestFirst(merged.orders);
    return merged;
}

MergedHistory localOnly(std::vector<Datum> local)
{
    MergedHistory merged;
    merged.localIds.reserve(static_cast<qsizetype>(local.size()));
    for (const Datum& d : local)
        merged.localIds.insert(d.orderId.value_or(QString()));
    merged.orders = std::move(local);
    sortNewestFirst(merged.orders);
    return merged;
}

std::vector<Datum> offlineOf(const MergedHistory& merged)
{
    std::vector<Datum> out;
    for (const Datum& d : merged.orders)
        if (merged.localIds.contains(d.orderId.value_or(QString())))
            out.push_back(d);
    return out;
}

std::vector<Datum> onlineOf(const MergedHistory& merged)
{
    std::vector<Datum> out;
    for (const Datum& d : merged.orders)
        if (!merged.localIds.contains(d.orderId.value_or(QString())))
            out.push_back(d);
    return out;
}

QString settlementLabel(const nlohmann::ordered_json& settlements)
{
    if (!settlements.is_array() || settlements.empty() || !settlements.front().is_object())
        return QStringLiteral("N/A");
    const auto& first = settlements.front();
    QString label = records::jsonText(first.value("settlementType", nlohmann::ordered_json())).trimmed();
    if (label == QLatin1String("Other"))
        label = records::jsonText(first.value("otherSettlementType", nlohmann::ordered_json())).trimmed();
    return label.isEmpty() ? QStringLiteral("N/A") : label;
}

bool isRefund(const BillSettlementModel& settlement)
{
    return settlement.settlementSection.value_or(QString()).compare(QLatin1String("refund"), Qt::CaseInsensitive) == 0;
}

QString settlementTypeLabel(const BillSettlementModel* settlement)
{
    if (!settlement || settlement->settlementType.value_or(QString()).isEmpty())
        return QStringLiteral("-");
    return isRefund(*settlement) ? *settlement->settlementType + QStringLiteral("(Refund)") : *settlement->settlementType;
}

QString minorAmountText(double minor, int subdivision)
{
    const double major = minor / (subdivision == 0 ? 1.0 : static_cast<double>(subdivision));
    return money::fixed(major, 2, money::Rounding::decimal);
}

QString orderTypeLabel(const QString& orderType)
{
    if (orderType == QLatin1String("DineIn"))
        return QStringLiteral("Dine In");
    if (orderType == QLatin1String("TakeAway"))
        return QStringLiteral("Take Away");
    if (orderType == QLatin1String("HomeDelivery"))
        return QStringLiteral("Delivery");
    return orderType;
}

QString historyTimeText(std::optional<qint64> ms)
{
    if (!ms || *ms <= 0)
        return QStringLiteral("—");
    return QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(*ms), QStringLiteral("dd MMM yyyy, h:mm AP"));
}

}  // namespace tabrune::history
