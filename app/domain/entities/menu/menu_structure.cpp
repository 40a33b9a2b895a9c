/*
 * Ties each wire key of a course record to the member holding it.
 */
#include "domain/entities/menu/menu_structure.h"

namespace tabrune::records::menu {

TABRUNE_RECORD_DEFINE(MenuStructure,
    field("uuid", &MenuStructure::uuid),
    field("title", &MenuStructure::title),
    field("sortOrder", &MenuStructure::sortOrder))

}  // namespace tabrune::records::menu
