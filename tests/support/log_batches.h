#pragma once
// The back office's side of a bulk log upload, for the tests of the log uploads: the stand-in's
// route records the "logId" of every row of each batch it is sent and, unless `answer` says
// otherwise, acknowledges them all in "acceptedLogIds".

#include "core/database/database_helper.h"
#include "support/back_office_stand_in.h"
#include "support/scripted_http_server.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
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

}  // namespace tabrune::test
