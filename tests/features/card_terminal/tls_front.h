#pragma once
// HTTPS in front of a scripted loopback server: a TLS listener on 127.0.0.1 with a certificate
// made for this run (by the openssl tool), relaying the decrypted bytes to the plain server.

#include <QByteArray>
#include <QSslServer>
#include <QString>

namespace tabrune::test {

class TlsFront {
public:
    // Makes the certificate (once per run) and listens; false when TLS or the openssl tool is
    // not available here.
    bool start(quint16 backendPort);
    QString baseUrl() const;
    // The certificate the front presents, PEM.
    static QByteArray certificatePem();

private:
    QSslServer server_;
    quint16 backend_ = 0;
};

}  // namespace tabrune::test
