#pragma once
// The reference to a parent that many records carry: the parent's uuid and title (the table
// of an order, the device that took it, the restaurant of an employee, a menu's brand...).
// Declared once here for the order, order-detail, kitchen display, menu and history families,
// which call it `Detail` (its text form begins "Detail(parentUuid: "); the reservation list calls
// it `RestaurantDetail`.

#include "domain/entities/record/record.h"

namespace tabrune::records::common {

struct Detail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(Detail)
};

}  // namespace tabrune::records::common
