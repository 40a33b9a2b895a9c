#pragma once
// A PAX terminal's Sektor interface on 127.0.0.1 over HTTPS (the test identity "terminal"),
// scripted by the test: its merchants, the first status of an asynchronous purchase, the
// statuses each querytransaction gives in turn (the last one repeats), the answer of a
// synchronous transaction and of a cancel, and which operations stay silent. Sessions it never
// saw a transaction for answer 404.

#include "support/scripted_http_server.h"
#include "support/test_tls.h"

#include <nlohmann/json.hpp>

#include <QSet>
#include <QString>

#include <deque>

class SektorFakeTerminal {
public:
    using Json = nlohmann::ordered_json;

    SektorFakeTerminal()
    {
        server.useTls(tabrune::test::TestTlsIdentity::terminal().serverConfiguration());
        server.handleUnmatched([this](const tabrune::test::RecordedRequest& r) { return answer(r); });
    }

    QString ip() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return server.port(); }

    // A completed transaction's fields.
    static Json transaction(bool success, const QString& text, qint64 total = 1250, qint64 fees = 0, qint64 tax = 0)
    {
        return Json{{"Success", success ? "1" : "0"},     {"ResponseText", text.toStdString()},
                    {"TxnType", "P"},                     {"lAmount", total - fees - tax},
                    {"lAuthorizedTotal", total},          {"lServiceFees", fees},
                    {"lSurChargeTax", tax},               {"lszApprovalCode", success ? "AUTH42" : ""},
                    {"lszSTAN", "000123"},                {"szMaskedCardNumber", "4111********1111"},
                    {"lszCardLogo", "VISA"},              {"iPaymentType", 2}};
    }
    static Json status(int s, const QString& text = {}) { return Json{{"Status", s}, {"StatusText", text.toStdString()}}; }
    static Json completed(const Json& txn) { return Json{{"Status", 1}, {"StatusText", "Completed"}, {"Transaction", txn}}; }

    // The operations of the last path ("transaction", "querytransaction", ...), in order.
    QStringList operations() const
    {
        QStringList ops;
        for (const auto& r : server.requests())
            ops << QString::fromUtf8(r.path.split('/').value(4));
        return ops;
    }
    int count(const QString& op) const { return static_cast<int>(operations().count(op)); }
    QList<tabrune::test::RecordedRequest> requestsOf(const QString& op) const
    {
        QList<tabrune::test::RecordedRequest> out;
        for (const auto& r : server.requests())
            if (QString::fromUtf8(r.path.split('/').value(4)) == op)
                out << r;
        return out;
    }
    QString sessionOf(const tabrune::test::RecordedRequest& r) const { return QString::fromUtf8(r.path.split('/').value(3)); }

    tabrune::test::ScriptedHttpServer server;
    Json merchants = Json::array({Json{{"Id", "M1"}, {"Name", "Shop"}, {"Mode", "LIVE"}}});
    int asyncStatus = 4;
    std::deque<Json> queries{status(4)};         // querytransaction answers in turn; the last repeats
    Json syncTransaction = transaction(true, "APPROVED");  // the "Response" of a synchronous POST
    QString cancelSuccess = QStringLiteral("1");
    QSet<QString> silent;                        // operations that never answer
    QSet<QString> sessions;                      // sessions a transaction was posted for
    int transactionStatus = 200;

private:
    std::optional<tabrune::test::ScriptedResponse> answer(const tabrune::test::RecordedRequest& r)
    {
        using tabrune::test::ScriptedResponse;
        const QList<QByteArray> parts = r.path.split('/');
        if (parts.size() != 5 || parts[1] != "v1" || parts[2] != "sessions")
            return std::nullopt;
        const QString session = QString::fromUtf8(parts[3]);
        const QString op = QString::fromUtf8(parts[4]);
        if (op == QLatin1String("transaction"))
            sessions.insert(session);  // a silent transaction's session can still be cancelled
        if (silent.contains(op))
            return ScriptedResponse::stalled();
        auto reply = [&](const Json& response) {
            return ScriptedResponse::json(200, QByteArray::fromStdString(Json{{"SessionId", session.toStdString()}, {"Response", response}}.dump()));
        };
        if (op == QLatin1String("merchantlist"))
            return reply(Json{{"Merchants", merchants}});
        if (op == QLatin1String("transaction")) {
            sessions.insert(session);
            if (transactionStatus != 200)
                return ScriptedResponse::json(transactionStatus, "{}");
            const Json body = Json::parse(r.body.toStdString(), nullptr, false);
            if (body.value("AsyncMode", std::string()) == "1")
                return reply(status(asyncStatus, QStringLiteral("Waiting for card")));
            return reply(Json{{"Transaction", syncTransaction}});
        }
        if (!sessions.contains(session))
            return ScriptedResponse::json(404, "{}");
        if (op == QLatin1String("querytransaction")) {
            const Json next = queries.front();
            if (queries.size() > 1)
                queries.pop_front();
            return reply(next);
        }
        if (op == QLatin1String("canceltransaction"))
            return reply(Json{{"Success", cancelSuccess.toStdString()}, {"ResponseText", "Cancel"}});
        if (op == QLatin1String("approvesignature"))
            return reply(Json{{"Success", "1"}, {"ResponseText", "OK"}});
        return std::nullopt;
    }
};
