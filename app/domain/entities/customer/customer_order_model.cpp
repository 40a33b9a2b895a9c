#include "domain/entities/customer/customer_order_model.h"

#include "domain/entities/record/converters.h"

namespace tabrune::records::customer {

double lenientReal(const Json& v) { return convert::realOrNone(v).value_or(0.0); }

}  // namespace tabrune::records::customer
