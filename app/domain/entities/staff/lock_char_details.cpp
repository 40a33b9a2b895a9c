/*
 * Builds a picture card from a "lock_Table" row, checking the id itself and leaving both texts to
 * the shared row readers.
 */
#include "domain/entities/staff/lock_char_details.h"

#include "domain/entities/record/row_reading.h"

namespace tabrune::records::staff {

TABRUNE_RECORD_DEFINE(LockCharDetails,
    field("lockId", &LockCharDetails::lockId),
    field("characterSeq", &LockCharDetails::characterSeq),
    field("characterImageUrl", &LockCharDetails::characterImageUrl))

LockCharDetails LockCharDetails::fromMap(const DbRow& row)
{
    LockCharDetails d;
    const DbValue id = row.value(QStringLiteral("lockId"));
    // Stricter than rows::optionalWhole, which would cut a real such as 3.7 to 3: here a real
    // throws as well.
    if (!id.isNull() && !id.isInteger())
        throw RecordTypeError(QStringLiteral("LockCharDetails.lockId: expected whole number"));
    d.lockId = id.integer();
    d.characterSeq = rows::optionalText(row, "LockCharDetails", "characterSeq");
    d.characterImageUrl = rows::optionalText(row, "LockCharDetails", "characterImageUrl");
    return d;
}

}  // namespace tabrune::records::staff
