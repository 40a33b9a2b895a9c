/*
 * Draws and drives the floor-plan editor: a scrolled canvas of movable table tiles, a row of floor
 * tabs, a palette to drag new tables from, and the dialogs around them. A tile holds a snapshot of
 * its table; a finished drag, resize or rename goes to the shared controller, whose list change
 * calls `rebuild`, and tiles and tabs are then made anew from the controller's state. From press
 * to release `interacting_` puts that redraw off, so the held tile survives. Back-office work runs
 * in coroutines that check whether the screen still exists before touching it again. The
 * controller outlives the screen, so the constructor starts a new session before it listens.
 */
#include "features/floor_editor/floor_editor_screen.h"

#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "features/access/drawer_access.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/assets.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune {

using namespace floor_editor;

namespace {

// Both colours carry a full alpha byte because they are read with `QColor::fromRgba`, which takes
// the alpha from the value; without the leading FF they would be drawn fully transparent.
constexpr QRgb kCanvasBackground = 0xFFF5F5F5;
constexpr QRgb kLightGrey = 0xFFD6D6D6;

// A waste-bin figure: the delete area's picture and the "Floor" button's icon.
void paintBin(QPainter& p, const QRectF& box, const QColor& color)
{
    // Every measure below is a share of `box`, so one routine serves the 20 pixel button icon and
    // the 26 and 52 pixel bins of the delete area. The save and restore pair keeps the pen, brush
    // and antialiasing from leaking into the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    const double h = box.height();
    // The stroke grows with the figure but stays readable when small: a 52 wide box gets about
    // 4.3, a 20 wide one about 1.7, and anything under 18 wide gets 1.5.
    QPen pen(color, std::max(1.5, w / 12));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double lidY = box.top() + h * 0.22;
    p.drawLine(QPointF(box.left() + w * 0.12, lidY), QPointF(box.right() - w * 0.12, lidY));
    p.drawLine(QPointF(box.left() + w * 0.38, box.top() + h * 0.1), QPointF(box.right() - w * 0.38, box.top() + h * 0.1));
    QPainterPath body;
    body.moveTo(box.left() + w * 0.2, lidY);
    body.lineTo(box.left() + w * 0.27, box.bottom() - h * 0.06);
    body.lineTo(box.right() - w * 0.27, box.bottom() - h * 0.06);
    body.lineTo(box.right() - w * 0.2, lidY);
    p.drawPath(body);
    for (double f : {0.42, 0.58})
        p.drawLine(QPointF(box.left() + w * f, lidY + h * 0.15), QPointF(box.left() + w * f, box.bottom() - h * 0.18));
    p.restore();
}

// Paints at twice the pixel count and marks the pixmap as ratio 2, so the icon stays sharp on
// dense displays: `side` 20 gives 40 by 40 pixels, while the painter still works in coordinates 0
// to 20. The ratio has to be set before the painter is opened for that to hold.
QPixmap binIcon(int side, const QColor& color)
{
    QPixmap pm(side * 2, side * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintBin(p, QRectF(0, 0, side, side), color);
    return pm;
}

QPushButton* barButton(const QString& text, const QString& style, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    // Without a focus policy a click leaves the keyboard focus where it was, so Escape still
    // reaches the screen's key handler after a button has been pressed.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(style);
    return b;
}

// The delete area over the canvas: a white hump with a grey rim and the bin, drawn twice as
// big while a table hovers over it.
class DeleteArea : public QWidget {
public:
    explicit DeleteArea(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("deleteArea"));
        // The area lies over the canvas and takes no input itself; the dragged tile asks the
        // screen whether the two overlap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(130, 90);
    }
    void setActive(bool active)
    {
        // Called on every mouse move of a drag, so it repaints just when the state flips.
        if (active_ != active) {
            active_ = active;
            update();
        }
    }
    bool active() const { return active_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The rectangle is shifted down past the widget's bottom: for 130 by 90 it runs from y 2
        // to 92, and the path ends at 96. The lower rim therefore falls outside and is clipped,
        // leaving the hump open at the bottom.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, 2);
        QPainterPath hump;
        // With the fixed size this is min(63, 90) = 63, so the two corner arcs meet in the middle
        // and form a half circle.
        const double radius = std::min(r.width() / 2, r.height());
        hump.moveTo(r.left(), r.bottom() + 4);
        hump.lineTo(r.left(), r.top() + radius);
        hump.arcTo(QRectF(r.left(), r.top(), radius * 2, radius * 2), 180, -90);
        hump.lineTo(r.right() - radius, r.top());
        hump.arcTo(QRectF(r.right() - radius * 2, r.top(), radius * 2, radius * 2), 90, -90);
        hump.lineTo(r.right(), r.bottom() + 4);
        p.fillPath(hump, Qt::white);
        p.setPen(QPen(QColor::fromRgba(kLightGrey), 4));
        p.drawPath(hump);
        const double side = active_ ? 52 : 26;
        // The 25 is the strip that `layoutOverlays` pushes below the host's bottom edge. Leaving
        // it out centres the bin in the part that is seen: the small bin starts at y 25.5, the
        // large one at 12.5.
        const QRectF bin(r.center().x() - side / 2, r.top() + (r.height() - 25 - side) / 2 + 4, side, side);
        paintBin(p, bin, active_ ? QColor::fromRgba(AppColor::errorRed) : QColor(0x42, 0x42, 0x42));
    }

private:
    bool active_ = false;
};

// The canvas: the fixed 1400 by 800 area the tables sit on.
class EditorCanvas : public QWidget {
public:
    explicit EditorCanvas(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("floorEditorCanvas"));
        setFixedSize(kCanvasWidth, kCanvasHeight);
        // A plain child widget paints no background of its own; with this flag Qt fills it from
        // the palette's Window colour, set just below, before `paintEvent` draws the grid.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(kCanvasBackground));
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(0xE4, 0xE4, 0xE4), 1));
        // Lines every 100 pixels, leaving out the outer edges: x 100 to 1300 and y 100 to 700. The
        // border is drawn last, over the line ends.
        for (int x = 100; x < kCanvasWidth; x += 100)
            p.drawLine(x, 0, x, kCanvasHeight);
        for (int y = 100; y < kCanvasHeight; y += 100)
            p.drawLine(0, y, kCanvasWidth, y);
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 2));
        // The pen is 2 wide and centred on the rectangle's edge, so the inset of 1 keeps the whole
        // stroke inside the widget.
        p.drawRect(QRect(1, 1, kCanvasWidth - 2, kCanvasHeight - 2));
    }
};

// The black corner square that resizes its table.
class ResizeHandle : public QWidget {
public:
    // The handle is a child of its tile and is destroyed with it, which is why a plain pointer
    // back to the tile is enough.
    explicit ResizeHandle(EditorTableTile* tile) : QWidget(tile), tile_(tile)
    {
        setObjectName(QStringLiteral("resizeHandle"));
        setFixedSize(20, 20);
        setCursor(Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(box, Qt::black);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(5, 5), QPointF(5, 10));
        p.drawLine(QPointF(5, 5), QPointF(10, 5));
        p.drawLine(QPointF(15, 15), QPointF(15, 10));
        p.drawLine(QPointF(15, 15), QPointF(10, 15));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Positions are passed on in global coordinates, because the handle itself moves as the
        // tile grows and local ones would shift under the pointer.
        if (e->button() == Qt::LeftButton)
            tile_->beginResize(e->globalPosition().toPoint());
        // Accepting keeps the press from travelling up to the tile, where it would begin a move at
        // the same time as the resize.
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        tile_->resizeTo(e->globalPosition().toPoint());
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            tile_->endResize();
        e->accept();
    }

private:
    EditorTableTile* tile_;
};

// A shape of the palette; dragging it out and letting go over the canvas adds a table.
class PaletteFigure : public QWidget {
public:
    PaletteFigure(AddTableScreen* screen, QString tableType, QWidget* parent)
        : QWidget(parent), screen_(screen), type_(std::move(tableType))
    {
        setObjectName(type_ == kSquareTable ? QStringLiteral("paletteSquare") : QStringLiteral("paletteRound"));
        setCursor(Qt::OpenHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        if (type_ == kSquareTable)
            shape.addRoundedRect(r, 10, 10);
        else
            shape.addEllipse(r);
        p.fillPath(shape, Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawPath(shape);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // `grab_` is where inside the figure the pointer took hold. Subtracting it from the
        // pointer later gives the figure's top-left corner, both for the ghost and for the drop.
        // The method `grab()` used below is Qt's widget snapshot and has nothing to do with this
        // field.
        grab_ = e->position().toPoint();
        // The ghost belongs to the whole screen and not to the palette, so it can travel over the
        // canvas without being clipped at the palette's edge.
        ghost_ = new QLabel(screen_);
        ghost_->setPixmap(grab());
        ghost_->setAttribute(Qt::WA_TransparentForMouseEvents);
        ghost_->resize(size());
        ghost_->move(screen_->mapFromGlobal(e->globalPosition().toPoint() - grab_));
        ghost_->show();
        ghost_->raise();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (ghost_)
            ghost_->move(screen_->mapFromGlobal(e->globalPosition().toPoint() - grab_));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // The ghost goes on any left release, whether or not a table is added. The `QPointer`
        // turns null by itself, so later mouse moves find nothing to drag.
        delete ghost_;
        const QPoint global = e->globalPosition().toPoint();
        // The visible part of the canvas is what counts, so the viewport is compared and not the
        // 1400 by 800 canvas, parts of which may be scrolled away. `palette()` here is the
        // screen's own panel, not Qt's colour palette; letting go over that panel adds nothing.
        QWidget* viewport = screen_->canvasScroll()->viewport();
        const QRect target(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        if (screen_ && target.contains(global) && !screen_->palette()->geometry().contains(
                                                     screen_->palette()->parentWidget()->mapFromGlobal(global)))
            screen_->dropNewTable(global - grab_, type_);
    }

private:
    // Guarded pointers: the screen and the ghost have lifetimes of their own, and both read as
    // null once destroyed.
    QPointer<AddTableScreen> screen_;
    QString type_;
    QPoint grab_;
    QPointer<QLabel> ghost_;
};

// One floor tab: a bar over an edit mark and the floor's title.
class FloorTab : public QAbstractButton {
public:
    FloorTab(const QString& title, bool selected, QWidget* parent) : QAbstractButton(parent), selected_(selected)
    {
        setText(title);
        setObjectName(QStringLiteral("floorTab"));
        setAccessibleName(QStringLiteral("Floor %1").arg(title));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(20);
        setFont(f);
    }
    bool selected() const { return selected_; }
    QSize sizeHint() const override
    {
        // Text starts at 42 and may use the width less 48, so the 64 extra leaves 16 spare. A
        // short title still gets 120, enough for 72 pixels of text; a longer one in a narrower tab
        // is cut with an ellipsis.
        return {std::max(120, QFontMetrics(font()).horizontalAdvance(text()) + 64), 56};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = selected_ ? AppColor::mainColor() : QColor(Qt::black);
        p.fillRect(QRect(0, 0, width(), 4), selected_ ? AppColor::mainColor() : QColor::fromRgba(kLightGrey));
        // The edit mark: a small pencil.
        const QRectF icon(10, (height() - 25) / 2.0 + 2, 25, 25);
        // The pencil is drawn upright with its tip at the bottom, then turned 45 degrees clockwise
        // so that it points down and left. Without the restore after it the title would be rotated
        // as well.
        p.save();
        p.translate(icon.center());
        p.rotate(45);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(-3, -10, 6, 15));
        QPolygonF tip;
        tip << QPointF(-3, 6) << QPointF(3, 6) << QPointF(0, 11);
        p.drawPolygon(tip);
        p.restore();
        p.setPen(color);
        p.setFont(font());
        const QRect textRect(42, 4, width() - 48, height() - 4);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    bool selected_;
};

}  // namespace

// ---------------------------------------------------------------- table tile

EditorTableTile::EditorTableTile(AddTableScreen* screen, FloorTableList table, QString floorUuid, QString idText,
                                 int index, QWidget* parent)
    : TableTile(std::move(table), false, parent),
      screen_(screen),
      floorUuid_(std::move(floorUuid)),
      idText_(std::move(idText)),
      index_(index)
{
    // The floor, id text and list index kept above are where this tile came from. `writeBack`
    // needs them to find the table again, since the list may have changed by the time a gesture
    // ends.
    setObjectName(QStringLiteral("editorTable"));
    setCursor(Qt::SizeAllCursor);
    handle_ = new ResizeHandle(this);
}

// Pins the handle to the lower right corner at every size change, so it follows the pointer while
// `resizeTo` runs.
void EditorTableTile::resizeEvent(QResizeEvent* event)
{
    TableTile::resizeEvent(event);
    handle_->move(width() - handle_->width(), height() - handle_->height());
}

void EditorTableTile::mousePressEvent(QMouseEvent* event)
{
    // Other buttons neither start a move nor disturb one that is running.
    if (event->button() != Qt::LeftButton || !screen_)
        return;
    moving_ = true;
    pressGlobal_ = event->globalPosition().toPoint();
    // The start of the move is kept in canvas coordinates, the pointer in global ones. Only the
    // difference of the pointer positions is ever added, so the two systems never mix.
    startPos_ = pos();
    raise();
    // From here until the release the screen keeps its tiles, since a redraw would delete this one
    // while it is being dragged.
    screen_->tableInteraction(true);
}

void EditorTableTile::mouseMoveEvent(QMouseEvent* event)
{
    if (!moving_ || !screen_)
        return;
    // Reckoned from the start of the drag, not from the last step, so clamping loses nothing. An
    // 80 wide table starting at x 1300 and pulled 100 to the right stops at 1320, and moves back
    // only once the pointer has returned past that point.
    const QPoint next = clampToCanvas(startPos_ + (event->globalPosition().toPoint() - pressGlobal_), size());
    move(next);
    screen_->setOverDeleteArea(screen_->overlapsDeleteArea(this));
}

void EditorTableTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !moving_ || !screen_)
        return;
    // Cleared before the screen takes over, so a stray move during the order check no longer
    // shifts the tile.
    moving_ = false;
    const bool over = screen_->overDeleteArea();
    // `releaseTable` may have to wait for the database. Dropping the returned task does not stop
    // it: a QCoro coroutine runs on after its task object is gone.
    auto flow = screen_->releaseTable(this, pos(), over);
    Q_UNUSED(flow);
}

void EditorTableTile::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !screen_)
        return;
    // The first click of the pair has already run a press and a release. Clearing the flag makes
    // the release that follows this event do nothing, so the dialog is not followed by a second
    // drop.
    moving_ = false;
    screen_->tableInteraction(false);
    screen_->openEditTableDialog(table(), floorUuid_, idText_, index_);
}

// Accepted so that a right click on a tile does not travel on to the widgets below it.
void EditorTableTile::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void EditorTableTile::beginResize(QPoint globalPos)
{
    if (!screen_)
        return;
    resizing_ = true;
    pressGlobal_ = globalPos;
    // The size at the press is the base for every later step, as the position is for a move.
    startSize_ = size();
    raise();
    screen_->tableInteraction(true);
}

void EditorTableTile::resizeTo(QPoint globalPos)
{
    if (!resizing_)
        return;
    const QPoint delta = globalPos - pressGlobal_;
    // Limits are applied to the total, not step by step. An 80 by 80 table pulled by +300 and -60
    // would be 380 by 20 and becomes 300 by 50. At x 1200 the next line then cuts the width to
    // 200, the room left on the canvas; the inner maximum of 50 stops that room from shrinking a
    // table below its smallest side.
    QSize next = clampTableSize(startSize_ + QSize(delta.x(), delta.y()));
    // The table stays inside the canvas.
    next = next.boundedTo(QSize(std::max(kMinTableSide, kCanvasWidth - x()), std::max(kMinTableSide, kCanvasHeight - y())));
    resize(next);
}

void EditorTableTile::endResize()
{
    if (!resizing_ || !screen_)
        return;
    resizing_ = false;
    // Sent once, at the end: the steps in between change just the widget, so the controller's list
    // is not rewritten on each mouse move.
    screen_->commitResize(this, size());
}

// ---------------------------------------------------------------- screen

AddTableScreen::AddTableScreen(Options options, FloorEditorServices services, QWidget* parent)
    : QWidget(parent),
      options_(options),
      services_(std::move(services)),
      editor_(&services_.editor),
      floorNameText_(std::make_shared<StringWrapper>()),
      tableNameText_(std::make_shared<StringWrapper>())
{
    setObjectName(routes::floorEditor);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(routes::floorEditor));
    setFocusPolicy(Qt::StrongFocus);
    // Done before any listener is attached below, so resetting the shared controller does not call
    // back into a screen that is still half built.
    editor_->beginSession();
    editor_->context = this;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar();
    layout->addWidget(appBar_);

    canvasHost_ = new QWidget(this);
    canvasHost_->setObjectName(QStringLiteral("canvasHost"));
    auto* hostLayout = new QVBoxLayout(canvasHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(canvasHost_);
    scroll_->setObjectName(QStringLiteral("canvasScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The canvas has a fixed size; a resizable scroll area is meant to fit its widget to the
    // viewport, while here the scroll bars have to reach the hidden parts.
    scroll_->setWidgetResizable(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: #EEEEEE; }"));
    canvas_ = new EditorCanvas(scroll_);
    scroll_->setWidget(canvas_);
    hostLayout->addWidget(scroll_);
    // Child of the host and not of the canvas, so the delete area stays in place while the canvas
    // scrolls beneath it. The palette, built next, has the same parent, so the host must exist
    // before both.
    deleteArea_ = new DeleteArea(canvasHost_);
    buildPalette();
    layout->addWidget(canvasHost_, 1);

    buildToolbar();
    layout->addWidget(toolbar_);

    connect(editor_, &FloorEditorController::changed, this, &AddTableScreen::rebuild);
    editor_->floorList.listen(this, [this](const auto&) { rebuild(); });
    editor_->editorFloorUuid.listen(this, [this](const auto&) { rebuildTabs(); });
    editor_->saving.listen(this, [this](bool busy) {
        if (saveButton_)
            saveButton_->setEnabled(!busy);
    });
    // A changed layout on the back office reloads the list after the next frame.
    services_.tables.tableEventFlag.listen(this, [this](const QString& value) {
        // The flag is a text, and `triggerEventRefresh` sets it back to "false". That change
        // arrives here as well and has to be ignored.
        if (value != QLatin1String("true"))
            return;
        // The timer is tied to this screen, so nothing runs if the screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            auto flow = triggerEventRefresh();
            Q_UNUSED(flow);
        });
    });
    rebuild();
}

AddTableScreen::~AddTableScreen()
{
    // `reloadFloors` sets the flag after a successful download. A screen closed before that has
    // nothing to put back.
    if (!downloaded_)
        return;
    // The home screen shows the stored floor plan again, not the editor's download.
    auto refresh = services_.tables.getTableListData(true);
    Q_UNUSED(refresh);
}

// Hides Qt's own `screen()`: this one gives the size of the window, which all proportions here are
// based on. A size under 200 on either side, as a widget may have before it is laid out, is
// replaced by 1280 by 720.
QSize AddTableScreen::screen() const
{
    const QWidget* w = window();
    QSize s = w && w != this ? w->size() : size();
    if (s.width() < 200 || s.height() < 200)
        s = QSize(1280, 720);
    return s;
}

int AddTableScreen::fontSize(int w)
{
    // Upper bounds belong to the smaller step: 800 gives 8 and 801 gives 10. The app bar raises
    // the result to at least 12, so in its buttons just windows wider than 1200 show a different
    // size, 14.
    if (w <= 800)
        return 8;
    if (w <= 1000)
        return 10;
    if (w <= 1200)
        return 12;
    return 14;
}

int AddTableScreen::dialogFontSize(int w)
{
    if (w <= 800)
        return 8;
    if (w <= 1000)
        return 14;
    if (w <= 1200)
        return 16;
    return 20;
}

void AddTableScreen::buildAppBar()
{
    appBar_ = new QFrame(this);
    appBar_->setObjectName(QStringLiteral("editorAppBar"));
    appBar_->setStyleSheet(QStringLiteral("#editorAppBar { background: %1; }").arg(AppColor::css(AppColor::mainColor())));
    auto* bar = new QHBoxLayout(appBar_);
    bar->setContentsMargins(6, 4, 10, 4);
    bar->setSpacing(8);
    const QString plain = QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                         "font-size: 26px; }");
    auto* back = barButton(QStringLiteral("‹"), plain, appBar_);
    back->setAccessibleName(QStringLiteral("Back"));
    back->setFixedSize(44, 48);
    connect(back, &QPushButton::clicked, this, [this] { requestClose(); });
    bar->addWidget(back);
    auto* menu = barButton(QStringLiteral("☰"), plain, appBar_);
    menu->setAccessibleName(QStringLiteral("Menu"));
    menu->setFixedSize(48, 48);
    connect(menu, &QPushButton::clicked, this, [this] {
        // The drawer is an optional callback; with none set the button does nothing.
        if (services_.openDrawer)
            services_.openDrawer(this);
    });
    bar->addWidget(menu);
    auto* title = new QLabel(QStringLiteral("Add Table"), appBar_);
    title->setObjectName(QStringLiteral("editorTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 14px;"));
    title->setMinimumWidth(0);
    // An ignored width lets the layout squeeze the title to make room for the buttons, while its
    // stretch of 1 gives it all the space left over.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(title, 1);

    // Read once, while the bar is built; a later resize changes labels and heights but not this
    // text size.
    const int size = fontSize(screen().width());
    const QString main = AppColor::css(AppColor::mainColor());
    auto* addFloor = barButton(QStringLiteral("+  Add Floor"),
                               QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid white; "
                                              "border-radius: 8px; font-weight: bold; font-size: %2px; padding: 0 12px; }")
                                   .arg(main)
                                   .arg(std::max(size, 12)),
                               appBar_);
    addFloor->setObjectName(QStringLiteral("addFloorButton"));
    addFloorButton_ = addFloor;
    connect(addFloor, &QPushButton::clicked, this, [this] { openAddFloorConfirmation(); });
    auto* deleteFloor = barButton(QStringLiteral("Floor"),
                                  QStringLiteral("QPushButton { background: transparent; color: white; border: 2px solid "
                                                 "white; border-radius: 8px; font-weight: bold; font-size: %1px; "
                                                 "padding: 0 12px; }")
                                      .arg(std::max(size, 12)),
                                  appBar_);
    deleteFloor->setObjectName(QStringLiteral("deleteFloorButton"));
    // The label is emptied in a narrow window, so the accessible name is set apart from it and
    // continues to say what the button does.
    deleteFloor->setAccessibleName(QStringLiteral("Delete Floor"));
    deleteFloorButton_ = deleteFloor;
    deleteFloor->setIcon(QIcon(binIcon(20, Qt::white)));
    deleteFloor->setIconSize(QSize(20, 20));
    connect(deleteFloor, &QPushButton::clicked, this, [this] { openDeleteFloorConfirmation(); });
    saveButton_ = barButton(QStringLiteral("Save"),
                            QStringLiteral("QPushButton { background: white; color: %1; border: none; border-radius: 8px; "
                                           "font-weight: bold; font-size: %2px; padding: 0 12px; }"
                                           "QPushButton:disabled { color: #9E9E9E; }")
                                .arg(main)
                                .arg(std::max(size, 12)),
                            appBar_);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton_, &QPushButton::clicked, this, [this] {
        // The outcome is not looked at here; the flow itself shows and closes the progress
        // indicator.
        auto flow = saveLayout();
        Q_UNUSED(flow);
    });
    for (QPushButton* b : {addFloor, deleteFloor, saveButton_}) {
        b->setMinimumHeight(48);
        bar->addWidget(b);
    }
}

void AddTableScreen::buildToolbar()
{
    toolbar_ = new QFrame(this);
    toolbar_->setObjectName(QStringLiteral("editorToolbar"));
    toolbar_->setStyleSheet(QStringLiteral("#editorToolbar { background: white; border-top: 1px solid #E0E0E0; }"));
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(8, 4, 10, 4);
    bar->setSpacing(8);
    auto* tabsScroll = new QScrollArea(toolbar_);
    tabsScroll->setFrameShape(QFrame::NoFrame);
    // The strip fills the viewport when the tabs are few and scrolls when they need more room than
    // there is.
    tabsScroll->setWidgetResizable(true);
    tabsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabsScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }"));
    auto* tabs = new QWidget(tabsScroll);
    tabsLayout_ = new QHBoxLayout(tabs);
    tabsLayout_->setContentsMargins(0, 0, 0, 0);
    tabsLayout_->setSpacing(6);
    // This stretch stays the last item of the layout. It pushes the tabs to the left, and
    // `rebuildTabs` relies on it by clearing down to one item and inserting in front of it.
    tabsLayout_->addStretch(1);
    tabsScroll->setWidget(tabs);
    bar->addWidget(tabsScroll, 1);
    auto* addTable = barButton(QStringLiteral("+  Add Table"),
                               QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                              "font-weight: bold; font-size: 16px; padding: 0 18px; }")
                                   .arg(AppColor::css(AppColor::mainColor())),
                               toolbar_);
    addTable->setObjectName(QStringLiteral("addTableButton"));
    addTable->setMinimumHeight(48);
    connect(addTable, &QPushButton::clicked, this, &AddTableScreen::toggleTablePalette);
    bar->addWidget(addTable);
}

void AddTableScreen::buildPalette()
{
    palette_ = new QFrame(canvasHost_);
    palette_->setObjectName(QStringLiteral("tablePalette"));
    palette_->setStyleSheet(QStringLiteral("#tablePalette { background: white; border: 1px solid #BDBDBD; border-radius: 12px; }"
                                           "QLabel { color: #212121; border: none; }"));
    auto* col = new QVBoxLayout(palette_);
    col->setContentsMargins(12, 10, 12, 12);
    col->setSpacing(6);
    auto* heading = new QLabel(QStringLiteral("Drag to Add Table"), palette_);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    col->addWidget(heading);
    const QSize s = screen();
    // The figure's size is for show and follows the window: at 1280 by 720 the square is 76 by 72
    // and the round one 89 by 79. A dropped table gets its own size from the controller, whichever
    // shape was dragged.
    auto addFigure = [&](const QString& label, const QString& type, QSize size) {
        auto* l = new QLabel(label, palette_);
        l->setStyleSheet(QStringLiteral("font-size: 14px;"));
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l);
        auto* fig = new PaletteFigure(this, type, palette_);
        fig->setFixedSize(size);
        col->addWidget(fig, 0, Qt::AlignHCenter);
    };
    addFigure(QStringLiteral("Square Table"), kSquareTable,
              QSize(std::max(56, int(s.width() * 0.06)), std::max(56, int(s.height() * 0.10))));
    addFigure(QStringLiteral("Round Table"), kRoundTable,
              QSize(std::max(64, int(s.width() * 0.07)), std::max(64, int(s.height() * 0.11))));
    // Starts hidden; `toggleTablePalette` is what shows it.
    palette_->hide();
}

// Asks whether the palette itself was hidden. `isVisible` would also be false while the screen as
// a whole is not shown.
bool AddTableScreen::paletteShown() const { return palette_ && !palette_->isHidden(); }

void AddTableScreen::layoutOverlays()
{
    const QSize s = screen();
    const int hostH = canvasHost_->height();
    // Placed 25 below the host's bottom edge, so 65 of the 90 pixels show. At a window width of
    // 1280 the area spans x 580 to 710.
    deleteArea_->move(s.width() / 2 - 60, hostH - deleteArea_->height() + 25);
    deleteArea_->raise();
    const int w = std::max(int(s.width() * 0.14), 160);
    // The width is fixed first so that `adjustSize` can work out the height for it, the heading
    // being wrapped text. The move below needs that height to stand 16 above the bottom; in a low
    // host the palette stops 8 from the top.
    palette_->setFixedWidth(w);
    palette_->adjustSize();
    palette_->move(canvasHost_->width() - w - 16, std::max(8, hostH - palette_->height() - 16));
    palette_->raise();
}

void AddTableScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize s = screen();
    // A tenth of the window height with a lower limit: 720 gives 72, while 600 gives 64 instead of
    // 60. The toolbar below follows the same rule with a limit of 72.
    appBar_->setFixedHeight(std::max(64, int(s.height() * 0.10)));
    // A phone-wide window keeps the three buttons by shortening their labels.
    const bool narrow = width() < 600;
    addFloorButton_->setText(narrow ? QStringLiteral("+ Floor") : QStringLiteral("+  Add Floor"));
    deleteFloorButton_->setText(narrow ? QString() : QStringLiteral("Floor"));
    if (auto* title = appBar_->findChild<QLabel*>(QStringLiteral("editorTitle")))
        title->setVisible(!narrow);
    toolbar_->setFixedHeight(std::max(72, int(s.height() * 0.10)));
    // Comes last, since the overlays are placed by the host's measures.
    layoutOverlays();
}

void AddTableScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layoutOverlays();
    if (loaded_ || !options_.loadOnShow)
        return;
    // Set before the download starts, so showing the screen again, even while it runs, does not
    // start a second one. The timer lets the show event finish first.
    loaded_ = true;
    QTimer::singleShot(0, this, [this] {
        auto flow = reloadFloors(false);
        Q_UNUSED(flow);
    });
}

void AddTableScreen::keyPressEvent(QKeyEvent* event)
{
    // Escape and the platform's back key take the same way as the back button, including the
    // question about unsaved changes.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddTableScreen::rebuild()
{
    // After the current event: a tile may be the one whose event led here.
    if (rebuildScheduled_)
        return;
    // Several changes in one event lead to a single redraw. The flag is cleared before drawing, so
    // a change made during the redraw can schedule the next.
    rebuildScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildScheduled_ = false;
        rebuildCanvas();
        rebuildTabs();
    });
}

void AddTableScreen::rebuildCanvas()
{
    if (interacting_) {
        // Never pull a table from under the pointer: redraw once it is let go.
        rebuildPending_ = true;
        return;
    }
    // Reached when no table is held, so the tiles may be replaced and any postponed redraw is
    // settled by this one.
    rebuildPending_ = false;
    for (const auto& t : tiles_)
        if (t) {
            // The old tile is hidden at once, since `deleteLater` leaves it alive until control
            // returns to the event loop and it would otherwise show beside its successor.
            t->hide();
            t->deleteLater();
        }
    tiles_.clear();
    const QString floorUuid = editor_->currentFloorUuid.value_or(QString());
    // `index` is the table's place in the floor's full list, not among the drawn ones, so it still
    // fits when deleted tables are skipped. It identifies a table that has no id text yet.
    for (const auto& [table, index] : editor_->canvasTables()) {
        auto* tile = new EditorTableTile(this, table, floorUuid, tableIdText(table), index, canvas_);
        tile->setObjectName(QStringLiteral("editorTable:") + editor_->keyText(table, index));
        tile->setGeometry(tableRect(table));
        tile->show();
        tiles_ << tile;
    }
}

void AddTableScreen::rebuildTabs()
{
    if (!tabsLayout_)
        return;
    // Removes from the front until just the trailing stretch is left. The widgets are deleted
    // later, because the click of one of these tabs may be what led here.
    while (tabsLayout_->count() > 1) {
        QLayoutItem* item = tabsLayout_->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto tabs = editor_->tabFloors();
    int at = 0;
    for (const FloorDetailBean& floor : tabs) {
        const QString uuid = floor.uuid.value_or(QString());
        // A floor without a uuid is never shown as selected; otherwise it would match the empty
        // text that stands for no highlighted tab.
        auto* tab = new FloorTab(floor.floorTitle.value_or(QString()), !uuid.isEmpty() && uuid == editor_->editorFloorUuid.get(),
                                 tabsLayout_->parentWidget());
        // The uuid is captured, not the floor, so the click still names the right floor after the
        // list has been replaced.
        connect(tab, &QAbstractButton::clicked, this, [this, uuid] { editor_->selectTab(uuid); });
        tabsLayout_->insertWidget(at++, tab);
    }
    if (!tabs.isEmpty() && editor_->editorFloorUuid.get().isEmpty())
        QTimer::singleShot(0, this, [this] { editor_->selectFirstTabIfNone(); });
}

QList<EditorTableTile*> AddTableScreen::tiles() const
{
    // Entries whose tile has been destroyed read as null and are left out, so callers get pointers
    // valid at the time of the call.
    QList<EditorTableTile*> out;
    for (const auto& t : tiles_)
        if (t)
            out << t.data();
    return out;
}

EditorTableTile* AddTableScreen::tileNamed(const QString& tableNumber) const
{
    // Compares the text drawn on the tile; when two tables share a name the first in canvas order
    // is returned.
    for (EditorTableTile* t : tiles())
        if (t->text() == tableNumber)
            return t;
    return nullptr;
}

void AddTableScreen::toggleTablePalette()
{
    if (!editor_->canAddTable()) {
        Utils::showToast(QStringLiteral("Please add or select a floor first to add tables."));
        return;
    }
    palette_->setVisible(palette_->isHidden());
    // Position and height are worked out again, since the palette may have been hidden when the
    // host last changed size.
    layoutOverlays();
}

void AddTableScreen::dropNewTable(QPoint globalTopLeft, const QString& tableType)
{
    // The canvas's own coordinates: the app bar and the scrolled-away part are accounted for.
    const QPoint onCanvas = canvas_->mapFromGlobal(globalTopLeft);
    editor_->addNewTable(onCanvas, tableType);
    // The table is in the working list before it has a name; the dialog either names it or takes
    // it out again.
    openAddTableDialog();
}

// ---------------------------------------------------------------- tables

void AddTableScreen::tableInteraction(bool active)
{
    // Calls may repeat, as a release and a double click both end the interaction; the later ones
    // change nothing.
    if (interacting_ == active)
        return;
    interacting_ = active;
    // No scrolling while a table is held.
    scroll_->horizontalScrollBar()->setEnabled(!active);
    scroll_->verticalScrollBar()->setEnabled(!active);
    // A redraw that `rebuildCanvas` put off is made up for now. It goes through `rebuild`, so it
    // still waits for the current event to end.
    if (!active && rebuildPending_)
        rebuild();
}

bool AddTableScreen::overlapsDeleteArea(const QWidget* tile) const
{
    // Both widgets must be visible, because a hidden one has a position that means nothing on
    // screen.
    if (!tile || !deleteArea_->isVisible() || !tile->isVisible())
        return false;
    // The tile lives on the scrolled canvas and the area on the host, so both are brought to
    // global coordinates. Edges that merely touch do not count: for an area ending at x 710 a
    // table starting at 710 is outside, one at 709 overlaps.
    const QRect d(deleteArea_->mapToGlobal(QPoint(0, 0)), deleteArea_->size());
    const QRect t(tile->mapToGlobal(QPoint(0, 0)), tile->size());
    return d.x() + d.width() > t.x() && d.x() < t.x() + t.width() && d.y() + d.height() > t.y() &&
           d.y() < t.y() + t.height();
}

void AddTableScreen::setOverDeleteArea(bool over)
{
    overDelete_ = over;
    // The field is a plain widget pointer; the cast holds because the constructor creates a
    // `DeleteArea` for it.
    static_cast<DeleteArea*>(deleteArea_)->setActive(over);
}

// Ends a drag: over the delete area the table is removed unless it has orders, otherwise its new
// place is stored. A refused deletion falls through to the second part, so the table stays where
// it was let go. Without `overDelete` nothing is awaited and all of it happens within the release
// event.
QCoro::Task<> AddTableScreen::releaseTable(QPointer<EditorTableTile> tile, QPoint position, bool overDelete)
{
    QPointer<AddTableScreen> self(this);
    // Everything needed later is copied before the wait, since the tile may be gone when the
    // coroutine resumes.
    const FloorTableList table = tile->table();
    const QString floorUuid = tile->floorUuid();
    const QString idText = tile->idText();
    const int index = tile->index();
    if (overDelete) {
        const QString tableId = table.tableId.value_or(QString());
        // The interaction is still on during this wait, so incoming list changes are held back and
        // the tile under question is not redrawn.
        const bool busy = co_await editor_->tableHasOrders(tableId);
        if (!self)
            co_return;
        if (!busy) {
            tableInteraction(false);
            setOverDeleteArea(false);
            editor_->deleteTable(table);
            co_return;
        }
        Utils::showToast(QStringLiteral("Table deletion is not allowed. Pending orders exist."));
    }
    tableInteraction(false);
    // Clamped again although the drag did so already: a table stored partly outside and pressed
    // without moving has not been through it. With width 120 and a stored x of 1350 the result is
    // 1280, which differs from the stored place and is written.
    const QPoint at = clampToCanvas(position, QSize(tableRect(table).size()));
    // A plain click writes nothing, so it does not count as an unsaved change. A table without a
    // position is drawn at 0, 0; let go there it would look unmoved, hence the second condition,
    // which gives it a real position.
    if (at != tableRect(table).topLeft() || !table.tablePosition) {
        const FloorTableList moved = table.copyWith([&](FloorTableList& t) {
            t.tablePosition = records::floor::TablePosition{Json(at.x()), Json(at.y())};
        });
        // False means that the floor or the table has left the list meanwhile. No list change will
        // then cause a redraw, so one is asked for to bring the canvas back in line.
        if (!editor_->writeBack(floorUuid, idText, index, moved))
            rebuild();
    } else if (tile) {
        tile->move(at);
    }
    setOverDeleteArea(false);
}

void AddTableScreen::commitResize(EditorTableTile* tile, QSize size)
{
    // Ends the hold before the write, so the redraw that follows from the changed list can replace
    // this tile.
    tableInteraction(false);
    const FloorTableList resized = tile->table().copyWith([&](FloorTableList& t) {
        // Whole pixels, both sides together, so a table that had just a drawn default for a
        // missing side gets a stored one here.
        t.tableDimension = records::floor::Dimension{Json(size.width()), Json(size.height())};
    });
    if (!editor_->writeBack(tile->floorUuid(), tile->idText(), tile->index(), resized))
        rebuild();
}

// ---------------------------------------------------------------- dialogs

QPointer<DialogRoute> AddTableScreen::openNameDialog(const QString& title, const QString& initial, bool adding,
                                                     std::function<bool(const QString&)> onSave)
{
    const QSize s = screen();
    // Adding shares the screen's holder, which `openAddTableDialog` clears; editing gets one of
    // its own. The save action holds it by shared pointer, so the text lives as long as the dialog
    // needs it.
    auto holder = adding ? tableNameText_ : std::make_shared<StringWrapper>();
    holder->value = initial;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tableNameBody"));
    body->setStyleSheet(QStringLiteral("#tableNameBody { background: #F2F2F2; border-radius: 8px; }"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("TableName"), body);
    label->setStyleSheet(QStringLiteral("color: #212121; font-size: 16px; font-weight: bold;"));
    col->addWidget(label);
    EditTextOptions field;
    field.maxLength = 12;
    field.textSize = 14;
    col->addWidget(Utils::editTextWithBackground(QStringLiteral("Add Table"), {}, holder, initial, field));
    col->addStretch(1);
    AppDialogOptions options;
    // Neither the barrier nor the back key closes the dialog by itself, so typed text is not lost
    // to a stray tap.
    options.barrierDismissible = false;
    options.canPop = false;
    // Half the window, within limits: 1280 gives 640 for both widths, 360 gives at most 340 and at
    // least 320. In a 300 wide window the minimum drops to 260, leaving 40 free.
    options.maxWidth = std::max(340, int(s.width() * 0.5));
    options.minWidth = std::min(s.width() - 40, std::max(320, int(s.width() * 0.5)));
    options.maxHeight = std::max(260, int(s.height() * 0.4));
    options.actions = {AppDialogAction{QStringLiteral("Save"), [holder, onSave, this](DialogRoute& dialog) {
        // Blank text is refused after trimming, but the name is handed on as typed. When `onSave`
        // returns false the dialog stays open.
        if (holder->value.trimmed().isEmpty()) {
            Utils::showSnackBar1(this, QStringLiteral("Enter Valid Table name"));
            return;
        }
        if (onSave(holder->value))
            dialog.closeWith(holder->value);
    }}};
    QPointer<DialogRoute> route = AppDialog::open(body, this, title, options);
    if (auto* edit = body->findChild<QLineEdit*>())
        edit->setFocus();
    return route;
}

QPointer<DialogRoute> AddTableScreen::openAddTableDialog()
{
    tableNameText_->value.clear();
    QPointer<DialogRoute> route = openNameDialog(QStringLiteral("Add Table"), QString(), true, [this](const QString& name) {
        // Returning false keeps the dialog open, as the controller had no table to name.
        if (!editor_->nameTempTable(name))
            return false;
        tableNameText_->value.clear();
        return true;
    });
    if (route)
        connect(route, &DialogRoute::finished, this, [this](const DialogResult& result) {
            // Any result means that the table was named by the save action, so it must stay.
            if (result)
                return;
            // Closed without a name: the dropped table goes again.
            editor_->removeTempTable();
            tableNameText_->value.clear();
        });
    return route;
}

QPointer<DialogRoute> AddTableScreen::openEditTableDialog(const FloorTableList& table, const QString& floorUuid,
                                                          const QString& idText, int index)
{
    // Works on a copy of the table taken when the dialog was opened, so just the name differs from
    // that state. Floor, id text and index say where the copy goes back.
    return openNameDialog(QStringLiteral("Edit Table"), table.tableNumber.value_or(QString()), false,
                          [this, table, floorUuid, idText, index](const QString& name) {
                              const FloorTableList renamed = table.copyWith([&](FloorTableList& t) { t.tableNumber = name; });
                              editor_->writeBack(floorUuid, idText, index, renamed);
                              return true;
                          });
}

QPointer<DialogRoute> AddTableScreen::openAddFloorConfirmation()
{
    // The palette is put away first, so it is not left open once the flow is over.
    palette_->hide();
    const QSize s = screen();
    auto* text = new QLabel(QStringLiteral("Please ensure you add floors\n in the order you want them to appear."));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #212121; font-size: 16px;"));
    AppDialogOptions options;
    options.maxWidth = std::max(340, int(s.width() * 0.4));
    options.minWidth = std::min(s.width() - 40, std::max(320, int(s.width() * 0.4)));
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(0x9E, 0x9E, 0x9E)),
                       AppDialogAction::closeWith(QStringLiteral("Add"), true)};
    QPointer<DialogRoute> route = AppDialog::open(text, this, QStringLiteral("Add Floor"), options);
    if (route)
        connect(route, &DialogRoute::finished, this, [this](const DialogResult& result) {
            // Cancel gives false and closing without a choice gives no result; both end the flow
            // here. The next dialog waits for the event loop, so it opens after this one has
            // finished its own closing.
            if (result && result->toBool())
                QTimer::singleShot(0, this, [this] { openAddFloorDialog(); });
        });
    return route;
}

QPointer<DialogRoute> AddTableScreen::openAddFloorDialog()
{
    const QSize s = screen();
    floorNameText_->value.clear();
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("FloorName:"), body);
    label->setStyleSheet(QStringLiteral("color: #212121; font-size: 16px; font-weight: bold;"));
    col->addWidget(label);
    EditTextOptions field;
    field.maxLength = 6;
    field.textSize = 14;
    field.iconShow = true;
    field.imagePath = assets::icon("close");
    // The clear icon empties the field and with it the typed name.
    auto edit = std::make_shared<QPointer<QLineEdit>>();
    auto holder = floorNameText_;
    field.imageButtonAction = [edit, holder] {
        if (*edit)
            (*edit)->clear();
        holder->value.clear();
    };
    auto* input = Utils::editTextWithBackground(QStringLiteral("FloorName:"), {}, floorNameText_, QString(), field);
    col->addWidget(input);
    *edit = input->findChild<QLineEdit*>();
    if (*edit)
        (*edit)->setFocus();
    AppDialogOptions options;
    options.barrierDismissible = false;
    options.canPop = false;
    options.maxWidth = std::max(340, int(s.width() * 0.45));
    options.minWidth = std::min(s.width() - 40, std::max(320, int(s.width() * 0.45)));
    options.actions = {AppDialogAction{QStringLiteral("Save"), [this](DialogRoute& dialog) {
        // Copied out before the holder is cleared, because the same text is still needed for the
        // call and for the result.
        const QString name = floorNameText_->value;
        if (name.isEmpty()) {
            Utils::showToast(QStringLiteral("Please Enter Floor Name"));
            return;
        }
        floorNameText_->value.clear();
        // The floor is created in the background; the dialog closes without waiting for the back
        // office.
        auto flow = editor_->addFloor(name);
        Q_UNUSED(flow);
        dialog.closeWith(name);
    }}};
    QPointer<DialogRoute> route = AppDialog::open(body, this, QStringLiteral("Add Floor"), options);
    if (route)
        connect(route, &DialogRoute::finished, this, [this](const DialogResult& result) {
            if (result)
                return;
            editor_->removeTempTable();
            floorNameText_->value.clear();
        });
    return route;
}

QPointer<DialogRoute> AddTableScreen::openDeleteFloorConfirmation()
{
    const QString current = editor_->currentFloorUuid.value_or(QString());
    // The highlighted tab and the canvas floor are two separate values. Deletion works on the
    // canvas floor, so it is offered just when both name the same floor and that floor is still in
    // the list; otherwise the user could delete a floor other than the highlighted one.
    if (current.isEmpty() || current != editor_->editorFloorUuid.get() || !editor_->canvasFloor()) {
        Utils::showToast(QStringLiteral("Please select a floor to delete."));
        return nullptr;
    }
    palette_->hide();
    const QSize s = screen();
    auto* text = new QLabel(QStringLiteral("Please Ensure You Delete Floors"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #212121; font-size: 16px;"));
    AppDialogOptions options;
    options.maxWidth = std::max(340, int(s.width() * 0.5));
    options.minWidth = std::min(s.width() - 40, std::max(320, int(s.width() * 0.5)));
    options.actions = {AppDialogAction::closeWith(QStringLiteral("No"), false, QColor(0x9E, 0x9E, 0x9E)),
                       AppDialogAction::closeWith(QStringLiteral("Delete Floor"), true)};
    QPointer<DialogRoute> route = AppDialog::open(text, this, QStringLiteral("Delete Floor"), options);
    if (route)
        connect(route, &DialogRoute::finished, this, [this](const DialogResult& result) {
            // Nothing is deleted on "No" or when the dialog closes without a result.
            if (result && result->toBool()) {
                auto flow = editor_->deleteFloor();
                Q_UNUSED(flow);
            }
        });
    return route;
}

QCoro::Task<FloorEditorController::SaveOutcome> AddTableScreen::saveLayout()
{
    // Checked before the indicator is made, so a second press during a save does not stack another
    // one on top.
    if (editor_->saving.get())
        co_return FloorEditorController::SaveOutcome::alreadySaving;
    QPointer<AddTableScreen> self(this);
    // The indicator this save shows, and the only route it closes.
    auto* panel = new QWidget;
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(32, 24, 32, 24);
    auto* bar = new QProgressBar(panel);
    // An empty range turns the bar into a moving busy indicator, as the length of the upload is
    // unknown.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    col->addWidget(bar, 0, Qt::AlignCenter);
    panel->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
    DialogRoute::Options options;
    options.barrierDismissible = false;
    options.canPop = false;
    // Kept as a guarded pointer, because the route may be closed or destroyed with the screen
    // while the upload runs.
    QPointer<DialogRoute> loader = DialogRoute::open(this, panel, options);
    loader->setObjectName(QStringLiteral("saveIndicator"));
    auto task = editor_->save();
    const FloorEditorController::SaveOutcome outcome = co_await std::move(task);
    if (loader)
        loader->dismiss();
    // The outcome was stored before this point, so the caller still gets it when the screen has
    // gone; the members below must not be touched then.
    if (!self)
        co_return outcome;
    palette_->hide();
    // Redraws after every outcome, a refusal included, so the canvas shows what the controller now
    // holds.
    rebuild();
    co_return outcome;
}

QCoro::Task<bool> AddTableScreen::reloadFloors(bool keepSelection)
{
    QPointer<AddTableScreen> self(this);
    // Handed over before the reload, since the controller gives new floors this size and has no
    // window of its own to ask.
    editor_->screenSize = screen();
    auto task = editor_->reload(keepSelection);
    const bool done = co_await std::move(task);
    // A failed reload leaves the flag as it was: one success during the life of the screen is
    // enough for the destructor to refresh the home list.
    if (self && done)
        downloaded_ = true;
    co_return done;
}

QCoro::Task<> AddTableScreen::triggerEventRefresh()
{
    TableController& tables = services_.tables;
    // A plan being edited (or saved) is not pulled from under the user: the unsaved tables
    // would be lost. The next change on the back office, or the save, brings the plan back.
    if (editor_->hasUnsavedChanges() || editor_->saving.get()) {
        // The flag is set back even when the event is passed over, so that the next "true" is a
        // change again.
        tables.tableEventFlag.set(QStringLiteral("false"));
        co_return;
    }
    // A QCoro task starts running at the call, so the download is already under way when the flag
    // is reset. Resetting before the wait matters: a change reported during the download sets
    // "true" again and leads to another reload, where a reset afterwards would wipe it out.
    auto task = reloadFloors(false);
    tables.tableEventFlag.set(QStringLiteral("false"));
    const bool done = co_await std::move(task);
    Q_UNUSED(done);
}

QPointer<DialogRoute> AddTableScreen::requestClose()
{
    // Once the screen is being taken off the stack, further back presses are ignored.
    if (closing_)
        return nullptr;
    // The test compares the working list with the last download, so leaving an untouched plan asks
    // nothing.
    if (!editor_->hasUnsavedChanges()) {
        closeNow();
        return nullptr;
    }
    auto* text = new QLabel(QStringLiteral("The floor plan has changes that are not saved.\nLeave without saving them?"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: #212121; font-size: 16px;"));
    const QSize s = screen();
    AppDialogOptions options;
    options.maxWidth = std::max(340, int(s.width() * 0.4));
    options.minWidth = std::min(s.width() - 40, std::max(320, int(s.width() * 0.4)));
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Stay"), false, QColor(0x9E, 0x9E, 0x9E)),
                       AppDialogAction::closeWith(QStringLiteral("Leave"), true)};
    QPointer<DialogRoute> route = AppDialog::open(text, this, QStringLiteral("Unsaved Changes"), options);
    if (route)
        connect(route, &DialogRoute::finished, this, [this](const DialogResult& result) {
            if (result && result->toBool())
                QTimer::singleShot(0, this, [this] { closeNow(); });
        });
    return route;
}

void AddTableScreen::closeNow()
{
    // Only this screen: whatever else is on top of the stack stays.
    Navigator* nav = Navigator::instance();
    if (!nav || nav->top() != this)
        return;
    // Set after the checks, so an attempt that was turned away can be made again later.
    closing_ = true;
    nav->pop();
}

// ---------------------------------------------------------------- registration

void registerFloorEditorScreens(FloorEditorServices services)
{
    // The factory keeps its own copy of the services and builds a new screen at each call; what is
    // to outlast a screen belongs in the controller.
    RouteRegistry::setFactory(routes::floorEditor, [services] { return new AddTableScreen(AddTableScreen::Options{}, services); });
}

void openFloorEditor(QWidget* context)
{
    Q_UNUSED(context);
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    // The registry may have nothing to give, in which case the navigation stack stays as it is.
    if (QWidget* screen = RouteRegistry::create(routes::floorEditor))
        nav->push(screen, routes::floorEditor);
}

void openTableBuilderMenu(QWidget* context)
{
    // The menu follows the same access rule as the drawer entry: where that section is not shown,
    // this does nothing.
    if (!context || !DrawerAccess::drawerShows(DrawerSection::tableBuilder))
        return;
    auto* menu = new QMenu(context);
    // `popup` returns at once, so the menu cannot be deleted here; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu { font-size: 16px; padding: 6px; } QMenu::item { padding: 12px 24px; }"));
    QPointer<QWidget> from(context);
    menu->addAction(label(DrawerSection::tableBuilder), context, [from] { openFloorEditor(from); });
    menu->popup(context->mapToGlobal(QPoint(8, 56)));
}

}  // namespace tabrune
