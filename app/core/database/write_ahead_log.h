#pragma once
// A look at the write-ahead log beside a database file before SQLite opens it. SQLite reads a
// log's frames from its start while each one checks out (the header's salts, the running check
// sum) and takes what follows the first one that does not as never written; when the till's
// data is in that log, opening it would silently drop it, or start an empty till. So the log is
// read through first, frame by frame, and damage is reported before the file is opened, with
// nothing of either file touched.
//
// Damage is what an orderly log never holds:
// - frames of which not even the first is valid;
// - a committed write of the current round after the frame where the check sums stop (a frame
//   in the middle overwritten: SQLite would read the log up to it and lose every sale after it);
// - bytes past the last valid frame that are neither zero, nor frames of the log's current
//   round (a write cut short, or one rolled back), nor frames of an earlier round (a log written
//   again from its start after a checkpoint keeps the longer earlier rounds behind it).
// A frame cut short at the end, and a last frame whose content does not match its check sum
// with nothing valid after it, are a write a kill cut short: never committed, not damage.
//
// The reader holds one frame at a time: its cost is linear in the log's size, and its memory
// one page.

#include <QString>

#include <optional>

namespace tabrune::wal {

// Why the log of the database at `databasePath` is damaged; none when there is no log, when it
// is too short to hold a frame, or when it reads as SQLite writes one.
std::optional<QString> damage(const QString& databasePath);

}  // namespace tabrune::wal
