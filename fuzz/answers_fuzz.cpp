// Feeds what peers send to the readers of the till's network roads:
// - the back office's answers, through AnswerMapping::map (the envelope of a 200 or 201 read
//   with the bounded JSON reader into an ApiResponse, a server error's body of a 500), in the
//   character set the answer names;
// - the realtime events relayed by the master till, through readPeerJson and the readers of
//   the events read beyond their name.
// Every reader answers with a value; an exception that escapes, or a crash, is a finding.

#include "driver/fuzz_target.h"

#include "core/network/answer_mapping.h"
#include "data/sync/peer_json.h"
#include "data/sync/realtime_messages.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

namespace {

const char* const kContentTypes[] = {
    "application/json",
    "application/json; charset=utf-8",
    "text/plain; charset=ISO-8859-1",
    "application/json; charset=\"UTF-16\"",
    "application/json; charset=no-such-charset",
};

void mapAnswer(int status, const QByteArray& body, const char* contentType)
{
    auto task = tabrune::AnswerMapping::map(status, body, QByteArray(contentType));
    const tabrune::MappedAnswer mapped = QCoro::waitFor(task);
    if (mapped.response.statusCode == 0 && !mapped.deviceRemoved)
        tabrune::fuzz::finding("an answer mapped to no status at all");
    (void)mapped.response.data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void readEvent(const QByteArray& body)
{
    const auto event = tabrune::readPeerJson(body);
    if (!event)
        return;
    (void)tabrune::eventName(*event);
    for (const char* key : {"message", "orderId", "deviceId", "accountId", "updatedAt", "type"})
        (void)tabrune::eventText(*event, key);
    (void)tabrune::ForceOrderUpdatedMessage::tryParse(*event);
    (void)tabrune::AccountEventMessage::tryParse(*event);
    (void)tabrune::PushPrintMessage::tryParse(*event);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const char* contentType = kContentTypes[size % std::size(kContentTypes)];
    mapAnswer(200, body, contentType);
    mapAnswer(500, body, contentType);
    readEvent(body);
    return 0;
}

std::vector<std::string> tabrune::fuzz::builtInSeeds()
{
    return {
        R"({"errorCode":0,"message":"OK","responsePacket":{"id":1}})",
        R"({"errorCode":"100","message":"Device removed"})",
        R"({"statusCode":503,"message":"Down for maintenance"})",
        R"({"message":"ForceOrderUpdated","orderId":" 42 ","deviceId":"7"})",
        R"({"message":"AccountEvent","accountId":"9","updatedAt":"1700000000000"})",
        R"({"message":"PrintKot","orderId":"42","deviceId":"7","itemSequenceNumbers":[1,2]})",
    };
}
