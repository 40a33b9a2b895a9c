#pragma once
// The reference to a parent that many records carry: the parent's uuid and title (the table
// of an order, the device that took it, the restaurant of an employee, a menu's brand...).
// Declared once here; the families name it `Detail` or `RestaurantDetail` where they use it.

#include "domain/entities/record/record.h"

namespace tabrune::records::common {

struct ParentDetail {
    Text parentUuid;
    Text parentTitle;

    TABRUNE_RECORD_DECLARE(ParentDetail)
};

}  // namespace tabrune::records::common
