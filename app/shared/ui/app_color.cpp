#include "shared/ui/app_color.h"

#include "core/config/client_config.h"

namespace tabrune {

void AppColor::applyEdition(const ClientConfig& config) { setMainColor(QColor::fromRgba(config.mainColor())); }

QString AppColor::css(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

}  // namespace tabrune
