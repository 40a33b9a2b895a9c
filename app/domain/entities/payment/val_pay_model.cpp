#include "domain/entities/payment/val_pay_model.h"

namespace tabrune::records::payment {

TABRUNE_RECORD_DEFINE(Amount,
    field("currency", &Amount::currency),
    field("value", &Amount::value))

TABRUNE_RECORD_DEFINE(ValPayModel,
    field("amount", &ValPayModel::amount),
    field("countryCode", &ValPayModel::countryCode),
    field("expiresAt", &ValPayModel::expiresAt),
    field("merchantAccount", &ValPayModel::merchantAccount),
    field("reference", &ValPayModel::reference),
    field("returnUrl", &ValPayModel::returnUrl),
    field("reusable", &ValPayModel::reusable),
    field("riskData", &ValPayModel::riskData),
    field("shopperLocale", &ValPayModel::shopperLocale),
    field("store", &ValPayModel::store),
    field("storePaymentMethodMode", &ValPayModel::storePaymentMethodMode),
    field("id", &ValPayModel::id),
    field("status", &ValPayModel::status),
    field("url", &ValPayModel::url))

}  // namespace tabrune::records::payment
