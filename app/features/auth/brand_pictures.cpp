/*
 * Turns a picture address into a file in the images folder and hands back its path. The download
 * passes its checks in a fixed order (address, reachability, answer, size and decoding, folder,
 * file), so nothing is written before the bytes have proved to be a picture. A refused address, an
 * unreachable back office or a status other than 200 ends quietly with no path; the other failures
 * are also reported.
 */
#include "features/auth/brand_pictures.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/network/http_exchange.h"
#include "core/network/network_gate.h"
#include "core/network/networking_manager.h"
#include "core/time/clock.h"

#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QUrl>

namespace tabrune::BrandPictures {

namespace {
constexpr qint64 kTimeoutMs = 15000;
constexpr qsizetype kMaxBytes = 20 * 1024 * 1024;
const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");

QString randomSuffix()
{
    QString out;
    // Six characters from 36 give 2,176,782,336 endings, so fetching the same address again
    // practically always makes a new file instead of replacing the earlier one.
    for (int i = 0; i < 6; ++i)
        out += kAlphabet.at(static_cast<qsizetype>(RandomSource::instance().nextBounded(static_cast<quint32>(kAlphabet.size()))));
    return out;
}
}  // namespace

QString folder() { return QDir(DatabaseHelper::folder()).filePath(QStringLiteral("images")); }

QString storedText(const QString& path) { return QStringLiteral("File: '") + path + QStringLiteral("'"); }

QString cleanPath(const QString& stored)
{
    // "File: '/till/images/a.png'" becomes "/till/images/a.png"; a path without the wrapping or an
    // apostrophe is only trimmed.
    QString path = stored;
    path.remove(QStringLiteral("File: "));
    path.remove(QLatin1Char('\''));
    return path.trimmed();
}

QString fileNameFor(const QString& url)
{
    // The URL's path leaves out query and fragment: "/img/Logo.PNG?v=2" gives the segment
    // "Logo.PNG", then base "Logo" and extension "png", and a name such as "Logo_k3x9ab.png".
    QString segment = QUrl(url).path();
    segment = segment.mid(segment.lastIndexOf(QLatin1Char('/')) + 1);
    QString base = segment;
    QString extension;
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not split the name: ".png" stays whole as the base, loses its dot
    // below and becomes "png_" plus the suffix and ".png".
    if (dot > 0) {
        base = segment.left(dot);
        extension = segment.mid(dot + 1).toLower();
    }
    static const QStringList pictures = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")};
    if (!pictures.contains(extension))
        extension = QStringLiteral("png");
    QString safe;
    for (const QChar c : base) {
        // The limit counts the characters kept, not those read, so dropped ones use up none of the
        // 40.
        if (safe.size() >= 40)
            break;
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            safe += c;
    }
    if (safe.isEmpty())
        safe = QStringLiteral("picture");
    return safe + QLatin1Char('_') + randomSuffix() + QLatin1Char('.') + extension;
}

QCoro::Task<std::optional<QString>> download(QString url, QString source)
{
    const QUrl address(url.trimmed());
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        co_return std::nullopt;
    const bool reachable = co_await NetworkGate::checkDirect();
    if (!reachable)
        co_return std::nullopt;
    auto exchange = httpExchange(NetworkingManager::client(), "GET", address.toString(), {}, {}, kTimeoutMs);
    const HttpOutcome outcome = co_await std::move(exchange);
    if (!outcome.answered()) {
        AppErrors::report(outcome.errorText, {}, source, ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    if (outcome.status != 200)
        co_return std::nullopt;
    // The size is compared first, so a body over 20,971,520 bytes is never decoded.
    if (outcome.body.size() > kMaxBytes || QImage::fromData(outcome.body).isNull()) {
        AppErrors::report(QStringLiteral("the picture at %1 could not be read").arg(address.toDisplayString()), {}, source,
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    QDir dir(folder());
    if (!dir.mkpath(QStringLiteral("."))) {
        AppErrors::report(QStringLiteral("the images folder cannot be made"), {}, source, ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    const QString path = dir.filePath(fileNameFor(url));
    // QSaveFile writes to a temporary file and puts it under the final name at commit, so a failed
    // or short write leaves no half picture at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(outcome.body) != outcome.body.size() || !file.commit()) {
        AppErrors::report(QStringLiteral("the picture could not be saved: ") + file.errorString(), {}, source,
                          ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
    co_return path;
}

}  // namespace tabrune::BrandPictures
