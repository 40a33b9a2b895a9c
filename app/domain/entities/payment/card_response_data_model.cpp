#include "domain/entities/payment/card_response_data_model.h"

namespace tabrune::records::payment {

CardResponseDataModel cardResponseDataModelFromJson(const QByteArray& text)
{
    return readRecordFromText<CardResponseDataModel>(text);
}

}  // namespace tabrune::records::payment
