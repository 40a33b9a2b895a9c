/*
 * Opens a DatabaseHelper before each test and gives derived fixtures blocking calls on it: each
 * one waits for the asynchronous result. A failed statement is reported as a non-fatal test
 * failure and yields an empty result or -1, so the test runs on. A derived SetUp must call this
 * one before it uses helper().
 */
#pragma once
// Helpers of the local repository tests: a database owner of the test's own on a temporary
// file built from the real schema, and short ways to run statements on it.

#include "core/database/database_fixtures.h"

#include <QUuid>

#include <memory>

namespace tabrune::testing {

class RepositoryTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        helper_ = std::make_unique<DatabaseHelper>(path());
        auto opened = await(helper_->database());
        ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    }

    DatabaseHelper& helper() { return *helper_; }

    DbRows rows(const QString& sql, const DbArgs& args = {})
    {
        auto result = await(helper_->rawQuery(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : DbRows{};
    }

    // Gives the first cell of the first row, or an empty DbValue when the query finds nothing.
    DbValue scalar(const QString& sql, const DbArgs& args = {})
    {
        const DbRows found = rows(sql, args);
        return found.empty() || found.front().isEmpty() ? DbValue() : found.front().cells().front().second;
    }

    qint64 exec(const QString& sql, const DbArgs& args = {})
    {
        auto result = await(helper_->execute(sql, args));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : -1;
    }

    qint64 insertRow(const QString& table, const DbValues& row)
    {
        auto db = await(helper_->database());
        auto result = await(db->insert(table, row));
        EXPECT_TRUE(result.ok()) << result.error().message.toStdString();
        return result.ok() ? *result : -1;
    }

    static QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

private:
    // Outlives the members of derived fixtures, since those are destroyed before the members of
    // their base.
    std::unique_ptr<DatabaseHelper> helper_;
};

}  // namespace tabrune::testing
