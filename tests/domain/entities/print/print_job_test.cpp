// Print jobs: builders, the 48-column row and its reader, enums and value operations.
#include "domain/entities/print/print_job.h"

#include <gtest/gtest.h>

namespace print_job_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::print;

namespace {

MicroDateTime at(qint64 micros) { return MicroDateTime::utc(micros); }

// A filled-in kitchen job that tests change one field at a time. Fields left out here, such as the
// remarks and the parent job, are expected as null further down.
PrintJob::NewJob kotJob(PrintJobStatus status = PrintJobStatus::queued)
{
    PrintJob::NewJob n;
    n.action = PrintAction::cartPlaceOrder;
    n.appVersion = QStringLiteral("4.0.9+75");
    n.createdBy = QStringLiteral("E1");
    n.employeeName = QStringLiteral("Ana B");
    n.deviceId = QStringLiteral("D1");
    n.deviceName = QStringLiteral("Till 1");
    n.encoderName = QStringLiteral("KotEncoder");
    n.jobId = QStringLiteral("0d1f6c1e-2f5b-4b43-9a4e-1c2d3e4f5a6b");
    // The last three digits, 456 microseconds, are finer than a row can store; the round-trip test
    // depends on them being lost.
    n.now = at(1700000000123456);
    n.orderId = QStringLiteral("L1");
    n.payload = QByteArray(1024, '\x1b');
    n.posId = QStringLiteral("POS1");
    n.posOrderId = QStringLiteral("#12");
    n.printType = PrintType::kot;
    n.printedLines = List<QString>({QStringLiteral("2 x Soup")});
    n.printerId = QStringLiteral("P1");
    n.printerIp = QStringLiteral("127.0.0.1");
    n.printerName = QStringLiteral("Kitchen");
    n.printerPort = 9100;
    n.printerType = PrinterType::kitchen;
    n.restaurantId = QStringLiteral("R1");
    n.status = status;
    n.itemIds = List<QString>({QStringLiteral("11"), QStringLiteral("12")});
    n.itemKeys = List<KotItemKey>({KotItemKey{QStringLiteral("u1"), 1000}, KotItemKey{QStringLiteral("u2"), 2000}});
    n.kotId = QStringLiteral("1700000000000");
    return n;
}

}  // namespace

// The builder takes its time from n.now rather than from a clock, so created, updated and
// completed times can be compared for exact equality.
TEST(PrintJobBuilders, CompletionTimeOnlyForFinalStates)
{
    const auto queued = PrintJob::create(kotJob());
    EXPECT_FALSE(queued.completedAt.has_value());
    EXPECT_EQ(queued.copiesPrinted, 0);
    EXPECT_EQ(queued.syncStatus, SyncStatus::pending);
    EXPECT_EQ(queued.createdAt, queued.updatedAt);
    // Skipped and printed jobs are already finished when they are created, so their completion
    // time equals their creation time.
    for (auto s : {PrintJobStatus::skipped, PrintJobStatus::printed}) {
        const auto job = PrintJob::create(kotJob(s));
        ASSERT_TRUE(job.completedAt.has_value());
        EXPECT_EQ(*job.completedAt, job.createdAt);
    }
}

// The input still carries a 1024-byte payload and the queued status. encodeFailure must drop the
// payload with its size, and set the status, reason and error code itself.
TEST(PrintJobBuilders, EncodeFailureRowAndLongTextsAreCut)
{
    auto n = kotJob();
    n.errorMessage = QString(2000, QLatin1Char('e'));
    const DbRow row = PrintJob::encodeFailure(n).toMap();
    EXPECT_TRUE(row.value(QStringLiteral("Payload")).isNull());
    EXPECT_TRUE(row.value(QStringLiteral("PayloadSize")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("Status")).text(), QStringLiteral("FAILED"));
    EXPECT_EQ(row.value(QStringLiteral("FailureReason")).text(), QStringLiteral("ENCODE_FAILED"));
    EXPECT_EQ(row.value(QStringLiteral("ErrorCode")).text(), QStringLiteral("E_ENCODE_FAILED"));
    EXPECT_EQ(row.value(QStringLiteral("PrinterPort")).integer(), 9100);
    EXPECT_EQ(row.value(QStringLiteral("Copies")).integer(), 1);
    EXPECT_EQ(row.value(QStringLiteral("CopiesPrinted")).integer(), 0);
    EXPECT_EQ(row.value(QStringLiteral("ErrorMessage")).text()->size(), kPrintJobTextLimit);
    // A text that was not given stays null instead of turning into an empty string.
    EXPECT_TRUE(row.value(QStringLiteral("Remarks")).isNull());

    auto skipped = kotJob(PrintJobStatus::skipped);
    skipped.failureReason = FailureReason::noPrinter;
    skipped.remarks = QString(600, QLatin1Char('r'));
    // The ordinary builder applies the same limit, here to 600 characters.
    EXPECT_EQ(PrintJob::create(skipped).remarks->size(), kPrintJobTextLimit);
    // A cut never splits a surrogate pair.
    EXPECT_EQ(cutText(QString(511, QLatin1Char('a')) + QString::fromUtf8("😀"))->size(), 511);
}

TEST(PrintJobRow, RoundTripKeepsEveryFieldToTheMillisecond)
{
    auto n = kotJob();
    const auto job = PrintJob::create(n);
    const DbRow row = job.toMap();
    // The column count, the first and last names and the one at index 21 pin the layout, so an
    // added or moved column is noticed here.
    ASSERT_EQ(row.size(), 48);
    EXPECT_EQ(row.columns().front(), QStringLiteral("JobId"));
    EXPECT_EQ(row.columns().back(), QStringLiteral("BackendOrderId"));
    EXPECT_EQ(row.columns().at(21), QStringLiteral("PayloadSize"));
    EXPECT_EQ(row.value(QStringLiteral("PayloadSize")).integer(), 1024);
    // 1700000000123456 microseconds divided by 1000 gives 1700000000123; the remaining 456 are
    // dropped.
    EXPECT_EQ(row.value(QStringLiteral("CreatedAt")).integer(), 1700000000123);
    // The text is compared exactly, so the compact form and the order of u before p are part of
    // the stored format.
    EXPECT_EQ(row.value(QStringLiteral("ItemKeys")).text(), QStringLiteral(R"([{"u":"u1","p":1000},{"u":"u2","p":2000}])"));
    EXPECT_EQ(row.value(QStringLiteral("ItemIds")).text(), QStringLiteral(R"(["11","12"])"));
    EXPECT_EQ(row.value(QStringLiteral("ActionType")).text(), QStringLiteral("CART_PLACE_ORDER"));
    // A connection state that was never set is null, which differs from a stored 0 for false.
    EXPECT_TRUE(row.value(QStringLiteral("SocketConnected")).isNull());

    const auto back = PrintJob::fromMap(row);
    EXPECT_EQ(back.createdAt.millisecondsSinceEpoch(), 1700000000123);
    EXPECT_FALSE(back.createdAt.isUtc());  // comes back as local time
    // Precision is lost only on the first write. 1700000000123 milliseconds read and written again
    // gives the same number, so the rows match although the jobs don't.
    EXPECT_EQ(back.toMap(), row);
    EXPECT_EQ(back.payload, job.payload);
    EXPECT_EQ(back.itemKeys, job.itemKeys);
    EXPECT_EQ(back.actionType, PrintAction::cartPlaceOrder);
    EXPECT_NE(back, job);  // sub-millisecond part and zone differ

    // An empty list is "[]", a missing one null.
    n.itemIds = List<QString>();
    n.itemKeys.reset();
    const DbRow row2 = PrintJob::create(n).toMap();
    EXPECT_EQ(row2.value(QStringLiteral("ItemIds")).text(), QStringLiteral("[]"));
    EXPECT_TRUE(row2.value(QStringLiteral("ItemKeys")).isNull());
    // Reading keeps the difference too: null comes back as no list, not as an empty one.
    EXPECT_FALSE(PrintJob::fromMap(row2).itemKeys.has_value());
}

TEST(PrintJobRow, ReaderChecksKindsAndEnums)
{
    const DbRow good = PrintJob::create(kotJob()).toMap();
    // Copies the good row and replaces one column, so a failure below can only come from that
    // column.
    auto with = [&](const char* column, DbValue v) {
        DbRow r = good;
        r.set(QLatin1String(column), std::move(v));
        return r;
    };
    // Just 1 counts as true; another number such as 2 reads as false and is not refused.
    EXPECT_EQ(PrintJob::fromMap(with("SocketConnected", qint64(2))).socketConnected, false);
    EXPECT_EQ(PrintJob::fromMap(with("SocketConnected", qint64(1))).socketConnected, true);
    EXPECT_FALSE(PrintJob::fromMap(with("ActionType", DbValue())).actionType.has_value());
    EXPECT_EQ(PrintJob::fromMap(with("ActionType", "CASHUP")).actionType, PrintAction::cashUp);
    // A fractional time in the JSON is cut towards zero, so 12.7 becomes 12.
    EXPECT_EQ(PrintJob::fromMap(with("ItemKeys", R"([{"u":"a","p":12.7}])")).itemKeys->at(0).punchAt, 12);
    EXPECT_EQ(PrintJob::fromMap(with("Copies", 2.0)).copies, 2);  // a real is read as its number

    // EXPECT_THROW checks only the type, so the message needs a try block. FAIL catches the case
    // where nothing is thrown.
    try {
        PrintJob::fromMap(with("ActionType", "PRINT_ALL"));
        FAIL() << "no error";
    } catch (const RecordArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown PrintAction: PRINT_ALL"));
    }
    // A text of the right kind but with an unknown word is an argument error. Matching is
    // case-sensitive, so "queued" is refused as well.
    EXPECT_THROW(PrintJob::fromMap(with("Status", "DONE")), RecordArgumentError);
    EXPECT_THROW(PrintJob::fromMap(with("Status", "queued")), RecordArgumentError);
    // A value of the wrong kind is a type error: the text "2" is not converted, although the real
    // 2.0 above is accepted.
    EXPECT_THROW(PrintJob::fromMap(with("Copies", "2")), RecordTypeError);
    EXPECT_THROW(PrintJob::fromMap(with("CreatedAt", DbValue())), RecordTypeError);
    EXPECT_THROW(PrintJob::fromMap(with("UpdatedAt", DbValue())), RecordTypeError);
    // "{}" is valid JSON but not a list, hence a type error; the unfinished "[" on the next line
    // can't be parsed and is a format error.
    EXPECT_THROW(PrintJob::fromMap(with("ItemIds", "{}")), RecordTypeError);
    EXPECT_THROW(PrintJob::fromMap(with("ItemIds", "[")), RecordFormatError);
    // The checks go down into the elements: each must be an object with a text u and a numeric p.
    EXPECT_THROW(PrintJob::fromMap(with("ItemKeys", "[1]")), RecordTypeError);
    EXPECT_THROW(PrintJob::fromMap(with("ItemKeys", R"([{"u":1,"p":1}])")), RecordTypeError);
    EXPECT_THROW(PrintJob::fromMap(with("ItemKeys", R"([{"u":"a","p":"1"}])")), RecordTypeError);
    EXPECT_THROW(PrintJob::fromMap(with("Payload", "text")), RecordTypeError);
    EXPECT_THROW(PrintJob::fromMap(with("JobId", DbValue())), RecordTypeError);

    // The history summary refuses the same rows.
    EXPECT_EQ(PrintJobSummary::fromMap(good).payloadSize, 1024);
    // An unknown printer type must fail here as in the full reader, so the history can't show a
    // row the job reader would reject.
    EXPECT_THROW(PrintJobSummary::fromMap(with("PrinterType", "LASER")), RecordArgumentError);
    EXPECT_THROW(PrintJobSummary::fromMap(with("UpdatedAt", DbValue())), RecordTypeError);
}

TEST(PrintEnums, WireTextsAndTextForms)
{
    // Two enums share the word CASHUP, so a wire text has meaning only together with its column.
    // The enumText form includes the enum's name and avoids this.
    EXPECT_EQ(wireText(PrintType::cashUp), QStringLiteral("CASHUP"));
    EXPECT_EQ(wireText(PrintAction::cashUp), QStringLiteral("CASHUP"));
    EXPECT_EQ(enumText(PrintType::cashUp), QStringLiteral("PrintType.cashUp"));
    EXPECT_EQ(labelText(PrintAction::settlementDuplicateKot), QStringLiteral("Settlement Duplicate KOT"));
    EXPECT_EQ(failureReasonFromWire(QStringLiteral("MAX_RETRY")), FailureReason::maxRetry);
    EXPECT_EQ(syncStatusFromWire(QStringLiteral("SKIPPED")), SyncStatus::skipped);
    try {
        printerTypeFromWire(QStringLiteral("LASER"));
        FAIL();
    } catch (const RecordArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unknown PrinterType: LASER"));
    }
}

TEST(PrintJobValue, EqualityHashAndTextForm)
{
    // The id and time both come from kotJob, so two separate builds are equal and must hash alike.
    const auto a = PrintJob::create(kotJob());
    auto b = PrintJob::create(kotJob());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // The same ids in another order make a different job.
    b.itemIds = List<QString>({QStringLiteral("12"), QStringLiteral("11")});
    EXPECT_NE(a, b);
    b = a;
    // QByteArray shares its data until it is written to, so this append leaves a untouched and
    // gives b 1025 bytes.
    b.payload->append('\x00');
    EXPECT_NE(a, b);

    auto n = kotJob();
    n.payload = QByteArray("\x1b\x40", 2);
    n.status = PrintJobStatus::failed;
    n.failureReason = FailureReason::noIp;
    const QString text = PrintJob::create(n).toString();
    EXPECT_TRUE(text.startsWith(QLatin1String("PrintJob(jobId: 0d1f6c1e-2f5b-4b43-9a4e-1c2d3e4f5a6b, parentJobId: null,")));
    // Bytes are printed as decimal numbers: 0x1b is 27 and 0x40 is 64.
    EXPECT_TRUE(text.contains(QLatin1String("payload: [27, 64]")));
    EXPECT_TRUE(text.contains(QLatin1String("status: PrintJobStatus.failed")));
    EXPECT_TRUE(text.contains(QLatin1String("failureReason: FailureReason.noIp")));
    // The text form keeps all six fraction digits, unlike the row, and marks UTC with a Z.
    EXPECT_TRUE(text.contains(QLatin1String("createdAt: 2023-11-14 22:13:20.123456Z")));
    EXPECT_TRUE(text.contains(QLatin1String("itemKeys: [KotItemKey(u1 @ 1000), KotItemKey(u2 @ 2000)]")));
    EXPECT_TRUE(text.endsWith(QLatin1String("backendOrderId: null)")));
}

TEST(KotItemKeys, ValueAndJson)
{
    const KotItemKey a{QStringLiteral("u"), 1000};
    const KotItemKey b{QStringLiteral("u"), 1001};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (KotItemKey{QStringLiteral("u"), 1000}));
    EXPECT_EQ(a.hash(), (KotItemKey{QStringLiteral("u"), 1000}).hash());
    EXPECT_EQ(a.toString(), QStringLiteral("KotItemKey(u @ 1000)"));
    // The exact dump matters because stored ItemKeys texts are built from these objects.
    EXPECT_EQ(a.toJson().dump(), R"({"u":"u","p":1000})");
    // Cut, not rounded: 5.9 gives 5, as in the row reader.
    EXPECT_EQ(KotItemKey::fromJson(Json::parse(R"({"u":"x","p":5.9})")).punchAt, 5);
}

}  // namespace print_job_test
