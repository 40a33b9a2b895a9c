#pragma once
// Both sides of a bulk log upload, for the tests of the log uploads. The back office's side: the
// stand-in's route records the "logId" of every row of each batch it is sent and, unless
// `answer` says otherwise, acknowledges them all in "acceptedLogIds". The till's side: a signed-in
// till with a database of its own, the log service and its upload (`LogUploadFixture`).

#include "core/database/database_helper.h"
#include "core/network/network_fixture.h"
#include "support/back_office_stand_in.h"
#include "support/scripted_http_server.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabrune::test {

struct LogBatches {
    std::vector<std::vector<std::string>> ids;  // each batch's log ids, in the order sent
    std::function<ScriptedResponse(const std::vector<std::string>&)> answer;

    void serve(ScriptedHttpServer& server, const char* path)
    {
        server.handle("POST", path, [this](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
            const nlohmann::ordered_json body = nlohmann::ordered_json::parse(r.body.toStdString(), nullptr, false);
            std::vector<std::string> batch;
            for (const nlohmann::ordered_json& row : body["logs"])
                batch.push_back(row["logId"].get<std::string>());
            ids.push_back(batch);
            if (answer)
                return answer(batch);
            return BackOfficeStandIn::envelope(nlohmann::ordered_json{{"acceptedLogIds", batch}});
        });
    }

    std::vector<std::size_t> sizes() const
    {
        std::vector<std::size_t> out;
        for (const auto& b : ids)
            out.push_back(b.size());
        return out;
    }
};

// The rows of a log table the upload marked synced; -1 when the count cannot be read.
inline qint64 syncedLogRows(DatabaseHelper& helper, const QString& table)
{
    auto n = QCoro::waitFor(helper.rawQuery(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SyncStatus = 'SYNCED'").arg(table)));
    return n.ok() && !n->empty() ? n->front().cells().front().second.toInt() : -1;
}

// A till signed in against the back-office stand-in, with a database of its own ("till.db" in a
// folder of the test's), the log service `Log` on it and its upload `Sync`, online while `online`
// is; the stand-in's route at `path` records each batch in `batches`. `makeLog` builds the log
// where it needs more than the database.
template <class Log, class Sync>
class LogUploadFixture : public NetworkFixture {
protected:
    using LogMaker = std::function<std::unique_ptr<Log>(DatabaseHelper&)>;

    LogUploadFixture(const char* path, QString table,
                     LogMaker makeLog = [](DatabaseHelper& helper) { return std::make_unique<Log>(helper); })
        : path_(path), table_(std::move(table)), makeLog_(std::move(makeLog))
    {
    }

    void SetUp() override
    {
        NetworkFixture::SetUp();
        signIn();
        helper = std::make_unique<DatabaseHelper>(dbDir.filePath(QStringLiteral("till.db")));
        ASSERT_TRUE(QCoro::waitFor(helper->database()).ok());
        log = makeLog_(*helper);
        sync = std::make_unique<Sync>(*log);
        sync->online = [this] { return online; };
        // The back office takes every row it is sent unless told otherwise.
        batches.serve(backOffice.server(), path_);
    }

    void TearDown() override
    {
        sync.reset();
        log.reset();
        helper.reset();
        NetworkFixture::TearDown();
    }

    // The log's rows the upload marked synced.
    qint64 synced() { return syncedLogRows(*helper, table_); }

    QTemporaryDir dbDir;
    std::unique_ptr<DatabaseHelper> helper;
    std::unique_ptr<Log> log;
    std::unique_ptr<Sync> sync;
    bool online = true;
    LogBatches batches;

private:
    const char* path_;
    QString table_;
    LogMaker makeLog_;
};

}  // namespace tabrune::test
