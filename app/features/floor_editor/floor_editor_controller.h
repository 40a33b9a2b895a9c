#pragma once
// The floor-plan editor's working state and rules, apart from its widgets: the editor's own
// copy of the floor list (edits stay here until a floor is saved, so the home screen never
// shows half-made layouts), the chosen floor, the table just dropped and not yet named, and the
// calls that save a floor's layout, add a floor and delete one.
//
// Canvas coordinates are logical pixels of the 1400 by 800 canvas, a table's position being
// its top-left corner. Everything the editor writes is whole numbers and stays inside the
// canvas.
//
// One controller per process, built by the start order: the floor chosen last outlasts the
// screen. `beginSession` resets what belongs to one opening of the screen.

#include "core/reactive/observable.h"
#include "features/tables/table_controller.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tabrune {

namespace floor_editor {

using records::Json;
using tables::FloorDetailBean;
using tables::FloorTableList;

inline constexpr int kCanvasWidth = 1400;
inline constexpr int kCanvasHeight = 800;
inline constexpr int kNewTableSize = 80;
inline constexpr int kMissingSize = 120;
inline constexpr int kMinTableSide = 50;
inline constexpr int kMaxTableSide = 300;

inline const QString kSquareTable = QStringLiteral("SquareTable");
inline const QString kRoundTable = QStringLiteral("RoundTable");

// The table dropped on the canvas and not named yet.
struct TempTable {
    qint64 positionX = 0;
    qint64 positionY = 0;
    QString tableType;
};

// Drawn values of a table: missing coordinates count as 0, a missing width or height as 120.
QRect tableRect(const FloorTableList& table);
// The top-left corner that keeps a `size` table wholly inside the canvas.
QPoint clampToCanvas(QPoint topLeft, QSize size);
// Each side clamped to 50 .. 300.
QSize clampTableSize(QSize size);
// The floors that get a tab: every floor not titled "default" (any case), in list order.
bool isEditorDefaultFloor(const FloorDetailBean& floor);
// Its tableId, else its uuid, else the empty text.
QString tableIdText(const FloorTableList& table);

// The body of "update-table-layout" for `floor`: every table in list order, those deleted in
// the editor with "deleted" true and unsaved ones deleted in the editor left out. None, with
// `error` set, when a position is not a whole number or a table has no size.
std::optional<Json> layoutSaveBody(const FloorDetailBean& floor, QString* error);
// The same body marking every saved table of `floor` deleted (`deleted` true), or restored
// (`deleted` false); none when the floor has no saved table.
std::optional<Json> savedTablesBody(const FloorDetailBean& floor, bool deleted);

}  // namespace floor_editor

class FloorEditorController : public QObject {
    Q_OBJECT
public:
    explicit FloorEditorController(TableController& tables, QObject* parent = nullptr);

    // ---- state ----
    Observable<QList<floor_editor::FloorDetailBean>> floorList;  // the editor's working copy
    Observable<QString> editorFloorUuid;  // the highlighted tab ("" for none)
    QString editorLastFloorUuid;          // the floor last chosen; outlasts the screen
    std::optional<QString> currentFloorUuid;  // the canvas floor
    bool selectLastFloorOnReload = false;
    std::optional<floor_editor::TempTable> tempTable;
    Observable<bool> saving{false};  // a layout save is on its way

    // The screen the back-office client shows its loader over; the size new floors get.
    QPointer<QWidget> context;
    QSize screenSize{1280, 720};

    // Resets what belongs to one opening of the editor (the last chosen floor stays).
    void beginSession();
    // The working list differs from the one last downloaded.
    bool hasUnsavedChanges() const { return floorList.get() != pristine_; }

    // ---- floors and tables ----
    QList<floor_editor::FloorDetailBean> tabFloors() const;
    std::optional<floor_editor::FloorDetailBean> canvasFloor() const;
    // The canvas floor's drawn tables (not deleted, not named "default") with their index.
    QList<std::pair<floor_editor::FloorTableList, int>> canvasTables() const;
    // The key a table's widget is kept under: its id text, else "<floor>#<index>".
    QString keyText(const floor_editor::FloorTableList& table, int index) const;

    void loadTablesForFloor(const QString& floorUuid);
    // A tab tap: highlights the floor, remembers it and shows it.
    void selectTab(const QString& floorUuid);
    // With tabs and none highlighted: the first tab (the last chosen floor stays).
    bool selectFirstTabIfNone();
    // "Add Table" is allowed: a tab floor exists and the highlighted floor is in the list.
    bool canAddTable() const;

    // Adds an 80 by 80 table at `canvasPoint` (kept inside the canvas) on the canvas floor and
    // remembers it as the temporary table; false when there is no canvas floor.
    bool addNewTable(QPoint canvasPoint, const QString& tableType);
    // Removes the temporary table (the one still waiting for its name), nothing else.
    void removeTempTable();
    // The add-table dialog's "Save": names the temporary table; false when there is no canvas
    // floor or no unnamed table.
    bool nameTempTable(const QString& name);
    // Puts `changed` in place of the table found by `idText` (else at `index`) on floor
    // `floorUuid`; false when the floor or the place has gone.
    bool writeBack(const QString& floorUuid, const QString& idText, int index,
                   const floor_editor::FloorTableList& changed);
    // An unsaved table leaves the list; a saved one stays, marked deleted.
    void deleteTable(const floor_editor::FloorTableList& table);
    // Whether the local database holds an order row on the table (by its tableId).
    QCoro::Task<bool> tableHasOrders(QString tableId);

    // ---- back office ----
    // Downloads the floor list and chooses the canvas floor; false leaves everything as it was.
    QCoro::Task<bool> reload(bool keepSelection);
    // The floor list from the back office, asked directly (never through the master).
    QCoro::Task<bool> downloadFloors();
    enum class SaveOutcome { saved, refused, noFloor, invalid, alreadySaving };
    // Uploads the canvas floor's layout once at a time; after it was accepted, reloads keeping
    // the floor. A refusal keeps every change.
    QCoro::Task<SaveOutcome> save();
    // Creates a floor named `name` and selects it.
    QCoro::Task<bool> addFloor(QString name);
    enum class DeleteOutcome { deleted, noFloor, lastFloor, refused };
    // Deletes the canvas floor: its saved tables first, then the floor; when the floor's
    // deletion fails its tables are restored, so tables never outlive their floor and a failed
    // deletion loses none.
    QCoro::Task<DeleteOutcome> deleteFloor();

Q_SIGNALS:
    // Something the canvas or the tabs draw changed.
    void changed();

private:
    int floorIndex(const QString& uuid) const;
    void putFloor(int index, const floor_editor::FloorDetailBean& floor);
    QList<floor_editor::FloorDetailBean> downloaded() const;

    TableController* tables_;
    QList<floor_editor::FloorDetailBean> pristine_;  // the list as last downloaded
};

}  // namespace tabrune
