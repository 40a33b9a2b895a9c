// What storing a downloaded menu costs through the writer the down-sync uses (reading the menu
// into the menu tables' rows: each item's tax, option and price texts; then replacing the tables
// in one transaction) against writing the same item rows with plain prepared SQLite inserts in
// one transaction. Both on the database worker, both to a new file with the real schema, WAL with
// synchronous=FULL.
#include "data/repositories/db_jobs.h"
#include "data/repositories/menu_repository.h"
#include "features/store_data_sync/menu_storage.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace tabrune;
using namespace tabrune::records::menu;
using records::Json;

constexpr int kItems = 2000;
constexpr int kGroups = 60;
constexpr int kTaxes = 6;

template <class T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

struct Menu {
    std::vector<ItemDetail> items;
    std::vector<TaxDetail> taxes;
    std::vector<ItemCustomizationDetail> groups;
};

// 2,000 items, each with three taxes, three option groups of four options and prices per
// service type; every fifth item has two variations.
const Menu& menu()
{
    // Built once and shared by the three benchmarks, so they all start from the same items, taxes
    // and groups.
    static const Menu m = [] {
        Menu out;
        for (int t = 0; t < kTaxes; ++t)
            out.taxes.push_back(TaxDetail::fromJson({{"uuid", "tax-" + std::to_string(t)},
                                                     {"taxTitle", "Tax " + std::to_string(t)},
                                                     {"taxDescription", "Goods and services"},
                                                     {"taxPercentage", 2.5 * (t + 1)}}));
        for (int g = 0; g < kGroups; ++g) {
            // Each group gets four options priced 0, 0.5, 1 and 1.5.
            Json options = Json::array();
            for (int o = 0; o < 4; ++o)
                options.push_back({{"sequenceNumber", o}, {"title", "Option " + std::to_string(o)},
                                   {"price", 0.5 * o}, {"active", true}, {"iconUrl", nullptr}});
            out.groups.push_back(ItemCustomizationDetail::fromJson(
                {{"uuid", "grp-" + std::to_string(g)}, {"title", "Group " + std::to_string(g)},
                 {"description", "Choose"}, {"sortOrder", g}, {"customizationType", "MULTIPLE"},
                 {"customizationOptions", options}, {"minimumSelection", 0}, {"maximumSelection", 2}}));
        }
        for (int n = 0; n < kItems; ++n) {
            // The references wrap round with the remainder, so each names a tax or group built
            // above. Item 50 gets tax-2, tax-3 and tax-4, and grp-50, grp-57 and grp-9. The
            // offsets are smaller than the counts, so an item's three taxes differ, and so do its
            // three groups.
            const std::string id = "item-" + std::to_string(n);
            Json j = {{"uuid", id},
                      {"title", "Menu item " + std::to_string(n)},
                      {"description", "A dish from the kitchen with a description of usual length."},
                      {"itemType", "Recipe"},
                      {"parentCategoryUuid", "cat-" + std::to_string(n % 20)},
                      {"subCategoryUuid", "sub-" + std::to_string(n % 60)},
                      {"availableAllTime", true},
                      {"maximumRetailPrice", 9.5 + n % 13},
                      {"aggregateTaxPercentage", 12.5},
                      {"taxUuids", {"tax-" + std::to_string(n % kTaxes), "tax-" + std::to_string((n + 1) % kTaxes),
                                    "tax-" + std::to_string((n + 2) % kTaxes)}},
                      {"itemCustomizationUuids", {"grp-" + std::to_string(n % kGroups),
                                                  "grp-" + std::to_string((n + 7) % kGroups),
                                                  "grp-" + std::to_string((n + 19) % kGroups)}},
                      {"availabilityPrices", {{"DineIn", 10.5}, {"TakeAway", 9.5}, {"HomeDelivery", 11}}},
                      {"aggregatorAvailabilityPrices", {{"Swiggy", 12}, {"Zomato", 12.5}}},
                      {"printerIds", {"printer-1", "printer-2"}},
                      {"dietaryTags", {"gluten free"}},
                      {"vegNonVeg", "Veg"},
                      {"dishPreparationTime", 12},
                      {"courseUuid", "course-1"}};
            // Applies to 400 of the 2,000 items (0, 5, 10 up to 1995). The variations name option
            // groups of their own, besides the three of the item.
            if (n % 5 == 0)
                j["itemVariationRefList"] = {{{"sequenceNumber", 1}, {"title", "Regular"}, {"price", 9.5},
                                              {"itemCustomizationUuids", {"grp-1"}}},
                                             {{"sequenceNumber", 2}, {"title", "Large"}, {"price", 12.5},
                                              {"itemCustomizationUuids", {"grp-2", "grp-3"}}}};
            out.items.push_back(ItemDetail::fromJson(j));
        }
        return out;
    }();
    return m;
}

struct OpenDatabase {
    // The order matters on destruction, which runs upwards: first the handle, then the helper, and
    // the folder last.
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;
    Database db;

    OpenDatabase() : helper(std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("bench.db"))))
    {
        auto opened = await(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
        // Kept for the raw inserts, which run their job on this handle directly and manage the
        // transaction themselves instead of going through runTransaction().
        db = *opened;
    }
};

// The menu step of the down-sync: the download read into rows, then written in one transaction.
bool storeMenu(DatabaseHelper& helper, const Menu& m)
{
    records::menu::MenuDetails details;
    details.itemDetails = records::List<ItemDetail>(m.items);
    details.taxDetails = records::List<TaxDetail>(m.taxes);
    details.itemCustomizationDetails = records::List<ItemCustomizationDetail>(m.groups);
    // Reading the download into rows happens here, before the transaction starts, and counts
    // towards the time of a measured call.
    auto tables = sync::readMenuTables(details, Json());
    // A failed read, or one that yields other than 2,000 items, counts as a failure, so a menu
    // that lost items cannot pass as a fast write.
    if (!tables || tables->items.size() != static_cast<size_t>(kItems))
        return false;
    // The rows are moved into the job, which then owns them while it runs on the database worker.
    // The lambda is not mutable, so the writer sees them as const.
    auto job = [rows = std::move(tables).value()](SqliteConnection& c) -> DbStatus { return sync::writeMenuTables(c, rows); };
    return await(data::runTransaction(helper, std::move(job))).ok();
}

void BM_MenuWriter2000Items(benchmark::State& state)
{
    const Menu& m = menu();
    for (auto _ : state) {
        state.PauseTiming();
        OpenDatabase open;
        state.ResumeTiming();
        if (!storeMenu(*open.helper, m))
            state.SkipWithError("the menu was not stored");
    }
}
// Real time is needed because the write happens on the database worker, outside the calling
// thread's CPU time.
BENCHMARK(BM_MenuWriter2000Items)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same download a second time: the stored menu is replaced.
void BM_MenuWriter2000ItemsAgain(benchmark::State& state)
{
    const Menu& m = menu();
    for (auto _ : state) {
        // The first store falls in the pause too. It fills the tables, so the timed call has a
        // full menu to replace instead of empty tables.
        state.PauseTiming();
        OpenDatabase open;
        (void)storeMenu(*open.helper, m);
        state.ResumeTiming();
        if (!storeMenu(*open.helper, m))
            state.SkipWithError("the menu was not stored again");
    }
}
BENCHMARK(BM_MenuWriter2000ItemsAgain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The item rows the writer writes, built beforehand, inserted with one prepared statement.
void BM_RawInserts2000Items(benchmark::State& state)
{
    const Menu& m = menu();
    const auto groups = data::MenuRepository::indexGroups(m.groups);
    // The rows are built before the loop, so this benchmark times no conversion, while storeMenu()
    // has its reading timed along with the write.
    std::vector<DbValues> rows;
    for (const ItemDetail& item : m.items)
        rows.push_back(data::MenuRepository::itemRow(item, m.taxes, groups));
    // The first row's columns stand for all rows. Cells are bound by position, so every row must
    // have the same columns in the same order, and there must be at least one row.
    QStringList names = rows.front().columns();
    QStringList marks;
    // One placeholder for each column: three columns would give "?, ?, ?".
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    const QByteArray sql = QStringLiteral("INSERT INTO itemTable (%1) VALUES (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                               .toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        OpenDatabase open;
        state.ResumeTiming();
        auto job = [&](SqliteConnection& c) -> int {
            sqlite3* db = c.handle();
            // One transaction round all the inserts means one commit to sync to disk; without it
            // each of the 2,000 inserts would commit on its own. IMMEDIATE takes the write lock
            // now rather than at the first insert.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt* stmt = nullptr;
            int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
            for (const DbValues& row : rows) {
                // Stops after a failed prepare, when there is no statement to bind to, and after
                // the first row that fails.
                if (rc != SQLITE_OK)
                    break;
                // SQLite numbers parameters from 1. The index moves on for null cells as well,
                // which keeps values and columns in step.
                int i = 1;
                for (const auto& cell : row.cells()) {
                    const DbValue& v = cell.second;
                    // Tries integer, real and text in turn and binds null when none is present.
                    // The test is for presence, so a stored 0 is bound as 0.
                    if (auto w = v.integer())
                        sqlite3_bind_int64(stmt, i, *w);
                    else if (auto r = v.real())
                        sqlite3_bind_double(stmt, i, *r);
                    else if (auto t = v.text()) {
                        const QByteArray utf8 = t->toUtf8();
                        // SQLITE_TRANSIENT makes SQLite copy the text at once. The buffer dies at
                        // the end of this branch, before the statement is stepped.
                        sqlite3_bind_text(stmt, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
                    } else
                        sqlite3_bind_null(stmt, i);
                    ++i;
                }
                // A finished insert returns SQLITE_DONE, not SQLITE_OK; mapping it lets rc mean
                // the same here as after the prepare.
                rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
                // Makes the statement ready for the next row. Old bindings survive a reset, but
                // the next row binds every parameter again.
                sqlite3_reset(stmt);
            }
            sqlite3_finalize(stmt);
            // One failed row undoes them all, so the table holds either the full set or nothing
            // from this job.
            sqlite3_exec(db, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
            return rc;
        };
        // The job refers to the rows and the SQL text without owning them, which works because
        // await() returns only after it has finished.
        const int rc = await(open.db.run(job));
        if (rc != SQLITE_OK)
            state.SkipWithError("raw inserts failed");
    }
}
BENCHMARK(BM_RawInserts2000Items)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
