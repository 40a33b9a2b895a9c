#pragma once
// The back office's answer to a brand code.

#include "domain/entities/record/record.h"

namespace tabrune::records::device {

struct ClientDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD(ClientDetail,
        field("parentUuid", &ClientDetail::parentUuid),
        field("parentTitle", &ClientDetail::parentTitle))
};

struct BrandModel {
    Text uuid;  // a non-empty uuid means the code was accepted
    Flag active;
    Whole createdAtTimeStamp;
    Whole modifiedAtTimeStamp;
    Flag deleted;
    Text brandTitle;
    Text brandCode;
    Text brandDescription;
    Text iconImageUrl;
    Text iconLogoUrl;
    Text iconWelcomeImageUrl;
    Ref<ClientDetail> clientDetail;

    TABRUNE_RECORD(BrandModel,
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

    bool accepted() const { return uuid && !uuid->isEmpty(); }
};

}  // namespace tabrune::records::device
