#include "features/cart/menu_queries.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "data/repositories/cart_line_repository.h"
#include "data/repositories/cart_lookup_repository.h"

#include <QDebug>

#include <algorithm>

namespace tabrune {

QStringList splitStoredList(const QString& stored)
{
    QString text = stored;
    text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QStringList out;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}

namespace {
// An item's condiments from its stored text: none, a blank text and a missing item give none.
QStringList condimentsOf(const std::optional<QString>& stored)
{
    if (!stored || stored->trimmed().isEmpty())
        return {};
    return splitStoredList(*stored);
}
}  // namespace

QCoro::Task<DbResult<QStringList>> MenuQueryService::getCondimentListForItem(QString itemUuid)
{
    data::CartLookupRepository lookups(DatabaseHelper::instance());
    auto text = co_await lookups.condimentListText(itemUuid);
    if (!text)
        co_return text.error();
    co_return condimentsOf(*text);
}

DbResult<QStringList> MenuQueryService::getCondimentListForItem(SqliteConnection& c, const QString& itemUuid)
{
    auto text = data::CartLookupRepository::condimentListTextIn(c, itemUuid);
    if (!text)
        return text.error();
    return condimentsOf(*text);
}

QCoro::Task<DbResult<QStringList>> MenuQueryService::getRemoveItemIngredientList(QString itemId)
{
    data::CartLineRepository lines(DatabaseHelper::instance());
    auto text = co_await lines.removedIngredientsText(itemId);
    if (!text)
        co_return text.error();
    if (!*text)
        co_return QStringList{};
    co_return splitStoredList(**text);
}

QCoro::Task<DbResult<QStringList>> MenuQueryService::getDietLabelsFromKeys(QStringList keys)
{
    if (keys.isEmpty())
        co_return QStringList{};
    data::CartLookupRepository lookups(DatabaseHelper::instance());
    co_return co_await lookups.dietLabels(keys);
}

QStringList MenuQueryService::dietKeysOf(const QString& dietary)
{
    if (dietary.size() < 3)
        return {};
    const QString inner = dietary.mid(1, dietary.size() - 2);
    QStringList keys;
    if (auto read = readBoundedJson(inner.toUtf8()); read && read->is_array()) {
        for (const auto& element : *read)
            keys << (element.is_string() ? QString::fromStdString(element.get<std::string>())
                                         : QString::fromStdString(element.dump()));
        return keys;
    }
    for (const QString& piece : inner.split(QLatin1Char(',')))
        keys << piece.trimmed();
    return keys;
}

QCoro::Task<QStringList> MenuQueryService::dietLabelsOfItem(QString dietary)
{
    const QStringList keys = dietKeysOf(dietary);
    if (keys.isEmpty())
        co_return QStringList{};
    auto labels = co_await getDietLabelsFromKeys(keys);
    if (!labels) {
        AppErrors::report(labels.error().message, {}, QStringLiteral("MenuQueryService.getDietLabelsFromKeys"),
                          ErrorSeverity::recoverable);
        co_return QStringList{};
    }
    co_return *labels;
}

namespace {

bool isDefaultPrinter(const RowMap& printer)
{
    const QVariant v = printer.value(QStringLiteral("defaultPrinter"));
    return (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) && v.toLongLong() == 1;
}

}  // namespace

QCoro::Task<MiscPrinterSelection> MiscPrinterChoice::load(QString miscUuid)
{
    data::CartLookupRepository lookups(DatabaseHelper::instance());
    auto rows = co_await lookups.getAllPrinters();
    if (!rows) {
        qDebug().noquote() << "[MISC-PRINTER] load failed, default printer only: " + rows.error().message;
        co_return MiscPrinterSelection{};
    }
    MiscPrinterSelection choice;
    for (const DbRow& row : *rows) {
        RowMap map;
        for (const QString& column : row.columns())
            map.insert(column, row.value(column).toVariant());
        choice.printers.push_back(std::move(map));
    }
    std::stable_sort(choice.printers.begin(), choice.printers.end(), [](const RowMap& a, const RowMap& b) {
        const bool da = isDefaultPrinter(a);
        const bool dbb = isDefaultPrinter(b);
        if (da != dbb)
            return da;
        return cartline::textOf(a.value(QStringLiteral("name"))).toLower() <
               cartline::textOf(b.value(QStringLiteral("name"))).toLower();
    });
    QStringList ids;
    for (const RowMap& p : choice.printers)
        ids << cartline::textOf(p.value(QStringLiteral("id")));
    if (!miscUuid.isEmpty()) {
        data::CartLineRepository lines(DatabaseHelper::instance());
        auto stored = co_await lines.miscLinePrinterIds(miscUuid);
        if (!stored) {
            qDebug().noquote() << "[MISC-PRINTER] load failed, default printer only: " + stored.error().message;
            co_return MiscPrinterSelection{};
        }
        if (*stored)
            for (const QString& id : parse((*stored)->toVariant()))
                if (ids.contains(id))
                    choice.selected << id;
    }
    if (choice.selected.isEmpty())
        if (const auto def = defaultIdOf(choice.printers))
            choice.selected << *def;
    co_return choice;
}

std::optional<QString> MiscPrinterChoice::defaultIdOf(const RowMaps& printers)
{
    for (const RowMap& p : printers)
        if (isDefaultPrinter(p))
            return cartline::textOf(p.value(QStringLiteral("id")));
    return std::nullopt;
}

QStringList MiscPrinterChoice::parse(const QVariant& stored)
{
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList) {
        QStringList out;
        for (const QVariant& v : stored.toList()) {
            const QString t = v.toString().trimmed();
            if (!t.isEmpty())
                out << t;
        }
        return out;
    }
    return splitStoredList(cartline::textOf(stored));
}

QString MiscPrinterChoice::encode(const QStringList& chosen, const std::optional<QString>& defaultId)
{
    if (chosen.isEmpty() || (chosen.size() == 1 && defaultId && chosen.front() == *defaultId))
        return {};
    return QLatin1Char('[') + chosen.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace tabrune
