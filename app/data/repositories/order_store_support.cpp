/*
 * Converts server JSON and stored cells into the values the order writers save, and matches
 * incoming lines to kitchen print state kept from before. The converters keep no state and answer
 * unusable input with a default instead of an error. Matching does keep state: the caller's pick
 * is updated on each call, so one pick must serve one whole pass over an order's lines.
 */
#include "data/repositories/order_store_support.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tabrune::data {

double MinorUnits::operator()(const Json& v) const
{
    // With a divisor of 100, a server amount of 1250 becomes 12.5.
    const auto n = records::convert::realOrNone(v);
    return n ? *n / divisor_ : 0.0;
}

DbValue dbValueOfJson(const Json& v)
{
    if (v.is_null())
        return {};
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.is_number_integer())
        return static_cast<qint64>(v.get<qint64>());
    if (v.is_number_unsigned())
        return static_cast<qint64>(std::min<quint64>(v.get<quint64>(), quint64(INT64_MAX)));
    if (v.is_number_float())
        return v.get<double>();
    if (v.is_string())
        return records::toQString(v);
    // Only lists and maps are left here; they are stored as compact JSON text.
    return QString::fromStdString(v.dump());
}

DbValue textOrNull(const std::optional<QString>& t)
{
    return t ? DbValue(*t) : DbValue();
}

bool isValidLineId(const QString& id)
{
    const QString trimmed = id.trimmed();
    return !trimmed.isEmpty() && trimmed.toLower() != QLatin1String("null");
}

bool isValidLineId(const std::optional<QString>& id)
{
    return id && isValidLineId(*id);
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

qint64 wholeOf(const DbValue& v, qint64 fallback)
{
    if (auto i = v.integer())
        return *i;
    // NaN and infinity have no whole value, so they give the fallback; -2.7 is cut to -2.
    if (auto r = v.real())
        return std::isfinite(*r) ? static_cast<qint64>(*r) : fallback;
    if (auto t = v.text()) {
        // The whole parse comes first because a double would round integers beyond 2^53.
        if (auto whole = records::parseWholeText(*t))
            return *whole;
        if (auto real = records::parseRealText(*t))
            return static_cast<qint64>(*real);
    }
    return fallback;
}

double numberOf(const DbValue& v, double fallback)
{
    if (auto i = v.integer())
        return static_cast<double>(*i);
    if (auto r = v.real())
        return std::isfinite(*r) ? *r : fallback;
    if (auto t = v.text())
        return records::parseRealText(*t).value_or(fallback);
    return fallback;
}

bool isTrueFlag(const QString& v)
{
    return v.toLower() == QLatin1String("true");
}

bool isTrueFlag(const DbValue& v)
{
    return isTrueFlag(v.toString());
}

// The returned pointer leads into the snapshot's entries, so the snapshot must outlive it
// unchanged.
const KitchenPrintState* takeLocalPrintState(const PrintStateSnapshot* snapshot, const QString& localItemId,
                                             const QString& itemUuid, PrintStatePick& pick)
{
    if (!snapshot || snapshot->isEmpty())
        return nullptr;
    if (!localItemId.isEmpty()) {
        if (auto found = snapshot->byKey.constFind(localItemId); found != snapshot->byKey.constEnd()) {
            pick.taken.insert(*found);
            return &snapshot->entries[static_cast<size_t>(*found)];
        }
    }
    if (itemUuid.isEmpty())
        return nullptr;
    // An entry already taken through its local id is skipped here: if "X#0" went that way, the
    // next line of item X gets "X#1" and the stored index becomes 2. The first missing key ends
    // the search, so indexes must run without gaps.
    for (int n = pick.nextIndex.value(itemUuid, 0);; ++n) {
        const auto found = snapshot->byKey.constFind(itemUuid + QLatin1Char('#') + QString::number(n));
        if (found == snapshot->byKey.constEnd()) {
            pick.nextIndex.insert(itemUuid, n);
            return nullptr;
        }
        if (!pick.taken.contains(*found)) {
            pick.nextIndex.insert(itemUuid, n + 1);
            pick.taken.insert(*found);
            return &snapshot->entries[static_cast<size_t>(*found)];
        }
    }
}

}  // namespace tabrune::data
