/*
 * Sends failures through AppErrors::report and checks what the push-core plug-in records, what is
 * counted and what is masked or cut. Reports travel over the kPushCore channel into reports.jsonl
 * in a temporary directory, and records() asks the same channel for them. Nothing is recorded
 * until initializeApp has been called, which one test leaves out on purpose. Channels, the failure
 * count and the redactor's secrets outlive a single test, so the fixture and the tests reset what
 * they rely on.
 */
#include "core/errors/app_errors.h"
#include "core/platform/platform_channels.h"
#include "core/platform/channel_names.h"
#include "plugins/native_plugins.h"
#include "plugins/push_core_plugin.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tabrune;

class AppErrorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Handlers left by an earlier test go first, then the report path is set, then the plug-in
        // is registered, so this test's reports land in its own directory.
        PlatformChannels::instance().clear();
        host::configurePushCore(dir.filePath(QStringLiteral("reports.jsonl")));
        host::registerPushCorePlugin(PlatformChannels::instance().registrarForPlugin(QStringLiteral("PushCorePlugin")));
        AppErrors::resetForTests();
    }
    void TearDown() override { PlatformChannels::instance().clear(); }

    // Starts the push service over its channel and waits for the reply. Tests that expect records
    // must call it before they report.
    void initializeApp()
    {
        QCoro::waitFor(PlatformChannels::instance().invoke(QString::fromLatin1(channels::kPushCore),
                                                           QStringLiteral("initializeApp")));
    }
    QVariantList records()
    {
        // Pending events run first, so that reports still on their way are handled before the list
        // is asked for.
        QCoreApplication::processEvents();
        return QCoro::waitFor(PlatformChannels::instance().invoke(QString::fromLatin1(channels::kPushCore),
                                                                  QStringLiteral("recordedErrors")))
            .value.toList();
    }
    // GoogleTest builds a new fixture for each test, so each gets an empty directory that is
    // deleted with it.
    QTemporaryDir dir;
};

TEST_F(AppErrorsTest, SeverityDecidesCrashReportAndCount)
{
    initializeApp();
    int heard = 0;
    QObject context;
    AppErrors::failureCount().listen(&context, [&](const int&) { ++heard; });

    // An expected failure leaves no trace: it is neither recorded nor counted.
    AppErrors::report(QStringLiteral("probe failed"), {}, QStringLiteral("Probe.run"), ErrorSeverity::expected);
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(AppErrors::failureCount().get(), 0);

    AppErrors::report(QStringLiteral("print failed"), QStringLiteral("#0 a"), QStringLiteral("KotBuilder.rePrintKOT"),
                      ErrorSeverity::critical);
    ASSERT_EQ(records().size(), 1);
    const QVariantMap record = records().first().toMap();
    EXPECT_EQ(record.value(QStringLiteral("reason")).toString(), QStringLiteral("KotBuilder.rePrintKOT"));
    EXPECT_EQ(record.value(QStringLiteral("error")).toString(), QStringLiteral("print failed"));
    EXPECT_EQ(record.value(QStringLiteral("stack")).toString(), QStringLiteral("#0 a"));
    // Even a critical report is recorded as not fatal. The count also stays at 0, because this
    // call did not pass the last argument as true.
    EXPECT_FALSE(record.value(QStringLiteral("fatal")).toBool());
    EXPECT_EQ(AppErrors::failureCount().get(), 0);

    // Only critical reports with the last argument true raise the count: x and y make 2, while z
    // is merely recoverable. All three are recorded, which with the earlier print failure makes 4.
    AppErrors::report(QStringLiteral("x"), {}, QStringLiteral("A.b"), ErrorSeverity::critical, true);
    AppErrors::report(QStringLiteral("y"), {}, QStringLiteral("A.b"), ErrorSeverity::critical, true);
    AppErrors::report(QStringLiteral("z"), {}, QStringLiteral("A.b"), ErrorSeverity::recoverable, true);
    EXPECT_EQ(AppErrors::failureCount().get(), 2);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(records().size(), 4);

    // The reports stay on this machine in a file only the user may read.
    QFile file(dir.filePath(QStringLiteral("reports.jsonl")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each report is one line ending in a newline, so the newlines count the reports.
    EXPECT_EQ(file.readAll().count('\n'), 4);
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(AppErrorsTest, AReportWithoutStackCarriesTheReportingStack)
{
    initializeApp();
    AppErrors::report(QStringLiteral("boom"), {}, QStringLiteral("A.b"), ErrorSeverity::recoverable);
    ASSERT_EQ(records().size(), 1);
    // No stack was passed, so one is taken at the call. Its text depends on the build, so the test
    // asks only that it is not blank.
    EXPECT_FALSE(records().first().toMap().value(QStringLiteral("stack")).toString().trimmed().isEmpty());
}

TEST_F(AppErrorsTest, WithoutAPushServiceReportsReturnAndSendNothing)
{
    // The plug-in is registered but initializeApp was not called, so nothing is recorded. The
    // count still rises to 1: counting does not depend on the report being delivered.
    AppErrors::report(QStringLiteral("boom"), {}, QStringLiteral("A.b"), ErrorSeverity::critical, true);
    EXPECT_TRUE(records().isEmpty());
    EXPECT_EQ(AppErrors::failureCount().get(), 1);

    PlatformChannels::instance().clear();  // no plug-in at all
    // These last calls have no expectation on a result; the test is that they return, and that the
    // awaited task ends, with no handler on the channel.
    AppErrors::report(QStringLiteral("boom"), {}, QStringLiteral("A.b"), ErrorSeverity::critical);
    QCoro::waitFor(AppErrors::initCrashlytics({{QStringLiteral("flavor"), QStringLiteral("kelvor")}}));
}

TEST_F(AppErrorsTest, CustomKeysGoWithEveryLaterReport)
{
    initializeApp();
    QCoro::waitFor(AppErrors::initCrashlytics(
        {{QStringLiteral(""), QStringLiteral("refused")}, {QStringLiteral("flavor"), QStringLiteral("kelvor")}}));
    AppErrors::report(QStringLiteral("boom"), {}, QStringLiteral("A.b"), ErrorSeverity::recoverable);
    ASSERT_EQ(records().size(), 1);
    // The keys are stored inside each record, so they must be set, and the task awaited, before
    // the report is made.
    const QVariantMap keys = records().first().toMap().value(QStringLiteral("customKeys")).toMap();
    EXPECT_EQ(keys.value(QStringLiteral("flavor")).toString(), QStringLiteral("kelvor"));
    EXPECT_EQ(keys.size(), 1);  // the key that could not be set did not stop the next
}

TEST_F(AppErrorsTest, SecretsNeverReachAReport)
{
    initializeApp();
    SecretRedactor::instance().remember(QStringLiteral("test.token"), QStringLiteral("tok-SECRET-123"));
    // A second value under the same name must not unmask the first: both tokens are searched for
    // below, since a late failure can still quote the old one.
    SecretRedactor::instance().remember(QStringLiteral("test.token"), QStringLiteral("tok-RENEWED-456"));
    SecretRedactor::instance().remember(QStringLiteral("test.short"), QStringLiteral("ab"));  // too short to mask
    // Apart from the two tokens, none of these secrets was remembered; they have to be recognised
    // by the name in front of them, in JSON, in a header and in a query. Masking zzz999 must stop
    // at the ampersand, because employee=e1 has to survive.
    AppErrors::report(QStringLiteral("call failed with tok-SECRET-123, tok-RENEWED-456 and {\"password\":\"hunter2\",\"pin\":1234} "
                                     "Authorization: abcdef auth=zzz999&employee=e1"),
                      QStringLiteral("refreshToken=rt-777"), QStringLiteral("A.b"), ErrorSeverity::recoverable);
    ASSERT_EQ(records().size(), 1);
    const QVariantMap record = records().first().toMap();
    // The stack is searched together with the error, since rt-777 appears only there.
    const QString all = record.value(QStringLiteral("error")).toString() + record.value(QStringLiteral("stack")).toString();
    for (const char* secret : {"tok-SECRET-123", "hunter2", "1234", "abcdef", "zzz999", "rt-777", "tok-RENEWED-456"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret << " in " << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("employee=e1")));
    EXPECT_TRUE(all.contains(QStringLiteral("call failed with")));
    // The redactor is shared by the whole process, so the token is taken out again before other
    // tests run.
    SecretRedactor::instance().forget(QStringLiteral("test.token"));
}

TEST_F(AppErrorsTest, TheReportFileStaysWithinItsCapAfter100000ReportsAndKeepsTheNewest)
{
    initializeApp();
    const QString path = dir.filePath(QStringLiteral("reports.jsonl"));
    // Each report carries its number, so the newest can be told from the rest: the last is
    // "failure 99999".
    for (int i = 0; i < 100'000; ++i)
        AppErrors::report(QStringLiteral("failure %1").arg(i), QStringLiteral("#0 Probe::run"), QStringLiteral("Probe.run"),
                          ErrorSeverity::recoverable);
    QCoreApplication::processEvents();
    const QFileInfo current(path);
    // A full report file is set aside under this name and a new one is begun, so the cap holds for
    // each of the two files.
    const QFileInfo aside(host::rotatedReportFile(path));
    ASSERT_TRUE(current.exists());
    ASSERT_TRUE(aside.exists());
    EXPECT_LE(current.size(), host::kReportFileMaxBytes);
    EXPECT_LE(aside.size(), host::kReportFileMaxBytes);
    // More than half the cap in the file set aside shows that it was filled before it was
    // replaced, not cut off early.
    EXPECT_GT(aside.size(), host::kReportFileMaxBytes / 2);
    // Both stay the user's own; the newest report is in the current file, whole.
    for (const QFileInfo& f : {current, aside})
        EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther), 0)
            << f.fileName().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    // The text ends in a newline, so splitting leaves an empty last piece and the newest report is
    // the one before it: "a\nb\n" gives "a", "b" and "". The empty piece also shows that the last
    // line was written to its end.
    EXPECT_TRUE(lines[lines.size() - 2].contains("\"failure 99999\"")) << lines[lines.size() - 2].constData();
    EXPECT_TRUE(lines.last().isEmpty());
}

TEST_F(AppErrorsTest, AReportsTextsAreCut)
{
    initializeApp();
    AppErrors::report(QString(100'000, QLatin1Char('e')), QString(100'000, QLatin1Char('s')), QStringLiteral("A.b"),
                      ErrorSeverity::recoverable);
    ASSERT_EQ(records().size(), 1);
    const QVariantMap record = records().first().toMap();
    // The bound allows one character beyond the cap for a text that was cut.
    EXPECT_LE(record.value(QStringLiteral("error")).toString().size(), host::kMaxReportTextChars + 1);
    EXPECT_LE(record.value(QStringLiteral("stack")).toString().size(), host::kMaxReportTextChars + 1);
    // Both texts are plain ASCII at one byte a character, so they take about two caps; the third
    // leaves room for the rest of the record.
    EXPECT_LT(QFileInfo(dir.filePath(QStringLiteral("reports.jsonl"))).size(), 3 * host::kMaxReportTextChars);
}
