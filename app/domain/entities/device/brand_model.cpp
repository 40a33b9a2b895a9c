#include "domain/entities/device/brand_model.h"

namespace tabrune::records::device {

TABRUNE_RECORD_DEFINE(ClientDetail,
    field("parentUuid", &ClientDetail::parentUuid),
    field("parentTitle", &ClientDetail::parentTitle))

TABRUNE_RECORD_DEFINE(BrandModel,
    field("uuid", &BrandModel::uuid),
    field("active", &BrandModel::active),
    field("createdAtTimeStamp", &BrandModel::createdAtTimeStamp),
    field("modifiedAtTimeStamp", &BrandModel::modifiedAtTimeStamp),
    field("deleted", &BrandModel::deleted),
    field("brandTitle", &BrandModel::brandTitle),
    field("brandCode", &BrandModel::brandCode),
    field("brandDescription", &BrandModel::brandDescription),
    field("iconImageUrl", &BrandModel::iconImageUrl),
    field("iconLogoUrl", &BrandModel::iconLogoUrl),
    field("iconWelcomeImageUrl", &BrandModel::iconWelcomeImageUrl),
    field("clientDetail", &BrandModel::clientDetail))

}  // namespace tabrune::records::device
