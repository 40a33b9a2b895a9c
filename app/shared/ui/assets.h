#pragma once
// The module's pictures, compiled in as Qt resources under ":/assets/...". Asset paths are
// written as the screens name them ("assets/images/<client>/webp/ic_back.webp"); raster
// files load through Qt's image plug-ins (WebP included), SVGs are drawn at the asked size.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace tabrune::assets {

// ":/assets/..." for "assets/...".
QString resourcePath(const QString& assetPath);
bool exists(const QString& assetPath);

// The picture at `size` (an SVG drawn at that size, a raster scaled smoothly keeping its
// aspect ratio); a null pixmap when the asset is missing.
QPixmap pixmap(const QString& assetPath, const QSize& size);
// The same with every drawn pixel in `color` (icons).
QPixmap tinted(const QString& assetPath, const QSize& size, const QColor& color);

// Icons shared by the screens kit: "assets/icons/<name>.svg".
QString icon(const char* name);
// The edition's pictures: "assets/images/<client>/webp/<name>.webp".
QString editionWebp(const QString& name);

}  // namespace tabrune::assets
