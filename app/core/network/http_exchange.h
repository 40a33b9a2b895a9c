#pragma once
// One HTTP request with a time-out measured on the till's clock, turned into an outcome
// value: an answer (any status), a time-out, a socket failure or another client failure.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QSslConfiguration>
#include <QString>

#include <optional>

namespace tabrune {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpOutcome {
    enum class Kind { Answered, Timeout, Socket, Client };
    Kind kind = Kind::Client;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QString reasonPhrase;  // the status line's text after the code ("Internal Server Error")
    QString errorText;
    bool tlsFailure = false;  // the TLS handshake failed (the peer's certificate did not verify)
    bool answered() const { return kind == Kind::Answered; }
};

// Sends `method` ("GET", "HEAD", "POST", ...) to `url` with the headers in their order and,
// unless empty, the body. Gives up after `timeoutMs` of Clock::instance() and aborts the
// request then. `tls`, when given, is the TLS set-up of an https request (the peer's trust);
// certificate errors are never ignored here.
QCoro::Task<HttpOutcome> httpExchange(QNetworkAccessManager& manager, QByteArray method, QString url,
                                      HeaderList headers, QByteArray body, qint64 timeoutMs,
                                      std::optional<QSslConfiguration> tls = std::nullopt);

}  // namespace tabrune
