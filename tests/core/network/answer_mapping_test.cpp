/*
 * Checks how an HTTP answer becomes an ApiResponse with its code, success flag and message, and
 * when it means that the device was removed. The first two tests sign in and send real calls to a
 * scripted back office; the others hand a status, body and content type straight to AnswerMapping.
 * A body that cannot be used gives -1 and "Invalid response format" under a 200, but keeps the 500
 * and says "Server error" under a 500.
 */
#include "network_fixture.h"

#include "core/network/answer_mapping.h"

using namespace tabrune;
using namespace tabrune::test;
using json = nlohmann::ordered_json;

using AnswerMappingTest = NetworkFixture;

TEST_F(AnswerMappingTest, AnswersMapToResponses)
{
    signIn();
    struct Case {
        const char* name;
        ScriptedResponse answer;
        int statusCode;
        // The success flag of the response, not the HTTP status: a 200 with errorCode 7 has
        // statusCode 200 and status false.
        bool status;
        const char* message;
    };
    // In Latin-1 the accented letters are single bytes that are not valid UTF-8, so the message is
    // read correctly only if the declared charset is followed.
    const auto latin1 = [] {
        ScriptedResponse r = ScriptedResponse::json(200, QString::fromUtf8(R"({"errorCode":0,"message":"Crème brûlée"})").toLatin1());
        r.headers = {{"Content-Type", "application/json; charset=ISO-8859-1"}};
        return r;
    }();
    // Success needs errorCode as the number 0; the text "0" is a refusal. A 500 takes its code
    // from the body only if that is a number: 1004 replaces the 500, "1004" as text does not. A
    // 204 is not a success either.
    const Case cases[] = {
        {"success", BackOfficeStandIn::envelope(json::array({1, 2}), 0, "Done"), 200, true, "Done"},
        {"created", BackOfficeStandIn::envelope(nullptr, 0, "Made", 201), 201, true, "Made"},
        {"errorCode as text 0", BackOfficeStandIn::envelope(nullptr, "0", "No"), 200, false, "No"},
        {"refused", BackOfficeStandIn::envelope(nullptr, 7, "Refused"), 200, false, "Refused"},
        {"no message", ScriptedResponse::json(200, R"({"errorCode":0})"), 200, true, ""},
        {"utf-8 without charset", ScriptedResponse::json(200, R"({"errorCode":0,"message":"Café Zoë"})"), 200, true, "Café Zoë"},
        {"declared latin-1", latin1, 200, true, "Crème brûlée"},
        {"not JSON", ScriptedResponse::text(200, "<html><body>Bad gateway</body></html>", "text/html"), -1, false,
         "Invalid response format"},
        {"empty 200", ScriptedResponse::json(200, ""), -1, false, "Invalid response format"},
        {"array body", ScriptedResponse::json(200, "[1,2]"), -1, false, "Invalid response format"},
        {"message of another kind", ScriptedResponse::json(200, R"({"errorCode":0,"message":5})"), -1, false,
         "Invalid response format"},
        {"server error code", BackOfficeStandIn::serverError(1004, "Order busy"), 1004, false, "Order busy"},
        {"server error, empty body", ScriptedResponse::json(500, ""), 500, false, "Server error"},
        {"server error, html", ScriptedResponse::text(500, "<h1>oops</h1>", "text/html"), 500, false, "Server error"},
        {"server error, code as text", ScriptedResponse::json(500, R"({"statusCode":"1004","message":"x"})"), 500, false,
         "Server error"},
        {"no content", ScriptedResponse::json(204, ""), 204, false, "Request failed (204)"},
        {"not found", ScriptedResponse::text(404, "nope"), 404, false, "Request failed (404)"},
    };
    for (const auto& c : cases) {
        // Each round scripts a new answer for the same path before it calls, so the cases share
        // one request count.
        backOffice.answer("POST", "/answer", c.answer);
        const ApiResponse r = call(QStringLiteral("post"), url("/answer"), QStringLiteral("{}"));
        EXPECT_EQ(r.statusCode, c.statusCode) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.name;
        // The server did answer in every case, so even a -1 must not be taken for a network
        // failure, a timeout or being offline.
        EXPECT_FALSE(r.isNetworkError || r.isTimeout || r.isOffline) << c.name;
    }
    // One request for each case: no answer, the 500s included, made the POST go out again.
    EXPECT_EQ(backOffice.count("POST", "/answer"), int(std::size(cases)));

    // A format failure is not retried, even for a GET.
    backOffice.answer("GET", "/html", ScriptedResponse::text(200, "<html></html>", "text/html"));
    EXPECT_EQ(call(QStringLiteral("get"), url("/html")).statusCode, -1);
    EXPECT_EQ(backOffice.count("GET", "/html"), 1);
}

TEST_F(AnswerMappingTest, AnAnswerNestedTooDeepIsAFormatErrorNotACrash)
{
    signIn();
    struct Case {
        const char* name;
        QByteArray body;
    };
    // A reader that calls itself for each level would need 20,000 nested calls here; the reader's
    // limit is 256 levels.
    const QByteArray deep = QByteArray(20000, '[') + QByteArray(20000, ']');
    // Here the outer map is well formed and the depth lies inside the packet, so the limit has to
    // hold below the top level too. The last brace closes the outer map.
    const QByteArray deepObjects = QByteArray("{\"errorCode\":0,\"responsePacket\":") +
                                   QByteArray("{\"a\":").repeated(20000) + "1" + QByteArray(20000, '}') + "}";
    // Over 204,800 characters: decoded on a worker thread.
    const QByteArray deepAndLarge =
        QByteArray("{\"pad\":\"") + QByteArray(300000, 'x') + "\",\"responsePacket\":" + deep + "}";
    // The third body has 300,000 characters of padding and 40,000 brackets, well over the 204,800
    // at which decoding moves to a worker thread, so the depth error must also come back from
    // there.
    const Case cases[] = {{"20,000 nested lists", deep},
                          {"20,000 nested maps in the packet", deepObjects},
                          {"deep and large", deepAndLarge}};
    for (const auto& c : cases) {
        backOffice.answer("POST", "/deep", ScriptedResponse::json(200, c.body));
        const ApiResponse r = call(QStringLiteral("post"), url("/deep"), QStringLiteral("{}"));
        EXPECT_EQ(r.statusCode, -1) << c.name;
        EXPECT_EQ(r.message, QStringLiteral("Invalid response format")) << c.name;
    }
    // Reports may still be queued after the calls return, so events run before they are counted.
    QCoreApplication::processEvents();
    int deepReports = 0;
    for (const QVariant& report : reports()) {
        const QVariantMap m = report.toMap();
        // Only reports of this reason that name the depth limit count, so reports about anything
        // else cannot make up the number. One is expected for each of the three bodies.
        if (m.value(QStringLiteral("reason")) == QStringLiteral("NetworkingManager._handleResponse.parse") &&
            m.value(QStringLiteral("error")).toString().contains(QStringLiteral("nested deeper than 256 levels")))
            ++deepReports;
    }
    EXPECT_EQ(deepReports, int(std::size(cases)));
    // A server error's body goes through the same reader.
    backOffice.answer("POST", "/deep500", ScriptedResponse::json(500, deep));
    const ApiResponse r = call(QStringLiteral("post"), url("/deep500"), QStringLiteral("{}"));
    // The unreadable body does not turn the answer into a format error: the status stays 500 with
    // the general message.
    EXPECT_EQ(r.statusCode, 500);
    EXPECT_EQ(r.message, QStringLiteral("Server error"));
}

// Calls the mapping directly, so neither a sign-in nor a scripted answer is needed.
TEST_F(AnswerMappingTest, StatusesMapWithoutTheNetwork)
{
    struct Case {
        int status;
        QByteArray body;
        int statusCode;
        bool ok;
        const char* message;
    };
    // An errorCode of 0.0 equals 0 and passes. A null message reads as empty, while a number there
    // makes the body unusable. 401, 402 and 403 give "Unauthorized" whatever the body holds, even
    // "x", which is not JSON. A 500 with a message but no code keeps 500. The largest code
    // accepted is 2147483647, the top of a 32-bit int.
    const Case cases[] = {
        {200, R"({"errorCode":0,"message":"ok","responsePacket":[1]})", 200, true, "ok"},
        {201, R"({"errorCode":"0","message":"made"})", 201, false, "made"},
        {200, R"({"errorCode":0.0})", 200, true, ""},
        {200, R"({"errorCode":3,"message":null})", 200, false, ""},
        {401, "", 401, false, "Unauthorized"},
        {402, "{}", 402, false, "Unauthorized"},
        {403, "x", 403, false, "Unauthorized"},
        {500, R"({"statusCode":1004,"message":"Order busy"})", 1004, false, "Order busy"},
        {500, R"({"message":"Down"})", 500, false, "Down"},
        {500, "{}", 500, false, "Server error"},
        {500, R"({"message":5})", 500, false, "Server error"},
        // A code the till's own codes could be mistaken for (0 none, -1 failed here, -2 not
        // sent) or one beyond a whole number of the till (it would wrap: 2^32 + 401 to 401)
        // is a body of another shape.
        {500, R"({"statusCode":9223372036854775808,"message":"x"})", 500, false, "Server error"},
        {500, R"({"statusCode":4294967697,"message":"x"})", 500, false, "Server error"},
        {500, R"({"statusCode":-9223372036854775808,"message":"x"})", 500, false, "Server error"},
        {500, R"({"statusCode":-2,"message":"x"})", 500, false, "Server error"},
        {500, R"({"statusCode":0,"message":"x"})", 500, false, "Server error"},
        {500, R"({"statusCode":2147483647,"message":"x"})", 2147483647, false, "x"},
        {418, "{}", 418, false, "Request failed (418)"},
    };
    for (const auto& c : cases) {
        // map returns a task, because decoding may move to another thread; waitFor runs events
        // until it is done.
        const MappedAnswer m = QCoro::waitFor(AnswerMapping::map(c.status, c.body, "application/json"));
        EXPECT_FALSE(m.deviceRemoved) << c.body.constData();
        EXPECT_EQ(m.response.statusCode, c.statusCode) << c.body.constData();
        EXPECT_EQ(m.response.status, c.ok) << c.body.constData();
        EXPECT_EQ(m.response.message, QString::fromUtf8(c.message)) << c.body.constData();
    }
    const MappedAnswer packet =
        QCoro::waitFor(AnswerMapping::map(200, R"({"errorCode":0,"responsePacket":{"b":1,"a":2}})", {}));
    // The packet becomes the response's data with its keys in the order sent: b stays before a.
    EXPECT_EQ(packet.response.data.dump(), R"({"b":1,"a":2})");
}

TEST_F(AnswerMappingTest, ErrorCode100IsTheDeviceRemovalWithTheBackOfficesMessage)
{
    // Unlike 0, which counts only as a number, 100 is recognised both as text and as a number.
    for (const QByteArray& body : {QByteArray(R"({"errorCode":"100","message":"Device removed"})"),
                                  QByteArray(R"({"errorCode":100,"message":"Device removed"})")}) {
        const MappedAnswer m = QCoro::waitFor(AnswerMapping::map(200, body, "application/json"));
        EXPECT_TRUE(m.deviceRemoved) << body.constData();
        EXPECT_EQ(m.deviceRemovedMessage, QStringLiteral("Device removed"));
    }
    // Only a sound answer can remove the device.
    const MappedAnswer bad = QCoro::waitFor(AnswerMapping::map(200, R"({"errorCode":"100","message":7})", {}));
    EXPECT_FALSE(bad.deviceRemoved);
    // The number 7 as message makes the whole answer a format error, and that is decided before
    // its errorCode can have an effect.
    EXPECT_EQ(bad.response.message, QStringLiteral("Invalid response format"));
}

TEST_F(AnswerMappingTest, TheBodyIsReadInTheCharsetItNamesElseUtf8)
{
    // The accented letter is one byte in Latin-1 and two in UTF-8, so reading either in the wrong
    // charset gives a different text.
    const QByteArray latin1 = QStringLiteral("Crème").toLatin1();
    const QByteArray utf8 = QStringLiteral("Crème").toUtf8();
    EXPECT_EQ(AnswerMapping::decodeBody(latin1, "text/plain; charset=ISO-8859-1"), QStringLiteral("Crème"));
    // The parameter's name may be in any case and its value may be quoted.
    EXPECT_EQ(AnswerMapping::decodeBody(latin1, "text/plain; Charset=\"iso-8859-1\""), QStringLiteral("Crème"));
    EXPECT_EQ(AnswerMapping::decodeBody(utf8, "application/json"), QStringLiteral("Crème"));
    // A charset that is not known falls back to UTF-8, just as when none is named.
    EXPECT_EQ(AnswerMapping::decodeBody(utf8, "application/json; charset=no-such-charset"), QStringLiteral("Crème"));
}
