#pragma once
// One course of the menu structure; menu items name their course by its uuid.

#include "domain/entities/record/record.h"

namespace tabrune::records::menu {

struct MenuStructure {
    Text uuid;
    Text title;
    Whole sortOrder;

    TABRUNE_RECORD_DECLARE(MenuStructure)
};

}  // namespace tabrune::records::menu
