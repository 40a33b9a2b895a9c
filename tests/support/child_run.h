#pragma once
// Runs one test of this very executable again as a child process (a till that is started, does
// one step and may stop itself with SIGKILL), with extra environment values. The child's own
// output goes to the parent's.

#include "support/async_helpers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <utility>
#include <vector>

namespace tabrune::test {

// -9 when the child was killed, its exit code otherwise. The test is run even when disabled,
// so a child-only test can be named DISABLED_ and skipped in ordinary runs.
inline int runTestInChild(const QString& gtestFilter, const std::vector<std::pair<QString, QString>>& environment,
                          int realMs = 120'000)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + gtestFilter, QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForStarted())
        return -1;
    if (!waitUntil([&] { return child.state() == QProcess::NotRunning; }, realMs)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::CrashExit ? -9 : child.exitCode();
}

}  // namespace tabrune::test
