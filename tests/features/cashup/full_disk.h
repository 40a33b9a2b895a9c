#pragma once
// A full disk for the process's database, at SQLite's own file layer: while it is full, every
// write to the database's files (the main file, its log and journal) fails as a disk with no
// space left fails it, with SQLITE_FULL, so a COMMIT answers "database or disk is full" as it
// does on a full disk. Connections opened while a `FullDisk` lives go through it; the process's
// database is closed when it comes and when it goes, so that it is opened again on it and off it.

#include <atomic>

namespace tabrune::test {

class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on writes fail (`true`) or go through again (`false`).
    void fill(bool full = true);
    // How many writes were refused so far.
    static int refusedWrites();
};

}  // namespace tabrune::test
