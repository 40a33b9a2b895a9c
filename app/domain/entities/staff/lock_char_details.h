#pragma once
// One picture card of the employees' picture-card sign-in, as the back office sends it and
// as the local "lock_Table" keeps it.

#include "core/database/db_value.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::staff {

struct LockCharDetails {
    Whole lockId;
    Text characterSeq;
    Text characterImageUrl;

    TABRUNE_RECORD_DECLARE(LockCharDetails)
    TABRUNE_COPY_WITH(LockCharDetails)

    // Reads a "lock_Table" row: "lockId" a whole number or null, the texts text or null;
    // any other kind throws RecordTypeError.
    static LockCharDetails fromMap(const DbRow& row);
};

}  // namespace tabrune::records::staff
