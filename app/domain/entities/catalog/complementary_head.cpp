/*
 * Binds the three text fields of a head to JSON keys of the same names.
 */
#include "domain/entities/catalog/complementary_head.h"

namespace tabrune::records::catalog {

TABRUNE_RECORD_DEFINE(ComplementaryHead,
    field("key", &ComplementaryHead::key),
    field("value", &ComplementaryHead::value),
    field("label", &ComplementaryHead::label))

}  // namespace tabrune::records::catalog
