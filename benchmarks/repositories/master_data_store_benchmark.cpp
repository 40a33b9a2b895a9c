// What replacing the customer list costs in the data sync's one transaction: 2,000 downloaded
// customers (and their 2,000 addresses) over a till that already holds the previous 2,000, 200
// customers not yet sent and 2,000 orders whose customers move to the back office's uuids.
// On the database worker, to a new file with the real schema, WAL with synchronous=FULL.
#include "data/repositories/db_jobs.h"
#include "data/repositories/master_data_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tabrune;
using records::Json;
using records::customer::AddressModel;
using records::customer::CustomerModel;

constexpr int kCustomers = 2000;
constexpr int kPending = 200;

template <class T>
T await(QCoro::Task<T>&& task)
{
    // Blocks the calling thread in an event loop until the task is done, so whatever a job
    // captures by reference from its caller stays alive while the job runs.
    return QCoro::waitFor(std::move(task));
}

const std::vector<CustomerModel>& customers()
{
    // Built on the first call and kept for the whole run. The benchmarks fetch the list before
    // their loops, so building it is not timed.
    static const std::vector<CustomerModel> list = [] {
        std::vector<CustomerModel> out;
        // Customer n has the id that fillPrevious() stores but another uuid: customer 7 arrives as
        // srv-7 with bo-7, while the till holds srv-7 under local-7. With equal uuids there would
        // be nothing to move.
        for (int n = 0; n < kCustomers; ++n)
            out.push_back(CustomerModel::fromJson({{"id", "srv-" + std::to_string(n)},
                                                   {"uuid", "bo-" + std::to_string(n)},
                                                   {"createdAtTimeStamp", 1700000000000 + n},
                                                   {"firstName", "First" + std::to_string(n)},
                                                   {"lastName", "Last"},
                                                   {"isdCode", "+44"},
                                                   {"mobile", std::to_string(7700000000 + n)},
                                                   {"email", "guest" + std::to_string(n) + "@example.org"}}));
        return out;
    }();
    return list;
}

const std::vector<AddressModel>& addresses()
{
    static const std::vector<AddressModel> list = [] {
        std::vector<AddressModel> out;
        // Address n names its customer by the downloaded uuid, so addr-7 belongs to bo-7 and not
        // to local-7.
        for (int n = 0; n < kCustomers; ++n)
            out.push_back(AddressModel::fromJson({{"id", "addr-" + std::to_string(n)},
                                                  {"uuid", "a-" + std::to_string(n)},
                                                  {"userCustomerUuid", "bo-" + std::to_string(n)},
                                                  {"cityTitle", "Leeds"},
                                                  {"latitude", 53.8},
                                                  {"longitude", -1.55},
                                                  {"addressLine1", std::to_string(n) + " High Street"},
                                                  {"pinCode", "LS1 4AP"},
                                                  {"addressType", "Home"}}));
        return out;
    }();
    return list;
}

struct OpenDatabase {
    // Declared before the helper and so destroyed after it: the helper is gone before the folder
    // holding its file is removed.
    QTemporaryDir dir;
    std::unique_ptr<DatabaseHelper> helper;

    OpenDatabase() : helper(std::make_unique<DatabaseHelper>(dir.filePath(QStringLiteral("bench.db"))))
    {
        auto opened = await(helper->database());
        if (!opened)
            qFatal("%s", qPrintable(opened.error().message));
    }

    // The previous sync's customers under local uuids, the customers not yet sent, and one
    // order per customer.
    void fillPrevious()
    {
        auto job = [](SqliteConnection& c) -> DbStatus {
            // Makes 2,200 customers and as many orders. Rows 0 to 1999 are the synced ones and
            // 2000 to 2199 the pending ones, so row 2000 gets an empty customerId, the uuid
            // local-2000 and the order o-2000.
            for (int n = 0; n < kCustomers + kPending; ++n) {
                const bool pending = n >= kCustomers;
                const QString uuid = QStringLiteral("local-%1").arg(n);
                DbValues row({{QStringLiteral("customerId"), pending ? QString() : QStringLiteral("srv-%1").arg(n)},
                              {QStringLiteral("customerUUId"), uuid},
                              {QStringLiteral("isdCode"), QStringLiteral("+44")},
                              {QStringLiteral("mobile"), QString::number(7700000000LL + n)}});
                if (auto done = c.insert(QStringLiteral("CustomerDetails"), row); !done)
                    return done.error();
                if (auto done = c.insert(QStringLiteral("OrderTable"),
                                         DbValues({{QStringLiteral("orderId"), QStringLiteral("o-%1").arg(n)},
                                                   {QStringLiteral("customerUuid"), uuid}}));
                    !done)
                    return done.error();
            }
            return DbStatus::success();
        };
        const DbStatus filled = await(data::runTransaction(*helper, job));
        if (!filled.ok())
            qFatal("%s", qPrintable(filled.error().message));
    }
};

void BM_CustomerWriter2000InOneTransaction(benchmark::State& state)
{
    const auto& list = customers();
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a new database: after one run the customers already carry their bo-
        // uuids, and a second run over the same file would not be the same work.
        OpenDatabase open;
        open.fillPrevious();
        state.ResumeTiming();
        auto job = [&list](SqliteConnection& c) -> DbResult<data::StoreOutcome> {
            return data::MenuLocalStore::storeCustomerInLocalDB(c, list);
        };
        auto stored = await(data::runTransaction(*open.helper, job));
        // Both counts must be 2,000: each downloaded customer written and each moved to its new
        // uuid. A run that did less is reported as an error rather than as a good time.
        if (!stored || stored->written != kCustomers || stored->remapped != kCustomers)
            state.SkipWithError("the customers were not stored");
    }
}
// The transaction runs on the database worker, so the calling thread's CPU time would miss it;
// real time includes the wait. The fixed count builds ten databases, however long a run takes.
BENCHMARK(BM_CustomerWriter2000InOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Customers and their addresses together, as the data sync writes them.
void BM_CustomerAndAddressWriters2000InOneTransaction(benchmark::State& state)
{
    const auto& people = customers();
    const auto& places = addresses();
    for (auto _ : state) {
        state.PauseTiming();
        OpenDatabase open;
        open.fillPrevious();
        state.ResumeTiming();
        auto job = [&](SqliteConnection& c) -> DbStatus {
            // Customers go first, since the addresses name the bo- uuids this step brings in. Its
            // outcome counts are dropped here; an error ends the job before any address is
            // written.
            if (auto r = data::MenuLocalStore::storeCustomerInLocalDB(c, people); !r)
                return r.error();
            return data::MenuLocalStore::storeCustomerAddressInLocalDB(c, places);
        };
        const DbStatus stored = await(data::runTransaction(*open.helper, job));
        if (!stored.ok())
            state.SkipWithError("the customers were not stored");
    }
}
BENCHMARK(BM_CustomerAndAddressWriters2000InOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
