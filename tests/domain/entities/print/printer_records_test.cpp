// Printer health, configured printers and the print-history value types.
#include "domain/entities/print/print_history.h"
#include "domain/entities/print/printer_health.h"
#include "domain/entities/print/printer_model.h"

#include <gtest/gtest.h>

namespace printer_records_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::print;

namespace {

// Builds a failing printer's record. A null code leaves the error code empty, and probed set to
// false leaves out the time of the last check; online keeps its default.
PrinterHealth offline(const char* code, qint64 fails, bool probed = true)
{
    PrinterHealth h;
    h.printerId = QStringLiteral("P1");
    h.lastCheckedAt = probed ? Whole(1000) : Whole();
    h.lastErrorCode = code ? Text(QLatin1String(code)) : Text();
    h.consecutiveFailureCount = fails;
    h.updatedAt = 5;
    return h;
}

}  // namespace

TEST(PrinterHealthRecord, RowReadingAndWriting)
{
    // Half of the ten columns are given, so this also shows that absent ones are accepted. The
    // failure count is present but null and reads as 0.
    const DbRow row({{QStringLiteral("PrinterId"), QStringLiteral("P1")},
                     {QStringLiteral("Online"), qint64(1)},
                     {QStringLiteral("LastSeen"), qint64(10)},
                     {QStringLiteral("ConsecutiveFailureCount"), DbValue()},
                     {QStringLiteral("UpdatedAt"), qint64(20)}});
    const auto h = PrinterHealth::fromMap(row);
    EXPECT_TRUE(h.online);
    EXPECT_EQ(h.consecutiveFailureCount, 0);
    // Writing fills in all ten columns, and reading that fuller row must give an equal record.
    EXPECT_EQ(PrinterHealth::fromMap(h.toMap()), h);
    EXPECT_EQ(h.toMap().size(), 10);

    DbRow noUpdate = row;
    noUpdate.set(QStringLiteral("UpdatedAt"), DbValue());
    // The update time has no fallback, unlike the failure count; null is refused.
    EXPECT_THROW(PrinterHealth::fromMap(noUpdate), RecordTypeError);
    DbRow textOnline = row;
    textOnline.set(QStringLiteral("Online"), QStringLiteral("1"));
    // The text "1" is not taken as a number here, whereas the default flag of a configured printer
    // below reads it as false.
    EXPECT_THROW(PrinterHealth::fromMap(textOnline), RecordTypeError);
    // A row without a printer id can't be tied to a printer and is refused.
    EXPECT_THROW(PrinterHealth::fromMap(DbRow({{QStringLiteral("UpdatedAt"), qint64(1)}})), RecordTypeError);
}

TEST(PrinterHealthRecord, StateEqualityAndBusyGuess)
{
    auto a = offline("E_CONNECT_REFUSED", 1);
    auto b = a;
    b.updatedAt = 6;
    // sameStateAs ignores the update time, while plain equality includes it. A caller can thus
    // tell a real change from a mere repeat check.
    EXPECT_TRUE(a.sameStateAs(b));
    EXPECT_NE(a, b);

    // A refused connection on the first failure of a checked printer suggests it is busy. The
    // lines below change one condition each: a second failure, another error code, no code, and no
    // check time all give false.
    EXPECT_TRUE(offline("E_CONNECT_REFUSED", 1).likelyBusy());
    EXPECT_FALSE(offline("E_CONNECT_REFUSED", 2).likelyBusy());
    EXPECT_FALSE(offline("E_HOST_UNREACHABLE", 1).likelyBusy());
    EXPECT_FALSE(offline("E_CONNECT_TIMEOUT", 1).likelyBusy());
    EXPECT_FALSE(offline(nullptr, 1).likelyBusy());
    EXPECT_FALSE(offline("E_CONNECT_REFUSED", 1, false).likelyBusy());

    PrinterHealth online;
    online.printerId = QStringLiteral("P1");
    online.online = true;
    EXPECT_EQ(online.toString(), QStringLiteral("PrinterHealth(P1, ONLINE, fails=0)"));
    // The error code is added at the end when there is one; the online record above has none and
    // ends after the count.
    EXPECT_EQ(offline("E_CONNECT_TIMEOUT", 3).toString(), QStringLiteral("PrinterHealth(P1, OFFLINE, fails=3, E_CONNECT_TIMEOUT)"));
}

TEST(ConfiguredPrinter, JsonAndRows)
{
    // The address is held as JSON, so a list of two is kept as it came instead of being forced
    // into one text.
    const auto p = PrinterModel::fromJson(Json::parse(R"({"id":"P","defaultPrinter":true,"ipAddress":["a","b"]})"));
    EXPECT_EQ(p.defaultPrinter, true);
    EXPECT_EQ(p, PrinterModel::fromJson(Json::parse(R"({"id":"P","defaultPrinter":true,"ipAddress":["a","b"]})")));
    // JSON has real booleans, so a 1 is refused here, although database rows use that number for
    // true.
    EXPECT_THROW(PrinterModel::fromJson(Json::parse(R"({"defaultPrinter":1})")), RecordTypeError);
    EXPECT_TRUE(p.toString().startsWith(QLatin1String("PrinterModel(id: P")));

    struct Case {
        DbValue value;
        bool isDefault;
    };
    // Rows are read more leniently than JSON: the integer 1 is true, while 0, the text "1" and
    // null all give false without an error.
    for (const Case& c : {Case{qint64(1), true}, Case{qint64(0), false}, Case{QStringLiteral("1"), false}, Case{DbValue(), false}}) {
        const DbRow row({{QStringLiteral("id"), QStringLiteral("P")}, {QStringLiteral("defaultPrinter"), c.value},
                         {QStringLiteral("ipAddress"), QStringLiteral("127.0.0.1")}});
        EXPECT_EQ(PrinterModel::fromMap(row).defaultPrinter, c.isDefault);
        // The column's text becomes a JSON string, so a row and a JSON source yield the same type
        // of address.
        EXPECT_EQ(PrinterModel::fromMap(row).ipAddress, Json("127.0.0.1"));
    }
    EXPECT_THROW(PrinterModel::fromMap(DbRow({{QStringLiteral("name"), qint64(5)}})), RecordTypeError);
}

TEST(PrintHistoryValues, TextForms)
{
    // The rate counts finished jobs only: 7 / (7 + 1) is 87.5%. Dividing by the total of 10 would
    // give 70%.
    EXPECT_EQ((PrinterStats{10, 7, 1, {}}).toString(), QStringLiteral("PrinterStats(total=10, ok=7, failed=1, rate=87.5%)"));
    // With nothing finished the divisor would be 0, so a dash stands in for the rate.
    EXPECT_EQ(PrinterStats::empty().toString(), QStringLiteral("PrinterStats(total=0, ok=0, failed=0, rate=—%)"));
    EXPECT_EQ(PrintHistoryFilter().toString(), QStringLiteral("PrintHistoryFilter(all, null, null, \"null\", null..null)"));
    PrintHistoryFilter f;
    f.statusGroup = HistoryStatusGroup::failed;
    f.printKind = HistoryPrintKind::historyBot;
    // Outer blanks are trimmed, and a text of blanks alone becomes no search at all, as checked
    // below.
    f.search = PrintHistoryFilter::normalisedSearch(QStringLiteral("  soup "));
    f.from = 1;
    EXPECT_EQ(f.toString(), QStringLiteral("PrintHistoryFilter(failed, historyBot, null, \"soup\", 1..null)"));
    EXPECT_FALSE(PrintHistoryFilter::normalisedSearch(QStringLiteral("   ")).has_value());
    EXPECT_EQ(enumText(HistoryPrintKind::kot), QStringLiteral("HistoryPrintKind.kot"));
    EXPECT_EQ((PrintHistoryCursor{5, QStringLiteral("J")}).toString(), QStringLiteral("PrintHistoryCursor(5, J)"));
    // The printer's name is optional; a row without it gives an empty value.
    EXPECT_EQ(HistoryPrinter::fromMap(DbRow({{QStringLiteral("pid"), QStringLiteral("P")}})),
              (HistoryPrinter{QStringLiteral("P"), std::nullopt}));
}

TEST(PrintHistoryValues, FailureEntries)
{
    const DbRow row({{QStringLiteral("JobId"), QStringLiteral("J")}, {QStringLiteral("CompletedAt"), qint64(9)},
                     {QStringLiteral("FailureReason"), QStringLiteral("NO_IP")}, {QStringLiteral("PrintType"), QStringLiteral("BOT")}});
    const auto e = PrintFailureEntry::fromMap(row);
    EXPECT_EQ(e.printType, PrintType::bot);
    EXPECT_EQ(e.toString(), QStringLiteral("PrintFailureEntry(J, NO_IP)"));
    DbRow bad = row;
    bad.set(QStringLiteral("FailureReason"), QStringLiteral("BURNT"));
    EXPECT_THROW(PrintFailureEntry::fromMap(bad), RecordArgumentError);
    // Starts again from the good row, so the unknown reason set before can't cause the error
    // expected next.
    bad = row;
    bad.set(QStringLiteral("CompletedAt"), DbValue());
    EXPECT_THROW(PrintFailureEntry::fromMap(bad), RecordTypeError);
}

}  // namespace printer_records_test
