/*
 * Brings the floor plan from the back office to the controller in fixed steps: download, fill the
 * gaps in the raw JSON, read each floor into a bean, store the whole list, then publish it. A
 * failure at any step ends the run with false before floorList is touched. The editor's edits only
 * pass their data on and show the answer.
 */
#include "features/tables/table_api_service.h"

#include "core/errors/app_errors.h"
#include "data/api/back_office_api.h"
#include "features/tables/table_controller.h"
#include "features/tables/table_data_service.h"
#include "shared/ui/toasts.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace tabrune {

using records::Json;
using tables::FloorDetailBean;

namespace {

// Fractions are cut toward zero, so 102.9 gives 102. A missing value, a null or a text such as
// "102" is not a number and gives the fallback.
qint64 wholeOf(const Json& v, qint64 fallback)
{
    if (v.is_number()) {
        const double d = v.get<double>();
        if (std::isfinite(d))
            return static_cast<qint64>(d);
    }
    return fallback;
}

bool toastAnswer(const ApiResponse& answer)
{
    Utils::showToast(answer.message);
    return answer.status;
}

}  // namespace

Json TableApiService::completeFloorPlan(Json floors, QSize screen, const std::function<int()>& random)
{
    const qint64 sw = screen.width();
    const qint64 sh = screen.height();
    for (Json& floor : floors) {
        if (!floor.is_object())
            continue;
        if (!floor.contains("floorDimension") || !floor["floorDimension"].is_object())
            floor["floorDimension"] = Json{{"width", sw}, {"height", sh}};
        Json& dim = floor["floorDimension"];
        // A width of 0, or one that is no number, counts as left out and takes the screen's; the
        // height below is treated the same way.
        if (wholeOf(dim.value("width", Json()), 0) == 0)
            dim["width"] = sw;
        if (wholeOf(dim.value("height", Json()), 0) == 0)
            dim["height"] = sh;
        if (!floor.contains("floorTableList") || !floor["floorTableList"].is_array()) {
            floor["floorTableList"] = Json::array();
            continue;
        }
        const qint64 fw = wholeOf(dim["width"], sw);
        const qint64 fh = wholeOf(dim["height"], sh);
        for (Json& table : floor["floorTableList"]) {
            if (!table.is_object())
                continue;
            if (!table.contains("tableType") || table["tableType"].is_null())
                table["tableType"] = "SquareTable";
            if (!table.contains("tablePosition") || table["tablePosition"].is_null()) {
                qint64 tw = 102;
                qint64 th = 80;
                if (table.contains("tableDimension") && table["tableDimension"].is_object()) {
                    tw = wholeOf(table["tableDimension"].value("width", Json()), 102);
                    th = wholeOf(table["tableDimension"].value("height", Json()), 80);
                }
                // A table larger than its floor has no valid range: it goes to the corner.
                const qint64 maxX = std::max<qint64>(0, fw - tw);
                // Holding both limits at 0 or more also keeps std::clamp valid, which needs its
                // upper bound not to lie below the lower.
                const qint64 maxY = std::max<qint64>(0, fh - th);
                // Shifts the table by -40 to 40 around the floor's centre, so that unplaced tables
                // do not all land on one point. On a 1000 by 600 floor a 102 by 80 table is
                // centred at 449, 260; random values of 80 and 0 put it at 489, 220. The x value
                // is drawn first, which matters to a caller that fixes the sequence.
                const qint64 dx = random() - 40;
                const qint64 dy = random() - 40;
                table["tablePosition"] = Json{{"positionX", std::clamp<qint64>((fw - tw) / 2 + dx, 0, maxX)},
                                              {"positionY", std::clamp<qint64>((fh - th) / 2 + dy, 0, maxY)}};
            }
            // The same 102 by 80 is assumed when placing a table above. Change both together, or a
            // table is centred for one size and given another.
            if (!table.contains("tableDimension") || table["tableDimension"].is_null())
                table["tableDimension"] = Json{{"width", 102}, {"height", 80}};
        }
    }
    return floors;
}

QCoro::Task<bool> TableApiService::tableListApi(QWidget* context, QSize screen)
{
    // The controller owns this service, so when it goes, owner_ and this object go too. The guard
    // is a local of the coroutine and can still be tested then.
    QPointer<TableController> owner(&owner_);
    auto call = TableApi::getTableList(context);
    const ApiResponse answer = co_await std::move(call);
    if (!owner || !answer.status)
        co_return false;
    if (!answer.data.is_array()) {
        AppErrors::report(QStringLiteral("the floor list is not a list"), {}, QStringLiteral("tableListApi"),
                          ErrorSeverity::recoverable);
        co_return false;
    }
    auto* generator = QRandomGenerator::global();
    // The bound is exclusive: 81 gives 0 to 80, the range completeFloorPlan expects.
    const Json completed = completeFloorPlan(answer.data, screen, [generator] { return int(generator->bounded(81)); });
    QList<FloorDetailBean> floors;
    for (const Json& element : completed) {
        QString error;
        auto floor = element.is_object() ? FloorDetailBean::tryFromJson(element, &error) : std::nullopt;
        // One unreadable floor rejects the whole download, so the stored plan is not replaced by
        // one with a floor missing.
        if (!floor) {
            AppErrors::report(error.isEmpty() ? QStringLiteral("a floor is not an object") : error, {},
                              QStringLiteral("tableListApi"), ErrorSeverity::recoverable);
            co_return false;
        }
        floors.push_back(*floor);
    }
    const DbStatus stored = co_await owner_.data().storeFloorPlan(floors);
    if (!owner)
        co_return false;
    if (!stored) {
        AppErrors::report(stored.error().message, {}, QStringLiteral("tableListApi"), ErrorSeverity::recoverable);
        co_return false;
    }
    // Published only after the store succeeded, so the screen does not show a plan the database
    // refused.
    owner_.floorList.set(floors);
    co_return true;
}

// Like the two edits below, this shows the answer's message whether it was accepted or not and
// returns its status. None of them changes floorList here; tableListApi brings in the new plan.
QCoro::Task<bool> TableApiService::addTableApi(QWidget* context, Json layout)
{
    auto call = TableApi::upsertTables(context, std::move(layout));
    co_return toastAnswer(co_await std::move(call));
}

QCoro::Task<bool> TableApiService::deleteFloor(QWidget* context, QString floorUuid)
{
    auto call = TableApi::deleteFloor(context, std::move(floorUuid));
    co_return toastAnswer(co_await std::move(call));
}

QCoro::Task<bool> TableApiService::addFloorApi(QWidget* context, Json floor)
{
    auto call = TableApi::addFloor(context, std::move(floor));
    co_return toastAnswer(co_await std::move(call));
}

}  // namespace tabrune
