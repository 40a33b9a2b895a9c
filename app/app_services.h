#pragma once
// What the start order builds and owns for the life of the process, in the order it builds it.
//
// Each area that needs collaborators has a services struct of its own in its feature folder
// (references and owned objects, no global hooks); the start order makes the objects here, fills
// each area's struct from them, and hands the struct to the route that builds the area's screens.
// Nothing here is found by a getter: a screen or service receives what it uses when it is built.
//
// Members are added where their area is built, in start order, each with a line saying what it
// is for.

#include "features/floor_editor/floor_editor_controller.h"
#include "features/home/home_services.h"
#include "features/tables/customer_request_service.h"
#include "features/tables/table_controller.h"

#include <memory>

namespace tabrune {

struct AppServices {
    // The floors, tables and order tabs shared by the home screens, the editor and the order dialogs.
    // Owned by the container while the order down-sync still finds it by type (see
    // docs/architecture.md, "What stays process-wide"); built again when the container was reset.
    TableController* tables = nullptr;
    // The service requests raised at tables (chips on the home screen's tiles).
    std::unique_ptr<CustomerRequestService> customerRequests;
    // The floor-plan editor's state: the floor chosen last outlasts the screen.
    std::unique_ptr<FloorEditorController> floorEditor;
    // What the home screens use; their routes build each screen with a copy.
    std::unique_ptr<HomeServices> home;
};

}  // namespace tabrune
