#pragma once
// The answer of a payment-link request. Only an empty one exists today (the payment
// screen's observable), so every field is carried as received.

#include "domain/entities/record/record.h"

namespace tabrune::records::payment {

struct Amount {
    Text currency;
    Loose value;

    TABRUNE_RECORD(Amount,
        field("currency", &Amount::currency),
        field("value", &Amount::value))
};

struct ValPayModel {
    Ref<Amount> amount;
    Text countryCode;
    Loose expiresAt;
    Text merchantAccount;
    Text reference;
    Text returnUrl;
    Flag reusable;
    Loose riskData;
    Text shopperLocale;
    Text store;
    Loose storePaymentMethodMode;
    Text id;
    Text status;
    Text url;

    TABRUNE_RECORD(ValPayModel,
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
};

}  // namespace tabrune::records::payment
