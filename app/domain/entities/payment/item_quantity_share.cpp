#include "domain/entities/payment/item_quantity_share.h"

#include "core/json/bounded_json.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_field_text.h"

#include <algorithm>
#include <cmath>

namespace tabrune::records::payment {

namespace {

using Json = nlohmann::ordered_json;

int jsonUnits(const Json& v)
{
    if (v.is_number())
        return static_cast<int>(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const int n = QString::fromStdString(v.get<std::string>()).trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    return 0;
}

}  // namespace

QMap<QString, int> ItemQuantityShare::parse(const QString& value)
{
    QMap<QString, int> units;
    const QString t = value.trimmed();
    if (t.isEmpty())
        return units;
    const JsonReadResult json = readBoundedJson(t.toUtf8());
    if (!json.ok())
        return units;
    auto add = [&units](const Json& key, const Json& count) {
        const QString id = jsonFieldText(key).trimmed();
        const int n = jsonUnits(count);
        if (id.isEmpty() || id == QLatin1String("null") || n <= 0)
            return;
        units[id] += n;
    };
    if (json->is_array()) {
        for (const Json& e : *json)
            if (e.is_object())
                add(e.contains("localOrderItemId") ? e["localOrderItemId"] : Json(),
                    e.contains("quantity") ? e["quantity"] : Json());
    } else if (json->is_object()) {
        for (auto it = json->begin(); it != json->end(); ++it)
            add(Json(it.key()), it.value());
    }
    return units;
}

QList<QVariantMap> ItemQuantityShare::toList(const QMap<QString, int>& units)
{
    QList<QVariantMap> list;
    for (auto it = units.constBegin(); it != units.constEnd(); ++it)
        if (!it.key().isEmpty() && it.value() > 0)
            list.push_back({{QStringLiteral("localOrderItemId"), it.key()}, {QStringLiteral("quantity"), it.value()}});
    return list;
}

QString ItemQuantityShare::encode(const QMap<QString, int>& units)
{
    Json list = Json::array();
    for (const QVariantMap& entry : toList(units))
        list.push_back(Json{{"localOrderItemId", entry.value(QStringLiteral("localOrderItemId")).toString().toStdString()},
                            {"quantity", entry.value(QStringLiteral("quantity")).toInt()}});
    return list.empty() ? QString() : QString::fromStdString(list.dump());
}

std::pair<QMap<QString, int>, QStringList> ItemQuantityShare::paidUnits(const QList<std::pair<QStringList, QMap<QString, int>>>& rows)
{
    QMap<QString, int> units;
    QStringList whole;
    for (const auto& [ids, counts] : rows)
        for (const QString& id : ids) {
            if (counts.contains(id))
                units[id] += counts.value(id);
            else if (!whole.contains(id))
                whole << id;
        }
    return {units, whole};
}

double ItemQuantityShare::portion(int paidUnits, int selectedUnits, int quantity, double amount)
{
    const int q = std::max(1, quantity);
    const int a = std::clamp(paidUnits, 0, q);
    const int b = std::clamp(paidUnits + selectedUnits, 0, q);
    if (b <= a || !std::isfinite(amount))
        return 0.0;
    if (a == 0 && b == q)
        return amount;
    auto upTo = [&](int k) {
        if (k >= q)
            return amount;
        return money::rounded(amount * k / q, 2, money::Rounding::cut);
    };
    return money::rounded(upTo(b) - upTo(a), 2, money::Rounding::decimal);
}

}  // namespace tabrune::records::payment
