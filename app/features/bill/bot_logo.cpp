#include "features/bill/bot_logo.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace tabrune::bill {

namespace {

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

bool BotLogo::store(const QImage& prepared)
{
    QDir().mkpath(QFileInfo(file()).absolutePath());
    QSaveFile out(file());
    if (!out.open(QIODevice::WriteOnly) || !prepared.save(&out, "PNG", 39) || !out.commit())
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
