/*
 * Builds the dialogs in one pattern: frame() makes a panel with title and close button, widgets
 * are added to its body, openPanel() shows it, and the button handlers that need the route are
 * connected afterwards. The order-type chooser hands its result straight to a callback, while the
 * other dialogs start a coroutine that awaits a write. These coroutines hold the route in a
 * QPointer, because the dialog may go away during the wait; a failed write shows its message and
 * leaves the dialog open, a successful one closes it with a result. Services and controllers
 * travel as plain pointers or references, so they must outlive the dialogs and any write still
 * running.
 */
#include "features/order_entry/order_dialogs.h"

#include "features/customer/customer_controller.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "shared/ui/scroll_area.h"
#include "shared/ui/toasts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::order_entry {

namespace {

// What frame() hands back to a dialog under construction. `body` is the panel's own layout, so
// widgets added to it appear below the title row and belong to the panel; `close` does nothing
// until the caller connects it.
struct Frame {
    DialogPanel* panel;
    QVBoxLayout* body;
    QToolButton* close;
};

// The close button is left unconnected because no route exists yet: the caller first opens the
// panel with openPanel() and then connects `close` to that route's dismissal.
Frame frame(const QString& title, int width)
{
    auto* panel = new DialogPanel;
    panel->setFixedWidth(width);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 14, 20, 18);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("dialogTitle"));
    t->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;color:#212121;"));
    top->addWidget(t, 1);
    auto* close = new QToolButton;
    close->setText(QStringLiteral("\u2715"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFixedSize(48, 48);
    close->setStyleSheet(QStringLiteral("QToolButton{border:none;font-size:20px;color:#424242;}"));
    top->addWidget(close);
    column->addLayout(top);
    return {panel, column, close};
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
    return line;
}

QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-size:15px;font-weight:600;color:#424242;"));
    return l;
}

QLineEdit* field(const QString& text, const QString& hint)
{
    auto* f = new QLineEdit(text);
    f->setPlaceholderText(hint);
    f->setMinimumHeight(48);
    f->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #363636;border-radius:6px;padding:0 10px;font-size:16px;}"));
    return f;
}

QPushButton* filled(const QString& text)
{
    auto* b = new QPushButton(text);
    b->setMinimumHeight(48);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;font-size:16px;"
                                    "font-weight:600;}")
                         .arg(AppColor::css(AppColor::mainColor())));
    return b;
}

// A choice chip: filled with the main colour when chosen.
QPushButton* chip(const QString& text, bool chosen)
{
    auto* b = new QPushButton(text);
    b->setMinimumHeight(48);
    // A checkable button flips its fill on every tap, even when it was already chosen. Callers
    // that need something else see to it themselves: the floor chips sit in an exclusive group,
    // the counter dialog sets both chips by hand, and the table grid turns this off.
    b->setCheckable(true);
    b->setChecked(chosen);
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#212121;border:1px solid #424242;border-radius:8px;"
                                    "font-size:15px;padding:0 12px;}QPushButton:checked{background:%1;color:white;border:none;}")
                         .arg(AppColor::css(AppColor::mainColor())));
    return b;
}

// Every dialog here opens through this, so they share the same insets. The 12 on the left and
// right add up to the 24 that widthOf() takes off the screen width; change them together.
DialogRoute* openPanel(QWidget* context, QWidget* panel, bool barrierDismissible)
{
    DialogRoute::Options options;
    options.barrierDismissible = barrierDismissible;
    options.insetHorizontal = 12;
    options.insetVertical = 12;
    return DialogRoute::open(context, panel, options);
}

// Takes the share of the screen width, raises it to the minimum, then caps it at the screen less
// 24, so on a narrow screen the cap wins over the minimum. With share 0.30 and minimum 320, a 1280
// wide screen gives 384, a 1000 wide one 320 (300 raised) and a 330 wide one 306.
int widthOf(double share, int minimum)
{
    return std::min(Dimen::dynamicScreenWidth() - 24, std::max(minimum, static_cast<int>(Dimen::dynamicScreenWidth() * share)));
}

// The token form's save: awaits the write, then closes the dialog when it is still open.
QCoro::Task<> saveToken(QPointer<DialogRoute> route, QPointer<QLineEdit> number, OrderEntryServices* services,
                        std::function<QCoro::Task<>()> afterEdit)
{
    // The field may already be destroyed with its dialog; without it there is no text to save.
    if (!number)
        co_return;
    MenuListController* menu = &services->menu;
    const QStringList prefixes = services->prefixes();
    // With prefixes configured, the prefix is the one last stored in `selectedTokenPrefix`, which
    // the dialog's picker keeps up to date; without them the token is composed with an empty
    // prefix.
    const QString prefix = prefixes.isEmpty() ? QString() : services->customers.selectedTokenPrefix.get();
    const TokenChoice choice = composeToken(prefix, number->text(), prefixes);
    // A token that cannot be composed is refused before anything is written, and the dialog stays
    // open for correction.
    if (!choice.error.isEmpty()) {
        Utils::showSnackBar1(number, choice.error);
        co_return;
    }
    const DbStatus done = co_await applyTokenNumber(*menu, choice.token);
    if (!done) {
        Utils::showSnackBar1(number, done.error().message);
        co_return;
    }
    // `afterEdit` may be empty, and calling an empty std::function throws. It runs after a
    // successful write even if the dialog was closed in the meantime, and the dialog waits for it
    // before closing.
    if (afterEdit)
        co_await afterEdit();
    // Both tests are needed after the waits: the route may be destroyed (the QPointer is then
    // null) or still exist but be closed already.
    if (route && !route->isFinished())
        route->closeWith(choice.token);
}

// Writes the tapped table to the order, then follows the same steps as saveToken(). The table and
// the callback are taken by value, so the coroutine keeps its own copies when the button that
// started it is deleted, for instance by a switch to another floor.
QCoro::Task<> chooseTable(QPointer<DialogRoute> route, TableChoice table, MenuListController* menu,
                          std::function<QCoro::Task<>()> afterEdit)
{
    const DbStatus done = co_await applyTable(*menu, table.tableId, table.tableNumber);
    if (!done) {
        Utils::showErrorToast(done.error().message);
        co_return;
    }
    if (afterEdit)
        co_await afterEdit();
    if (route && !route->isFinished())
        route->closeWith(table.tableId);
}

// `save` must hold a function, as it is called without a test; the name is passed on as received,
// and trimming is up to the caller.
QCoro::Task<> saveTabName(QPointer<DialogRoute> route, QString name, std::function<QCoro::Task<DbStatus>(QString)> save)
{
    const DbStatus saved = co_await save(name);
    if (!saved) {
        // The dialog stays open with the name typed, to try again.
        Utils::showErrorToast(QStringLiteral("The tab name could not be saved: ") + saved.error().message);
        co_return;
    }
    if (route && !route->isFinished())
        route->closeWith(name);
}

// Hands token, name and type over in a single call, so one status decides whether the dialog
// closes. The texts are passed on just as they were typed.
QCoro::Task<> saveCounter(QPointer<DialogRoute> route, MenuListController* menu, QString token, QString name, QString type)
{
    const DbStatus done = co_await saveCounterOrder(*menu, token, name, type);
    if (!done) {
        Utils::showErrorToast(done.error().message);
        co_return;
    }
    if (route && !route->isFinished())
        route->closeWith(true);
}

}  // namespace

// Works on a copy of the controller's list, so the enabled types themselves stay untouched. The
// result can be empty, which showOrderTypeChooser() answers with a toast.
QStringList offeredOrderTypes(const MenuListController& menu)
{
    QStringList types = menu.availableOrderTypes();
    types.removeAll(QStringLiteral("HomeDelivery"));
    return types;
}

// Returns null when there is nothing to offer, so callers must test the result before using the
// route.
DialogRoute* showOrderTypeChooser(QWidget* context, QStringList offered, QString current, std::function<void(QString)> chosen)
{
    if (offered.isEmpty()) {
        Utils::showToast1(QStringLiteral("No order type is enabled for this device"));
        return nullptr;
    }
    Frame f = frame(QStringLiteral("Order Type"), widthOf(0.28, 300));
    DialogRoute* route = nullptr;
    // Filled in the order of `offered`, so that index i means the same type in both lists when the
    // clicks are connected below.
    QList<QPushButton*> options;
    for (const QString& type : offered) {
        // When `current` is not among the offered types, no chip is filled.
        QPushButton* b = chip(orderTypeLabel(type), type == current);
        b->setObjectName(QStringLiteral("orderType-") + type);
        f.body->addWidget(b);
        options << b;
    }
    route = openPanel(context, f.panel, false);
    QPointer<DialogRoute> guard(route);
    QObject::connect(f.close, &QToolButton::clicked, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    // Connected in a second pass because the handlers need the route, which exists only once the
    // panel with its buttons has been opened.
    for (int i = 0; i < options.size(); ++i) {
        const QString type = offered[i];
        QObject::connect(options[i], &QPushButton::clicked, route, [guard, type, chosen] {
            // The dialog closes before `chosen` runs, so the callback starts with the chooser
            // already told to close. Tapping the type that is already current reports it like any
            // other.
            if (guard)
                guard->closeWith(type);
            if (chosen)
                chosen(type);
        });
    }
    return route;
}

DialogRoute* showTabNameDialog(QWidget* context, QString current, std::function<QCoro::Task<DbStatus>(QString)> save)
{
    Frame f = frame(QStringLiteral("Tab Name"), widthOf(0.30, 320));
    QLineEdit* name = field(current.trimmed(), QStringLiteral("Enter Tab Name"));
    name->setObjectName(QStringLiteral("tabNameField"));
    f.body->addWidget(name);
    QPushButton* saveButton = filled(QStringLiteral("Save"));
    f.body->addWidget(saveButton);
    DialogRoute* route = openPanel(context, f.panel, false);
    QPointer<DialogRoute> guard(route);
    QObject::connect(f.close, &QToolButton::clicked, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    // Shared by the Save button and the Enter key, so both do the same. The finished test keeps a
    // late tap or key press from starting a write once the dialog is closed. An empty name is
    // passed to `save` too.
    auto run = [guard, name, save] {
        if (guard && !guard->isFinished())
            saveTabName(guard, name->text().trimmed(), save);
    };
    QObject::connect(saveButton, &QPushButton::clicked, route, run);
    QObject::connect(name, &QLineEdit::returnPressed, route, run);
    name->setFocus();
    return route;
}

QList<FloorChoice> eligibleFloors(const QList<FloorChoice>& floors, const QString& currentTable, bool allowMultiple)
{
    QList<FloorChoice> offered;
    // Each floor is copied, as its table list is replaced below and the caller's list must stay as
    // it is.
    for (FloorChoice floor : floors) {
        QList<TableChoice> tables;
        for (const TableChoice& t : floor.tables) {
            // The name is compared trimmed and without regard to case, so " Default " is left out
            // as well.
            if (t.tableId == currentTable || t.tableNumber.trimmed().compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
                continue;
            if (t.hasOpenOrder && !allowMultiple)
                continue;
            tables << t;
        }
        // A floor with no table left is dropped, so each floor in the result has at least one.
        // Take a floor with the order's own table, a "default" table and T2 with an open order:
        // without `allowMultiple` the floor disappears, with it the floor is offered with T2
        // alone.
        if (tables.isEmpty())
            continue;
        // The shared comparison gives the order, for the tables here and the floor titles below;
        // the stable sort keeps entries that compare equal in their incoming order.
        std::stable_sort(tables.begin(), tables.end(),
                         [](const TableChoice& a, const TableChoice& b) { return tableNumberCompare(a.tableNumber, b.tableNumber) < 0; });
        floor.tables = tables;
        offered << floor;
    }
    std::stable_sort(offered.begin(), offered.end(),
                     [](const FloorChoice& a, const FloorChoice& b) { return tableNumberCompare(a.floorTitle, b.floorTitle) < 0; });
    return offered;
}

DialogRoute* showTokenOrTableDialog(QWidget* context, OrderEntryServices& services, std::function<QCoro::Task<>()> afterEdit)
{
    MenuListController& menu = services.menu;
    const bool dineIn = menu.orderType.get() == QLatin1String("DineIn");
    const QStringList prefixes = services.prefixes();
    const TokenParts parts = splitToken(menu.tokenNumber.get(), prefixes);
    // Must happen before the picker is built, which shows `selectedTokenPrefix`. A token that
    // carries no prefix leaves the earlier selection in place.
    if (!parts.prefix.isEmpty())
        services.customers.selectedTokenPrefix.set(parts.prefix);

    Frame f = frame(dineIn ? QStringLiteral("Token / Table") : QStringLiteral("Token No."), dineIn ? widthOf(0.60, 340) : widthOf(0.30, 320));
    // The token form is built the same way for every order type; further down it becomes the first
    // tab for "DineIn" and the whole body otherwise.
    auto* tokenForm = new QWidget;
    auto* form = new QVBoxLayout(tokenForm);
    form->setContentsMargins(0, 6, 0, 0);
    form->addWidget(heading(QStringLiteral("Token Number")));
    auto* row = new QHBoxLayout;
    if (!prefixes.isEmpty()) {
        auto* picker = new QComboBox;
        picker->setObjectName(QStringLiteral("tokenPrefix"));
        picker->setMinimumHeight(48);
        picker->addItems(prefixes);
        // Gives -1 when the stored prefix is not in the list, which leaves the picker without a
        // selection.
        const int at = prefixes.indexOf(services.customers.selectedTokenPrefix.get());
        picker->setCurrentIndex(at);
        // Connected after the items and the index are set: a combo box selects its first item when
        // filled, and with the connection already made that would overwrite the stored prefix. The
        // choice is stored as soon as it changes, not on Save, and saveToken() reads it from
        // there.
        QObject::connect(picker, &QComboBox::currentTextChanged, picker,
                         [customers = &services.customers](const QString& p) { customers->selectedTokenPrefix.set(p); });
        row->addWidget(picker);
    }
    QLineEdit* number = field(parts.number, QStringLiteral("Enter token number"));
    number->setObjectName(QStringLiteral("tokenField"));
    // A numeric keyboard, but the field takes any text: the token is stored as typed, trimmed.
    number->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(number, 1);
    form->addLayout(row);
    QPushButton* save = filled(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("tokenSave"));
    form->addWidget(save);
    form->addStretch(1);

    QTabWidget* tabs = nullptr;
    if (dineIn) {
        tabs = new QTabWidget;
        tabs->setObjectName(QStringLiteral("tokenTableTabs"));
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab{min-height:40px;min-width:120px;font-size:15px;}"));
        tabs->addTab(tokenForm, QStringLiteral("Token No."));
        auto* picker = new QWidget;
        auto* pickerColumn = new QVBoxLayout(picker);
        // Worked out once on opening; tables taken or freed while the dialog is open do not change
        // the picker.
        const QList<FloorChoice> floors =
            eligibleFloors(services.floorChoices(),
                           menu.tableUuid.get(), menu.restaurantDetail.get().allowMultipleOrdersPerTable);
        if (floors.isEmpty()) {
            auto* none = new QLabel(QStringLiteral("No tables available"));
            none->setAlignment(Qt::AlignCenter);
            none->setStyleSheet(QStringLiteral("font-size:16px;color:#616161;"));
            pickerColumn->addWidget(none, 1);
        } else {
            pickerColumn->addWidget(heading(QStringLiteral("Floor")));
            // The floor chips scroll sideways when they do not fit the dialog's width.
            auto* floorStrip = new QWidget;
            auto* floorRow = new QHBoxLayout(floorStrip);
            floorRow->setContentsMargins(0, 0, 0, 0);
            auto* floorScroll = new QScrollArea;
            floorScroll->setObjectName(QStringLiteral("floorStrip"));
            floorScroll->setWidgetResizable(true);
            floorScroll->setFrameShape(QFrame::NoFrame);
            floorScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            floorScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            swipeToScroll(floorScroll);
            // Exclusive by default, so one floor chip stays filled at a time.
            auto* floorGroup = new QButtonGroup(picker);
            auto* tablesHost = new QScrollArea;
            tablesHost->setWidgetResizable(true);
            tablesHost->setFrameShape(QFrame::NoFrame);
            tablesHost->setMaximumHeight(static_cast<int>(Dimen::dynamicScreenHeight() * 0.45));
            for (int i = 0; i < floors.size(); ++i) {
                QPushButton* b = chip(floors[i].floorTitle.isEmpty() ? QStringLiteral("Floor") : floors[i].floorTitle, i == 0);
                // The button's id is the floor's index in `floors`, which idClicked passes on to
                // showFloor.
                floorGroup->addButton(b, i);
                floorRow->addWidget(b);
            }
            floorRow->addStretch(1);
            floorScroll->setWidget(floorStrip);
            // One row of chips, with room for the scroll bar under them when it shows.
            floorScroll->setFixedHeight(floorStrip->sizeHint().height() + floorScroll->horizontalScrollBar()->sizeHint().height() + 2);
            pickerColumn->addWidget(floorScroll);
            pickerColumn->addWidget(divider());
            pickerColumn->addWidget(heading(QStringLiteral("Tables")));
            pickerColumn->addWidget(tablesHost, 1);
            // Builds the table grid of one floor. `floors` is captured by value because the lambda
            // still runs on floor taps after this function has returned; `menu` is a reference and
            // must live as long as the dialog.
            auto showFloor = [tablesHost, floors, &menu, afterEdit](int index) {
                auto* grid = new QWidget;
                auto* g = new QGridLayout(grid);
                const int columns = 4;
                int i = 0;
                for (const TableChoice& t : floors[index].tables) {
                    QPushButton* b = chip(t.tableNumber.isEmpty() ? QStringLiteral("Table") : t.tableNumber, false);
                    // A tap on a table saves at once, so the button must not stay filled as a
                    // choice chip would.
                    b->setCheckable(false);
                    b->setObjectName(QStringLiteral("table-") + t.tableNumber);
                    MenuListController* m = &menu;
                    QObject::connect(b, &QPushButton::clicked, b, [b, t, m, afterEdit] {
                        // The route is looked up from the button at the time of the tap, since the
                        // first grid is built before the dialog is opened and there is no route to
                        // capture yet.
                        chooseTable(QPointer<DialogRoute>(DialogRoute::of(b)), t, m, afterEdit);
                    });
                    // Fills row by row: with four columns the sixth table, i = 5, lands in row 1,
                    // column 1.
                    g->addWidget(b, i / columns, i % columns);
                    ++i;
                }
                // Gives the spare height to an empty row below the buttons, so they stay together
                // at the top. Five tables fill rows 0 and 1, and row 2 stretches.
                g->setRowStretch(i / columns + 1, 1);
                // The scroll area deletes the grid it held before, and the old buttons go with
                // their connections.
                tablesHost->setWidget(grid);
            };
            // Index 0 is valid because this branch runs only with at least one floor, and it
            // matches the chip that starts out filled.
            showFloor(0);
            QObject::connect(floorGroup, &QButtonGroup::idClicked, picker, showFloor);
        }
        tabs->addTab(picker, QStringLiteral("Table No"));
        // Starts on the table tab when the order already sits at a table, otherwise on the token
        // tab.
        tabs->setCurrentIndex(seatedTableNumber(menu.tableTitle.get()).isEmpty() ? 0 : 1);
        // Follows the screen height up to a limit of 420: a height of 700 gives 434 - 80 = 354, a
        // height of 1000 gives 540 and is cut to 420.
        tabs->setMinimumHeight(std::min(static_cast<int>(Dimen::dynamicScreenHeight() * 0.62) - 80, 420));
        f.body->addWidget(tabs, 1);
    } else {
        f.body->addWidget(tokenForm);
    }
    DialogRoute* route = openPanel(context, f.panel, false);
    QPointer<DialogRoute> guard(route);
    QObject::connect(f.close, &QToolButton::clicked, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    QPointer<QLineEdit> numberGuard(number);
    OrderEntryServices* from = &services;
    // The field is held in a QPointer and checked in saveToken(), while the services are a plain
    // pointer that must outlive the dialog.
    QObject::connect(save, &QPushButton::clicked, route, [guard, numberGuard, from, afterEdit] { saveToken(guard, numberGuard, from, afterEdit); });
    number->setFocus();
    return route;
}

DialogRoute* showCounterOrderDialog(QWidget* context, MenuListController& menu)
{
    Frame f = frame(QStringLiteral("Counter Order"), widthOf(0.40, 340));
    f.body->addWidget(heading(QStringLiteral("Tab Name")));
    // What the dialog calls the tab name is the order's `customerName`.
    QLineEdit* name = field(menu.customerName.get(), QStringLiteral("Enter tab name"));
    name->setObjectName(QStringLiteral("counterName"));
    f.body->addWidget(name);
    f.body->addWidget(heading(QStringLiteral("Order Type")));
    auto* types = new QHBoxLayout;
    const QString current = menu.orderType.get();
    QPushButton* dine = chip(QStringLiteral("Dine In"), current == QLatin1String("DineIn"));
    QPushButton* take = chip(QStringLiteral("Take Away"), current == QLatin1String("TakeAway"));
    dine->setObjectName(QStringLiteral("counterDineIn"));
    take->setObjectName(QStringLiteral("counterTakeAway"));
    auto* group = new QButtonGroup(f.panel);
    // Exclusivity is off because the click handlers below set both chips themselves; that also
    // keeps a chosen chip filled when it is tapped again.
    group->setExclusive(false);
    group->addButton(dine);
    group->addButton(take);
    types->addWidget(dine, 1);
    types->addWidget(take, 1);
    f.body->addLayout(types);
    f.body->addWidget(heading(QStringLiteral("Token Number")));
    QLineEdit* token = field(menu.tokenNumber.get(), QStringLiteral("Enter token number"));
    token->setObjectName(QStringLiteral("counterToken"));
    // A numeric keyboard, but the field takes any text: the token is stored as typed, trimmed.
    token->setInputMethodHints(Qt::ImhDigitsOnly);
    f.body->addWidget(token);
    QPushButton* save = filled(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("counterSave"));
    f.body->addWidget(save);
    // Shared by the two chip handlers and Save, and kept alive by their captures after this
    // function returns. It starts with the order's present type: if that is neither "DineIn" nor
    // "TakeAway", both chips start unfilled, and saving without tapping one passes the old type on
    // unchanged.
    auto selected = std::make_shared<QString>(current);
    QObject::connect(dine, &QPushButton::clicked, f.panel, [dine, take, selected] {
        *selected = QStringLiteral("DineIn");
        dine->setChecked(true);
        take->setChecked(false);
    });
    QObject::connect(take, &QPushButton::clicked, f.panel, [dine, take, selected] {
        *selected = QStringLiteral("TakeAway");
        dine->setChecked(false);
        take->setChecked(true);
    });
    // Unlike the other dialogs here, this one is opened with the barrier dismissible; what was
    // typed is then dropped, as nothing is written before Save.
    DialogRoute* route = openPanel(context, f.panel, true);
    QPointer<DialogRoute> guard(route);
    QObject::connect(f.close, &QToolButton::clicked, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    MenuListController* m = &menu;
    // The texts and the type are read at the moment of the tap, so Save takes the latest input.
    QObject::connect(save, &QPushButton::clicked, route,
                     [guard, m, token, name, selected] { saveCounter(guard, m, token->text(), name->text(), *selected); });
    return route;
}

}  // namespace tabrune::order_entry
