// Pictures of the floor-plan editor with the sample restaurant's floors: the canvas, the table
// palette, and the dialogs that name tables and add, delete and leave floors.
#include "gallery.h"

#include "core/json/bounded_json.h"
#include "core/navigation/route_names.h"
#include "features/floor_editor/floor_editor_screen.h"

#include <QFile>

namespace tabrune::gallery {

namespace {

// Reads floors.json from the sample restaurant folder, a path fixed at build time by a macro that
// must expand to a string literal. A file that won't open, text that doesn't parse or a root that
// isn't an array gives an empty list, so callers must cope with no floors.
QList<records::floor::FloorDetailBean> editorFloors()
{
    QFile file(QStringLiteral(TABRUNE_SAMPLE_RESTAURANT_DIR "/floors.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    auto json = readBoundedJson(file.readAll());
    QList<records::floor::FloorDetailBean> floors;
    if (json && json->is_array())
        for (const auto& f : *json)
            floors << records::floor::FloorDetailBean::fromJson(f);
    return floors;
}

// The gallery's editor state and tables: what the start order builds for the till.
FloorEditorServices editorServices()
{
    // Both are built once and shared by every picture in the run, so edits made by one builder are
    // still there for the next. The editor is built on the tables, so they come first.
    static TableController tables;
    static FloorEditorController editor(tables);
    return FloorEditorServices{editor, tables, {}};
}

AddTableScreen* showEditor(Stage& s)
{
    auto* screen = new AddTableScreen(AddTableScreen::Options{.loadOnShow = false}, editorServices());
    s.navigator->push(screen, routes::floorEditor);
    FloorEditorController& editor = screen->editor();
    // Replaces what an earlier picture left in the shared editor, including moved tables. It has
    // to come before the tabs are read to choose the first floor.
    editor.floorList.set(editorFloors());
    if (!editor.tabFloors().isEmpty())
        editor.selectTab(editor.tabFloors().front().uuid.value_or(QString()));
    return screen;
}

}  // namespace

TABRUNE_GALLERY("floor-editor", [](Stage& s) { showEditor(s); });
TABRUNE_GALLERY("floor-editor-palette", [](Stage& s) {
    AddTableScreen* screen = showEditor(s);
    screen->toggleTablePalette();
});
TABRUNE_GALLERY("dialog-floor-editor-add-table", [](Stage& s) {
    AddTableScreen* screen = showEditor(s);
    // The point is written in canvas coordinates and mapped to global ones, so the drop lands on
    // the same canvas spot wherever the window stands.
    screen->dropNewTable(screen->canvas()->mapToGlobal(QPoint(820, 380)), floor_editor::kRoundTable);
});
TABRUNE_GALLERY("dialog-floor-editor-edit-table", [](Stage& s) {
    AddTableScreen* screen = showEditor(s);
    const auto tables = screen->editor().canvasTables();
    if (!tables.isEmpty()) {
        // The names refer into the local list, which has to outlive the dialog call below.
        const auto& [table, index] = tables.front();
        screen->openEditTableDialog(table, screen->editor().currentFloorUuid.value_or(QString()),
                                    floor_editor::tableIdText(table), index);
    }
});
TABRUNE_GALLERY("dialog-floor-editor-add-floor-confirm", [](Stage& s) { showEditor(s)->openAddFloorConfirmation(); });
TABRUNE_GALLERY("dialog-floor-editor-add-floor", [](Stage& s) { showEditor(s)->openAddFloorDialog(); });
TABRUNE_GALLERY("dialog-floor-editor-delete-floor", [](Stage& s) { showEditor(s)->openDeleteFloorConfirmation(); });
TABRUNE_GALLERY("dialog-floor-editor-unsaved", [](Stage& s) {
    AddTableScreen* screen = showEditor(s);
    const auto tables = screen->editor().canvasTables();
    if (!tables.isEmpty()) {
        const auto& [table, index] = tables.front();
        // Moves the first table to 700,400 on a copy and writes that back, so the plan differs
        // from the loaded one before requestClose() runs. With no tables nothing is changed.
        screen->editor().writeBack(screen->editor().currentFloorUuid.value_or(QString()),
                                   floor_editor::tableIdText(table), index,
                                   table.copyWith([](records::floor::FloorTableList& t) {
                                       t.tablePosition = records::floor::TablePosition{700, 400};
                                   }));
    }
    screen->requestClose();
});

}  // namespace tabrune::gallery
