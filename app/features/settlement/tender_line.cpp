/*
 * Reads stored settlement rows leniently, either into a PaymentTenderLine or straight into money
 * figures. fromRow builds one line through the other readers here: countsAsPaid for the paid flag,
 * parseCreatedAt for the time, parseItemIds for the cart lines. paymentCheck applies the same
 * countsAsPaid rule to a set of rows, so a line's flag and the order's total agree on which rows
 * count. No state is kept between calls.
 */
#include "features/settlement/tender_line.h"

#include "core/database/schema/columns.h"
#include "core/json/bounded_json.h"
#include "domain/entities/record/json_field_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tabrune::settlement {

namespace col = db::OrderBillSettlement;
using Json = nlohmann::ordered_json;

namespace {

QString text(const DbRow& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

std::optional<Json> readJson(const QString& value)
{
    auto read = readBoundedJson(value.toUtf8());
    if (!read)
        return std::nullopt;
    return std::move(read).value();
}

QString jsonText(const Json& v) { return records::jsonFieldText(v); }

}  // namespace

bool PaymentTenderLine::countsAsPaid(const DbRow& row)
{
    return text(row, col::paymentStatus).toLower() == QLatin1String("success") ||
           text(row, col::settlementType).toLower() == QLatin1String("account");
}

std::optional<records::payment::PaymentCheckResult> PaymentTenderLine::paymentCheck(const DbRows& rows)
{
    if (rows.empty())
        return std::nullopt;
    records::payment::PaymentCheckResult result;
    for (const DbRow& row : rows) {
        if (!countsAsPaid(row))
            continue;
        // The bare amount is summed, without the account discount that coveredAmount adds. An
        // Account row of 90 with a discount of 10 adds 90 here and covers 100 there.
        result.totalPaid += row.value(QLatin1String(col::amount)).toDouble(0.0);
        const QString section = text(row, col::settlementSection);
        if (!result.section && !section.isEmpty())
            result.section = section;
    }
    // Rows that count but cancel out leave the order unpaid: amounts of 20 and -20 total 0.
    result.isPaid = result.totalPaid > 0;
    return result;
}

double PaymentTenderLine::coveredAmount(const DbRow& row)
{
    double covered = row.value(QLatin1String(col::amount)).toDouble(0.0);
    if (text(row, col::settlementType).toLower() == QLatin1String("account")) {
        bool ok = false;
        // Empty text does not convert, so a row without a discount leaves ok false and keeps its
        // plain amount.
        const double discount = text(row, col::accountDiscountAmount).toDouble(&ok);
        if (ok && discount > 0)
            covered += discount;
    }
    return covered;
}

QStringList PaymentTenderLine::parseItemIds(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return {};
    // The quote picks the reading: ["a","b"] goes to the JSON reader, while [12, 15] has no quote
    // and falls to the plain split below, giving 12 and 15. Bracketed text that does not parse as
    // a JSON array ends there too.
    if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char('"'))) {
        if (auto json = readJson(t); json && json->is_array()) {
            QStringList ids;
            for (const Json& element : *json) {
                Json v = element;
                if (element.is_object())
                    v = element.contains("localItemId") ? element["localItemId"] : Json();
                const QString id = jsonText(v).trimmed();
                if (!id.isEmpty() && id != QLatin1String("null"))
                    ids << id;
            }
            return ids;
        }
    }
    QString plain = t;
    // Brackets and whitespace go wherever they stand, so "[12, 15]" becomes "12,15"; the split
    // then drops the gap a doubled comma leaves.
    plain.remove(QRegularExpression(QStringLiteral("[\\[\\]\\s]")));
    return plain.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

std::optional<QDateTime> PaymentTenderLine::parseCreatedAt(const DbValue& value)
{
    const QString t = value.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // A whole number is tried first and taken as epoch milliseconds, so 86400000 is one day after
    // the epoch. An ISO text with dashes fails this conversion and goes to the parser below.
    const qint64 ms = t.toLongLong(&ok);
    if (ok)
        return QDateTime::fromMSecsSinceEpoch(ms);
    const QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

PaymentTenderLine PaymentTenderLine::fromRow(const DbRow& row)
{
    PaymentTenderLine line;
    line.settlementType = text(row, col::settlementType);
    const QString other = text(row, col::otherSettlementType);
    const QString head = text(row, col::complementaryHead);
    // Type Other with the name "Gift" is labelled "Gift"; with an empty name it falls through and
    // is labelled by its type.
    if (line.settlementType == QLatin1String("Other") && !other.isEmpty())
        line.label = other;
    else if (line.settlementType == QLatin1String("Complementary") && !head.isEmpty())
        line.label = QStringLiteral("Comp (") + head + QLatin1Char(')');
    else
        line.label = line.settlementType;
    if (line.label.isEmpty())
        line.label = QStringLiteral("N/A");
    line.seqId = row.value(QLatin1String(col::seqId)).toInt(0);
    line.amount = row.value(QLatin1String(col::amount)).toDouble(0.0);
    line.cashOut = row.value(QLatin1String(col::cashOut)).toDouble(0.0);
    line.settlementSection = text(row, col::settlementSection);
    line.paid = countsAsPaid(row);
    line.createdAt = parseCreatedAt(row.value(QLatin1String(col::createdAt)));
    line.localOrderItemIds = parseItemIds(text(row, col::localOrderItemIds));
    line.localOrderItemQuantities = ItemQuantityShare::parse(text(row, col::localOrderItemQuantities));
    return line;
}

}  // namespace tabrune::settlement
