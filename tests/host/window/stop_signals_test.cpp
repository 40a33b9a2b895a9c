// A stop the system asks for (SIGTERM, SIGINT, SIGHUP) ends the till as closing its window does:
// the process ends normally, and the database it leaves is whole in its main file, with no
// write-ahead log left over for the next start.
#include "window/engine_window.h"

#include "start/app_entry.h"
#include "core/database/database_helper.h"
#include "core/database/sqlite_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace tabrune;

namespace {

constexpr char kFolderVariable[] = "TABRUNE_STOP_TEST_FOLDER";

// Run as a child process by the test below: the real module's start in the host's window, on
// a database in the folder the test names; "ready" once the start has opened the database.
TEST(HostStop, DISABLED_TillStartedForTheStopTest)
{
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by HostStop.ASystemStopEndsTheTillAsClosingItsWindowDoes";
    DatabaseHelper::setFolder(folder);
    auto project = host::makeEngineProject(QStringLiteral("/nonexistent"), {});
    project.applicationModule = QStringLiteral(TABRUNE_TEST_APP_MODULE);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        if (!AppEntry::instance().trace().contains(QStringLiteral("rootView")))
            return;
        watch.stop();
        std::printf("ready\n");
        std::fflush(stdout);
    });
    watch.start(20);
    const int code = host::runWindow(project);
    std::printf("window ended with %d\n", code);
    std::fflush(stdout);
}

TEST(HostStop, ASystemStopEndsTheTillAsClosingItsWindowDoes)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFolderVariable), folder.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HostStop.DISABLED_TillStartedForTheStopTest"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("ready") && child.state() == QProcess::Running && child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << out.constData() << child.readAllStandardError().right(2000).constData();

        // The fresh till's tables are still in the write-ahead log beside the main file.
        const QString database = QDir(folder.path()).filePath(DatabaseHelper::fileName());
        const QString log = database + QStringLiteral("-wal");
        ASSERT_TRUE(QFileInfo(log).size() > 0) << log.toStdString();

        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), number), 0);
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_TRUE(out.contains("window ended with 0")) << out.constData();
        EXPECT_FALSE(QFileInfo(log).size() > 0) << "a write-ahead log of " << QFileInfo(log).size() << " bytes was left";

        // The main file alone holds the till's tables: a copy of it without any log reads them.
        const QString alone = folder.filePath(QStringLiteral("alone.db"));
        ASSERT_TRUE(QFile::copy(database, alone));
        auto opened = SqliteConnection::open(alone);
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
        auto tables = opened->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"));
        ASSERT_TRUE(tables.ok());
        EXPECT_GT(tables->toInt(), 10);
    }
}

}  // namespace
