#include "domain/entities/payment/payment_check_result.h"

namespace tabrune::records::payment {

TABRUNE_RECORD_DEFINE(PaymentCheckResult,
    field("isPaid", &PaymentCheckResult::isPaid).local(),
    field("totalPaid", &PaymentCheckResult::totalPaid).local(),
    field("section", &PaymentCheckResult::section).local())

}  // namespace tabrune::records::payment
