/*
 * Reads and converts cart lines held as loosely typed maps, where a number or flag may arrive as a
 * text or as a native value. The line rules go through numberOf and textOf, so both forms give the
 * same answer, and a bad value falls back instead of failing. The JSON converters translate nested
 * values both ways, and rowMapOf builds a line map from a database row. Everything is a free
 * function without shared mutable state.
 */
#include "features/cart/cart_line.h"

#include "core/json/bounded_json.h"
#include "domain/entities/money/decimal_rounding.h"

#include <cmath>

namespace tabrune::cartline {

namespace {

// Flags are compared as text, so a boolean true and the text "true" both match, while "TRUE" or 1
// do not.
const QString kTrue = QStringLiteral("true");

double numberOr(const RowMap& line, const char* key, double fallback)
{
    return numberOf(line.value(QLatin1String(key))).value_or(fallback);
}

}  // namespace

// Booleans, lists and other types outside the switch give no number, so a flag is never taken for
// 0 or 1. Texts are trimmed first: " 12.5 " gives 12.5, while "12,5" gives none.
std::optional<double> numberOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    double d = 0.0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        d = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        d = value.toString().trimmed().toDouble(&ok);
        break;
    default:
        return std::nullopt;
    }
    // The finite check is needed even after a successful parse, since Qt reads texts such as "inf"
    // and "nan" as valid doubles.
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString textOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

double lineAmount(const RowMap& line) { return numberOr(line, "itemPrice", 0.0); }
double lineSurcharge(const RowMap& line) { return numberOr(line, "itemSurchargeAmount", 0.0); }
double lineTax(const RowMap& line) { return numberOr(line, "itemTotalTax", 0.0); }

qint64 lineQuantity(const RowMap& line, qint64 fallback)
{
    const auto q = numberOf(line.value(QStringLiteral("quantity")));
    // The bound keeps the cast to qint64 defined and stays in the range where a double holds whole
    // numbers exactly. Cutting goes towards zero: 2.9 gives 2 and -2.9 gives -2. A stored 0 comes
    // back as 0, not as the fallback, so check it before dividing.
    if (!q || std::fabs(*q) > 9e15)
        return fallback;
    return static_cast<qint64>(std::trunc(*q));
}

bool isVoided(const RowMap& line) { return textOf(line.value(QStringLiteral("deleteFlag"))) == kTrue; }

bool hasSequenceNumber(const RowMap& line)
{
    const QVariant seq = line.value(QStringLiteral("itemSequenceNo"));
    if (!seq.isValid() || seq.isNull())
        return false;
    // A text that is not a number still counts as a sequence number; only a value that reads as
    // zero, such as 0, "0" or "0.0", does not.
    const auto n = numberOf(seq);
    return !n || *n != 0.0;
}

bool isPlaced(const RowMap& line)
{
    if (hasSequenceNumber(line))
        return true;
    bool ok = false;
    const qint64 punch = textOf(line.value(QStringLiteral("punchAt"))).toLongLong(&ok);
    return ok && punch >= 1;
}

bool isLiveUnplaced(const RowMap& line) { return !isVoided(line) && !isPlaced(line); }

bool isPrinted(const RowMap& line) { return textOf(line.value(QStringLiteral("isKotPrint"))) == kTrue; }

// Not the inverse of isPlaced: a line with a sequence number and an empty "punchAt" is placed and
// still needs the stamp.
bool needsPunchStamp(const RowMap& line)
{
    const QString punch = textOf(line.value(QStringLiteral("punchAt")));
    return punch.trimmed().isEmpty() || punch == QStringLiteral("0");
}

// Recurses through nested values. QVariantMap sorts its keys, so the member order of the JSON
// object is not kept.
QVariant variantOfJson(const nlohmann::ordered_json& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (auto it = v.begin(); it != v.end(); ++it)
            map.insert(QString::fromStdString(it.key()), variantOfJson(it.value()));
        return map;
    }
    case nlohmann::json::value_t::array: {
        QVariantList list;
        for (const auto& e : v)
            list.push_back(variantOfJson(e));
        return list;
    }
    case nlohmann::json::value_t::string:
        return QString::fromStdString(v.get<std::string>());
    case nlohmann::json::value_t::boolean:
        return v.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return QVariant::fromValue(v.get<qint64>());
    // The JSON parser yields non-negative whole numbers as unsigned, so a plain 5 arrives here;
    // both integer kinds become qint64 so that readers meet one type.
    case nlohmann::json::value_t::number_unsigned:
        return QVariant::fromValue(static_cast<qint64>(v.get<quint64>()));
    case nlohmann::json::value_t::number_float:
        return v.get<double>();
    default:
        return {};
    }
}

// Invalid and null values become JSON null, which variantOfJson turns back into an invalid value.
// Types without a case of their own are written as their text.
nlohmann::ordered_json jsonOfVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            o[it.key().toStdString()] = jsonOfVariant(it.value());
        return o;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (const QVariant& e : value.toList())
            a.push_back(jsonOfVariant(e));
        return a;
    }
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return value.toString().toStdString();
    }
}

std::optional<nlohmann::ordered_json> readStoredJson(const QString& text)
{
    JsonReadResult read = readBoundedJson(text.toUtf8());
    if (!read)
        return std::nullopt;
    return std::move(read).value();
}

RowMap rowMapOf(const DbRow& row)
{
    RowMap map;
    const auto& cells = row.cells();
    // Backwards, so that the first cell of a repeated name is the one kept.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        map.insert(it->first, it->second.toVariant());
    return map;
}

double round2(double amount) { return static_cast<double>(cents(amount)) / 100.0; }

qint64 cents(double amount) { return money::scaled(amount, 100, money::Rounding::decimal); }

}  // namespace tabrune::cartline
