#pragma once
// Small look-ups of the cart: condiments of an item, removed ingredients of a line, labels of
// diet keys, and the kitchen printers of a misc item.

#include "core/database/db_result.h"
#include "features/menu/cart_line.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tabrune {

// A bracketed, comma-separated stored list as texts: brackets removed, pieces trimmed, empty
// pieces dropped (quotes kept).
QStringList splitStoredList(const QString& stored);

class MenuQueryService {
public:
    static QCoro::Task<DbResult<QStringList>> getCondimentListForItem(QString itemUuid);
    static QCoro::Task<DbResult<QStringList>> getRemoveItemIngredientList(QString itemId);
    static QCoro::Task<DbResult<QStringList>> getDietLabelsFromKeys(QStringList keys);
};

struct MiscPrinterSelection {
    RowMaps printers;  // default printer first, then by name
    QStringList selected;
};

class MiscPrinterChoice {
public:
    // The printers to offer and the ones chosen for the misc line `miscUuid` (new: empty).
    // Never fails: an error gives the empty choice.
    static QCoro::Task<MiscPrinterSelection> load(QString miscUuid);
    static std::optional<QString> defaultIdOf(const RowMaps& printers);
    static QStringList parse(const QVariant& stored);
    static QString encode(const QStringList& chosen, const std::optional<QString>& defaultId);
};

}  // namespace tabrune
