#pragma once
// What an answer of the back office means: the envelope {"errorCode", "message",
// "responsePacket"} of a 200/201 read through the bounded JSON reader, a refused token, a
// server error's own code and message, any other status. Long answers are decoded on a worker
// so that the screen keeps drawing.

#include "core/network/api_response.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

namespace tabrune {

struct MappedAnswer {
    ApiResponse response;
    // errorCode "100": the device was removed from the account. `response` is then not set;
    // the caller resets the till and ends the call as a session that ended.
    bool deviceRemoved = false;
    QString deviceRemovedMessage;
};

class AnswerMapping {
public:
    // Answers longer than this (in characters) are decoded on a worker thread.
    static constexpr int kLargeBodyChars = 204800;

    static QCoro::Task<MappedAnswer> map(int status, QByteArray body, QByteArray contentType);

    // The body's text: the charset the answer names, UTF-8 when it names none (JSON's own
    // encoding), so accented names arrive intact.
    static QString decodeBody(const QByteArray& body, const QByteArray& contentType);
};

}  // namespace tabrune
