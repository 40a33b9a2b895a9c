/*
 * Keeps one print-ready logo in step with the address it was downloaded from. A refresh runs
 * through a shared flight and writes the file, then the address, then the process-wide cache, an
 * order that lets a later refresh repeat a failed step. Printing goes through the cache, which
 * fills itself from the file on first use. Failures in a refresh travel as exceptions to the one
 * catch that reports them; printing has a catch of its own.
 */
#include "features/bill/bot_logo.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/network/http_exchange.h"
#include "core/network/network_gate.h"
#include "core/network/shared_flight.h"
#include "core/settings/shared_pref.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace tabrune::bill {

namespace {

// filled tells "looked and found no logo" from "not looked yet": a filled cache without an image
// answers none, and the file is not read again.
struct LogoCache {
    std::optional<QImage> image;
    bool filled = false;
    QString folder;
};

LogoCache& cache()
{
    static LogoCache c;
    return c;
}

SharedFlight<bool>& refreshFlight()
{
    static SharedFlight<bool> flight;
    return flight;
}

// Writes the prepared logo as PNG, replacing the file only once it is complete on disk.
bool writeFile(const QString& path, const QImage& prepared)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && prepared.save(&out, "PNG", 39) && out.commit();
}

QCoro::Task<> setStoredUrl(QString url)
{
    const PrefResult written = co_await SharedPref::setSharedData(SharedPref::botLogoUrl(), url);
    if (!written.ok)
        throw std::runtime_error(("The logo address was not kept: " + written.error).toStdString());
}

QCoro::Task<> runRefresh(QString url, BotLogo::DirectLink directLink)
{
    co_await SharedPref::warmUp();
    const QString path = BotLogo::file();
    if (url.isEmpty()) {
        // The file goes first: if it cannot be removed, the address and the cache stay as they
        // were.
        if (QFile::exists(path) && !QFile::remove(path))
            throw std::runtime_error(("The stored logo could not be removed: " + path).toStdString());
        co_await setStoredUrl(QString());
        cache().image.reset();
        cache().filled = true;
        co_return;
    }
    const PrefRead<QString> stored = co_await SharedPref::getSharedData(SharedPref::botLogoUrl());
    if (!stored.ok())
        throw std::runtime_error(stored.result.error.toStdString());
    // A matching address is not enough, because the file may have been deleted since.
    if (stored.value == url && QFile::exists(path))
        co_return;
    bool direct = false;
    if (directLink) {
        auto check = directLink();
        direct = co_await std::move(check);
    } else {
        direct = co_await NetworkGate::checkDirect();
    }
    if (!direct)
        co_return;

    QNetworkAccessManager client;
    const HttpOutcome got = co_await httpExchange(client, "GET", url, HeaderList(), QByteArray(), 30000);
    if (!got.answered())
        throw std::runtime_error(("The logo download failed: " + got.errorText).toStdString());
    // A status other than 200, or below a body that is no image, is logged and ends the refresh.
    // The address is not recorded, so a later refresh fetches again.
    if (got.status != 200) {
        qDebug().noquote() << QStringLiteral("[BOT-LOGO] download failed: %1").arg(got.status);
        co_return;
    }
    QImage decoded;
    if (!decoded.loadFromData(got.body)) {
        qDebug().noquote() << QStringLiteral("[BOT-LOGO] not an image: %1").arg(url);
        co_return;
    }
    const QImage prepared = BotLogo::printReady(decoded);
    if (prepared.isNull() || !writeFile(path, prepared))
        throw std::runtime_error(("The logo could not be stored: " + path).toStdString());
    // Recorded only after the file is written. The other way round, a failed write would leave the
    // new address beside the old file, and the check above would skip the download from then on.
    co_await setStoredUrl(url);
    cache().image = prepared;
    cache().filled = true;
    qDebug().noquote() << QStringLiteral("[BOT-LOGO] saved %1x%2 from %3").arg(prepared.width()).arg(prepared.height()).arg(url);
}

}  // namespace

void BotLogo::setFolder(const QString& folder) { cache().folder = folder; }

void BotLogo::resetForTests()
{
    cache().image.reset();
    cache().filled = false;
}

QString BotLogo::file()
{
    const QString folder = cache().folder.isEmpty() ? DatabaseHelper::folder() : cache().folder;
    return QDir(folder).filePath(QStringLiteral("bot_logo.png"));
}

// A missing or mistyped level gives "", which refresh takes as the order to remove the logo.
QString BotLogo::urlFrom(const nlohmann::ordered_json& detail)
{
    if (!detail.is_object())
        return {};
    const auto setup = detail.find("printerSetup");
    if (setup == detail.end() || !setup->is_object())
        return {};
    const auto logo = setup->find("restaurantLogo");
    if (logo == setup->end() || !logo->is_string())
        return {};
    return QString::fromStdString(logo->get<std::string>()).trimmed();
}

QImage BotLogo::printReady(const QImage& decoded)
{
    const int w = decoded.width();
    const int h = decoded.height();
    if (w < 1 || h < 1)
        return {};
    // The tighter side sets the scale, the width is cut to a multiple of 8, and the height follows
    // the final width to keep the proportions. 1000 x 450 gives scale 0.3556, width 355 cut to
    // 352, height 158. Small images are enlarged too. 10 x 1000 would come to width 0, so the
    // clamp lifts it to 8.
    const double scale = std::min(384.0 / w, 160.0 / h);
    const int targetW = std::clamp(static_cast<int>(w * scale) / 8 * 8, 8, 384);
    const int targetH = std::clamp(static_cast<int>(std::round(static_cast<double>(h) * targetW / w)), 1, 160);
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.drawImage(0, 0, decoded);
    }
    return canvas.scaled(targetW, targetH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

QCoro::Task<> BotLogo::refresh(QString url, DirectLink directLink)
{
    // A coroutine lambda reads its captures from the lambda object, so work stays in this frame
    // while join is awaited. It returns true after a reported failure too.
    auto work = [url, directLink]() -> QCoro::Task<bool> {
        try {
            co_await runRefresh(url, directLink);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("BotLogo.refresh"), ErrorSeverity::recoverable);
        }
        co_return true;
    };
    co_await refreshFlight().join(work);
}

// The image is written as given, so it must have gone through printReady already. The stored
// address is not touched.
bool BotLogo::store(const QImage& prepared)
{
    if (!writeFile(file(), prepared))
        return false;
    cache().image = prepared;
    cache().filled = true;
    return true;
}

std::optional<QImage> BotLogo::saved()
{
    LogoCache& c = cache();
    if (c.filled)
        return c.image;
    std::optional<QImage> found;
    if (QFile::exists(file())) {
        QImage image;
        if (image.load(file(), "PNG"))
            found = image;
    }
    // A missing or unreadable file is remembered as none until a refresh, a store or a reset
    // changes the cache.
    c.image = found;
    c.filled = true;
    return found;
}

QByteArray BotLogo::rasterFor(const kitchen::EscPosGenerator& gen)
{
    try {
        const std::optional<QImage> logo = saved();
        if (!logo || logo->isNull())
            return {};
        return gen.imageRaster(*logo, kitchen::PosAlign::center) + QByteArray("\n", 1);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("BotLogo.rasterFor"), ErrorSeverity::recoverable);
        return {};
    }
}

}  // namespace tabrune::bill
