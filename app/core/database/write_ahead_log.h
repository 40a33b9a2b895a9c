#pragma once
// A look at the write-ahead log beside a database file before SQLite opens it. SQLite takes a
// log whose frames do not check out as an empty log and writes over it; when the till's data
// is in that log, opening it would start an empty till. So a log that holds frames of which
// not even the first is valid is damage, reported before the file is opened, and nothing of
// either file is touched.

#include <QString>

#include <optional>

namespace tabrune::wal {

// Why the log of the database at `databasePath` is damaged; none when there is no log, when it
// is too short to hold a frame, or when its first frame is valid or belongs to an earlier,
// checkpointed round of the log (a log is written again from its start after a checkpoint).
std::optional<QString> damage(const QString& databasePath);

}  // namespace tabrune::wal
