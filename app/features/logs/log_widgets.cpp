#include "features/logs/log_widgets.h"

namespace tabrune::logs {

QString logTime(qint64 msSinceEpoch)
{
    if (msSinceEpoch <= 0)
        return QStringLiteral("—");
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toLocalTime().toString(QStringLiteral("dd MMM yyyy, HH:mm:ss"));
}

QLabel* syncStatusBadge(bool synced)
{
    auto* badge = new QLabel(synced ? QStringLiteral("☁ Synced") : QStringLiteral("☁ Pending"));
    badge->setObjectName(synced ? QStringLiteral("badge-synced") : QStringLiteral("badge-pending"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; padding: 2px 6px;")
                             .arg(synced ? QStringLiteral("#2E7D32") : QStringLiteral("#EF6C00")));
    return badge;
}

}  // namespace tabrune::logs
