#pragma once
// The back office's answer to a brand code.

#include "domain/entities/record/record.h"

namespace tabrune::records::device {

struct ClientDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(ClientDetail)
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

    TABRUNE_RECORD_DECLARE(BrandModel)

    bool accepted() const { return uuid && !uuid->isEmpty(); }
};

}  // namespace tabrune::records::device
