#include "domain/entities/payment/payment_type_model.h"

namespace tabrune::records::payment {

TABRUNE_RECORD_DEFINE(PaymentTypeModel,
    field("key", &PaymentTypeModel::key),
    field("value", &PaymentTypeModel::value),
    field("label", &PaymentTypeModel::label))

}  // namespace tabrune::records::payment
