/*
 * Holds the editable copy of the floor plan and turns it into back office requests. A reload fills
 * floorList from the download; table edits then replace floors in that list and emit changed(),
 * and they stay local until save sends the layout. currentFloorUuid names the floor on the canvas
 * and editorFloorUuid the highlighted tab, and save and deleteFloor go ahead only when the two
 * agree. A new table that still lacks a name is marked by lastIndex and mirrored in tempTable.
 * Coroutines that use members after a wait hold a QPointer, since the controller may be destroyed
 * meanwhile.
 */
#include "features/floor_editor/floor_editor_controller.h"

#include "core/database/schema/columns.h"
#include "data/repositories/table_repository.h"
#include "core/errors/app_errors.h"
#include "domain/entities/floor/table_bean_model.h"
#include "domain/entities/record/converters.h"
#include "features/till_sync/master_relay.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tabrune {

namespace floor_editor {

namespace {

// A missing value becomes JSON null, so its key still appears in the request body.
Json optionalText(const records::Text& t) { return t ? Json(t->toStdString()) : Json(); }
Json optionalWhole(const records::Whole& w) { return w ? Json(*w) : Json(); }

// A coordinate as a whole number: 0 when missing, none when it has a fraction or is no number.
std::optional<qint64> wholeCoordinate(const Json& v)
{
    if (v.is_null())
        return 0;
    if (v.is_number_integer())
        return v.get<qint64>();
    // A real number passes only if truncating it changes nothing: 12.0 becomes 12, while 12.5
    // gives none and makes layoutSaveBody refuse the layout.
    const auto d = records::convert::realOrNone(v);
    if (!d || std::trunc(*d) != *d)
        return std::nullopt;
    return static_cast<qint64>(*d);
}

// Builds the entry shape shared by saving a layout and deleting a floor's tables. The caller
// decides the deleted flag, position and dimension, because the two requests treat them
// differently.
Json entryFor(const FloorTableList& table, const QString& floorUuid, Json deleted, Json position, Json dimension)
{
    Json update = Json::object();
    update["tableFloorUuid"] = floorUuid.toStdString();
    update["tableNumber"] = optionalText(table.tableNumber);
    update["sittingCapacity"] = optionalWhole(table.sittingCapacity);
    update["maximumCapacity"] = optionalWhole(table.maximumCapacity);
    update["tableType"] = optionalText(table.tableType);
    update["tablePosition"] = std::move(position);
    update["tableDimension"] = std::move(dimension);
    Json entry = Json::object();
    entry["tableNumberUuid"] = optionalText(table.uuid);
    entry["deleted"] = std::move(deleted);
    entry["updateTable"] = std::move(update);
    return entry;
}

// Unlike layoutSaveBody, this does not check for whole numbers: a held 12.5 is sent as 12.5, and a
// missing axis becomes 0 on its own.
Json positionAsHeld(const FloorTableList& table)
{
    Json x = 0;
    Json y = 0;
    if (table.tablePosition) {
        if (!table.tablePosition->positionX.is_null())
            x = table.tablePosition->positionX;
        if (!table.tablePosition->positionY.is_null())
            y = table.tablePosition->positionY;
    }
    return Json{{"positionX", x}, {"positionY", y}};
}

Json dimensionAsHeld(const FloorTableList& table)
{
    if (!table.tableDimension)
        return nullptr;
    return Json{{"width", table.tableDimension->width}, {"height", table.tableDimension->height}};
}

// Compares three editor flags besides the record's own equality. deleteTable relies on this to
// find a table that has no uuid to go by.
bool sameTable(const FloorTableList& a, const FloorTableList& b)
{
    return a == b && a.lastIndex == b.lastIndex && a.tableDeleted == b.tableDeleted && a.isCheck == b.isCheck;
}

}  // namespace

// Each value falls back separately, so a table with a width but no height keeps its width and
// takes kMissingSize for the height. Fractions are cut off: 12.7 is drawn at 12.
QRect tableRect(const FloorTableList& table)
{
    int x = 0;
    int y = 0;
    int w = kMissingSize;
    int h = kMissingSize;
    if (table.tablePosition) {
        x = int(records::convert::realOrNone(table.tablePosition->positionX).value_or(0));
        y = int(records::convert::realOrNone(table.tablePosition->positionY).value_or(0));
    }
    if (table.tableDimension) {
        w = int(records::convert::realOrNone(table.tableDimension->width).value_or(kMissingSize));
        h = int(records::convert::realOrNone(table.tableDimension->height).value_or(kMissingSize));
    }
    return {x, y, w, h};
}

QPoint clampToCanvas(QPoint topLeft, QSize size)
{
    // The lower bound of 0 keeps the range valid for std::clamp when the table is larger than the
    // canvas; such a table is pinned to the top left. On a canvas 1000 wide, a table 80 wide could
    // start at 920 at most.
    const int maxX = std::max(0, kCanvasWidth - size.width());
    const int maxY = std::max(0, kCanvasHeight - size.height());
    return {std::clamp(topLeft.x(), 0, maxX), std::clamp(topLeft.y(), 0, maxY)};
}

// Each side is limited separately, so a size outside the range can come back with different
// proportions.
QSize clampTableSize(QSize size)
{
    return {std::clamp(size.width(), kMinTableSide, kMaxTableSide),
            std::clamp(size.height(), kMinTableSide, kMaxTableSide)};
}

bool isEditorDefaultFloor(const FloorDetailBean& floor)
{
    // The whole title must match apart from letter case: "DEFAULT" counts, "Default 2" does not,
    // and neither does a missing title.
    return floor.floorTitle.value_or(QString()).toLower() == QLatin1String("default");
}

// Prefers tableId and falls back to uuid. The result is empty for a table that has neither, as a
// newly added one does, and callers then have to identify it by its index.
QString tableIdText(const FloorTableList& table)
{
    if (table.tableId && !table.tableId->isEmpty())
        return *table.tableId;
    return table.uuid.value_or(QString());
}

// Gives a complete body or none: the first table with a fractional position or no size stops the
// build, and its name goes into error when the caller passed one.
std::optional<Json> layoutSaveBody(const FloorDetailBean& floor, QString* error)
{
    const QString floorUuid = floor.uuid.value_or(QString());
    Json list = Json::array();
    for (const FloorTableList& table : floor.floorTableList) {
        const QString name = table.tableNumber.value_or(QString());
        Json x = 0;
        Json y = 0;
        if (table.tablePosition) {
            const auto px = wholeCoordinate(table.tablePosition->positionX);
            const auto py = wholeCoordinate(table.tablePosition->positionY);
            if (!px || !py) {
                if (error)
                    *error = QStringLiteral("The position of table \"%1\" is not a whole number").arg(name);
                return std::nullopt;
            }
            x = *px;
            y = *py;
        }
        if (!table.tableDimension) {
            if (error)
                *error = QStringLiteral("Table \"%1\" has no size").arg(name);
            return std::nullopt;
        }
        // Tables marked as deleted are not filtered out, because their entry with the flag set is
        // what tells the back office to remove them. An unset flag is sent as null.
        list.push_back(entryFor(table, floorUuid, table.deleted ? Json(*table.deleted) : Json(),
                                Json{{"positionX", x}, {"positionY", y}}, dimensionAsHeld(table)));
    }
    Json body = Json::object();
    body["tableFloorUuid"] = floorUuid.toStdString();
    body["updateTableLayoutList"] = std::move(list);
    return body;
}

// Sets the same deleted flag on each table that has a uuid, leaving out those the back office has
// given none. With nothing left it returns none, so deleteFloor sends no empty request.
std::optional<Json> savedTablesBody(const FloorDetailBean& floor, bool deleted)
{
    const QString floorUuid = floor.uuid.value_or(QString());
    Json list = Json::array();
    for (const FloorTableList& table : floor.floorTableList) {
        if (table.uuid.value_or(QString()).isEmpty())
            continue;
        list.push_back(entryFor(table, floorUuid, deleted, positionAsHeld(table), dimensionAsHeld(table)));
    }
    if (list.empty())
        return std::nullopt;
    Json body = Json::object();
    body["tableFloorUuid"] = floorUuid.toStdString();
    body["updateTableLayoutList"] = std::move(list);
    return body;
}

}  // namespace floor_editor

using namespace floor_editor;

namespace {

// Texts used inside coroutines live here: GCC 12 cannot keep a literal's array in a frame.
const QString kHasOrdersTag = QStringLiteral("AddTable.tableHasOrders");
const QString kSaveTag = QStringLiteral("AddTable.callApiAddTable");
const QString kFloorTablesTag = QStringLiteral("AddTable.deleteFloorTablesOnServer");
const QString kTablesKept = QStringLiteral("The tables of floor %1 were not deleted on the back office");
const QString kNoFloorToSave = QStringLiteral("Please select a floor before saving tables.");
const QString kNoFloorToDelete = QStringLiteral("Please select a floor to delete.");
const QString kLastFloor = QStringLiteral("Minimum one floor cannot be deleted.");

void reportRecoverable(const QString& error, const QString& tag)
{
    AppErrors::report(error, {}, tag, ErrorSeverity::recoverable);
}

}  // namespace

FloorEditorController::FloorEditorController(TableController& tables, QObject* parent)
    : QObject(parent), tables_(&tables)
{
}

// Clears the selection, the floors and any unnamed table, but keeps editorLastFloorUuid, from
// which reload(false) restores the highlighted tab.
void FloorEditorController::beginSession()
{
    currentFloorUuid.reset();
    selectLastFloorOnReload = false;
    tempTable.reset();
    saving.set(false);
    floorList.set({});
    pristine_.clear();
    editorFloorUuid.set(QString());
}

// Returns the first match or -1. An empty uuid would match a floor without one, which is why save
// and deleteFloor rule out empty values before asking.
int FloorEditorController::floorIndex(const QString& uuid) const
{
    const auto& floors = floorList.get();
    for (int i = 0; i < floors.size(); ++i)
        if (floors[i].uuid.value_or(QString()) == uuid)
            return i;
    return -1;
}

void FloorEditorController::putFloor(int index, const FloorDetailBean& floor)
{
    // The list is copied, changed and set as a whole, so the change goes through floorList's
    // setter. changed() is left to the callers, which emit it once their other state is settled.
    QList<FloorDetailBean> floors = floorList.get();
    if (index < 0 || index >= floors.size())
        return;
    floors[index] = floor;
    floorList.set(floors);
}

// Keeps the order of floorList, so the front and back of the result are the first and last tabs
// shown.
QList<FloorDetailBean> FloorEditorController::tabFloors() const
{
    QList<FloorDetailBean> out;
    for (const FloorDetailBean& f : floorList.get())
        if (!isEditorDefaultFloor(f))
            out << f;
    return out;
}

std::optional<FloorDetailBean> FloorEditorController::canvasFloor() const
{
    if (!currentFloorUuid)
        return std::nullopt;
    const int i = floorIndex(*currentFloorUuid);
    if (i < 0)
        return std::nullopt;
    return floorList.get()[i];
}

QList<std::pair<FloorTableList, int>> FloorEditorController::canvasTables() const
{
    QList<std::pair<FloorTableList, int>> out;
    const auto floor = canvasFloor();
    if (!floor)
        return out;
    // The index counts hidden tables too, because it must remain a position in floorTableList: if
    // the middle one of three tables is deleted, the pairs carry 0 and 2. writeBack uses this
    // position for tables without an id.
    int index = 0;
    for (const FloorTableList& t : floor->floorTableList) {
        if (!t.tableDeleted && t.tableNumber.value_or(QString()).toLower() != QLatin1String("default"))
            out.push_back({t, index});
        ++index;
    }
    return out;
}

QString FloorEditorController::keyText(const FloorTableList& table, int index) const
{
    const QString id = tableIdText(table);
    if (!id.isEmpty())
        return id;
    // Without an id the key is made from the floor and the position, such as "f1#2" for the third
    // table of floor f1, so it holds only while the order of tables stays the same.
    return currentFloorUuid.value_or(QString()) + QLatin1Char('#') + QString::number(index);
}

void FloorEditorController::loadTablesForFloor(const QString& floorUuid)
{
    currentFloorUuid = floorUuid;
    Q_EMIT changed();
}

// Also remembers the tab in editorLastFloorUuid, which selectFirstTabIfNone does not do, so an
// automatic choice never replaces the remembered one.
void FloorEditorController::selectTab(const QString& floorUuid)
{
    editorFloorUuid.set(floorUuid);
    editorLastFloorUuid = floorUuid;
    loadTablesForFloor(floorUuid);
}

bool FloorEditorController::selectFirstTabIfNone()
{
    const auto tabs = tabFloors();
    // An existing highlight is left alone, so this can be called after each reload without
    // overriding a selection.
    if (tabs.isEmpty() || !editorFloorUuid.get().isEmpty())
        return false;
    const QString first = tabs.front().uuid.value_or(QString());
    editorFloorUuid.set(first);
    loadTablesForFloor(first);
    return true;
}

bool FloorEditorController::canAddTable() const
{
    return !tabFloors().isEmpty() && !editorFloorUuid.get().isEmpty() && floorIndex(editorFloorUuid.get()) >= 0;
}

bool FloorEditorController::addNewTable(QPoint canvasPoint, const QString& tableType)
{
    // The point is limited by the size of a new table, so that the whole square and not just its
    // corner lies on the canvas.
    const QPoint at = clampToCanvas(canvasPoint, {kNewTableSize, kNewTableSize});
    const int index = currentFloorUuid ? floorIndex(*currentFloorUuid) : -1;
    if (index < 0)
        return false;
    // A table dropped before the last one was named replaces that unnamed one.
    removeTempTable();
    FloorTableList table;
    table.uuid = QString();
    table.active = false;
    table.deleted = false;
    table.isCheck = false;
    table.tableNumber = QString();
    table.sittingCapacity = 3;
    table.maximumCapacity = 3;
    table.qrCode = QStringLiteral("new-table");
    table.tableFloorDetail = records::floor::TableFloorDetail{};
    table.tableType = tableType;
    table.tablePosition = records::floor::TablePosition{Json(at.x()), Json(at.y())};
    table.tableDimension = records::floor::Dimension{Json(kNewTableSize), Json(kNewTableSize)};
    table.scaleX = 1;
    table.scaleY = 1;
    // This flag, not the position or the empty name, is how nameTempTable and removeTempTable find
    // the table again.
    table.lastIndex = true;
    table.tableDeleted = false;
    // The floor is copied only now, after removeTempTable; an earlier copy would bring the removed
    // table back when it is put into the list. The index is still right, because removal changes a
    // floor's tables and not the list of floors.
    FloorDetailBean floor = floorList.get()[index];
    auto tables = floor.floorTableList.toVector();
    tables.push_back(table);
    floor.floorTableList = records::List<FloorTableList>(std::move(tables));
    tempTable = TempTable{at.x(), at.y(), tableType};
    putFloor(index, floor);
    Q_EMIT changed();
    return true;
}

void FloorEditorController::removeTempTable()
{
    if (!tempTable)
        return;
    try {
        const int index = currentFloorUuid ? floorIndex(*currentFloorUuid) : -1;
        if (index >= 0) {
            FloorDetailBean floor = floorList.get()[index];
            // Only the table still waiting for its name goes: a saved table at the same
            // place and of the same shape stays.
            std::vector<FloorTableList> kept;
            bool removed = false;
            for (const FloorTableList& t : floor.floorTableList) {
                if (!removed && t.lastIndex) {
                    removed = true;
                    continue;
                }
                kept.push_back(t);
            }
            if (removed) {
                floor.floorTableList = records::List<FloorTableList>(std::move(kept));
                putFloor(index, floor);
            }
        }
        // Cleared even when no marked table was found, so the editor stops waiting for a name in
        // that case too.
        tempTable.reset();
        Q_EMIT changed();
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AddTable.removeTempTable"), ErrorSeverity::recoverable);
    }
}

// Fills in the name and drops the mark, which makes the table an ordinary one that removeTempTable
// no longer takes away. The name is stored as given; false means that there is no current floor or
// no unnamed table on it.
bool FloorEditorController::nameTempTable(const QString& name)
{
    const int index = currentFloorUuid ? floorIndex(*currentFloorUuid) : -1;
    if (index < 0)
        return false;
    FloorDetailBean floor = floorList.get()[index];
    auto tables = floor.floorTableList.toVector();
    auto it = std::find_if(tables.begin(), tables.end(), [](const FloorTableList& t) { return t.lastIndex; });
    if (it == tables.end())
        return false;
    *it = it->copyWith([&](FloorTableList& t) {
        t.tableNumber = name;
        t.lastIndex = false;
    });
    floor.floorTableList = records::List<FloorTableList>(std::move(tables));
    tempTable.reset();
    putFloor(index, floor);
    Q_EMIT changed();
    return true;
}

bool FloorEditorController::writeBack(const QString& floorUuid, const QString& idText, int index,
                                      const FloorTableList& changedTable)
{
    const int fi = floorIndex(floorUuid);
    if (fi < 0)
        return false;
    FloorDetailBean floor = floorList.get()[fi];
    auto tables = floor.floorTableList.toVector();
    int place = index;
    // A given id overrides the index, since positions may have shifted since the canvas was drawn.
    // If the id is no longer there the change is refused, and not written to whichever table now
    // has that position.
    if (!idText.isEmpty()) {
        place = -1;
        for (int i = 0; i < int(tables.size()); ++i)
            if (tableIdText(tables[size_t(i)]) == idText) {
                place = i;
                break;
            }
    }
    if (place < 0 || place >= int(tables.size()))
        return false;
    tables[size_t(place)] = changedTable;
    floor.floorTableList = records::List<FloorTableList>(std::move(tables));
    putFloor(fi, floor);
    Q_EMIT changed();
    return true;
}

// A table with a uuid is kept and marked, so that the next save can tell the back office about it.
// One without a uuid is simply taken out, as there is nothing to delete remotely.
void FloorEditorController::deleteTable(const FloorTableList& table)
{
    const QString uuid = table.uuid.value_or(QString());
    QList<FloorDetailBean> floors = floorList.get();
    bool any = false;
    for (FloorDetailBean& floor : floors) {
        std::vector<FloorTableList> next;
        bool changedFloor = false;
        bool dropped = false;
        for (const FloorTableList& t : floor.floorTableList) {
            if (uuid.isEmpty()) {
                // Tables without a uuid may be equal in all compared fields, so dropped limits the
                // removal to one per floor.
                if (!dropped && sameTable(t, table)) {
                    dropped = true;
                    changedFloor = true;
                    continue;
                }
                next.push_back(t);
            } else if (t.uuid.value_or(QString()) == uuid) {
                next.push_back(t.copyWith([](FloorTableList& c) {
                    c.deleted = true;
                    c.tableDeleted = true;
                }));
                changedFloor = true;
            } else {
                next.push_back(t);
            }
        }
        if (changedFloor) {
            floor.floorTableList = records::List<FloorTableList>(std::move(next));
            any = true;
        }
    }
    // floorList is set once after all floors have been gone through, and not at all when nothing
    // matched.
    if (any) {
        if (table.lastIndex)
            tempTable.reset();
        floorList.set(floors);
    }
    Q_EMIT changed();
}

QCoro::Task<bool> FloorEditorController::tableHasOrders(QString tableId)
{
    // A table without an id cannot be looked up, so it counts as having no orders and the database
    // is not asked.
    if (tableId.isEmpty())
        co_return false;
    data::TableRepository repository(tables_->database());
    auto found = co_await repository.hasOrderOnTable(tableId);
    if (!found) {
        // Unsure: keep the table.
        reportRecoverable(found.error().message, kHasOrdersTag);
        co_return true;
    }
    co_return *found;
}

QList<FloorDetailBean> FloorEditorController::downloaded() const
{
    const TableController& t = *tables_;
    return t.floorList.get();
}

QCoro::Task<bool> FloorEditorController::downloadFloors()
{
    // The floor plan is the back office's own: a slave till asks it directly, not its master.
    TableController* tables = tables_;
    // The members are copied into locals and the lambda captures those instead of the controller,
    // which may be destroyed while the download runs.
    QWidget* on = context;
    const QSize size = screenSize;
    co_return co_await till_sync::MasterRelay::direct<bool>([tables, on, size] { return tables->tableListApi(on, size); });
}

QCoro::Task<bool> FloorEditorController::reload(bool keepSelection)
{
    QPointer<FloorEditorController> self(this);
    const bool ok = co_await downloadFloors();
    // A failed download leaves the floors, the selection and selectLastFloorOnReload as they were,
    // so the next successful reload still honours the flag.
    if (!self || !ok)
        co_return false;
    // The downloaded list becomes both the reference copy and the working copy, which discards
    // local edits not yet saved.
    pristine_ = downloaded();
    floorList.set(pristine_);
    tempTable.reset();
    const auto tabs = tabFloors();
    if (!tabs.isEmpty()) {
        // The last tab comes first, as requested after a deletion; then the floor already on the
        // canvas; otherwise the tab the user picked last.
        if (selectLastFloorOnReload) {
            const QString last = tabs.back().uuid.value_or(QString());
            currentFloorUuid = last;
            editorFloorUuid.set(last);
        } else if (keepSelection) {
            editorFloorUuid.set(currentFloorUuid.value_or(QString()));
        } else {
            editorFloorUuid.set(editorLastFloorUuid);
        }
        selectLastFloorOnReload = false;
        loadTablesForFloor(editorFloorUuid.get());
        // If the chosen uuid was empty, the call above has put an empty one on the canvas; this
        // replaces it with the first tab.
        selectFirstTabIfNone();
    } else {
        editorFloorUuid.set(QString());
        currentFloorUuid.reset();
        selectLastFloorOnReload = false;
        Q_EMIT changed();
    }
    co_return true;
}

QCoro::Task<FloorEditorController::SaveOutcome> FloorEditorController::save()
{
    if (saving.get())
        co_return SaveOutcome::alreadySaving;
    const QString current = currentFloorUuid.value_or(QString());
    const QString highlighted = editorFloorUuid.get();
    // Both must name the same floor in the list; otherwise the saved layout could belong to
    // another floor than the highlighted tab.
    if (current.isEmpty() || highlighted.isEmpty() || current != highlighted || floorIndex(current) < 0) {
        Utils::showToast(kNoFloorToSave);
        co_return SaveOutcome::noFloor;
    }
    QString error;
    const auto body = layoutSaveBody(floorList.get()[floorIndex(current)], &error);
    // Nothing has been sent and saving is not yet set, so this exit has no state to undo.
    if (!body) {
        AppErrors::report(error, {}, kSaveTag, ErrorSeverity::critical);
        Utils::showToast(error);
        co_return SaveOutcome::invalid;
    }
    QPointer<FloorEditorController> self(this);
    saving.set(true);
    TableController& t = *tables_;
    const bool accepted = co_await t.addTableApi(context, *body);
    if (!self)
        co_return accepted ? SaveOutcome::saved : SaveOutcome::refused;
    if (accepted) {
        // saving stays set during the reload, so a second save cannot start while the floors are
        // being replaced.
        const bool reloaded = co_await reload(true);
        (void)reloaded;  // a failed reload keeps the saved layout on screen
        if (!self)
            co_return SaveOutcome::saved;
    }
    saving.set(false);
    Q_EMIT changed();
    co_return accepted ? SaveOutcome::saved : SaveOutcome::refused;
}

QCoro::Task<bool> FloorEditorController::addFloor(QString name)
{
    records::floor::TableBeanModel model;
    model.floorTitle = name;
    model.floorDimension.width = screenSize.width();
    model.floorDimension.height = screenSize.height();
    QPointer<FloorEditorController> self(this);
    TableController& t = *tables_;
    const bool accepted = co_await t.addFloorApi(context, model.toJson());
    if (!self)
        co_return false;
    if (!accepted) {
        Q_EMIT changed();
        co_return false;
    }
    const bool reloaded = co_await downloadFloors();
    // The floor already exists on the back office at this point, so a failed refresh still reports
    // success and leaves the old list on screen.
    if (!self || !reloaded)
        co_return accepted;
    pristine_ = downloaded();
    floorList.set(pristine_);
    tempTable.reset();
    const auto tabs = tabFloors();
    std::optional<FloorDetailBean> chosen;
    // addFloorApi gives back only whether it was accepted, so the new floor is looked up by its
    // exact title. The first match is taken, and the last tab if there is none.
    for (const FloorDetailBean& f : tabs)
        if (f.floorTitle.value_or(QString()) == name) {
            chosen = f;
            break;
        }
    if (!chosen && !tabs.isEmpty())
        chosen = tabs.back();
    if (chosen && !chosen->uuid.value_or(QString()).isEmpty()) {
        const QString uuid = *chosen->uuid;
        editorFloorUuid.set(uuid);
        editorLastFloorUuid = uuid;
        loadTablesForFloor(uuid);
    }
    selectLastFloorOnReload = false;
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<FloorEditorController::DeleteOutcome> FloorEditorController::deleteFloor()
{
    const QString current = currentFloorUuid.value_or(QString());
    const QString highlighted = editorFloorUuid.get();
    if (current.isEmpty() || highlighted.isEmpty() || current != highlighted || floorIndex(current) < 0) {
        Utils::showToast(kNoFloorToDelete);
        co_return DeleteOutcome::noFloor;
    }
    // The count includes the default floor, although that one has no tab.
    if (floorList.get().size() == 1) {
        Utils::showToast(kLastFloor);
        Q_EMIT changed();
        co_return DeleteOutcome::lastFloor;
    }
    QPointer<FloorEditorController> self(this);
    TableController& t = *tables_;
    // A copy is taken before the first await, because floorList may be replaced while the requests
    // run.
    const FloorDetailBean floor = floorList.get()[floorIndex(current)];
    // The floor's saved tables go first; the floor's deletion follows whatever the back office
    // answered them (its answer is shown as a toast). Tables deleted before a floor that then
    // stays are not put back.
    const auto tablesGone = savedTablesBody(floor, true);
    if (tablesGone) {
        const bool accepted = co_await t.addTableApi(context, *tablesGone);
        if (!self)
            co_return DeleteOutcome::refused;
        if (!accepted)
            reportRecoverable(kTablesKept.arg(current), kFloorTablesTag);
    }
    const bool floorGone = co_await t.deleteFloor(context, current);
    if (!self)
        co_return floorGone ? DeleteOutcome::deleted : DeleteOutcome::refused;
    if (!floorGone) {
        Q_EMIT changed();
        co_return DeleteOutcome::refused;
    }
    // Set before the reload, because the deleted floor can no longer be selected and the last
    // remaining tab takes its place.
    selectLastFloorOnReload = true;
    const bool reloaded = co_await reload(false);
    (void)reloaded;
    if (self)
        Q_EMIT changed();
    // The outcome describes the back office's deletion, so it stays deleted even when the reload
    // after it failed.
    co_return DeleteOutcome::deleted;
}

}  // namespace tabrune
