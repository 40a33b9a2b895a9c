/*
 * Turns a cart line's option rows into the JSON text kept in its optionItems cell, reads such
 * cells back, and takes the small write steps on order and option rows. Each write step runs on
 * the connection its caller passes in, so it belongs to the caller's job.
 */
#include "data/repositories/cart_line_rows.h"

#include "core/json/bounded_json.h"
#include "data/repositories/order_store_support.h"

namespace tabrune::data::cart_rows {

namespace {

using OJson = nlohmann::ordered_json;

// The WHERE clause leaves a creation time that is already set alone, so stamping the same order
// again is harmless to it.
const QString kStampCreatedSql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND (%2 IS NULL OR %2 = '')")
                                     .arg(n(Orders::table), n(Orders::createdAt), n(Orders::orderId));

}  // namespace

DbError cartLineFailure(const QString& message) { return DbError{1, message}; }

OJson optionRowJson(const DbRow& row)
{
    OJson out = OJson::object();
    bool hasPrice = false;
    for (const auto& [column, value] : row.cells()) {
        const std::string key = column.toStdString();
        if (column == QLatin1String("price")) {
            hasPrice = true;
            out[key] = numberOf(value, 0.0);
            continue;
        }
        switch (value.type()) {
        case DbValue::Type::Integer: out[key] = *value.integer(); break;
        case DbValue::Type::Real: out[key] = *value.real(); break;
        case DbValue::Type::Text: out[key] = value.toString().toStdString(); break;
        // Any other type, such as a null cell, keeps its key with a JSON null.
        default: out[key] = nullptr; break;
        }
    }
    // Readers can count on "price" being there: a row without that column gets 0.0 as its last
    // key.
    if (!hasPrice)
        out["price"] = 0.0;
    return out;
}

QString lineOptionCellText(const std::vector<DbRow>& options)
{
    OJson list = OJson::array();
    for (const DbRow& row : options)
        list.push_back(optionRowJson(row));
    return QString::fromStdString(list.dump());
}

std::vector<OJson> decodeOptionCells(const DbRows& rows)
{
    std::vector<OJson> out;
    for (const DbRow& row : rows) {
        const QByteArray text = row.value(n(Options::optionItems)).toString().toUtf8();
        if (text.trimmed().isEmpty())
            continue;
        auto read = readBoundedJson(text);
        // Cells "[a,b]", "" and "[c]" give a, b, c: blank, unreadable and non-list cells are
        // passed over and the rest are joined in row order.
        if (!read || !read->is_array())
            continue;
        for (const auto& entry : *read)
            out.push_back(entry);
    }
    return out;
}

DbStatus stampOrderTimes(SqliteConnection& c, const QString& orderId, const QString& now)
{
    TABRUNE_DB_TRY(c.update(n(Orders::table), DbValues({{n(Orders::modifiedAt), now}}),
                            kOrderById, {orderId}));
    TABRUNE_DB_TRY(c.execute(kStampCreatedSql,
                             {now, orderId}));
    return {};
}

bool isPlacedLineRow(const DbRow& row)
{
    // A sequence number counts whenever it is not 0, a punch time only from 1 up; unreadable cells
    // fall back to 0.
    return wholeOf(row.value(n(Items::itemSequenceNo)), 0) != 0 || wholeOf(row.value(n(Items::punchAt)), 0) >= 1;
}

DbStatus writeLineOptionRow(SqliteConnection& c, qint64 itemId, const QString& localItemId, const std::vector<DbRow>& options)
{
    return c.insert(n(Options::table), DbValues({{n(Options::itemId), itemId},
                                                    {n(Options::localItemId), localItemId},
                                                    {n(Options::optionItems), lineOptionCellText(options)}}));
}

}  // namespace tabrune::data::cart_rows
