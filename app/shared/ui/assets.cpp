#include "shared/ui/assets.h"

#include "core/config/constant.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace tabrune::assets {

QString resourcePath(const QString& assetPath) { return QStringLiteral(":/") + assetPath; }

bool exists(const QString& assetPath) { return QFile::exists(resourcePath(assetPath)); }

QPixmap pixmap(const QString& assetPath, const QSize& size)
{
    const QString path = resourcePath(assetPath);
    if (size.isEmpty() || !QFile::exists(path))
        return {};
    if (assetPath.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid())
            return {};
        QPixmap out(size);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        return out;
    }
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QPixmap tinted(const QString& assetPath, const QSize& size, const QColor& color)
{
    QPixmap out = pixmap(assetPath, size);
    if (out.isNull())
        return out;
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), color);
    return out;
}

QString icon(const char* name)
{
    return QStringLiteral("assets/icons/") + QLatin1String(name) + QStringLiteral(".svg");
}

QString editionWebp(const QString& name) { return Constant::webp() + name + QStringLiteral(".webp"); }

}  // namespace tabrune::assets
