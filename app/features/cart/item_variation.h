#pragma once
// Variations of a menu item (sizes and the like): `ItemVariation` as the menu stores it in
// "itemTable"."itemVariationRefList", and `LineVariation`, the variation kept on a cart line in
// five "OrderItemTable" columns, with its forms for the order JSON, the kitchen displays and
// the tickets. `initialVariationIndex` is the initial choice of an add or edit dialog.

#include "features/cart/cart_line.h"

#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

namespace tabrune {

struct ItemVariation {
    qint64 sequenceNumber = 0;
    QString title;
    double price = 0.0;
    std::optional<double> dishPreparationTime;
    QVariantList itemCustomizationUuids;  // option group entries, each with at least "uuid"

    // The "uuid" of each option group, in order.
    QStringList customizationUuids() const;

    static ItemVariation fromMap(const QVariantMap& map);
    // The stored column value: the variations sorted by sequence number; an empty list for
    // anything that is not a JSON list of well-formed entries.
    static QList<ItemVariation> decodeList(const QVariant& stored);
};

struct LineVariation {
    std::optional<QString> itemVariationUuid;
    std::optional<QString> itemVariationTitle;  // the name of the choice, such as a size
    QString title;                              // the chosen variation
    qint64 sequenceNumber = 0;
    double price = 0.0;

    bool operator==(const LineVariation&) const = default;

    // None unless the row's "variationTitle" is a non-empty text.
    static std::optional<LineVariation> fromRow(const RowMap& row);
    static LineVariation of(std::optional<QString> itemVariationUuid, std::optional<QString> itemVariationTitle,
                            const ItemVariation& variation);
    // From a server order's variation reference; prices there are minor units.
    static std::optional<LineVariation> fromServer(std::optional<QString> itemVariationUuid,
                                                   std::optional<QString> itemVariationTitle,
                                                   const nlohmann::ordered_json& reference,
                                                   std::optional<qint64> unitDivision = std::nullopt);
    // The five cart line columns.
    RowMap toRow() const;
    // Keys of the back office's order JSON for a line (empty without a variation).
    static nlohmann::ordered_json syncKeysForRow(const RowMap& row, qint64 unitSubdivision);
    // Keys of the kitchen display JSON for a line (empty without a variation).
    static nlohmann::ordered_json kdsKeysForRow(const RowMap& row);
    QString ticketLine() const;
    QString billLine() const;
    static std::optional<QString> ticketLineForRow(const RowMap& row);
};

// The variation an add or edit dialog starts with: for an edited line its variation by title,
// then by sequence number; otherwise the only variation, or none.
std::optional<int> initialVariationIndex(const QList<ItemVariation>& variations,
                                         const std::optional<RowMap>& lineRow = std::nullopt);
// "Please select a " + label (or "Variant") + " option".
QString missingVariationMessage(const QString& itemVariationTitle);

}  // namespace tabrune
