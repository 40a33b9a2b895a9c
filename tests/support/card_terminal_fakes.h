#pragma once
// Fake Windcave and Adyen terminals on loopback for the screens' card flows: real listeners
// that answer each kind of request from a script (the Windcave XML over HTTP, the Adyen JSON
// over HTTPS with the terminal's test certificate), and record what the till sent.

#include "support/scripted_http_server.h"
#include "support/test_tls.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <deque>

namespace tabrune::test {

// Windcave answers: the terminal's screen while it works, and a finished transaction.
inline QByteArray windcaveScreen(const QString& inner) { return ("<Scr>" + inner + "</Scr>").toUtf8(); }

inline QByteArray windcaveRunning(const QString& dl1 = QStringLiteral("PRESENT CARD"), bool b2 = true,
                                  const QString& b1Text = {}, const QString& dl2 = QStringLiteral("AMOUNT 12.50"))
{
    return windcaveScreen(QStringLiteral("<Complete>0</Complete><DL1>%1</DL1><DL2>%4</DL2><B1 en=\"%2\">%3</B1>"
                                         "<B2 en=\"%5\">%6</B2>")
                              .arg(dl1, b1Text.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"), b1Text, dl2,
                                   b2 ? QStringLiteral("1") : QStringLiteral("0"),
                                   b1Text.isEmpty() ? QStringLiteral("CANCEL") : QStringLiteral("NO")));
}

inline QByteArray windcaveFinished(bool approved, const QString& surchargeCents = QStringLiteral("0"))
{
    const QString reCo = approved ? QStringLiteral("00") : QStringLiteral("05");
    const QString ap = approved ? QStringLiteral("1") : QStringLiteral("0");
    return windcaveScreen(QStringLiteral("<Complete>1</Complete><ReCo>%1</ReCo><DL1>%2</DL1><DL2>THANK YOU</DL2>"
                                         "<B1 en=\"0\"></B1><B2 en=\"0\"></B2><Result><RC>%1</RC><RT>%2</RT><AP>%3</AP>"
                                         "<CN>4111........1111</CN><CT>VISA</CT><ST>77</ST><TR>WC-REF-9</TR><AC>AUTH1</AC>"
                                         "<AmtA>1250</AmtA><AmtS>%4</AmtS><RRN>RRN5</RRN></Result>")
                              .arg(reCo, approved ? QStringLiteral("ACCEPTED") : QStringLiteral("DECLINED"), ap,
                                   surchargeCents));
}

// A Windcave terminal at "/pos": a purchase gets `purchaseAnswer`; each status request the
// next of `statuses` (then `standing`); a button press `buttonAnswer` (or the standing one).
// Empty answers stall (a silent terminal).
class FakeWindcaveTerminal {
public:
    FakeWindcaveTerminal()
    {
        server.handle("POST", "/pos", [this](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
            QByteArray body;
            if (r.body.contains("<TxnType>Purchase</TxnType>")) {
                body = purchaseAnswer;
            } else if (r.body.contains("<TxnType>UI</TxnType>")) {
                buttons << QString::fromUtf8(r.body.mid(r.body.indexOf("<Name>") + 6, 2));
                body = buttonAnswer.isEmpty() ? standing : buttonAnswer;
            } else if (!statuses.empty()) {
                body = statuses.front();
                statuses.pop_front();
            } else {
                body = standing;
            }
            if (body.isEmpty())
                return ScriptedResponse::stalled();
            return ScriptedResponse::text(200, body, "application/xml");
        });
    }
    QString url() const { return server.baseUrl() + QStringLiteral("/pos"); }
    int statusRequests() const
    {
        int n = 0;
        for (const auto& r : server.requestsTo("POST", "/pos"))
            n += r.body.contains("<TxnType>Status</TxnType>") ? 1 : 0;
        return n;
    }

    ScriptedHttpServer server;
    QByteArray purchaseAnswer = windcaveRunning();
    std::deque<QByteArray> statuses;
    QByteArray standing = windcaveRunning();
    QByteArray buttonAnswer;
    QStringList buttons;  // "B1" / "B2" in the order they were pressed
};

// Adyen answers.
inline QByteArray adyenStatus(const std::string& result, const std::string& txnId, double surcharge = 0.0)
{
    nlohmann::ordered_json payment{
        {"Response", {{"Result", result}}},
        {"SaleData", {{"SaleTransactionID", {{"TransactionID", txnId}, {"TimeStamp", "2026-12-16T10:00:00.000Z"}}}}},
        {"POIData", {{"POITransactionID", {{"TransactionID", "PSP-881"}, {"TimeStamp", "2026-12-16T10:00:01.000Z"}}}}},
        {"PaymentResult",
         {{"AmountsResp", {{"AuthorizedAmount", 12.5 + surcharge}, {"Currency", "NZD"}}},
          {"PaymentAcquirerData", {{"ApprovalCode", "APP77"}}}}}};
    if (surcharge > 0)
        payment["PaymentResult"]["AmountsResp"]["SurchargeAmount"] = surcharge;
    nlohmann::ordered_json answer{
        {"SaleToPOIResponse",
         {{"MessageHeader", {{"MessageCategory", "TransactionStatus"}}},
          {"TransactionStatusResponse",
           {{"Response", {{"Result", "Success"}}},
            {"RepeatedMessageResponse", {{"RepeatedResponseMessageBody", {{"PaymentResponse", payment}}}}}}}}}};
    return QByteArray::fromStdString(answer.dump());
}

inline QByteArray adyenInProgress()
{
    return R"({"SaleToPOIResponse":{"TransactionStatusResponse":{"Response":{"Result":"Failure","ErrorCondition":"InProgress"}}}})";
}

// An Adyen terminal at "https://127.0.0.1:<port>/sync" with the test certificate: the payment
// request waits for the shopper (never answered); each status request gets the next of
// `statuses` (then `standing`, "in progress"); an abort `abortAnswer` (empty: stalls).
class FakeAdyenTerminal {
public:
    FakeAdyenTerminal()
    {
        server.useTls(TestTlsIdentity::terminal().serverConfiguration());
        server.handle("POST", "/sync", [this](const RecordedRequest& r) -> std::optional<ScriptedResponse> {
            if (r.body.contains("\"PaymentRequest\""))
                return ScriptedResponse::stalled();
            if (r.body.contains("\"AbortRequest\"")) {
                ++aborts;
                if (abortAnswer.isEmpty())
                    return ScriptedResponse::stalled();
                return ScriptedResponse::json(200, abortAnswer);
            }
            QByteArray body = standing;
            if (!statuses.empty()) {
                body = statuses.front();
                statuses.pop_front();
            }
            if (body.isEmpty())
                return ScriptedResponse::stalled();
            return ScriptedResponse::json(200, body);
        });
    }
    QString url() const { return server.baseUrl() + QStringLiteral("/sync"); }

    ScriptedHttpServer server;
    std::deque<QByteArray> statuses;
    QByteArray standing = adyenInProgress();
    QByteArray abortAnswer = "{}";
    int aborts = 0;
};

}  // namespace tabrune::test
