/*
 * Puts a TLS listener on the loopback address in front of a plain server, so a test can speak
 * HTTPS to a backend that knows nothing of it. start() loads a self-signed certificate and key
 * that material() makes with the openssl tool, then hands each accepted connection to relay(),
 * which copies bytes both ways between the decrypted socket and a new plain one. The port is
 * chosen at listen time, so baseUrl() is meaningful after start() has returned true.
 */
#include "tls_front.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace tabrune::test {

namespace {

struct Material {
    bool ok = false;
    QByteArray cert;
    QByteArray key;
};

const Material& material()
{
    // The static runs the tool once per process and keeps the outcome, a failure included: after
    // one failed attempt ok stays false and start() keeps returning false.
    static const Material made = [] {
        Material m;
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
        if (!openssl.waitForFinished(60'000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
            return m;
        QFile cert(dir.filePath(QStringLiteral("cert.pem")));
        QFile key(dir.filePath(QStringLiteral("key.pem")));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return m;
        // The contents are copied into memory because the temporary directory, and both files with
        // it, goes away when the lambda returns.
        m.cert = cert.readAll();
        m.key = key.readAll();
        m.ok = !m.cert.isEmpty() && !m.key.isEmpty();
        return m;
    }();
    return made;
}

void relay(QSslSocket* tls, quint16 backend)
{
    // The plain socket is a child of the TLS socket, so the deleteLater() below frees both.
    auto* plain = new QTcpSocket(tls);
    plain->connectToHost(QHostAddress::LocalHost, backend);
    if (!plain->waitForConnected(3000)) {
        tls->disconnectFromHost();
        return;
    }
    auto pump = [tls, plain] { plain->write(tls->readAll()); };
    QObject::connect(tls, &QIODevice::readyRead, plain, pump);
    QObject::connect(plain, &QIODevice::readyRead, tls, [tls, plain] { tls->write(plain->readAll()); });
    QObject::connect(plain, &QAbstractSocket::disconnected, tls, [tls] { tls->disconnectFromHost(); });
    QObject::connect(tls, &QAbstractSocket::disconnected, tls, [tls] { tls->deleteLater(); });
    // Bytes that arrived while the backend connection was being made have already had their
    // readyRead; without this first pump a request sent at once could wait forever.
    if (tls->bytesAvailable() > 0)
        pump();
}

}  // namespace

QByteArray TlsFront::certificatePem() { return material().cert; }

bool TlsFront::start(quint16 backendPort)
{
    if (!QSslSocket::supportsSsl() || !material().ok)
        return false;
    backend_ = backendPort;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(material().cert, QSsl::Pem));
    tls.setPrivateKey(QSslKey(material().key, QSsl::Rsa, QSsl::Pem));
    // The client is not asked for a certificate of its own; checking the server's certificate
    // remains the client's business.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(tls);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied until
        // nextPendingConnection() gives null.
        while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection()))
            relay(socket, backend_);
    });
    // Port 0 lets the system pick a free port, which baseUrl() reads back from the server.
    return server_.listen(QHostAddress::LocalHost, 0);
}

QString TlsFront::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }

}  // namespace tabrune::test
