#pragma once
// One HTTP request with a time-out measured on the till's clock, turned into an outcome
// value: an answer (any status), a time-out, a socket failure or another client failure.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>

namespace tabrune {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpOutcome {
    enum class Kind { Answered, Timeout, Socket, Client };
    Kind kind = Kind::Client;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QString errorText;
    bool answered() const { return kind == Kind::Answered; }
};

// Sends `method` ("GET", "HEAD", "POST", ...) to `url` with the headers in their order and,
// unless empty, the body. Gives up after `timeoutMs` of Clock::instance() and aborts the
// request then.
QCoro::Task<HttpOutcome> httpExchange(QNetworkAccessManager& manager, QByteArray method, QString url,
                                      HeaderList headers, QByteArray body, qint64 timeoutMs);

}  // namespace tabrune
