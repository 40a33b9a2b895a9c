// The payment transaction log: row reading with fall-backs, the upload, steps and status ranking.
#include "domain/entities/logs/payment_transaction_log.h"

#include <gtest/gtest.h>

#include <limits>

namespace payment_log_test {

using namespace tabrune;
using namespace tabrune::records;
using namespace tabrune::records::logs;

namespace {

// Leaves the repeat data, the texts and the payloads unset, so a test sees just what it adds
// itself.
PaymentLogStep step(PaymentLogEvent ev, qint64 at)
{
    PaymentLogStep s;
    s.operation = PaymentLogOperation::purchase;
    s.event = ev;
    s.at = at;
    return s;
}

// A log with one collapsed step and one plain step. Completion and recovery stay unset, which the
// tests for missing keys rely on.
PaymentTransactionLog sampleLog()
{
    PaymentTransactionLog l;
    l.logId = QStringLiteral("L1");
    l.txnId = QStringLiteral("T1");
    l.gateway = PaymentGateway::windcave;
    l.status = PaymentTxnStatus::approved;
    l.startedAt = 1000;
    l.updatedAt = 1500;
    l.amount = 12.5;
    l.employeeUuid = QStringLiteral("E");
    // The step first seen at 1100 was last seen at 1300 and occurred 3 times; these become "la"
    // and "n" in the upload.
    PaymentLogStep repeated = step(PaymentLogEvent::response, 1100).copyWith(1300, 3);
    repeated.statusText = QStringLiteral("PRESENT CARD");
    PaymentLogStep single = step(PaymentLogEvent::approved, 1400);
    single.responsePayload = QStringLiteral("<Scr/>");
    l.steps = {repeated, single};
    return l;
}

}  // namespace

TEST(PaymentLogUpload, StepsCarrySequenceAndCollapsedRepeats)
{
    const Json out = sampleLog().toJson();
    const Json& steps = out["steps"];
    ASSERT_EQ(steps.size(), 2u);
    // Comparing the dumped text also fixes the order of the keys. "seq" is the place in the list
    // counted from 1, not a field set on the step.
    EXPECT_EQ(steps[0].dump(), R"({"seq":1,"op":"PURCHASE","ev":"RESPONSE","at":1100,"la":1300,"n":3,"st":"PRESENT CARD"})");
    // A step that was not repeated has neither "la" nor "n".
    EXPECT_EQ(steps[1].dump(), R"({"seq":2,"op":"PURCHASE","ev":"APPROVED","at":1400,"rs":"<Scr/>"})");
    // Values that were never set are left out rather than sent as null.
    EXPECT_FALSE(out.contains("completedAtTimeStamp"));
    EXPECT_FALSE(out.contains("durationMs"));
    EXPECT_FALSE(out.contains("backendUpdateStatus"));
    EXPECT_FALSE(out.contains("recoveryStatus"));
    EXPECT_FALSE(out.contains("syncStatus"));
    EXPECT_FALSE(out.contains("lastStatusText"));
    EXPECT_EQ(out["amount"], Json(12.5));
    EXPECT_EQ(out["settlementLinked"], Json(false));
    EXPECT_EQ(out.begin().key(), "logId");

    auto completed = sampleLog();
    completed.completedAt = 1600;
    completed.recoveryStatus = PaymentRecoveryStatus::recovered;
    completed.recoveryAttempts = 2;
    const Json c = completed.toJson();
    EXPECT_EQ(c["completedAtTimeStamp"], Json(1600));
    // The duration is completion minus start, 1600 - 1000 = 600; updatedAt, which is 1500, plays
    // no part.
    EXPECT_EQ(c["durationMs"], Json(600));
    EXPECT_EQ(c["recoveryStatus"], Json("RECOVERED"));
    EXPECT_EQ(c["recoveryAttempts"], Json(2));
}

TEST(PaymentLogUpload, ASpanBetweenDamagedTimesThatDoesNotFitIsLeftOut)
{
    auto damaged = sampleLog();
    // The difference between these two limits does not fit in 64 bits, and signed overflow is
    // undefined in C++, so the span has to be checked rather than simply subtracted.
    damaged.startedAt = std::numeric_limits<qint64>::min();
    damaged.completedAt = std::numeric_limits<qint64>::max();
    const Json out = damaged.toJson();
    // The completion time is still uploaded; just the span derived from it is missing.
    EXPECT_EQ(out["completedAtTimeStamp"], Json(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(out.contains("durationMs"));
}

TEST(PaymentLogRow, RoundTripAndFallbacks)
{
    auto log = sampleLog();
    log.id = 7;
    const DbRow row = log.toMap();
    // The count includes Id, which is set here; a log without an id has no such column at all, as
    // checked below.
    EXPECT_EQ(row.size(), 38);
    EXPECT_EQ(row.value(QStringLiteral("StartedAt")).text(), QStringLiteral("1000"));
    // The number of steps has its own column beside the encoded steps.
    EXPECT_EQ(row.value(QStringLiteral("StepCount")).integer(), 2);
    const auto back = PaymentTransactionLog::fromMap(row);
    EXPECT_EQ(back.toMap(), row);
    EXPECT_EQ(back.steps.size(), 2u);
    // The repeat count survives the trip through the text in the Steps column.
    EXPECT_EQ(back.steps[0].repeatCount, 3);
    EXPECT_FALSE(PaymentTransactionLog().toMap().contains(QStringLiteral("Id")));

    // Each value is unknown, differently cased, of another type, empty or null, to show which
    // columns fall back and which convert.
    const DbRow odd({{QStringLiteral("Status"), QStringLiteral("PAID")},
                     {QStringLiteral("Gateway"), QStringLiteral("windcave")},
                     {QStringLiteral("Operation"), QStringLiteral("SALE")},
                     {QStringLiteral("StartedAt"), QStringLiteral("1700000000000")},
                     {QStringLiteral("UpdatedAt"), DbValue()},
                     {QStringLiteral("RecoveryAttempts"), 2.0},
                     {QStringLiteral("AuthCode"), QString()},
                     {QStringLiteral("Amount"), QStringLiteral("12.5")},
                     {QStringLiteral("SyncStatus"), QStringLiteral("synced")}});
    const auto l = PaymentTransactionLog::fromMap(odd);
    EXPECT_EQ(l.status, PaymentTxnStatus::inProgress);
    // Enum texts are matched with their case, so "windcave" is unknown and falls back to pos;
    // "synced" below likewise falls back to pending.
    EXPECT_EQ(l.gateway, PaymentGateway::pos);
    EXPECT_EQ(l.operation, PaymentLogOperation::purchase);
    EXPECT_EQ(l.startedAt, 1700000000000);
    // A null UpdatedAt takes the value of StartedAt.
    EXPECT_EQ(l.updatedAt, 1700000000000);
    EXPECT_EQ(l.recoveryAttempts, 2);  // a real is read as its number
    EXPECT_FALSE(l.authCode.has_value());
    EXPECT_EQ(l.amount, 12.5);
    EXPECT_EQ(l.syncStatus, PaymentLogSyncStatus::pending);
    // A missing log id is an empty text, not an absent value.
    EXPECT_EQ(l.logId, QString());

    // Id is strict: even the text "7" throws, although the times accept digits as text.
    EXPECT_THROW(PaymentTransactionLog::fromMap(DbRow({{QStringLiteral("Id"), QStringLiteral("7")}})), RecordTypeError);
    EXPECT_THROW(PaymentTransactionLog::fromMap(DbRow({{QStringLiteral("Amount"), QStringLiteral("abc")}})), RecordTypeError);
}

TEST(PaymentLogRow, CorruptStepsAreKeptRaw)
{
    EXPECT_TRUE(PaymentTransactionLog::decodeSteps(Text()).empty());
    // Valid JSON that is not a list gives no steps.
    EXPECT_TRUE(PaymentTransactionLog::decodeSteps(QStringLiteral(R"({"op":"PURCHASE"})")).empty());
    // The stray 5 is skipped and the readable step beside it is kept, hence one.
    EXPECT_EQ(PaymentTransactionLog::decodeSteps(QStringLiteral(R"([{"op":"REFUND"},5])")).size(), 1u);

    // Text cut off in the middle, which cannot be parsed as a whole.
    const QString corrupt = QStringLiteral(R"([{"op":"PURCHASE","ev":"APPR)");
    const auto l = PaymentTransactionLog::fromMap(DbRow({{QStringLiteral("Steps"), corrupt}}));
    EXPECT_TRUE(l.steps.empty());
    // The raw text is kept beside the empty list, so that saving the log again writes back what
    // was stored.
    EXPECT_EQ(l.unreadableStepsText, corrupt);
    EXPECT_EQ(l.toMap().value(QStringLiteral("Steps")).text(), corrupt);  // never replaced by []
    // The upload does not carry the damaged text; it sends an empty list.
    EXPECT_EQ(l.toJson()["steps"], Json::array());
}

TEST(PaymentLogSteps, CompactReadingAndPayloads)
{
    const auto s = PaymentLogStep::fromJson(
        Json::parse(R"({"seq":9,"op":"NOPE","ev":"ERROR","at":"1200","n":"2","hs":200.0,"st":"","rq":"x"})"));
    // An unknown operation in a step becomes status, while the Operation column of the row falls
    // back to purchase.
    EXPECT_EQ(s.operation, PaymentLogOperation::status);
    EXPECT_EQ(s.event, PaymentLogEvent::error);
    EXPECT_EQ(s.at, 1200);
    EXPECT_EQ(s.repeatCount, 2);
    // 200.0 is accepted as a whole number.
    EXPECT_EQ(s.httpStatus, 200);
    // An empty text counts as absent.
    EXPECT_FALSE(s.statusText.has_value());
    EXPECT_TRUE(s.hasPayload());
    // The third argument drops the payloads from the copy.
    EXPECT_FALSE(s.copyWith(std::nullopt, std::nullopt, true).hasPayload());
    EXPECT_EQ(PaymentLogStep::fromJson(Json::object()).event, PaymentLogEvent::response);
    PaymentLogStep onlyResponse;
    onlyResponse.responsePayload = QStringLiteral("r");
    EXPECT_TRUE(onlyResponse.hasPayload());
    // An empty payload does not count as one.
    onlyResponse.responsePayload = QString();
    EXPECT_FALSE(onlyResponse.hasPayload());
    // "la" equal to "at" is not written.
    EXPECT_FALSE(step(PaymentLogEvent::request, 5).copyWith(5).toJson().contains("la"));
}

TEST(PaymentLogStatus, RankingAndEvents)
{
    using S = PaymentTxnStatus;
    // Checked both ways round, because the ranking decides whether a new status may replace the
    // present one.
    EXPECT_TRUE(outranks(S::approved, S::declined));
    EXPECT_FALSE(outranks(S::declined, S::approved));
    EXPECT_TRUE(outranks(S::timeout, S::inProgress));
    // The comparison is strict: a status does not outrank itself.
    EXPECT_FALSE(outranks(S::error, S::error));
    EXPECT_FALSE(outranks(S::timeout, S::approved));
    EXPECT_EQ(paymentTxnStatusFromEvent(PaymentLogEvent::cancelled), S::cancelled);
    // A response says nothing about the outcome, so it maps to no status.
    EXPECT_FALSE(paymentTxnStatusFromEvent(PaymentLogEvent::response).has_value());
    EXPECT_TRUE(isFinal(PaymentLogEvent::timeout));
    EXPECT_FALSE(isFinal(PaymentLogEvent::initiated));
    // A merchant list settles its own transaction, but a status query does not.
    EXPECT_TRUE(settlesTransaction(PaymentLogOperation::merchantList));
    EXPECT_FALSE(settlesTransaction(PaymentLogOperation::status));
    EXPECT_EQ(labelText(PaymentBackendUpdateStatus::failed), QStringLiteral("Not saved"));
    EXPECT_EQ(enumText(PaymentLogOperation::txnId), QStringLiteral("PaymentLogOperation.txnId"));
    EXPECT_EQ(enumText(PaymentLogStatusFilter::success), QStringLiteral("PaymentLogStatusFilter.success"));
    EXPECT_EQ(sampleLog().amountLabel(QStringLiteral("$")), QStringLiteral("$12.50"));
    // Without an amount there is no label, not a label of zero.
    EXPECT_FALSE(PaymentTransactionLog().amountLabel(QStringLiteral("$")).has_value());
}

}  // namespace payment_log_test
