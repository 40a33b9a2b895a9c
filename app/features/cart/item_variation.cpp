/*
 * Converts variations between the menu's stored JSON, the cart line's columns, a server order's
 * reference, and the JSON and text forms that are sent or shown. The menu list is read strictly,
 * where a badly typed field empties the result, while a cart row is read leniently, where an
 * unreadable number becomes zero. LineVariation::fromRow alone decides whether a line has a
 * variation, and the sync, kitchen display and ticket forms go through it, so they agree. Prices
 * in the structs are main units; fromServer and syncKeysForRow convert from and to minor units.
 */
#include "features/cart/item_variation.h"

#include "shared/format/format_utils.h"

#include <algorithm>
#include <stdexcept>

namespace tabrune {

using Json = nlohmann::ordered_json;

QStringList ItemVariation::customizationUuids() const
{
    QStringList uuids;
    // An entry without a "uuid" still adds an element, so the result is as long as the stored list
    // and the positions match.
    for (const QVariant& entry : itemCustomizationUuids)
        uuids.push_back(cartline::textOf(entry.toMap().value(QStringLiteral("uuid"))));
    return uuids;
}

namespace {

// Reads one entry strictly: a value of the wrong kind throws, which drops the whole list.
ItemVariation strictVariation(const Json& e)
{
    ItemVariation v;
    // In this and the following blocks a missing or null key keeps the field's default; only a
    // present value of the wrong kind throws.
    if (e.contains("sequenceNumber") && !e["sequenceNumber"].is_null()) {
        if (!e["sequenceNumber"].is_number())
            throw std::runtime_error("sequenceNumber");
        // Read as a double and then cut, so 2 and 2.0 both give 2.
        v.sequenceNumber = static_cast<qint64>(e["sequenceNumber"].get<double>());
    }
    if (e.contains("title") && !e["title"].is_null()) {
        if (!e["title"].is_string())
            throw std::runtime_error("title");
        v.title = QString::fromStdString(e["title"].get<std::string>());
    }
    if (e.contains("price") && !e["price"].is_null()) {
        if (!e["price"].is_number())
            throw std::runtime_error("price");
        v.price = e["price"].get<double>();
    }
    // Stays none when absent, which keeps "not stated" apart from a stated time of 0.
    if (e.contains("dishPreparationTime") && !e["dishPreparationTime"].is_null()) {
        if (!e["dishPreparationTime"].is_number())
            throw std::runtime_error("dishPreparationTime");
        v.dishPreparationTime = e["dishPreparationTime"].get<double>();
    }
    if (e.contains("itemCustomizationUuids") && !e["itemCustomizationUuids"].is_null()) {
        if (!e["itemCustomizationUuids"].is_array())
            throw std::runtime_error("itemCustomizationUuids");
        v.itemCustomizationUuids = cartline::variantOfJson(e["itemCustomizationUuids"]).toList();
    }
    return v;
}

}  // namespace

ItemVariation ItemVariation::fromMap(const QVariantMap& map)
{
    // No kind is checked here, unlike in strictVariation: an unreadable number becomes 0, except
    // the preparation time, which stays none.
    ItemVariation v;
    v.sequenceNumber = static_cast<qint64>(cartline::numberOf(map.value(QStringLiteral("sequenceNumber"))).value_or(0));
    v.title = cartline::textOf(map.value(QStringLiteral("title")));
    v.price = cartline::numberOf(map.value(QStringLiteral("price"))).value_or(0.0);
    v.dishPreparationTime = cartline::numberOf(map.value(QStringLiteral("dishPreparationTime")));
    v.itemCustomizationUuids = map.value(QStringLiteral("itemCustomizationUuids")).toList();
    return v;
}

QList<ItemVariation> ItemVariation::decodeList(const QVariant& stored)
{
    // The type is tested first, so a null or numeric column is not turned into text and parsed.
    if (stored.typeId() != QMetaType::QString || stored.toString().isEmpty())
        return {};
    const auto json = cartline::readStoredJson(stored.toString());
    if (!json || !json->is_array())
        return {};
    QList<ItemVariation> list;
    try {
        // Entries that are not objects are skipped, but a bad field in an object drops everything:
        // [{"title":"S"}, 5] gives one variation, [{"title":"S"}, {"title":5}] gives none,
        // although the first entry was already in the list.
        for (const Json& e : *json)
            if (e.is_object())
                list.push_back(strictVariation(e));
    } catch (const std::exception&) {
        return {};
    }
    // The sort is stable, so entries with equal numbers, including those without one (0), keep
    // their stored order.
    std::stable_sort(list.begin(), list.end(),
                     [](const ItemVariation& a, const ItemVariation& b) { return a.sequenceNumber < b.sequenceNumber; });
    return list;
}

std::optional<LineVariation> LineVariation::fromRow(const RowMap& row)
{
    // The title column alone decides: a row with a variation uuid but no title text has no
    // variation.
    const QVariant title = row.value(QStringLiteral("variationTitle"));
    if (title.typeId() != QMetaType::QString || title.toString().isEmpty())
        return std::nullopt;
    LineVariation v;
    const QVariant uuid = row.value(QStringLiteral("itemVariationUuid"));
    const QVariant name = row.value(QStringLiteral("itemVariationTitle"));
    // A null column stays none instead of becoming an empty text, so toRow writes a null back.
    if (uuid.isValid() && !uuid.isNull())
        v.itemVariationUuid = uuid.toString();
    if (name.isValid() && !name.isNull())
        v.itemVariationTitle = name.toString();
    v.title = title.toString();
    v.sequenceNumber = static_cast<qint64>(cartline::numberOf(row.value(QStringLiteral("variationSequenceNumber"))).value_or(0));
    v.price = cartline::numberOf(row.value(QStringLiteral("variationPrice"))).value_or(0.0);
    return v;
}

LineVariation LineVariation::of(std::optional<QString> itemVariationUuid, std::optional<QString> itemVariationTitle,
                                const ItemVariation& variation)
{
    // The values follow the struct's member order. The first two have the same type, so swapping
    // them would still compile and would mix up uuid and name.
    return LineVariation{std::move(itemVariationUuid), std::move(itemVariationTitle), variation.title,
                         variation.sequenceNumber, variation.price};
}

std::optional<LineVariation> LineVariation::fromServer(std::optional<QString> itemVariationUuid,
                                                       std::optional<QString> itemVariationTitle, const Json& reference,
                                                       std::optional<qint64> unitDivision)
{
    if (!reference.is_object() || !reference.contains("title") || !reference["title"].is_string())
        return std::nullopt;
    const QString title = QString::fromStdString(reference["title"].get<std::string>());
    if (title.isEmpty())
        return std::nullopt;
    LineVariation v;
    v.itemVariationUuid = std::move(itemVariationUuid);
    v.itemVariationTitle = std::move(itemVariationTitle);
    v.title = title;
    if (reference.contains("sequenceNumber") && reference["sequenceNumber"].is_number())
        v.sequenceNumber = static_cast<qint64>(reference["sequenceNumber"].get<double>());
    // With a unit division of 100 a price of 1250 becomes 12.5. Without a division, or with 0, the
    // price stays 0.0, since the minor units cannot be converted.
    if (reference.contains("price") && reference["price"].is_number() && unitDivision && *unitDivision != 0)
        v.price = reference["price"].get<double>() / static_cast<double>(*unitDivision);
    return v;
}

RowMap LineVariation::toRow() const
{
    RowMap row;
    // A missing uuid or name is written as an explicit null, so the map has all five columns
    // whatever the variation holds.
    row.insert(QStringLiteral("itemVariationUuid"), itemVariationUuid ? QVariant(*itemVariationUuid) : QVariant());
    row.insert(QStringLiteral("itemVariationTitle"), itemVariationTitle ? QVariant(*itemVariationTitle) : QVariant());
    row.insert(QStringLiteral("variationTitle"), title);
    row.insert(QStringLiteral("variationSequenceNumber"), sequenceNumber);
    row.insert(QStringLiteral("variationPrice"), price);
    return row;
}

Json LineVariation::syncKeysForRow(const RowMap& row, qint64 unitSubdivision)
{
    Json keys = Json::object();
    const auto v = fromRow(row);
    if (!v)
        return keys;
    // A missing uuid or name is sent as JSON null; the key itself is left out only when the line
    // has no variation at all.
    keys["itemVariationUuid"] = v->itemVariationUuid ? Json(v->itemVariationUuid->toStdString()) : Json(nullptr);
    keys["itemVariationTitle"] = v->itemVariationTitle ? Json(v->itemVariationTitle->toStdString()) : Json(nullptr);
    Json ref = Json::object();
    ref["sequenceNumber"] = v->sequenceNumber;
    ref["title"] = v->title.toStdString();
    // Minor units as every amount of the order JSON: the double product, halves away from zero.
    ref["price"] = Utils::convertToPaisa(unitSubdivision, v->price);
    // Read from the row itself, because LineVariation does not carry the preparation time.
    const auto prep = cartline::numberOf(row.value(QStringLiteral("dishPreparationTime")));
    ref["dishPreparationTime"] = prep ? Json(*prep) : Json(nullptr);
    keys["itemVariationRef"] = std::move(ref);
    return keys;
}

Json LineVariation::kdsKeysForRow(const RowMap& row)
{
    Json keys = Json::object();
    const auto v = fromRow(row);
    if (!v)
        return keys;
    // The displays get the two texts only; price, uuid and sequence number stay out.
    keys["itemVariationTitle"] = v->itemVariationTitle ? Json(v->itemVariationTitle->toStdString()) : Json(nullptr);
    keys["variationOptionTitle"] = v->title.toStdString();
    return keys;
}

QString LineVariation::ticketLine() const
{
    // Name "Size" and title "Large" give "Size: Large"; a name of blanks counts as missing and
    // gives just "Large".
    const QString name = itemVariationTitle.value_or(QString()).trimmed();
    return name.isEmpty() ? title : name + QStringLiteral(": ") + title;
}

// Builds on ticketLine, so the same variation reads "  Variant: Size: Large", indented by two
// blanks.
QString LineVariation::billLine() const { return QStringLiteral("  Variant: ") + ticketLine(); }

std::optional<QString> LineVariation::ticketLineForRow(const RowMap& row)
{
    const auto v = fromRow(row);
    if (!v)
        return std::nullopt;
    return v->ticketLine();
}

std::optional<int> initialVariationIndex(const QList<ItemVariation>& variations, const std::optional<RowMap>& lineRow)
{
    if (variations.isEmpty())
        return std::nullopt;
    if (lineRow) {
        if (const auto line = LineVariation::fromRow(*lineRow)) {
            // The whole list is searched by title before any sequence number counts. For a line
            // "Large" with number 2 and a menu that now has "Medium" as 2 and "Large" as 3, this
            // picks "Large"; the number decides only when the title is gone, as after a renaming.
            for (int i = 0; i < variations.size(); ++i)
                if (variations[i].title == line->title)
                    return i;
            for (int i = 0; i < variations.size(); ++i)
                if (variations[i].sequenceNumber == line->sequenceNumber)
                    return i;
        }
    }
    // An edited line that matched nothing also gets here: a sole variation is chosen for it, and
    // with several the user has to choose.
    if (variations.size() == 1)
        return 0;
    return std::nullopt;
}

QString missingVariationMessage(const QString& itemVariationTitle)
{
    const QString label = itemVariationTitle.isEmpty() ? QStringLiteral("Variant") : itemVariationTitle;
    return QStringLiteral("Please select a ") + label + QStringLiteral(" option");
}

}  // namespace tabrune
