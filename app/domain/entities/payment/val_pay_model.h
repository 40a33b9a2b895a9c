#pragma once
// The answer of a payment-link request. Only an empty one exists today (the payment
// screen's observable), so every field is carried as received.

#include "domain/entities/record/record.h"

namespace tabrune::records::payment {

struct Amount {
    Text currency;
    Loose value;

    TABRUNE_RECORD_DECLARE(Amount)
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

    TABRUNE_RECORD_DECLARE(ValPayModel)
};

}  // namespace tabrune::records::payment
