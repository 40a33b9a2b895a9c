/*
 * Shapes order lines from three sources into maps with the keys of stored order-item rows. The
 * reprintLineOf overloads take a line of the back office's order, a line of the history's detail
 * or a stored row; reprintLinesOfServerOrder parses a whole order and sends its lines through the
 * first. The helpers bring quantities, flags and lists to one form, so that the two server shapes
 * give the same base keys. Nothing here keeps state between calls.
 */
#include "features/history/history_kot.h"

#include "domain/entities/record/json_value.h"
#include "features/cart/item_variation.h"

#include <cmath>

namespace tabrune::history {

namespace {

using KotJson = nlohmann::ordered_json;

// A whole quantity: a number is cut to an integer, anything else read from its text, 1 when it
// does not read.
qint64 kotWholeQuantity(const KotJson& v)
{
    // 2.9 gives 2 and the text "3" gives 3, but the text "2.5" gives 1, because toLongLong accepts
    // whole numbers only. Infinity and NaN give 1 too, as casting them to an integer would be
    // undefined.
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? static_cast<qint64>(d) : 1;
    }
    bool ok = false;
    const qint64 parsed = records::jsonText(v).trimmed().toLongLong(&ok);
    return ok ? parsed : 1;
}

// Flattens the groups: one with options A and B and one with C give three maps. An option without
// a title keeps its place with an empty one.
template <class Groups>
QVariantList kotOptionTitles(const Groups& groups)
{
    QVariantList out;
    for (const auto& group : groups)
        for (const auto& option : group.customizationOptions)
            out << QVariantMap{{QStringLiteral("title"), option.title.value_or(QString())}};
    return out;
}

QVariantList kotTexts(const records::List<QString>& list)
{
    QVariantList out;
    for (const QString& t : list)
        out << t;
    return out;
}

QVariantList kotTexts(const KotJson& list)
{
    QVariantList out;
    if (list.is_array())
        for (const KotJson& t : list)
            out << records::jsonText(t);
    return out;
}

void kotAddVariation(QVariantMap& line, const records::Text& uuid, const records::Text& title, const KotJson& reference)
{
    // Without a variation the line gets no variation keys. Otherwise they are added last and
    // replace equal keys already there.
    if (const auto variation = LineVariation::fromServer(uuid, title, reference)) {
        const QVariantMap keys = variation->toRow();
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            line.insert(it.key(), it.value());
    }
}

// Flags are text, matching the "false" that HistoryDataService compares deleteFlag with in stored
// rows.
QString kotFlag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

QVariantMap reprintLineOf(const records::order::ItemRequestList& l)
{
    QVariantMap line;
    line.insert(QStringLiteral("itemTitle"), l.title.value_or(QString()));
    line.insert(QStringLiteral("itemUuid"), l.itemId.value_or(QString()));
    line.insert(QStringLiteral("localItemId"), l.localItemId.value_or(QString()));
    line.insert(QStringLiteral("printerId"), l.printerId.value_or(QString()));
    line.insert(QStringLiteral("quantity"), kotWholeQuantity(l.quantity));
    line.insert(QStringLiteral("deleteFlag"), kotFlag(l.deleteFlag.value_or(QString()).toLower() == QLatin1String("true")));
    line.insert(QStringLiteral("pack"), kotFlag(l.pack.value_or(false)));
    line.insert(QStringLiteral("itemSpecialInstruction"), l.itemSpecialInstruction.value_or(QString()));
    line.insert(QStringLiteral("removeItemIngredientList"), kotTexts(l.removeItemIngredientList));
    line.insert(QStringLiteral("miscellaneousItem"), kotFlag(l.miscellaneousItem.value_or(false)));
    line.insert(QStringLiteral("customizations"), kotOptionTitles(l.itemCustomizations));
    line.insert(QStringLiteral("punchAt"), l.orderPunchTimeStamp ? QString::number(*l.orderPunchTimeStamp) : QString());
    kotAddVariation(line, l.itemVariationUuid, l.itemVariationTitle, l.itemVariationRef.json());
    return line;
}

QVariantMap reprintLineOf(const records::orderdetail::FoodOrderItem& l)
{
    QVariantMap line;
    line.insert(QStringLiteral("itemTitle"), l.title.value_or(QString()));
    // The ids and the printer are not taken from the detail, yet their keys are inserted, empty,
    // so both server shapes carry the same set.
    line.insert(QStringLiteral("itemUuid"), QString());
    line.insert(QStringLiteral("localItemId"), QString());
    line.insert(QStringLiteral("printerId"), QString());
    line.insert(QStringLiteral("quantity"), kotWholeQuantity(l.quantity));
    // Here the flag comes from the line's status, and only the exact text "Deleted" sets it; the
    // overload above ignores case in its deleteFlag.
    line.insert(QStringLiteral("deleteFlag"), kotFlag(l.orderItemStatus.value_or(QString()) == QLatin1String("Deleted")));
    line.insert(QStringLiteral("pack"), kotFlag(l.pack.value_or(false)));
    line.insert(QStringLiteral("itemSpecialInstruction"), l.itemSpecialInstruction.value_or(QString()));
    line.insert(QStringLiteral("removeItemIngredientList"), kotTexts(l.removeItemIngredientList));
    line.insert(QStringLiteral("miscellaneousItem"), QString());
    line.insert(QStringLiteral("customizations"), kotOptionTitles(l.itemCustomizations));
    line.insert(QStringLiteral("punchAt"), l.orderPunchAtTimestamp.is_null() ? QString() : records::jsonText(l.orderPunchAtTimestamp));
    kotAddVariation(line, l.itemVariationUuid, l.itemVariationTitle, l.itemVariationRef.json());
    return line;
}

QVariantMap reprintLineOf(const DbRow& row)
{
    QVariantMap line;
    for (const auto& [name, value] : row.cells())
        line.insert(name, value.toVariant());
    return line;
}

QList<QVariantMap> reprintLinesOfServerOrder(const nlohmann::ordered_json& order)
{
    QList<QVariantMap> lines;
    if (!order.is_object())
        return lines;
    QString error;
    const auto read = records::order::OrderDetails::tryFromJson(order, &error);
    // An order that does not parse gives the same empty list as one without lines; the error text
    // is not passed on.
    if (!read)
        return lines;
    // Deleted lines are kept as well, marked by their deleteFlag.
    for (const auto& l : read->itemRequestList)
        lines << reprintLineOf(l);
    return lines;
}

}  // namespace tabrune::history
