#pragma once
// The table controller's link to the back office for the floor plan: downloads the floors and
// tables, fills in what the back office leaves out, publishes them as the controller's
// `floorList` and replaces the stored copy (one transaction); forwards the floor-plan editor's
// three edits (save a layout, delete a floor, add a floor) and shows each answer as a toast.

#include "domain/entities/record/json_value.h"

#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

namespace tabrune {

class TableController;

class TableApiService {
public:
    explicit TableApiService(TableController& owner) : owner_(owner) {}

    // Downloads the floor plan and replaces the stored copy; false when the back office did not
    // answer with a floor list. `screen` is the size used for floors that come without one.
    QCoro::Task<bool> tableListApi(QWidget* context, QSize screen);
    QCoro::Task<bool> addTableApi(QWidget* context, records::Json layout);
    QCoro::Task<bool> deleteFloor(QWidget* context, QString floorUuid);
    QCoro::Task<bool> addFloorApi(QWidget* context, records::Json floor);

    // Fills in floor sizes, table shapes, positions and sizes the back office left out.
    // `random` gives a whole number in [0, 80] (tests fix it).
    static records::Json completeFloorPlan(records::Json floors, QSize screen, const std::function<int()>& random);

private:
    TableController& owner_;
};

}  // namespace tabrune
