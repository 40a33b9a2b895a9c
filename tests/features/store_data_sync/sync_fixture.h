#pragma once
// A signed-in till against the back-office stand-in serving a sample store, with the process's
// database emptied before each test, and a picture of every table's rows to compare two states
// of the file by.

#include "core/network/attempt_loop.h"
#include "data/data_fixture.h"
#include "features/store_data_sync/down_sync.h"
#include "support/sample_store.h"

#include <QStringList>

class SyncFixture : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        signInFully();
        emptyDatabase();
        store.serve(backOffice);
    }

    // `customers`: the order screens' customer form the sync fills the code lists of (none: stored only).
    tabrune::sync::DownSyncOutcome runFullSync(tabrune::CustomerController* customers = nullptr)
    {
        using namespace tabrune::sync;
        auto started = tabrune::test::start(DownSync::run(nullptr, DownSync::fullSyncSteps(nullptr, nullptr, customers),
                                                          DownSync::fullSyncStageTexts(), nullptr,
                                                          &tabrune::DatabaseHelper::instance()));
        finish([&] { return started.done(); });
        return started.done() ? started.result() : DownSyncOutcome{false, QStringLiteral("(hung)"), QStringLiteral("hung")};
    }

    // Processes events until `done`, moving the clock through the HTTP client's back-off
    // pauses whenever nothing else is left to happen (bounded by real time). A request's own
    // time-out is never reached this way: a slow answer on a busy machine is not a time-out.
    void finish(const std::function<bool()>& done)
    {
        for (int round = 0; round < 100 && !done(); ++round) {
            tabrune::test::waitUntil(done, 250);
            const qint64 step = clock.nextDueMs() - clock.nowMs();
            if (!done() && clock.nextDueMs() > 0 && step < tabrune::AttemptLoop::kAttemptTimeoutMs)
                clock.advance(step);
        }
    }

    tabrune::DbRows rows(const QString& sql, const tabrune::DbArgs& args = {})
    {
        auto result = QCoro::waitFor(tabrune::DatabaseHelper::instance().rawQuery(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : tabrune::DbRows{};
    }

    tabrune::DbValue scalar(const QString& sql, const tabrune::DbArgs& args = {})
    {
        const auto found = rows(sql, args);
        return found.empty() || found.front().isEmpty() ? tabrune::DbValue() : found.front().cells().front().second;
    }

    // Every row of every table, in rowid order, each value with its storage class.
    QString dumpTables()
    {
        QStringList out;
        const auto tables = rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        for (const auto& table : tables) {
            const QString name = table.value(QStringLiteral("name")).toString();
            out << QStringLiteral("## ") + name;
            for (const auto& row : rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name))) {
                QStringList cells;
                for (const auto& [column, value] : row.cells())
                    cells << QStringLiteral("%1=%2:%3").arg(column).arg(static_cast<int>(value.type())).arg(value.toString());
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }

    tabrune::test::SampleStore store;
};
