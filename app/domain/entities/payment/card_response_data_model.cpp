#include "domain/entities/payment/card_response_data_model.h"

namespace tabrune::records::payment {

TABRUNE_RECORD_DEFINE(SensitiveCardData,
    field("expiryDate", &SensitiveCardData::expiryDate).key("ExpiryDate").masked())

TABRUNE_RECORD_DEFINE(CardData,
    field("cardCountryCode", &CardData::cardCountryCode).key("CardCountryCode"),
    field("entryMode", &CardData::entryMode).key("EntryMode"),
    field("maskedPan", &CardData::maskedPan).key("MaskedPan"),
    field("paymentBrand", &CardData::paymentBrand).key("PaymentBrand"),
    field("sensitiveCardData", &CardData::sensitiveCardData).key("SensitiveCardData").masked())

TABRUNE_RECORD_DEFINE(PaymentInstrumentData,
    field("cardData", &PaymentInstrumentData::cardData).key("CardData"),
    field("paymentInstrumentType", &PaymentInstrumentData::paymentInstrumentType).key("PaymentInstrumentType"))

TABRUNE_RECORD_DEFINE(TransactionId,
    field("timeStamp", &TransactionId::timeStamp).key("TimeStamp"),
    field("transactionId", &TransactionId::transactionId).key("TransactionID"))

TABRUNE_RECORD_DEFINE(PaymentAcquirerData,
    field("acquirerPoiid", &PaymentAcquirerData::acquirerPoiid).key("AcquirerPOIID"),
    field("acquirerTransactionId", &PaymentAcquirerData::acquirerTransactionId).key("AcquirerTransactionID"),
    field("approvalCode", &PaymentAcquirerData::approvalCode).key("ApprovalCode"),
    field("merchantId", &PaymentAcquirerData::merchantId).key("MerchantID"))

TABRUNE_RECORD_DEFINE(AreaSize,
    field("x", &AreaSize::x).key("X"),
    field("y", &AreaSize::y).key("Y"))

TABRUNE_RECORD_DEFINE(CapturedSignature,
    field("areaSize", &CapturedSignature::areaSize).key("AreaSize"),
    field("signaturePoint", &CapturedSignature::signaturePoint).key("SignaturePoint"))

TABRUNE_RECORD_DEFINE(AmountsResp,
    field("authorizedAmount", &AmountsResp::authorizedAmount).key("AuthorizedAmount").via(convert::realOrNone),
    field("currency", &AmountsResp::currency).key("Currency"))

TABRUNE_RECORD_DEFINE(PaymentResult,
    field("amountsResp", &PaymentResult::amountsResp).key("AmountsResp"),
    field("authenticationMethod", &PaymentResult::authenticationMethod).key("AuthenticationMethod"),
    field("capturedSignature", &PaymentResult::capturedSignature).key("CapturedSignature"),
    field("onlineFlag", &PaymentResult::onlineFlag).key("OnlineFlag"),
    field("paymentAcquirerData", &PaymentResult::paymentAcquirerData).key("PaymentAcquirerData"),
    field("paymentInstrumentData", &PaymentResult::paymentInstrumentData).key("PaymentInstrumentData"))

TABRUNE_RECORD_DEFINE(PaymentResponseResponse,
    field("additionalResponse", &PaymentResponseResponse::additionalResponse).key("AdditionalResponse"),
    field("result", &PaymentResponseResponse::result).key("Result"))

TABRUNE_RECORD_DEFINE(SaleData,
    field("saleTransactionId", &SaleData::saleTransactionId).key("SaleTransactionID"))

TABRUNE_RECORD_DEFINE(PoiData,
    field("poiReconciliationId", &PoiData::poiReconciliationId).key("POIReconciliationID"),
    field("poiTransactionId", &PoiData::poiTransactionId).key("POITransactionID"))

TABRUNE_RECORD_DEFINE(PaymentResponse,
    field("poiData", &PaymentResponse::poiData).key("POIData"),
    field("paymentResult", &PaymentResponse::paymentResult).key("PaymentResult"),
    field("response", &PaymentResponse::response).key("Response"),
    field("saleData", &PaymentResponse::saleData).key("SaleData"))

TABRUNE_RECORD_DEFINE(RepeatedResponseMessageBody,
    field("paymentResponse", &RepeatedResponseMessageBody::paymentResponse).key("PaymentResponse"))

TABRUNE_RECORD_DEFINE(MessageHeader,
    field("messageCategory", &MessageHeader::messageCategory).key("MessageCategory"),
    field("messageClass", &MessageHeader::messageClass).key("MessageClass"),
    field("messageType", &MessageHeader::messageType).key("MessageType"),
    field("poiid", &MessageHeader::poiid).key("POIID"),
    field("protocolVersion", &MessageHeader::protocolVersion).key("ProtocolVersion"),
    field("saleId", &MessageHeader::saleId).key("SaleID"),
    field("serviceId", &MessageHeader::serviceId).key("ServiceID"))

TABRUNE_RECORD_DEFINE(RepeatedMessageResponse,
    field("messageHeader", &RepeatedMessageResponse::messageHeader).key("MessageHeader"),
    field("repeatedResponseMessageBody", &RepeatedMessageResponse::repeatedResponseMessageBody).key("RepeatedResponseMessageBody"))

TABRUNE_RECORD_DEFINE(TransactionStatusResponseResponse,
    field("result", &TransactionStatusResponseResponse::result).key("Result"))

TABRUNE_RECORD_DEFINE(MessageReference,
    field("messageCategory", &MessageReference::messageCategory).key("MessageCategory"),
    field("saleId", &MessageReference::saleId).key("SaleID"),
    field("serviceId", &MessageReference::serviceId).key("ServiceID"))

TABRUNE_RECORD_DEFINE(TransactionStatusResponse,
    field("messageReference", &TransactionStatusResponse::messageReference).key("MessageReference"),
    field("repeatedMessageResponse", &TransactionStatusResponse::repeatedMessageResponse).key("RepeatedMessageResponse"),
    field("response", &TransactionStatusResponse::response).key("Response"))

TABRUNE_RECORD_DEFINE(SaleToPoiResponse,
    field("messageHeader", &SaleToPoiResponse::messageHeader).key("MessageHeader"),
    field("transactionStatusResponse", &SaleToPoiResponse::transactionStatusResponse).key("TransactionStatusResponse"))

TABRUNE_RECORD_DEFINE(CardResponseDataModel,
    field("saleToPoiResponse", &CardResponseDataModel::saleToPoiResponse).key("SaleToPOIResponse"))

CardResponseDataModel cardResponseDataModelFromJson(const QByteArray& text)
{
    return readRecordFromText<CardResponseDataModel>(text);
}

}  // namespace tabrune::records::payment
