#pragma once
// The answer of an Adyen terminal to a transaction-status request ("SaleToPOIResponse"),
// mirroring only the parts the till reads. Keys are the Terminal API's PascalCase element
// names. Card data beyond the masked number never reaches a log line: the expiry date and
// the sensitive-card-data block print as the mask.

#include "domain/entities/record/converters.h"
#include "domain/entities/record/record.h"

namespace tabrune::records::payment {

struct SensitiveCardData {
    Text expiryDate;

    TABRUNE_RECORD_DECLARE(SensitiveCardData)
};

struct CardData {
    Text cardCountryCode;
    List<QString> entryMode;
    Text maskedPan;
    Text paymentBrand;
    Ref<SensitiveCardData> sensitiveCardData;

    TABRUNE_RECORD_DECLARE(CardData)
};

struct PaymentInstrumentData {
    Ref<CardData> cardData;
    Text paymentInstrumentType;

    TABRUNE_RECORD_DECLARE(PaymentInstrumentData)
};

struct TransactionId {
    OptionalDateTime timeStamp;
    Text transactionId;

    TABRUNE_RECORD_DECLARE(TransactionId)
};

struct PaymentAcquirerData {
    Text acquirerPoiid;
    Ref<TransactionId> acquirerTransactionId;
    Text approvalCode;
    Text merchantId;

    TABRUNE_RECORD_DECLARE(PaymentAcquirerData)
};

struct AreaSize {
    Text x;
    Text y;

    TABRUNE_RECORD_DECLARE(AreaSize)
};

struct CapturedSignature {
    Ref<AreaSize> areaSize;
    List<AreaSize> signaturePoint;

    TABRUNE_RECORD_DECLARE(CapturedSignature)
};

struct AmountsResp {
    Real authorizedAmount;
    Text currency;

    TABRUNE_RECORD_DECLARE(AmountsResp)
};

struct PaymentResult {
    Ref<AmountsResp> amountsResp;
    List<QString> authenticationMethod;
    Ref<CapturedSignature> capturedSignature;
    Flag onlineFlag;
    Ref<PaymentAcquirerData> paymentAcquirerData;
    Ref<PaymentInstrumentData> paymentInstrumentData;

    TABRUNE_RECORD_DECLARE(PaymentResult)
};

struct PaymentResponseResponse {
    Text additionalResponse;
    Text result;

    TABRUNE_RECORD_DECLARE(PaymentResponseResponse)
};

struct SaleData {
    Ref<TransactionId> saleTransactionId;

    TABRUNE_RECORD_DECLARE(SaleData)
};

struct PoiData {
    Text poiReconciliationId;
    Ref<TransactionId> poiTransactionId;

    TABRUNE_RECORD_DECLARE(PoiData)
};

struct PaymentResponse {
    Ref<PoiData> poiData;
    Ref<PaymentResult> paymentResult;
    Ref<PaymentResponseResponse> response;
    Ref<SaleData> saleData;

    TABRUNE_RECORD_DECLARE(PaymentResponse)
};

struct RepeatedResponseMessageBody {
    Ref<PaymentResponse> paymentResponse;

    TABRUNE_RECORD_DECLARE(RepeatedResponseMessageBody)
};

struct MessageHeader {
    Text messageCategory;
    Text messageClass;
    Text messageType;
    Text poiid;
    Text protocolVersion;
    Text saleId;
    Text serviceId;

    TABRUNE_RECORD_DECLARE(MessageHeader)
};

struct RepeatedMessageResponse {
    Ref<MessageHeader> messageHeader;
    Ref<RepeatedResponseMessageBody> repeatedResponseMessageBody;

    TABRUNE_RECORD_DECLARE(RepeatedMessageResponse)
};

struct TransactionStatusResponseResponse {
    Text result;

    TABRUNE_RECORD_DECLARE(TransactionStatusResponseResponse)
};

struct MessageReference {
    Text messageCategory;
    Text saleId;
    Text serviceId;

    TABRUNE_RECORD_DECLARE(MessageReference)
};

struct TransactionStatusResponse {
    Ref<MessageReference> messageReference;
    Ref<RepeatedMessageResponse> repeatedMessageResponse;
    Ref<TransactionStatusResponseResponse> response;

    TABRUNE_RECORD_DECLARE(TransactionStatusResponse)
};

struct SaleToPoiResponse {
    Ref<MessageHeader> messageHeader;
    Ref<TransactionStatusResponse> transactionStatusResponse;

    TABRUNE_RECORD_DECLARE(SaleToPoiResponse)
};

struct CardResponseDataModel {
    Ref<SaleToPoiResponse> saleToPoiResponse;

    TABRUNE_RECORD_DECLARE(CardResponseDataModel)
};

// Decodes JSON text and reads it: malformed text throws RecordFormatError, a document that
// is not an object RecordTypeError.
CardResponseDataModel cardResponseDataModelFromJson(const QByteArray& text);

}  // namespace tabrune::records::payment
