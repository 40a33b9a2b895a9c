#pragma once
// A signed-in till against the back-office stand-in, with the process's database in a
// temporary folder (created once for the executable) and emptied before each test.

#include "core/network/network_fixture.h"
#include "support/async_helpers.h"

#include "core/database/database_helper.h"

#include <QDir>
#include <QTemporaryDir>

#include <utility>
#include <vector>

inline QString dataTestDatabaseFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// Chooses the test folder for the process's database, once (a child till chooses its own after).
inline void chooseDataTestFolder()
{
    static const bool chosen = [] {
        tabrune::DatabaseHelper::setFolder(dataTestDatabaseFolder());
        return true;
    }();
    (void)chosen;
}

// The process's database in the test folder (chosen before its first use), for the fixtures'
// members that are built on it before `SetUp` runs.
inline tabrune::DatabaseHelper& dataTestDatabase()
{
    chooseDataTestFolder();
    return tabrune::DatabaseHelper::instance();
}

class DataFixture : public NetworkFixture {
protected:
    void SetUp() override
    {
        chooseDataTestFolder();
        NetworkFixture::SetUp();
        backOffice.server().setFallback(tabrune::test::BackOfficeStandIn::envelope(nlohmann::ordered_json::object()));
    }

    // Every table of the till emptied, the logs and print queue too.
    void emptyDatabase()
    {
        auto& db = tabrune::DatabaseHelper::instance();
        auto tables = QCoro::waitFor(db.rawQuery(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")));
        ASSERT_TRUE(tables.ok()) << tables.error().message.toStdString();
        for (const auto& row : *tables) {
            auto removed = QCoro::waitFor(db.deleteAll(row.value(QStringLiteral("name")).toString()));
            ASSERT_TRUE(removed.ok());
        }
    }

    // One row written to a table of the till, its cells by column name.
    void insert(const QString& table, std::vector<std::pair<QString, tabrune::DbValue>> cells)
    {
        auto done = QCoro::waitFor(tabrune::DatabaseHelper::instance().insert(table, tabrune::DbValues(std::move(cells))));
        ASSERT_TRUE(done.ok()) << table.toStdString() << ": " << done.error().message.toStdString();
    }

    qint64 rowCount(const QString& table)
    {
        auto rows = QCoro::waitFor(tabrune::DatabaseHelper::instance().query(table));
        return rows.ok() ? static_cast<qint64>(rows->size()) : -1;
    }

    void signInFully()
    {
        signIn();
        auto& s = tabrune::Session::instance();
        QCoro::waitFor(s.setBrandUuid(QStringLiteral("brand-1")));
        QCoro::waitFor(s.setLoggedIn(true));
        QCoro::waitFor(s.load());
    }

    const tabrune::test::RecordedRequest* last(const QByteArray& method, const QByteArray& path)
    {
        records_ = backOffice.server().requestsTo(method, path);
        return records_.isEmpty() ? nullptr : &records_.last();
    }

    QList<tabrune::test::RecordedRequest> records_;
};
