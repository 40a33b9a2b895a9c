#include "domain/entities/catalog/dietary_model.h"

namespace tabrune::records::catalog {

TABRUNE_RECORD_DEFINE(DietaryModel,
    field("key", &DietaryModel::key),
    field("value", &DietaryModel::value),
    field("label", &DietaryModel::label))

}  // namespace tabrune::records::catalog
