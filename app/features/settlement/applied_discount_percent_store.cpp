/*
 * Keeps one small JSON object in the preferences store, from order id to the chosen percent label
 * and the discount's amount in cents. Each public call reads the whole object afresh, and the two
 * that change it write the whole object back, so nothing is cached between calls. A missing store,
 * blank text, text that cannot be parsed or a value that is not an object all read as an empty
 * map, so the caller sees nothing remembered instead of an error.
 */
#include "features/settlement/applied_discount_percent_store.h"

#include "core/settings/shared_pref.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_value.h"

#include <QDebug>

namespace tabrune::settlement {

namespace {

using records::Json;

Json readPercentMap()
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs)
        return Json::object();
    try {
        const QString text = prefs->value(QLatin1String(AppliedDiscountPercentStore::kKey)).toString();
        if (text.trimmed().isEmpty())
            return Json::object();
        // Parsing can throw on damaged text; the catch below turns that into an empty map, and the
        // next remember then replaces the damaged text.
        Json map = records::parseJsonText(text.toUtf8());
        return map.is_object() ? map : Json::object();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DISCOUNT-PCT] read failed:" << e.what();
        return Json::object();
    }
}

void writePercentMap(const Json& map)
{
    QSettings* prefs = SharedPref::preferences();
    if (!prefs) {
        qDebug().noquote() << "[DISCOUNT-PCT] write skipped: no preferences store";
        return;
    }
    prefs->setValue(QLatin1String(AppliedDiscountPercentStore::kKey), QString::fromStdString(map.dump()));
    // setValue alone may only change the copy in memory; sync writes it out, so status is asked
    // after it and can report a failed write.
    prefs->sync();
    if (prefs->status() != QSettings::NoError)
        qDebug().noquote() << "[DISCOUNT-PCT] write failed";
}

}  // namespace

// remember and recall both go through this, so amounts are compared as integers: 4.35 is kept as
// 435, and a stored 4.350000001 still matches it.
qint64 AppliedDiscountPercentStore::cents(double amount) { return money::scaled(amount, 100, money::Rounding::decimal); }

// An empty order id or label is ignored, and an entry the order already has is replaced.
void AppliedDiscountPercentStore::remember(const QString& orderId, const QString& percentLabel, double amount)
{
    if (orderId.isEmpty() || percentLabel.isEmpty())
        return;
    Json map = readPercentMap();
    const std::string key = orderId.toStdString();
    map.erase(key);
    map[key] = Json{{"pct", percentLabel.toStdString()}, {"amt", cents(amount)}};
    while (map.size() > static_cast<size_t>(kMaxOrders))
        map.erase(map.begin());
    writePercentMap(map);
}

std::optional<QString> AppliedDiscountPercentStore::recall(const QString& orderId, double amount)
{
    const Json map = readPercentMap();
    const auto it = map.find(orderId.toStdString());
    if (it == map.end() || !it->is_object())
        return std::nullopt;
    // The types are checked before get, which throws on the wrong type; a malformed entry counts
    // as nothing remembered.
    const auto pct = it->find("pct");
    const auto amt = it->find("amt");
    if (pct == it->end() || !pct->is_string() || amt == it->end() || !amt->is_number_integer())
        return std::nullopt;
    if (amt->get<qint64>() != cents(amount) || pct->get<std::string>().empty())
        return std::nullopt;
    return QString::fromStdString(pct->get<std::string>());
}

void AppliedDiscountPercentStore::forget(const QString& orderId)
{
    Json map = readPercentMap();
    // Writes only when an entry was really removed, so forgetting an unknown order does not touch
    // the store.
    if (map.erase(orderId.toStdString()) > 0)
        writePercentMap(map);
}

}  // namespace tabrune::settlement
