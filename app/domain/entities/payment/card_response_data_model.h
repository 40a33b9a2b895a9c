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

    TABRUNE_RECORD(SensitiveCardData,
        field("expiryDate", &SensitiveCardData::expiryDate).key("ExpiryDate").masked())
};

struct CardData {
    Text cardCountryCode;
    List<QString> entryMode;
    Text maskedPan;
    Text paymentBrand;
    Ref<SensitiveCardData> sensitiveCardData;

    TABRUNE_RECORD(CardData,
        field("cardCountryCode", &CardData::cardCountryCode).key("CardCountryCode"),
        field("entryMode", &CardData::entryMode).key("EntryMode"),
        field("maskedPan", &CardData::maskedPan).key("MaskedPan"),
        field("paymentBrand", &CardData::paymentBrand).key("PaymentBrand"),
        field("sensitiveCardData", &CardData::sensitiveCardData).key("SensitiveCardData").masked())
};

struct PaymentInstrumentData {
    Ref<CardData> cardData;
    Text paymentInstrumentType;

    TABRUNE_RECORD(PaymentInstrumentData,
        field("cardData", &PaymentInstrumentData::cardData).key("CardData"),
        field("paymentInstrumentType", &PaymentInstrumentData::paymentInstrumentType).key("PaymentInstrumentType"))
};

struct TransactionId {
    OptionalDateTime timeStamp;
    Text transactionId;

    TABRUNE_RECORD(TransactionId,
        field("timeStamp", &TransactionId::timeStamp).key("TimeStamp"),
        field("transactionId", &TransactionId::transactionId).key("TransactionID"))
};

struct PaymentAcquirerData {
    Text acquirerPoiid;
    Ref<TransactionId> acquirerTransactionId;
    Text approvalCode;
    Text merchantId;

    TABRUNE_RECORD(PaymentAcquirerData,
        field("acquirerPoiid", &PaymentAcquirerData::acquirerPoiid).key("AcquirerPOIID"),
        field("acquirerTransactionId", &PaymentAcquirerData::acquirerTransactionId).key("AcquirerTransactionID"),
        field("approvalCode", &PaymentAcquirerData::approvalCode).key("ApprovalCode"),
        field("merchantId", &PaymentAcquirerData::merchantId).key("MerchantID"))
};

struct AreaSize {
    Text x;
    Text y;

    TABRUNE_RECORD(AreaSize,
        field("x", &AreaSize::x).key("X"),
        field("y", &AreaSize::y).key("Y"))
};

struct CapturedSignature {
    Ref<AreaSize> areaSize;
    List<AreaSize> signaturePoint;

    TABRUNE_RECORD(CapturedSignature,
        field("areaSize", &CapturedSignature::areaSize).key("AreaSize"),
        field("signaturePoint", &CapturedSignature::signaturePoint).key("SignaturePoint"))
};

struct AmountsResp {
    Real authorizedAmount;
    Text currency;

    TABRUNE_RECORD(AmountsResp,
        field("authorizedAmount", &AmountsResp::authorizedAmount).key("AuthorizedAmount").via(convert::realOrNone),
        field("currency", &AmountsResp::currency).key("Currency"))
};

struct PaymentResult {
    Ref<AmountsResp> amountsResp;
    List<QString> authenticationMethod;
    Ref<CapturedSignature> capturedSignature;
    Flag onlineFlag;
    Ref<PaymentAcquirerData> paymentAcquirerData;
    Ref<PaymentInstrumentData> paymentInstrumentData;

    TABRUNE_RECORD(PaymentResult,
        field("amountsResp", &PaymentResult::amountsResp).key("AmountsResp"),
        field("authenticationMethod", &PaymentResult::authenticationMethod).key("AuthenticationMethod"),
        field("capturedSignature", &PaymentResult::capturedSignature).key("CapturedSignature"),
        field("onlineFlag", &PaymentResult::onlineFlag).key("OnlineFlag"),
        field("paymentAcquirerData", &PaymentResult::paymentAcquirerData).key("PaymentAcquirerData"),
        field("paymentInstrumentData", &PaymentResult::paymentInstrumentData).key("PaymentInstrumentData"))
};

struct PaymentResponseResponse {
    Text additionalResponse;
    Text result;

    TABRUNE_RECORD(PaymentResponseResponse,
        field("additionalResponse", &PaymentResponseResponse::additionalResponse).key("AdditionalResponse"),
        field("result", &PaymentResponseResponse::result).key("Result"))
};

struct SaleData {
    Ref<TransactionId> saleTransactionId;

    TABRUNE_RECORD(SaleData,
        field("saleTransactionId", &SaleData::saleTransactionId).key("SaleTransactionID"))
};

struct PoiData {
    Text poiReconciliationId;
    Ref<TransactionId> poiTransactionId;

    TABRUNE_RECORD(PoiData,
        field("poiReconciliationId", &PoiData::poiReconciliationId).key("POIReconciliationID"),
        field("poiTransactionId", &PoiData::poiTransactionId).key("POITransactionID"))
};

struct PaymentResponse {
    Ref<PoiData> poiData;
    Ref<PaymentResult> paymentResult;
    Ref<PaymentResponseResponse> response;
    Ref<SaleData> saleData;

    TABRUNE_RECORD(PaymentResponse,
        field("poiData", &PaymentResponse::poiData).key("POIData"),
        field("paymentResult", &PaymentResponse::paymentResult).key("PaymentResult"),
        field("response", &PaymentResponse::response).key("Response"),
        field("saleData", &PaymentResponse::saleData).key("SaleData"))
};

struct RepeatedResponseMessageBody {
    Ref<PaymentResponse> paymentResponse;

    TABRUNE_RECORD(RepeatedResponseMessageBody,
        field("paymentResponse", &RepeatedResponseMessageBody::paymentResponse).key("PaymentResponse"))
};

struct MessageHeader {
    Text messageCategory;
    Text messageClass;
    Text messageType;
    Text poiid;
    Text protocolVersion;
    Text saleId;
    Text serviceId;

    TABRUNE_RECORD(MessageHeader,
        field("messageCategory", &MessageHeader::messageCategory).key("MessageCategory"),
        field("messageClass", &MessageHeader::messageClass).key("MessageClass"),
        field("messageType", &MessageHeader::messageType).key("MessageType"),
        field("poiid", &MessageHeader::poiid).key("POIID"),
        field("protocolVersion", &MessageHeader::protocolVersion).key("ProtocolVersion"),
        field("saleId", &MessageHeader::saleId).key("SaleID"),
        field("serviceId", &MessageHeader::serviceId).key("ServiceID"))
};

struct RepeatedMessageResponse {
    Ref<MessageHeader> messageHeader;
    Ref<RepeatedResponseMessageBody> repeatedResponseMessageBody;

    TABRUNE_RECORD(RepeatedMessageResponse,
        field("messageHeader", &RepeatedMessageResponse::messageHeader).key("MessageHeader"),
        field("repeatedResponseMessageBody", &RepeatedMessageResponse::repeatedResponseMessageBody).key("RepeatedResponseMessageBody"))
};

struct TransactionStatusResponseResponse {
    Text result;

    TABRUNE_RECORD(TransactionStatusResponseResponse,
        field("result", &TransactionStatusResponseResponse::result).key("Result"))
};

struct MessageReference {
    Text messageCategory;
    Text saleId;
    Text serviceId;

    TABRUNE_RECORD(MessageReference,
        field("messageCategory", &MessageReference::messageCategory).key("MessageCategory"),
        field("saleId", &MessageReference::saleId).key("SaleID"),
        field("serviceId", &MessageReference::serviceId).key("ServiceID"))
};

struct TransactionStatusResponse {
    Ref<MessageReference> messageReference;
    Ref<RepeatedMessageResponse> repeatedMessageResponse;
    Ref<TransactionStatusResponseResponse> response;

    TABRUNE_RECORD(TransactionStatusResponse,
        field("messageReference", &TransactionStatusResponse::messageReference).key("MessageReference"),
        field("repeatedMessageResponse", &TransactionStatusResponse::repeatedMessageResponse).key("RepeatedMessageResponse"),
        field("response", &TransactionStatusResponse::response).key("Response"))
};

struct SaleToPoiResponse {
    Ref<MessageHeader> messageHeader;
    Ref<TransactionStatusResponse> transactionStatusResponse;

    TABRUNE_RECORD(SaleToPoiResponse,
        field("messageHeader", &SaleToPoiResponse::messageHeader).key("MessageHeader"),
        field("transactionStatusResponse", &SaleToPoiResponse::transactionStatusResponse).key("TransactionStatusResponse"))
};

struct CardResponseDataModel {
    Ref<SaleToPoiResponse> saleToPoiResponse;

    TABRUNE_RECORD(CardResponseDataModel,
        field("saleToPoiResponse", &CardResponseDataModel::saleToPoiResponse).key("SaleToPOIResponse"))
};

// Decodes JSON text and reads it: malformed text throws RecordFormatError, a document that
// is not an object RecordTypeError.
CardResponseDataModel cardResponseDataModelFromJson(const QByteArray& text);

}  // namespace tabrune::records::payment
