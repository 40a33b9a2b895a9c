#include "features/print_queue/print_job_effects.h"

#include "core/database/schema/columns.h"
#include "core/network/network_fixture.h"

#include <QTemporaryDir>

namespace print_job_effects_test {

using namespace tabrune;
using namespace tabrune::kitchen;
using namespace tabrune::records::print;
using tabrune::test::BackOfficeStandIn;

// Ends in a slash, so what follows it in a request path is exactly the order id.
constexpr const char* kCountPath = "/pos/v1/restaurant-employee/update-order-bill-print-count/";

class PrintJobEffectsTest : public NetworkFixture {
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        signIn();
        helper = std::make_unique<DatabaseHelper>(dbDir.filePath(QStringLiteral("till.db")));
        ASSERT_TRUE(QCoro::waitFor(helper->database()).ok());
    }
    void TearDown() override
    {
        // The database is closed before the network fixture goes down; dbDir is declared ahead of
        // helper and so outlives it too.
        helper.reset();
        NetworkFixture::TearDown();
    }

    // Stores an order under the till's id and the back office's id. A null serverId stands for an
    // order not uploaded yet.
    void keepOrder(const QString& localId, const QString& serverId)
    {
        namespace ot = db::OrderTable;
        const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                .arg(QLatin1String(ot::table), QLatin1String(ot::orderId), QLatin1String(ot::orderId1));
        ASSERT_TRUE(QCoro::waitFor(helper->execute(sql, {localId, serverId})).ok());
    }
    // Gives -1 when the order has no row, which keeps "not stored here" apart from a stored order
    // with a null or zero count.
    qint64 localCount(const QString& localId)
    {
        namespace ot = db::OrderTable;
        auto rows = QCoro::waitFor(helper->rawQuery(QStringLiteral("SELECT IFNULL(%1, 0) FROM %2 WHERE %3 = ?")
                                                        .arg(QLatin1String(ot::orderBillPrintCount), QLatin1String(ot::table),
                                                             QLatin1String(ot::orderId)),
                                                    {localId}));
        return rows.ok() && !rows->empty() ? rows->front().cells().front().second.toInt() : -1;
    }
    static PrintJob printed(PrintType type, const QString& orderId)
    {
        PrintJob::NewJob n;
        n.jobId = QStringLiteral("job-") + orderId;
        n.printType = type;
        n.orderId = orderId;
        return PrintJob::create(n);
    }
    QStringList countedAtBackOffice()
    {
        QStringList ids;
        for (const auto& r : backOffice.server().requests())
            if (r.method == "PUT" && r.path.startsWith(kCountPath))
                ids << QString::fromUtf8(r.path.mid(int(qstrlen(kCountPath))));
        return ids;
    }

    QTemporaryDir dbDir;
    std::unique_ptr<DatabaseHelper> helper;
};

TEST_F(PrintJobEffectsTest, APrintedBillCountsHereAndAtTheBackOfficeByTheIdItKnows)
{
    // Answers requests without a handler with a success envelope, so the count update does not
    // fail for want of a route.
    backOffice.server().handleUnmatched([](const test::RecordedRequest&) {
        return std::optional(BackOfficeStandIn::envelope(nullptr));
    });
    keepOrder(QStringLiteral("local-1"), QStringLiteral("BO-1001"));
    keepOrder(QStringLiteral("local-2"), QString());
    struct Case {
        PrintType type;
        const char* orderId;
        qint64 localAfter;
        // The whole list so far, not this case's share: the kitchen ticket repeats the previous
        // list to show that nothing was added.
        QStringList counted;
    };
    const Case cases[] = {
        // the back office knows the order by its own id
        {PrintType::bot, "local-1", 1, {QStringLiteral("BO-1001")}},
        // an order not yet uploaded is named by the till's id
        {PrintType::bot, "local-2", 1, {QStringLiteral("BO-1001"), QStringLiteral("local-2")}},
        // a kitchen ticket counts nothing
        {PrintType::kot, "local-1", 1, {QStringLiteral("BO-1001"), QStringLiteral("local-2")}},
        // an order the till does not keep counts nothing here, and the back office hears of it
        // under the till's id
        {PrintType::bot, "gone", -1, {QStringLiteral("BO-1001"), QStringLiteral("local-2"), QStringLiteral("gone")}},
    };
    PrintJobEffects effects(*helper);
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.orderId);
        QCoro::waitFor(effects.onPrinted(printed(c.type, id)));
        test::waitUntil([&] { return countedAtBackOffice().size() >= c.counted.size(); }, 3000);
        // The first wait ends as soon as enough ids arrived, at once for the kitchen ticket.
        // Waiting for running attempts as well lets a surplus request show up before the lists are
        // compared.
        test::waitUntil([] { return AttemptLoop::running() == 0; }, 3000);
        EXPECT_EQ(localCount(id), c.localAfter) << c.orderId;
        EXPECT_EQ(countedAtBackOffice(), c.counted) << c.orderId;
    }
}

}  // namespace print_job_effects_test
