#pragma once
// What staff are told when the till cannot write to its storage (the disk is full, the file
// became read-only, the disk failed): one text for every write that fails, saying what
// happened, that nothing saved before was lost, and what to do.
//
// Every SQLite failure becomes a `DbError` in one function of this layer; a storage failure among
// them is also handed to the sink the application entry sets (on the worker thread that met
// it), so that a failing write anywhere in the till is said to staff, not only logged.

#include "core/database/db_result.h"

#include <functional>

namespace tabrune::storage {

// True when `error` means the till's storage refused the write (SQLITE_FULL, SQLITE_IOERR,
// SQLITE_READONLY and their extended codes).
bool isStorageFailure(const DbError& error);
bool isStorageFull(const DbError& error);

// The staff's words for a failed write; a failure that is not about the storage gives
// `fallback` (or a general text when it is empty).
QString failureText(const DbError& error, const QString& fallback = {});

// Receives every storage failure, on the thread that met it. Set once by the entry; none: nothing.
using Sink = std::function<void(const DbError& error)>;
void setSink(Sink sink);
void notify(const DbError& error);

}  // namespace tabrune::storage
