#pragma once
// Small pieces the log screens share: the upload badge, the time format and a card frame.

#include <QDateTime>
#include <QLabel>
#include <QString>

namespace tabrune::logs {

// "dd MMM yyyy, HH:mm:ss" in local time; "—" for 0 or less.
QString logTime(qint64 msSinceEpoch);
// A green "Synced" once the back office acknowledged the entry, an orange "Pending" before.
QLabel* syncStatusBadge(bool synced);

}  // namespace tabrune::logs
