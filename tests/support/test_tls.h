#pragma once
// TLS identities for loopback peers that speak HTTPS (card terminals): a certificate and its
// key, and the server side's TLS set-up for ScriptedHttpServer::useTls.

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace tabrune::test {

struct TestTlsIdentity {
    QByteArray certificatePem;
    QByteArray keyPem;

    static TestTlsIdentity terminal();  // names 127.0.0.1
    static TestTlsIdentity other();     // names 127.0.0.1, a different key
    static TestTlsIdentity noName();    // names no address (issued for "pax-terminal")

    QSslCertificate certificate() const;
    QSslConfiguration serverConfiguration() const;
};

}  // namespace tabrune::test
