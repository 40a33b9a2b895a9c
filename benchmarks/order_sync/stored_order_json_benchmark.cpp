// Building the upload body of a 100-line order from its stored rows (every query on one
// connection, then the text), against nlohmann dumping the same document, in the same run.
#include "../support/baseline.h"
#include "core/database/database_helper.h"
#include "core/database/sqlite_connection.h"
#include "features/order_sync/stored_order_json.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tabrune;
using tabrune::bench::againstBaseline;
using tabrune::order_sync::Json;
using tabrune::order_sync::StoredOrderContext;
using tabrune::order_sync::buildStoredOrderJson;

// Fills a fresh SQLite file with one order of kLines lines, then times two ways of getting its
// upload text. The rows go in through the same connection that buildStoredOrderJson later reads.
// The measured side queries, assembles and dumps on each call, while the baseline only dumps a
// document built once beforehand, so the gap between the two is the cost of reading and
// assembling.
constexpr int kLines = 100;

void fill(SqliteConnection& c)
{
    // Generic, so it takes whatever result type an insert returns. A failed insert ends the
    // process, because a half-filled order would otherwise be timed as if it were whole.
    auto check = [](const auto& r) {
        if (!r)
            qFatal("%s", qPrintable(r.error().message));
    };
    check(c.insert(QStringLiteral("currencyTable"),
                   DbValues({{"uuid", "cur"}, {"unitSubdivision", qint64(100)}, {"currencyCode", "NZD"}})));
    check(c.insert(QStringLiteral("customizationTable"), DbValues({{"uuid", "grp"}, {"title", "Extras"}})));
    check(c.insert(QStringLiteral("OrderTable"),
                   DbValues({{"orderId", "order-1"}, {"sno", qint64(7)}, {"orderType", "DineIn"}, {"orderStatus", "Delivered"},
                             {"couponDiscountAmount", 1.0}, {"tipAmount", 2.3}, {"tipPercentage", 15.0},
                             {"createdAt", "1700000000000"}, {"modifiedAt", "1700000000000"}})));
    for (int n = 0; n < kLines; ++n) {
        // Ties the line to its tax and customization rows, which repeat it together with itemId n
        // + 1. For n = 9 that gives itemId 10, item-9, quantity 1, price 4.59 and deleteFlag
        // "true"; ten of the 100 lines carry that flag.
        const QString local = QStringLiteral("line-%1").arg(n);
        check(c.insert(QStringLiteral("OrderItemTable"),
                       DbValues({{"itemId", qint64(n + 1)}, {"localItemId", local}, {"orderId", "order-1"},
                                 {"itemUuid", QStringLiteral("item-%1").arg(n % 17)}, {"itemTitle", "Soup of the day"},
                                 {"quantity", qint64(1 + n % 3)}, {"itemPrice", 4.5 + n / 100.0}, {"itemTotalPrice", "5.18"},
                                 {"deleteFlag", n % 10 == 9 ? "true" : "false"}, {"punchAt", "1700000000100"},
                                 {"createdAt", "1700000000000"}, {"modifiedAt", "1700000000000"},
                                 {"removeItemIngredientList", "[\"Onion\"]"}})));
        check(c.insert(QStringLiteral("ItemTaxTable"),
                       DbValues({{"itemId", qint64(n + 1)}, {"localItemId", local}, {"taxUuid", "gst"}, {"taxTitle", "GST"},
                                 {"taxPercentage", 15.0}, {"taxAmount", 0.68}, {"taxDiscountAmount", 0.0}})));
        check(c.insert(QStringLiteral("ItemCustomizationTable"),
                       DbValues({{"itemId", qint64(n + 1)}, {"localItemId", local},
                                 {"optionItems", R"([{"customizationUuid":"grp","title":"Extra cheese","price":1.5,"active":1}])"}})));
    }
}

void BM_UploadJsonFromStoredRows(benchmark::State& state)
{
    // Declared before the connection, so it is destroyed after it: the directory is removed only
    // once c is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    {
        DatabaseHelper helper(path);  // builds the schema
        if (!QCoro::waitFor(helper.database()))
            qFatal("open failed");
    }
    auto opened = SqliteConnection::open(path);
    if (!opened)
        qFatal("%s", qPrintable(opened.error().message));
    SqliteConnection c = std::move(*opened);
    fill(c);
    const StoredOrderContext context;
    const QString id = QStringLiteral("order-1");
    // The first star unwraps the result and the second the document inside it, so both rely on
    // fill() having stored order-1.
    const Json document = **buildStoredOrderJson(c, id, context);
    againstBaseline(
        state, [&] { benchmark::DoNotOptimize(buildStoredOrderJson(c, id, context).value()->dump()); },
        [&] { benchmark::DoNotOptimize(document.dump()); });
}
BENCHMARK(BM_UploadJsonFromStoredRows)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

}  // namespace
