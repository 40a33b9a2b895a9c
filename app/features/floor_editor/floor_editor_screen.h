#pragma once
// The floor-plan editor (`AddTableScreen`): the app bar with "Add Floor", "Floor" (delete the
// floor) and "Save"; the 1400 by 800 canvas of the chosen floor, on which tables are moved by
// dragging, resized by their corner handle, renamed by a double tap and deleted by dropping
// them on the delete area; the table palette from which new square and round tables are
// dragged onto the canvas; and the floor tabs along the bottom.
//
// Edits stay in the editor's controller until "Save" uploads the shown floor; closing the
// editor with unsaved edits asks first.

#include "features/floor_editor/floor_editor_controller.h"
#include "features/home/table_tile.h"
#include "shared/ui/input_builders.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QHBoxLayout;
class QPushButton;

namespace tabrune {

class AddTableScreen;
class DialogRoute;

// What the floor-plan editor uses, built by the start order.
struct FloorEditorServices {
    FloorEditorController& editor;  // the one editor state of the till
    TableController& tables;        // the home screen's floors, read again when the editor closes
    std::function<void(QWidget* context)> openDrawer;  // the navigation drawer
};

// One table on the editor's canvas, drawn as on the home screen, with its resize handle.
class EditorTableTile : public TableTile {
    Q_OBJECT
public:
    EditorTableTile(AddTableScreen* screen, floor_editor::FloorTableList table, QString floorUuid, QString idText,
                    int index, QWidget* parent);
    QWidget* resizeHandle() const { return handle_; }
    const QString& floorUuid() const { return floorUuid_; }
    const QString& idText() const { return idText_; }
    int index() const { return index_; }

    // The resize handle's steps (also driven by its own mouse events).
    void beginResize(QPoint globalPos);
    void resizeTo(QPoint globalPos);
    void endResize();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<AddTableScreen> screen_;
    QString floorUuid_;
    QString idText_;
    int index_;
    QWidget* handle_;
    QPoint pressGlobal_;
    QPoint startPos_;
    QSize startSize_;
    bool moving_ = false;
    bool resizing_ = false;
};

class AddTableScreen : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool loadOnShow = true;  // loads the floor list after the first frame (off: tests, previews)
    };
    AddTableScreen(Options options, FloorEditorServices services, QWidget* parent = nullptr);
    ~AddTableScreen() override;

    FloorEditorController& editor() const { return *editor_; }
    // The window decides the size: on a phone the bars shorten their labels instead.
    QSize minimumSizeHint() const override { return {0, 0}; }
    QWidget* canvas() const { return canvas_; }
    QScrollArea* canvasScroll() const { return scroll_; }
    QWidget* deleteArea() const { return deleteArea_; }
    QWidget* palette() const { return palette_; }
    QWidget* appBar() const { return appBar_; }
    bool paletteShown() const;
    QList<EditorTableTile*> tiles() const;
    EditorTableTile* tileNamed(const QString& tableNumber) const;

    // ---- actions (the buttons call these) ----
    void toggleTablePalette();
    // A palette figure let go with its top-left corner at `globalTopLeft`: adds the table there
    // (in canvas coordinates, whatever the scrolling) and asks for its name.
    void dropNewTable(QPoint globalTopLeft, const QString& tableType);
    QPointer<DialogRoute> openAddTableDialog();
    QPointer<DialogRoute> openEditTableDialog(const floor_editor::FloorTableList& table, const QString& floorUuid,
                                              const QString& idText, int index);
    QPointer<DialogRoute> openAddFloorConfirmation();
    QPointer<DialogRoute> openAddFloorDialog();
    QPointer<DialogRoute> openDeleteFloorConfirmation();
    // "Save": one upload at a time behind a blocking indicator that the save closes itself.
    QCoro::Task<FloorEditorController::SaveOutcome> saveLayout();
    // Back: closes the editor, asking first when edits are unsaved.
    QPointer<DialogRoute> requestClose();
    QCoro::Task<> triggerEventRefresh();
    QCoro::Task<bool> reloadFloors(bool keepSelection);

    // ---- tables (the tiles call these) ----
    void tableInteraction(bool active);
    bool tableInteracting() const { return interacting_; }
    // Whether the tile's on-screen rectangle overlaps the delete area's (touching is no overlap).
    bool overlapsDeleteArea(const QWidget* tile) const;
    void setOverDeleteArea(bool over);
    bool overDeleteArea() const { return overDelete_; }
    QCoro::Task<> releaseTable(QPointer<EditorTableTile> tile, QPoint position, bool overDelete);
    void commitResize(EditorTableTile* tile, QSize size);

    // Title sizes of the editor's buttons and dialogs by the screen width.
    static int fontSize(int screenWidth);
    static int dialogFontSize(int screenWidth);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildAppBar();
    void buildToolbar();
    void buildPalette();
    void rebuild();
    void rebuildCanvas();
    void rebuildTabs();
    void layoutOverlays();
    void closeNow();
    QSize screen() const;
    QPointer<DialogRoute> openNameDialog(const QString& title, const QString& initial, bool adding,
                                         std::function<bool(const QString&)> onSave);

    Options options_;
    FloorEditorServices services_;
    FloorEditorController* editor_;
    bool loaded_ = false;
    bool downloaded_ = false;  // the floor list came from the back office (and was stored)
    bool interacting_ = false;
    bool overDelete_ = false;
    bool rebuildPending_ = false;
    bool rebuildScheduled_ = false;
    bool closing_ = false;
    std::shared_ptr<StringWrapper> floorNameText_;
    std::shared_ptr<StringWrapper> tableNameText_;

    QWidget* appBar_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* addFloorButton_ = nullptr;
    QPushButton* deleteFloorButton_ = nullptr;
    QWidget* canvasHost_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* canvas_ = nullptr;
    QWidget* deleteArea_ = nullptr;
    QWidget* palette_ = nullptr;
    QWidget* toolbar_ = nullptr;
    QHBoxLayout* tabsLayout_ = nullptr;
    QList<QPointer<EditorTableTile>> tiles_;
};

void registerFloorEditorScreens(FloorEditorServices services);
// Opens the editor (its registered route) over the screen of `context`.
void openFloorEditor(QWidget* context);
// Until the till has its navigation drawer: a small menu under the menu button that offers
// the drawer's "Table Builder" entry to those the drawer would show it to.
void openTableBuilderMenu(QWidget* context);

}  // namespace tabrune
