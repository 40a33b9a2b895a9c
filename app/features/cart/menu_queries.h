#pragma once
// Small look-ups of the cart: condiments of an item, removed ingredients of a line, labels of
// diet keys, and the kitchen printers of a misc item.

#include "core/database/db_result.h"
#include "core/database/sqlite_connection.h"
#include "features/cart/cart_line.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tabrune {

// A bracketed, comma-separated stored list as texts: brackets removed, pieces trimmed, empty
// pieces dropped (quotes kept).
QStringList splitStoredList(const QString& stored);

class MenuQueryService {
public:
    static QCoro::Task<DbResult<QStringList>> getCondimentListForItem(QString itemUuid);
    // The same inside the caller's job (the kitchen display document reads it so).
    static DbResult<QStringList> getCondimentListForItem(SqliteConnection& c, const QString& itemUuid);
    static QCoro::Task<DbResult<QStringList>> getRemoveItemIngredientList(QString itemId);
    static QCoro::Task<DbResult<QStringList>> getDietLabelsFromKeys(QStringList keys);
    // The diet keys of an item row's "dietary" text ("[veg, gf]"): the text without its first
    // and last character, read as a JSON list when it is one, else split at commas and trimmed;
    // none for a text shorter than 3 characters.
    static QStringList dietKeysOf(const QString& dietary);
    // The labels of the item row's diet keys, which the item dialogs show; empty for an item
    // without any (or when they cannot be read).
    static QCoro::Task<QStringList> dietLabelsOfItem(QString dietary);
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
