/*
 * Turns taps on tables and order cards into dialogs and order flows for the till and the phone. A
 * free table opens the form for a new tab; an occupied one lists its orders as cards, from which
 * an order can be opened, moved, inspected or deleted. A long press raises or completes a customer
 * request. Because dialogs and reads can outlast this object, callbacks generally hold it through
 * a QPointer and work on copied rows and tables. A deletion, a move or a stale occupied mark ends
 * in a fresh read of the lists.
 */
#include "features/home/table_actions.h"

#include "core/config/app_string.h"
#include "core/time/clock.h"
#include "features/customer/customer_controller.h"
#include "features/home/home_cells.h"
#include "features/home/home_loading.h"
#include "features/home/home_widgets.h"
#include "features/home/order_opening.h"
#include "features/home/raise_request_menu.h"
#include "features/home/scroll_limit.h"
#include "features/item_entry/tab_info_dialog.h"
#include "features/auth/login_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/order_entry/order_delete_dialog.h"
#include "features/tables/customer_request_service.h"
#include "features/tables/table_data_service.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tabrune {

using tables::FloorDetailBean;
using tables::FloorTableList;
using home::chipStyle;
using home::flatButton;
using home::greyButtonStyle;
using home::mainButtonStyle;

namespace {

// Reads one column of an order row as text; callers test for an empty result rather than for the
// column's presence, so both cases are handled alike.
QString rowText(const OrderRow& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

// One line that takes the width its layout gives it and cuts its text there with an ellipsis.
class ElidingLabel : public QLabel {
public:
    // Keeps the uncut text in whole_, since text() later holds only what fits. The tooltip and the
    // accessible name carry it too, so a cut id can still be read in full.
    ElidingLabel(QString whole, QWidget* parent) : QLabel(parent), whole_(std::move(whole))
    {
        // Plain text keeps markup characters in order data from being taken as rich text, which
        // would not match the width measured for the cut.
        setTextFormat(Qt::PlainText);
        setToolTip(whole_);
        setAccessibleName(whole_);
        // Ignored lets the layout hand the label whatever width is left, however long the text is;
        // Fixed keeps it at the height of one line.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(whole_);
    }
    // A minimum width of 0 lets a narrow panel shrink the label below its text; QLabel's own
    // minimum would hold the panel open.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // Measured from whole_, not from the shown text: otherwise a label once cut would report the
    // shorter width as all it wants.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(whole_), QLabel::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from whole_ at each resize, so the text comes back when the label grows.
        // contentsRect leaves out the margins, and a negative width counts as 0.
        const QString shown = fontMetrics().elidedText(whole_, Qt::ElideRight, std::max(0, contentsRect().width()));
        // setText can set off another layout pass, so it is called only when the cut text has
        // changed.
        if (shown != text())
            setText(shown);
    }

private:
    QString whole_;
};

// A panel with a badge whose centre sits on the panel's upper right corner; the holder leaves
// room for the badge's outer half and keeps it there whatever size the panel takes.
class CornerBadgeHolder : public QWidget {
public:
    static constexpr int kInset = 15;  // half the badge
    using QWidget::QWidget;
    // Takes the badge into the holder and places it at once, as no resize need follow. A holder
    // that never gets a badge is valid too: place then does nothing.
    void setBadge(QWidget* badge)
    {
        badge_ = badge;
        badge_->setParent(this);
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // Pins the badge to the holder's upper right. In a holder 400 wide a badge of 30 starts at x
    // 370, so its centre is at (385, 15); a panel inset by kInset at the top and right has its
    // corner at the same point.
    void place()
    {
        if (!badge_)
            return;
        badge_->move(width() - badge_->width(), 0);
        // Badge and panel are overlapping siblings, so the badge must be on top to be drawn whole
        // and to receive the taps on its inner half.
        badge_->raise();
    }
    QPointer<QWidget> badge_;
};

}  // namespace

// The screen becomes the QObject parent, so this object is destroyed with it at the latest. Work
// still waiting at that moment has to find that out through a QPointer.
TableActions::TableActions(HomeServices services, bool phone, QWidget* screen, OrderOpening& opening, HomeLoading& loading)
    : QObject(screen), services_(std::move(services)), phone_(phone), screen_(screen), opening_(opening), loading_(loading)
{
}

// Dialog and card sizes are worked out from this once, when they are built.
int TableActions::width() const { return screen_->width(); }

// An order without an id, or a user who may not delete, gets no button. Otherwise the till offers
// deletion for every order, the phone only for one that isZeroOrder accepts.
bool TableActions::offersDelete(const OrderRow& order) const
{
    if (rowText(order, "orderId").isEmpty() || !order_entry::mayDeleteOrders())
        return false;
    return !phone_ || home::isZeroOrder(order);
}

// Asks for confirmation through the delete service and ignores an order without an id. The till
// builds the title from the order, the phone uses a fixed one.
void TableActions::deleteOrder(const OrderRow& order)
{
    const QString orderId = rowText(order, "orderId");
    if (orderId.isEmpty())
        return;
    order_entry::DeleteOrderOptions options;
    options.title = phone_ ? QStringLiteral("Delete Order") : home::deleteTitle(order);
    options.titled = !phone_;
    options.removeFromList = &services_.tables;
    QPointer<TableActions> self(this);
    // The service calls this after the dialog has been answered, when this object may be gone,
    // hence the QPointer. The flag is ignored: a refresh starts either way, and the callback does
    // not wait for it.
    options.afterDelete = [self](bool) {
        if (self) {
            auto refresh = self->refreshAfterDeletion();
            Q_UNUSED(refresh);
        }
    };
    order_entry::OrderDeleteService::showDeleteConfirmation(screen_, services_.menu, orderId, std::move(options));
}

QCoro::Task<> TableActions::refreshAfterDeletion()
{
    // The card left the list when the deletion was confirmed; the lists are read again a moment
    // later, once the cancellation has had time to reach the back office.
    auto wait = Clock::instance().delayWhile(this, kRefreshAfterDeletionMs);
    const bool passed = co_await std::move(wait);
    // A false result means the wait was not completed, so the method leaves without touching
    // loading_.
    if (!passed)
        co_return;
    auto refresh = loading_.callApiData();
    co_await std::move(refresh);
}

// Without dine-in, where an unset flag counts as off, only a dialog is shown and the order type
// stays as it was. Otherwise the type is set before either path starts, so both the order list and
// the start dialog run with it in place.
void TableActions::tableTapped(const FloorTableList& table)
{
    if (!services_.menu.restaurantDetail.get().dineIn.value_or(false)) {
        Utils::showCommonDialog(screen_);
        return;
    }
    services_.menu.orderType.set(QStringLiteral("DineIn"));
    if (table.isCheck) {
        auto list = openTableOrders(table);
        Q_UNUSED(list);
    } else
        openStartDialog(table);
}

// Also reached from Add New Order in the order list, so a second order on a table goes through the
// same form as the first.
void TableActions::openStartDialog(const FloorTableList& table)
{
    if (phone_) {
        openPhoneTabDialog(table);
        return;
    }
    auto open = startTabDialog(table);
    Q_UNUSED(open);
}

// The table is taken by value because the coroutine suspends while the dialog is open, and a
// reference could by then point at a row the caller no longer has.
QCoro::Task<> TableActions::startTabDialog(FloorTableList table)
{
    // The caller's fields outlive the dialog; the confirm action reads them, closes the dialog
    // and opens the order.
    auto fields = std::make_shared<item_entry::TabInfoFields>();
    QPointer<TableActions> self(this);
    // Both this frame and the confirm action hold the shared fields, so they last until the later
    // of the two has ended.
    item_entry::TabInfoConfirm open = [self, table, fields](QPointer<QWidget> dialog) -> QCoro::Task<> {
        // Everything needed later is copied into this coroutine's frame before the dialog closes.
        // The captures belong to the lambda object, not to the frame, and would go with it if
        // closing the dialog dropped the action.
        const QPointer<TableActions> actions = self;
        const QString name = fields->tabName.text();
        const QString covers = fields->covers.text();
        const QString mobile = fields->mobile.text();
        const QString tableNote = fields->tableInstruction.text();
        const QString special = fields->special.text();
        const FloorTableList chosen = table;
        // The dialog may already be gone or have no route; the tab is started all the same.
        if (dialog) {
            if (DialogRoute* route = DialogRoute::of(dialog))
                route->closeWith(true);
        }
        if (actions) {
            // A new tab carries no surcharge of the order before it.
            actions->services_.menu.cartSurchargeTotal.set(0.0);
            actions->opening_.startTab(chosen, name, covers, mobile, tableNote, special);
        }
        co_return;
    };
    co_await item_entry::TabInfoDialog::show(QStringLiteral("OK"), screen_, fields->covers, services_.menu, services_.customers,
                                             &services_.tables, fields->mobile, item_entry::TabInfoMode::add, std::move(open),
                                             fields->special, fields->tabName, fields->tableInstruction);
}

// Builds the phone's form for a new tab, opens it and returns its route. The cover buttons, the
// covers field and selectedCovers stand for one number, and the handlers below keep them in step.
DialogRoute* TableActions::openPhoneTabDialog(const FloorTableList& table)
{
    const QString number = table.tableNumber.value_or(QString());
    services_.menu.tableTitle.set(number);
    services_.tables.selectedCovers.set(1);
    // The customer form still holds the customer of the takeaway or delivery before (found
    // customer, address, instruction); a new tab would take that customer, and with it that
    // customer's number, onto its order. The phone's tab has no customer search: it starts empty.
    services_.customers.clearAll();
    // Leaves 16 pixels free on each side: a screen 360 wide gives 328. Below a width of 312 the
    // floor of 280 takes over.
    const int w = std::max(280, width() - 32);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("phoneTabDialog"));
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(6);
    auto caption = [&](const QString& text) {
        auto* l = new QLabel(text, body);
        l->setStyleSheet(QStringLiteral("color: #424242; font-size: 14px; font-weight: 500;"));
        return l;
    };
    auto edit = [&](const QString& hint, const QString& name) {
        auto* e = new QLineEdit(body);
        e->setObjectName(name);
        e->setPlaceholderText(hint);
        e->setMinimumHeight(46);
        e->setStyleSheet(QStringLiteral("font-size: 16px; padding: 4px 8px; border: 1px solid #BDBDBD; border-radius: 6px;"));
        return e;
    };
    // Tab name and mobile side by side.
    auto* pair = new QGridLayout;
    pair->setHorizontalSpacing(8);
    pair->addWidget(caption(QStringLiteral("Tab Name:")), 0, 0);
    pair->addWidget(caption(QStringLiteral("Mobile No:")), 0, 1);
    QLineEdit* name = edit(QStringLiteral("Enter Tab Name"), QStringLiteral("tabNameField"));
    QLineEdit* mobile = edit(QStringLiteral("Enter Mobile No"), QStringLiteral("mobileField"));
    mobile->setInputMethodHints(Qt::ImhDigitsOnly);
    pair->addWidget(name, 1, 0);
    pair->addWidget(mobile, 1, 1);
    form->addLayout(pair);
    // Covers: ten buttons and the field.
    form->addWidget(caption(QStringLiteral("Covers")));
    auto* coversRow = new QHBoxLayout;
    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    QLineEdit* covers = edit(QString(), QStringLiteral("coversField"));
    covers->setMaxLength(2);
    // Digits only and at most two, so typing can leave the field empty or holding 0 to 99. Whether
    // that is an acceptable number is decided when Ok is tapped.
    covers->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), covers));
    covers->setAlignment(Qt::AlignCenter);
    // 14 % of the form but at least 64: a form of 328 gives 45, so 64 is used.
    covers->setFixedWidth(std::max(64, int(w * 0.14)));
    // This replaces the whole style sheet set by edit, so the border has to be given again.
    covers->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600; border: 1px solid #424242; border-radius: 6px;"));
    covers->setText(QStringLiteral("1"));
    // Restyles all the buttons, so the one highlighted before is cleared without having to be
    // remembered. A number that no button has, such as -1, leaves them all plain.
    auto paint = [](QList<QPushButton*>* set, int highlighted) {
        for (int i = 0; i < set->size(); ++i)
            (*set)[i]->setStyleSheet(
                i + 1 == highlighted
                    ? QStringLiteral("QPushButton { background: #212121; color: white; border-radius: 6px; font-size: 16px; font-weight: bold; }")
                    : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #212121; border-radius: 6px; "
                                     "font-size: 16px; font-weight: bold; }"));
    };
    // Shared because the handlers run after this method has returned. They are connected while the
    // list is still being filled, so they must see the same list and not a copy taken halfway.
    auto buttons = std::make_shared<QList<QPushButton*>>();
    TableController* tables = &services_.tables;
    for (int n = 1; n <= 10; ++n) {
        auto* b = flatButton(QString::number(n), body, QString());
        b->setObjectName(QStringLiteral("coverButton"));
        b->setMinimumSize(40, 40);
        // Two rows of five: button 7 goes to row 1, column 1, both counted from 0.
        grid->addWidget(b, (n - 1) / 5, (n - 1) % 5);
        buttons->append(b);
        // The handler stores the number and repaints by itself, because setText emits no
        // textEdited and the typing handler below does not run for it.
        connect(b, &QPushButton::clicked, body, [n, covers, tables, buttons, paint] {
            tables->selectedCovers.set(n);
            covers->setText(QString::number(n));
            paint(buttons.get(), n);
        });
    }
    // Agrees with the 1 in the field and in selectedCovers, so the form opens with all three in
    // step.
    paint(buttons.get(), 1);
    // Runs for typing only. Typing 4 stores 4 and highlights the fourth button; 12, 0 or an empty
    // field stores -1 and highlights none. The field keeps what was typed, and it is the field's
    // text that Ok passes on, so 12 covers can still be entered.
    connect(covers, &QLineEdit::textEdited, body, [tables, buttons, paint](const QString& typed) {
        bool ok = false;
        const int n = typed.toInt(&ok);
        const int highlighted = !typed.isEmpty() && ok && n >= 1 && n <= 10 ? n : -1;
        tables->selectedCovers.set(highlighted);
        paint(buttons.get(), highlighted);
    });
    coversRow->addLayout(grid, 1);
    coversRow->addWidget(covers, 0, Qt::AlignVCenter);
    form->addLayout(coversRow);
    form->addWidget(caption(QStringLiteral("Table Instruction")));
    QLineEdit* tableNote = edit(QStringLiteral("Enter Table Instruction"), QStringLiteral("tableInstructionField"));
    form->addWidget(tableNote);
    form->addWidget(caption(QStringLiteral("Special Instruction")));
    QLineEdit* special = edit(QStringLiteral("Enter Special Instruction"), QStringLiteral("specialInstructionField"));
    form->addWidget(special);
    QPointer<TableActions> self(this);
    AppDialogOptions options;
    // Equal limits hold the dialog at the width from which the covers field was sized.
    options.minWidth = w;
    options.maxWidth = w;
    options.bodyPadding = QMargins(12, 12, 12, 12);
    options.actions = {AppDialogAction{QStringLiteral("Ok"),
                                       [self, table, name, covers, mobile, tableNote, special](DialogRoute& dialog) {
                                           // A refused number leaves the dialog open with
                                           // everything typed so far, so it can be corrected.
                                           if (home::coversRefused(covers->text())) {
                                               Utils::showSnackBar1(&dialog, QStringLiteral("Enter Valid Cover"));
                                               return;
                                           }
                                           // Copied before closeWith, because the fields belong to
                                           // the dialog's body and may not be there once it
                                           // closes.
                                           const QString n = name->text();
                                           const QString c = covers->text();
                                           const QString m = mobile->text();
                                           const QString t = tableNote->text();
                                           const QString sp = special->text();
                                           dialog.closeWith(true);
                                           if (self) {
                                               // The same order as in startTabDialog: the surcharge
                                               // total is cleared first, then the tab is started.
                                               self->services_.menu.cartSurchargeTotal.set(0.0);
                                               self->opening_.startTab(table, n, c, m, t, sp);
                                           }
                                       },
                                       std::nullopt}};
    DialogRoute* route = AppDialog::open(body, screen_, QStringLiteral("Tab"), options);
    // The body scrolls at most half its extent while the sign-in layout is compact; tapping an
    // instruction brings it up.
    if (auto* scroll = route ? route->findChild<QScrollArea*>(QStringLiteral("dialogBody")) : nullptr) {
        // The limiter is a child of the scroll area, so nothing here has to delete it. Its share
        // is asked for at each check, so a change of the compact flag takes effect while the
        // dialog is open; without a login controller the whole extent is allowed.
        auto* limit = new home::ScrollLimit(scroll, [logins = services_.logins] {
            return logins && logins->current().compactLayout.get() ? 0.5 : 1.0;
        });
        limit->setObjectName(QStringLiteral("tabScrollLimit"));
        limit->scrollOnTap(tableNote, 0.5);
        limit->scrollOnTap(special, 0.7);
    }
    return route;
}

// Reads the table's orders and lists them in a dialog, one card each. The table is taken by value
// since the read suspends this coroutine. A failed read is only logged: no dialog opens and the
// cart is left alone.
QCoro::Task<> TableActions::openTableOrders(FloorTableList table)
{
    QPointer<TableActions> guard(this);
    const QString tableId = table.tableId.value_or(QString());
    services_.menu.tableTitle.set(table.tableNumber.value_or(QString()));
    // Every order of the table that is not delivered: one the back office or the restaurant
    // cancelled still holds its table and must be reachable from it.
    auto read = co_await services_.tables.ordersOfTable(tableId);
    // This object may have been destroyed during the read, so the check comes before any member is
    // used again.
    if (!guard)
        co_return;
    if (!read) {
        qWarning().noquote() << "Could not read the orders of table" << tableId << ":" << read.error().message;
        co_return;
    }
    OrderRows orders = *read;
    if (orders.isEmpty()) {
        // The occupied mark was stale: no dialog; the cart starts afresh and the floor and the
        // lists are read again.
        services_.menu.orderId.set(QString::number(Clock::instance().nowMs()));
        // Together with the new id taken from the clock, this keeps the lines held so far out of
        // the fresh order.
        services_.menu.cartItems.set({});
        auto refresh = loading_.callApiData();
        Q_UNUSED(refresh);
        co_return;
    }
    // Orders the till cancelled are not offered; newest first (a time that is no number counts as 0).
    orders.removeIf([](const OrderRow& row) { return rowText(row, "orderStatus") == QLatin1String("CancelByPos"); });
    // Compares numbers, not text: 1000 comes before 999, where a text comparison would put 999
    // first. The stable sort leaves orders with equal times as they were read.
    std::stable_sort(orders.begin(), orders.end(), [](const OrderRow& a, const OrderRow& b) {
        return rowText(a, "createdAt").toLongLong() > rowText(b, "createdAt").toLongLong();
    });
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tableOrdersDialog"));
    auto* v = new QVBoxLayout(body);
    v->setSpacing(8);
    QPointer<TableActions> self(this);
    const QString tableNumber = table.tableNumber.value_or(QString());
    // The panels stand for orders of the table; the cart's total is that of the lines it holds.
    services_.menu.updateCartTotal();
    for (const OrderRow& order : orders) {
        if (phone_) {
            v->addWidget(phoneOrderCard(order, tableNumber, tableId, body));
            v->addSpacing(16);
            continue;
        }
        v->addWidget(orderInfoWidget(order, tableNumber, tableId, body));
        v->addSpacing(16);
    }
    // Offered only where the restaurant allows several orders on a table; the cards are listed
    // either way.
    if (services_.menu.restaurantDetail.get().allowMultipleOrdersPerTable) {
        auto* add = flatButton(QStringLiteral("Add New Order"), body, mainButtonStyle());
        add->setMinimumHeight(48);
        // The list closes first, so the start dialog is not stacked on it. The table is captured
        // by value because this coroutine has ended by the time the button is tapped.
        connect(add, &QPushButton::clicked, body, [self, table, body] {
            DialogRoute::popTop(body);
            if (self)
                self->openStartDialog(table);
        });
        v->addWidget(add);
    }
    AppDialogOptions options;
    if (phone_) {
        // The whole width of the phone; the cards scroll within 65 % of its height.
        options.minWidth = std::max(280, width() - 16);
        options.maxWidth = options.minWidth;
        options.bodyPadding = QMargins(10, 12, 10, 12);
        // A screen 800 high gives 520 for the cards plus 120, so 640; no screen gives less than
        // 320.
        options.maxHeight = std::max(320, int(screen_->height() * 0.65) + 120);
    } else {
        // A little wider than the list's 42 %: an order's time, status and actions stay whole.
        options.minWidth = std::min(std::max(320, int(width() * 0.48)), std::max(320, width() - 40));
        // At a width of 1280 the dialog may take 614 to 640. At 600 the two shares are 288 and
        // 300, so both limits become 320.
        options.maxWidth = std::max(options.minWidth.value_or(320), int(width() * 0.5));
    }
    AppDialog::open(body, screen_, QStringLiteral("Select Order"), options);
}

// Opens the order of a card. The label goes into a copy, so the row held by the card stays as it
// was read; it is added only when the number is neither empty nor "default" in any letter case.
void TableActions::openFromTable(const OrderRow& order, const QString& tableNumber)
{
    // Cleared before the order is opened, so the surcharge total of the order before does not
    // carry over.
    services_.menu.cartSurchargeTotal.set(0.0);
    OrderRow opened = order;
    // The quick-order table gives its orders no title.
    if (!tableNumber.isEmpty() && tableNumber.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0)
        opened.insert(QStringLiteral("_tableLabel"), tableNumber);
    auto flow = opening_.openOrder(opened);
    Q_UNUSED(flow);
}

// Builds the till's card for one order. The card belongs to body, and its slots use body as their
// context, so they are disconnected with the dialog. The references passed in are needed only
// while the card is built; what a slot needs later, it copies.
QWidget* TableActions::orderInfoWidget(const OrderRow& order, const QString& tableNumber, const QString& tableId,
                                      QWidget* body)
{
    const QSize screenSize = screen_->size();
    // 1 % of the screen's width, at least 13: 1920 gives 19, while 1280 gives 12 and so 13.
    const int textPx = std::max(13, int(screenSize.width() * 0.01));
    const QString main = AppColor::css(AppColor::mainColor());
    // The panel and, over its upper right corner, the delete badge.
    auto* holder = new CornerBadgeHolder(body);
    holder->setObjectName(QStringLiteral("orderInfoPanel"));
    auto* stack = new QGridLayout(holder);
    // Leaves free the strip at the top and right that the outer half of the badge needs. It is
    // there without a badge too, so the cards of one list keep the same width.
    stack->setContentsMargins(0, CornerBadgeHolder::kInset, CornerBadgeHolder::kInset, 0);
    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("orderPanel"));
    // The selector by object name keeps the background and the border off the labels and boxes
    // inside the card.
    card->setStyleSheet(QStringLiteral("#orderPanel { background: #FAFAFA; border-radius: 8px; border-left: 2px solid %1; }").arg(main));
    stack->addWidget(card, 0, 0);
    auto* halves = new QHBoxLayout(card);
    // The wider right margin of 18 keeps the content clear of the badge's inner half, which
    // reaches 15 pixels into the panel.
    halves->setContentsMargins(10, 8, 18, 8);
    halves->setSpacing(10);

    // Left: one line each, cut with an ellipsis.
    auto* left = new QWidget(card);
    auto* lines = new QVBoxLayout(left);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    for (const QString& text : home::orderPanelLines(order, services_.menu.currencySymbol.get())) {
        // The ids are cut with an ellipsis; the time and the amount are never cut (the time
        // takes a second line where the panel is narrow).
        const bool cut = !text.startsWith(QLatin1String("Time:")) && !text.startsWith(QLatin1String("Amount:"));
        QLabel* l = cut ? new ElidingLabel(text, left) : new QLabel(text, left);
        l->setObjectName(QStringLiteral("panelLine"));
        // ElidingLabel sets the format and the accessible name itself; the plain label has to be
        // given them here, along with the wrapping.
        if (!cut) {
            l->setTextFormat(Qt::PlainText);
            l->setAccessibleName(text);
            l->setWordWrap(true);
        }
        QFont f = l->font();
        f.setPixelSize(textPx);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: #212121; background: transparent;"));
        lines->addWidget(l);
    }
    lines->addStretch(1);
    halves->addWidget(left, 1);

    // Right: three equal cells (empty, covers, status) above the buttons.
    auto* right = new QWidget(card);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* cells = new QHBoxLayout;
    cells->setSpacing(6);
    const QString framed = QStringLiteral("border: 1px solid #BDBDBD; border-radius: 6px; background: transparent;");
    // The first cell is empty: it gives the status its room where the panel is narrow.
    cells->addStretch(0);
    auto* coverBox = new QFrame(right);
    coverBox->setObjectName(QStringLiteral("panelCovers"));
    coverBox->setFixedHeight(30);
    const QString covers = rowText(order, "covers").trimmed();
    // Without covers the box stays in the row with no frame and no content, so the status keeps
    // the same place on every card.
    if (!covers.isEmpty()) {
        coverBox->setAccessibleName(QStringLiteral("Covers %1").arg(covers));
        coverBox->setStyleSheet(QStringLiteral("#panelCovers { %1 }").arg(framed));
        auto* coverRow = new QHBoxLayout(coverBox);
        coverRow->setContentsMargins(6, 0, 6, 0);
        coverRow->setSpacing(4);
        auto* icon = new QLabel(coverBox);
        icon->setPixmap(home::coverIcon(16));
        icon->setFixedSize(16, 16);
        icon->setStyleSheet(QStringLiteral("border: none;"));
        coverRow->addWidget(icon);
        auto* count = new QLabel(covers, coverBox);
        count->setObjectName(QStringLiteral("panelCoverCount"));
        count->setTextFormat(Qt::PlainText);
        count->setStyleSheet(QStringLiteral("color: #212121; font-weight: bold; font-size: 14px; border: none;"));
        coverRow->addWidget(count, 1);
    }
    coverBox->setMinimumWidth(60);
    cells->addWidget(coverBox, 0);
    // An order without a status shows N/A, so the framed box is never blank.
    const QString statusText = rowText(order, "orderStatus").isEmpty() ? QStringLiteral("N/A") : rowText(order, "orderStatus");
    auto* status = new ElidingLabel(statusText, right);
    status->setObjectName(QStringLiteral("panelStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setFixedHeight(30);
    status->setStyleSheet(QStringLiteral("#panelStatus { color: #2E7D32; font-weight: bold; font-size: 14px; %1 padding: 0 4px; }")
                              .arg(framed));
    status->ensurePolished();  // measured in the type of its style sheet
    // Asks for the text plus 16 pixels but no more than 120, so a long status is cut instead of
    // widening the card: a text of 70 asks for 86, one of 150 for 120.
    status->setMinimumWidth(std::min(status->fontMetrics().horizontalAdvance(statusText) + 16, 120));
    cells->addWidget(status, 1);
    column->addLayout(cells);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* move = flatButton(QStringLiteral("Switch Table"), right,
                            QStringLiteral("QPushButton { background: #212121; color: white; border: none; border-radius: 6px; "
                                           "font-weight: bold; font-size: 14px; padding: 0 8px; }"));
    move->setObjectName(QStringLiteral("panelSwitch"));
    // Grows with the screen but stays large enough for a finger: a height of 1080 gives 37, so 44
    // is used.
    move->setMinimumSize(std::max(96, int(screenSize.width() * 0.075)), std::max(44, int(screenSize.height() * 0.035)));
    actions->addWidget(move);
    // Makes a round icon button and adds it to the row at once, so the order of the calls is the
    // order on the screen. The radius of 22 is half the fixed size of 44, which makes the circle;
    // the accessible name stands in for the missing text.
    auto circle = [&](const char* iconName, const QString& color, const QString& name, const QString& accessible) {
        auto* b = flatButton(QString(), right,
                             QStringLiteral("QPushButton { background: %1; border: none; border-radius: 22px; }").arg(color));
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        b->setToolTip(accessible);
        b->setFixedSize(44, 44);
        b->setIcon(QIcon(assets::tinted(assets::icon(iconName), QSize(24, 24), Qt::white)));
        b->setIconSize(QSize(24, 24));
        actions->addWidget(b);
        return b;
    };
    // An order worth nothing has no lines to show.
    QPushButton* info = home::isZeroOrder(order)
                            ? nullptr
                            : circle("info", QStringLiteral("#212121"), QStringLiteral("panelInfo"), QStringLiteral("Item Details"));
    QPushButton* open = circle("chevron_right", main, QStringLiteral("panelOpen"), QStringLiteral("Open order"));
    column->addLayout(actions);
    column->addStretch(1);
    halves->addWidget(right, 0);

    if (offersDelete(order)) {
        auto* del = flatButton(QString(), holder, QStringLiteral("QPushButton { background: #E53935; border: none; border-radius: 15px; }"));
        del->setObjectName(QStringLiteral("panelDelete"));
        del->setAccessibleName(QStringLiteral("Delete order"));
        del->setToolTip(QStringLiteral("Delete order"));
        del->setFixedSize(30, 30);
        del->setIcon(QIcon(assets::tinted(assets::icon("delete"), QSize(18, 18), Qt::white)));
        del->setIconSize(QSize(18, 18));
        // On the panel's corner, its centre on the corner: the holder keeps it there.
        holder->setBadge(del);
        deleteOnTap(del, order, body);
    }

    QPointer<TableActions> self(this);
    const QString orderId = rowText(order, "orderId");
    // The slots copy the ids and the row, because the references this method was given need not
    // outlive the call.
    connect(move, &QPushButton::clicked, body, [self, orderId, tableId] {
        if (!self)
            return;
        // Clears the table selected in an earlier switch, so the dialog does not start with an old
        // choice.
        self->services_.tables.selectedTableUuid.set(QString());
        self->openSwitchDialog(orderId, tableId);  // over the order list, which stays open
    });
    // A zero order was given no info button, so there is nothing to connect.
    if (info)
        connect(info, &QPushButton::clicked, body, [self, orderId] {
            if (self) {
                // A slot cannot wait for a coroutine, so the flow runs on by itself; it takes the
                // id by value and checks for this object after its read.
                auto flow = self->getOrderItemList(orderId);
                Q_UNUSED(flow);
            }
        });
    // The list is closed before the order opens, so the dialog does not stay over the order. The
    // row was captured by value and does not depend on the list.
    connect(open, &QPushButton::clicked, body, [self, order, body, tableNumber] {
        DialogRoute::popTop(body);
        if (self)
            self->openFromTable(order, tableNumber);
    });
    return holder;
}

// The phone's counterpart of orderInfoWidget, put together by helpers: the two halves are built
// first, then the buttons are connected, and the delete button goes on last so that it lies over
// the card.
QWidget* TableActions::phoneOrderCard(const OrderRow& order, const QString& tableNumber, const QString& tableId, QWidget* body)
{
    const bool zero = home::isZeroOrder(order);
    const QString main = AppColor::css(AppColor::mainColor());
    // The card and, over its upper right corner, the delete button of a zero order.
    auto* holder = new QWidget(body);
    auto* stack = new QGridLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("orderPanel"));
    card->setProperty("zeroOrder", zero);
    card->setStyleSheet(QStringLiteral("#orderPanel { background: %1; border-radius: 10px; border-left: 2px solid %2; }")
                            .arg(zero ? QStringLiteral("#FFCDD2") : QStringLiteral("white"), main));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    card->setGraphicsEffect(shadow);
    stack->addWidget(card, 0, 0);
    const bool deletable = offersDelete(order);
    auto* halves = new QHBoxLayout(card);
    // 34 pixels keep the boxes on the right clear of the delete button, which is 28 wide; without
    // that button 8 are enough.
    halves->setContentsMargins(10, 8, deletable ? 34 : 8, 8);
    halves->setSpacing(8);
    halves->addWidget(phoneCardLeft(order, card), 1);
    // Filled by phoneCardRight and then read by connectPhoneCard, so these two calls must keep
    // their order.
    PhoneCardButtons buttons;
    halves->addWidget(phoneCardRight(order, zero, main, card, buttons), 1);
    connectPhoneCard(buttons, order, tableNumber, tableId, body);
    if (deletable)
        addPhoneCardDelete(holder, stack, order, body);
    return holder;
}

// Left half of a phone order card: the order's ids, time and amount, one line each, cut with an
// ellipsis.
QWidget* TableActions::phoneCardLeft(const OrderRow& order, QWidget* card)
{
    const int w = width();
    auto* left = new QWidget(card);
    auto* lines = new QVBoxLayout(left);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    // 3 % of the width, at least 12: a width of 360 gives 10, so 12 is used, while 480 gives 14.
    const int labelPx = std::max(12, int(w * 0.03));
    auto line = [&](const QString& caption, const QString& value, int valuePx, const char* name) {
        auto* l = new ElidingLabel(caption + QLatin1Char(' ') + value, left);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setPixelSize(valuePx);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: #212121; background: transparent;"));
        lines->addWidget(l);
    };
    const QStringList texts = home::orderPanelLines(order, services_.menu.currencySymbol.get());
    for (const QString& text : texts) {
        // Splits at the first colon only, so further colons stay in the value: "Amount: 12.50"
        // gives the caption "Amount:" and the value "12.50". A line without a colon becomes a
        // caption with an empty value.
        const QString caption = text.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':');
        const QString value = text.mid(caption.size()).trimmed();
        if (caption != QLatin1String("Time:")) {
            line(caption, value, labelPx, "panelLine");
            continue;
        }
        // The time is never cut: on a narrow card it takes a second line.
        auto* time = new QLabel(text, left);
        time->setObjectName(QStringLiteral("panelTime"));
        time->setTextFormat(Qt::PlainText);
        time->setWordWrap(true);
        QFont f = time->font();
        f.setPixelSize(std::max(11, int(w * 0.027)));
        f.setBold(true);
        time->setFont(f);
        time->setStyleSheet(QStringLiteral("color: #212121; background: transparent;"));
        // Ignored in width lets the time shrink with the card and wrap instead of holding the card
        // open; Preferred in height gives the second line its room.
        time->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(time);
    }
    lines->addStretch(1);
    return left;
}

// Right half of a phone order card: covers and status in framed boxes, then the actions.
QWidget* TableActions::phoneCardRight(const OrderRow& order, bool zero, const QString& main, QWidget* card,
                                      PhoneCardButtons& buttons)
{
    const int w = width();
    auto* right = new QWidget(card);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(8);
    rightColumn->addLayout(phoneCardBoxes(order, right));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    // The break in the text puts it on two lines, which lets it fit a narrow button; the
    // accessible name is given without the break.
    buttons.move = flatButton(QStringLiteral("Switch\n Table"), right,
                              QStringLiteral("QPushButton { background: #212121; color: white; border: none; border-radius: 6px; "
                                             "font-weight: bold; font-size: 11px; padding: 0 2px; }"));
    buttons.move->setObjectName(QStringLiteral("panelSwitch"));
    buttons.move->setAccessibleName(QStringLiteral("Switch Table"));
    // A phone of 360 by 800 gives about 27 by 28, so the button takes its least size of 60 by 40.
    buttons.move->setFixedSize(std::max(60, int(w * 0.075)), std::max(40, int(screen_->height() * 0.035)));
    actions->addWidget(buttons.move);
    auto circle = [&](const char* iconName, const QString& color, const QString& name, const QString& accessible) {
        auto* b = flatButton(QString(), right,
                             QStringLiteral("QPushButton { background: %1; border: none; border-radius: 20px; }").arg(color));
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        b->setFixedSize(40, 40);
        b->setIcon(QIcon(assets::tinted(assets::icon(iconName), QSize(22, 22), Qt::white)));
        b->setIconSize(QSize(22, 22));
        actions->addWidget(b);
        return b;
    };
    // Set only for an order worth something; connectPhoneCard tests the pointer before it
    // connects.
    if (!zero)
        buttons.info = circle("info", QStringLiteral("#212121"), QStringLiteral("panelInfo"), QStringLiteral("Item Details"));
    buttons.open = circle("chevron_right", main, QStringLiteral("panelOpen"), QStringLiteral("Open order"));
    actions->addStretch(1);
    rightColumn->addLayout(actions);
    rightColumn->addStretch(1);
    return right;
}

// The covers and the status of a phone order card, each in a framed box.
QHBoxLayout* TableActions::phoneCardBoxes(const OrderRow& order, QWidget* right)
{
    const int w = width();
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(4);
    const QString framed = QStringLiteral("border: 1px solid #9E9E9E; border-radius: 6px; background: transparent;");
    const QString covers = order.value(QStringLiteral("covers")).toString().trimmed();
    auto* coverBox = new QFrame(right);
    coverBox->setObjectName(QStringLiteral("panelCovers"));
    coverBox->setFixedHeight(28);
    // Without covers the box is empty and unframed but still takes its half of the row, so the
    // status boxes of several cards line up.
    if (!covers.isEmpty()) {
        coverBox->setStyleSheet(QStringLiteral("#panelCovers { %1 }").arg(framed));
        auto* coverRow = new QHBoxLayout(coverBox);
        coverRow->setContentsMargins(4, 0, 4, 0);
        coverRow->setSpacing(4);
        auto* icon = new QLabel(coverBox);
        icon->setPixmap(home::coverIcon(16));
        icon->setFixedSize(16, 16);
        coverRow->addWidget(icon);
        auto* count = new QLabel(covers, coverBox);
        count->setObjectName(QStringLiteral("panelCoverCount"));
        count->setStyleSheet(QStringLiteral("color: #212121; font-weight: bold; font-size: 13px; border: none;"));
        coverRow->addWidget(count, 1);
    }
    boxes->addWidget(coverBox, 1);
    const QString statusText = rowText(order, "orderStatus").isEmpty() ? QStringLiteral("N/A") : rowText(order, "orderStatus");
    auto* status = new ElidingLabel(statusText, right);
    status->setObjectName(QStringLiteral("panelStatus"));
    status->setAlignment(Qt::AlignCenter);
    status->setFixedHeight(28);
    QFont statusFont = status->font();
    // 2 % of the width, at least 11: a screen narrower than 600 gets 11.
    statusFont.setPixelSize(std::max(11, int(w * 0.02)));
    statusFont.setBold(true);
    status->setFont(statusFont);
    status->setStyleSheet(QStringLiteral("#panelStatus { color: #00AC65; %1 padding: 0 2px; }").arg(framed));
    boxes->addWidget(status, 1);
    return boxes;
}

// What the buttons of a phone order card do: they act on the order list's dialog `body`.
void TableActions::connectPhoneCard(const PhoneCardButtons& buttons, const OrderRow& order, const QString& tableNumber,
                                    const QString& tableId, QWidget* body)
{
    QPointer<TableActions> self(this);
    const QString orderId = rowText(order, "orderId");
    // The switch and the item details open over the order list, while opening an order closes the
    // list first.
    connect(buttons.move, &QPushButton::clicked, body, [self, orderId, tableId] {
        if (!self)
            return;
        self->services_.tables.selectedTableUuid.set(QString());
        self->openSwitchDialog(orderId, tableId);  // over the order list, which stays open
    });
    if (buttons.info)
        connect(buttons.info, &QPushButton::clicked, body, [self, orderId] {
            if (self) {
                auto flow = self->getOrderItemList(orderId);
                Q_UNUSED(flow);
            }
        });
    // body is the context of the connection as well as what the slot closes, so the slot cannot
    // run once body has been destroyed.
    connect(buttons.open, &QPushButton::clicked, body, [self, order, body, tableNumber] {
        DialogRoute::popTop(body);
        if (self)
            self->openFromTable(order, tableNumber);
    });
}

// The delete button over the upper right corner of a phone order card.
void TableActions::addPhoneCardDelete(QWidget* holder, QGridLayout* stack, const OrderRow& order, QWidget* body)
{
    auto* del = flatButton(QString(), holder,
                           QStringLiteral("QPushButton { background: #E53935; border: none; border-radius: 14px; }"));
    del->setObjectName(QStringLiteral("panelDelete"));
    del->setAccessibleName(QStringLiteral("Delete order"));
    del->setFixedSize(28, 28);
    del->setIcon(QIcon(assets::tinted(assets::icon("delete"), QSize(18, 18), Qt::white)));
    del->setIconSize(QSize(18, 18));
    auto* glow = new QGraphicsDropShadowEffect(del);
    glow->setBlurRadius(8);
    glow->setOffset(0, 1);
    glow->setColor(QColor(0, 0, 0, 90));
    del->setGraphicsEffect(glow);
    // Shares cell 0, 0 with the card and is aligned to its corner, so the grid keeps it there when
    // the card changes size. raise then puts it above the card, where it can be tapped.
    stack->addWidget(del, 0, 0, Qt::AlignTop | Qt::AlignRight);
    del->setContentsMargins(0, 0, 0, 0);
    stack->setContentsMargins(0, 0, 0, 0);
    del->raise();
    deleteOnTap(del, order, body);
}

// A tap on `del` closes the order list `body`, then asks for the deletion of `order` once the
// list has gone.
void TableActions::deleteOnTap(QPushButton* del, const OrderRow& order, QWidget* body)
{
    // The row is copied into both callbacks, because the card it came with goes when the list
    // closes. The zero timer runs in a later turn of the event loop. It needs a living context
    // object, hence the first check; the second one covers the time until it fires.
    QPointer<TableActions> self(this);
    connect(del, &QPushButton::clicked, body, [self, order, body] {
        DialogRoute::popTop(body);
        if (self)
            QTimer::singleShot(0, self.data(), [self, order] {
                if (self)
                    self->deleteOrder(order);
            });
    });
}

// Shows what an order contains, over whatever dialog is open. The id is taken by value because the
// read suspends the coroutine. Nothing appears until the read is back, and nothing at all if this
// object has gone by then.
QCoro::Task<> TableActions::getOrderItemList(QString orderId)
{
    QPointer<TableActions> self(this);
    auto read = co_await services_.tables.orderItems(orderId);
    if (!self)
        co_return;
    // The content is 40 % of the screen each way, the lines scrolling inside it; on a narrow
    // screen it takes what a line needs to stay legible, within the screen.
    const QSize screenSize = screen_->window()->size();
    // A window 1280 wide gives 512. One 360 wide gives only 144 by the 40 % share, but the lower
    // bound is the smaller of 320 and 360 - 72, so the body gets 288.
    const int bodyWidth = std::max(int(screenSize.width() * 0.4), std::min(320, screenSize.width() - 72));
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("orderItemsDialog"));
    body->setFixedSize(bodyWidth, std::max(200, int(screenSize.height() * 0.4)));
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    // A failed read and an order without items look the same here: both show the message instead
    // of a list.
    if (!read || read->empty()) {
        auto* none = new QLabel(QStringLiteral("No items found"), body);
        none->setAlignment(Qt::AlignCenter);
        outer->addWidget(none);
    } else {
        auto* scroll = new QScrollArea(body);
        scroll->setObjectName(QStringLiteral("orderItemsList"));
        // Makes the list follow the width of the area, which the word-wrapped titles and options
        // need since there is no horizontal scroll bar.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* list = new QWidget(scroll);
        auto* v = new QVBoxLayout(list);
        v->setContentsMargins(0, 0, 8, 0);
        v->setSpacing(10);
        for (const DbRow& line : *read) {
            auto* entry = new QVBoxLayout;
            entry->setSpacing(2);
            auto* row = new QHBoxLayout;
            const QString title = line.value(QStringLiteral("itemTitle")).toString();
            auto* name = new QLabel(title.isEmpty() ? QStringLiteral("Unnamed Item") : title, list);
            name->setWordWrap(true);
            name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
            // The flag is compared as text, and only the exact word "true" counts; anything else,
            // an empty value included, shows Pending.
            const bool ready = line.value(QStringLiteral("itemBumped")).toString() == QLatin1String("true");
            auto* chip = new QLabel(ready ? QStringLiteral("Ready") : QStringLiteral("Pending"), list);
            chip->setStyleSheet(QStringLiteral("color: white; border-radius: 10px; padding: 4px 10px; background: %1;")
                                    .arg(ready ? QStringLiteral("#2E7D32") : AppColor::css(AppColor::mainColor())));
            row->addWidget(name, 1);
            row->addWidget(chip, 0, Qt::AlignTop);
            entry->addLayout(row);
            // Each option gets a wrapped line of its own under the title; an item without options
            // shows just its title and chip.
            for (const QString& option : TableDataService::fetchCustomizations(line)) {
                auto* optionLine = new QLabel(QStringLiteral("• ") + option, list);
                optionLine->setObjectName(QStringLiteral("orderItemOption"));
                optionLine->setWordWrap(true);
                optionLine->setStyleSheet(QStringLiteral("color: #757575; font-size: 14px;"));
                entry->addWidget(optionLine);
            }
            v->addLayout(entry);
        }
        v->addStretch(1);
        // Handed over once its layout is filled; from here on the scroll area owns the list.
        scroll->setWidget(list);
        outer->addWidget(scroll);
    }
    AppDialogOptions options;
    options.maxWidth = bodyWidth + 40;  // the body and its padding
    AppDialog::open(body, screen_, QStringLiteral("Item Details"), options);
}

// Lets the user pick another table for an order, one floor at a time. TableSwitch decides which
// floors and tables are offered, from the current table and from whether a table may hold several
// orders; this method draws the choice and asks for confirmation, and confirmSwitch makes the
// move.
void TableActions::openSwitchDialog(const QString& orderId, const QString& currentTableId)
{
    // The floors as they are now; a floor list that arrives while the dialog is open does not
    // change what it offers.
    const QList<FloorDetailBean> floors = services_.tables.floorList.get();
    const bool multiple = services_.menu.restaurantDetail.get().allowMultipleOrdersPerTable;
    const QString fromLabel = TableSwitch::currentLabel(floors, currentTableId);
    const QList<FloorDetailBean> shown = TableSwitch::floorsOffered(floors, currentTableId, multiple);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("switchTableDialog"));
    auto* v = new QVBoxLayout(body);
    QPointer<TableActions> self(this);
    // With no floor to offer only a message is shown; showing floor 0 would index an empty list.
    if (shown.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No tables available"), body);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("font-size: 16px;"));
        v->addWidget(none);
    } else {
        auto* floorCaption = new QLabel(QStringLiteral("Floor"), body);
        floorCaption->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        v->addWidget(floorCaption);
        auto* floorRow = new QHBoxLayout;
        v->addLayout(floorRow);
        auto* tablesCaption = new QLabel(QStringLiteral("Tables"), body);
        tablesCaption->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        v->addWidget(tablesCaption);
        auto* tableArea = new QWidget(body);
        auto* tableGrid = new QGridLayout(tableArea);
        tableGrid->setSpacing(12);
        v->addWidget(tableArea);
        const int perRow = phone_ ? 3 : 5;
        // On a phone 360 wide this is 336 - 40 - 24 - 16 = 256, and a third of it is 85. The 24
        // are the two gaps of 12 between three chips. On a width of 300 the third is 66, so the
        // least width of 72 is used.
        const int chipWidth = phone_ ? std::max(72, (std::max(280, width() - 24) - 40 - 2 * 12 - 16) / 3) : 100;
        // The floor chips are connected before the function they call has been written, so they
        // hold it through a shared pointer. It is filled in after the loop because it copies
        // floorChips and needs the complete list.
        auto showFloor = std::make_shared<std::function<void(int)>>();
        QList<QPushButton*> floorChips;
        for (int i = 0; i < shown.size(); ++i) {
            const QString title = shown[i].floorTitle.value_or(QString());
            auto* chip = flatButton(title.isEmpty() ? QStringLiteral("Floor") : title, body, chipStyle(i == 0));
            chip->setMinimumHeight(48);
            floorChips << chip;
            floorRow->addWidget(chip);
            // i is the position in shown, which the function uses both to highlight the chip and
            // to find the floor.
            connect(chip, &QPushButton::clicked, body, [showFloor, i] { (*showFloor)(i); });
        }
        floorRow->addStretch(1);
        auto* rule = new QFrame(body);
        rule->setObjectName(QStringLiteral("switchDivider"));
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        // Inserted before a caption that is already in the layout, so the line divides the floors
        // from the tables.
        v->insertWidget(v->indexOf(tablesCaption), rule);
        *showFloor = [=](int index) {
            for (int i = 0; i < floorChips.size(); ++i)
                floorChips[i]->setStyleSheet(chipStyle(i == index));
            // Empties the grid of the floor shown before. takeAt hands over the layout item, but
            // the widget in it is a separate object, so both are disposed of, the widget once
            // control is back in the event loop. takeAt returns null when the grid is empty, which
            // ends the loop.
            while (QLayoutItem* item = tableGrid->takeAt(0)) {
                if (item->widget())
                    item->widget()->deleteLater();
                delete item;
            }
            const FloorDetailBean floor = shown[index];
            const QString floorTitle = floor.floorTitle.value_or(QString());
            const auto offered = TableSwitch::tablesOf(floor, currentTableId, multiple);
            // Counts the chips placed: with five to a row the seventh, at n = 6, goes to row 1,
            // column 1; with three to a row it goes to row 2, column 0.
            int n = 0;
            for (const FloorTableList& target : offered) {
                const QString number = target.tableNumber.value_or(QString());
                auto* chip = flatButton(number.isEmpty() ? QStringLiteral("Table") : number, tableArea, chipStyle(false));
                chip->setObjectName(QStringLiteral("switchTarget"));
                // Five to a row; three on a phone, each as wide as the dialog allows.
                chip->setFixedSize(chipWidth, 48);
                tableGrid->addWidget(chip, n / perRow, n % perRow);
                ++n;
                // The chip is its own context, so the connection ends when another floor replaces
                // it. The target is copied because the list it comes from lasts only as long as
                // this call.
                connect(chip, &QPushButton::clicked, chip, [self, orderId, currentTableId, target, floorTitle, fromLabel] {
                    if (!self)
                        return;
                    const QString to = tables::tableLabel(floorTitle, target.tableNumber.value_or(QString()));
                    QPointer<TableActions> screen = self;
                    auto* text = new QLabel(TableSwitch::confirmText(fromLabel, to));
                    text->setWordWrap(true);
                    text->setStyleSheet(QStringLiteral("font-size: 16px;"));
                    AppDialogOptions confirm;
                    // Cancel answers only this question; the switch dialog beneath stays open for
                    // another choice.
                    confirm.actions = {AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(Qt::gray)),
                                       AppDialogAction{QStringLiteral("Yes"),
                                                       [screen, orderId, currentTableId, target](DialogRoute& dialog) {
                                                           // The question closes before the move starts, so the
                                                           // spinner of confirmSwitch lies over the switch
                                                           // dialog. The move itself is skipped if this object
                                                           // has gone by now.
                                                           dialog.closeWith(true);
                                                           if (!screen)
                                                               return;
                                                           auto flow = screen->confirmSwitch(orderId, currentTableId, target);
                                                           Q_UNUSED(flow);
                                                       },
                                                       std::nullopt}};
                    AppDialog::open(text, self->screen_, QStringLiteral("Switch Table"), confirm);
                });
            }
        };
        (*showFloor)(0);
    }
    AppDialogOptions options;
    // On a phone this is the same figure chipWidth starts from, so three chips fit a row. On the
    // till a width of 1280 gives 768, capped at 720, and a width of 500 gives 300, raised to 360.
    options.minWidth = phone_ ? std::max(280, width() - 24) : std::min(720, std::max(360, int(width() * 0.6)));
    if (phone_)
        options.maxWidth = options.minWidth;
    AppDialog::open(body, screen_, QStringLiteral("Switch Table"), options);
}

// Moves the order, closes the dialogs, tells the user and reads the lists again. The ids and the
// target are taken by value, because the slot that starts this returns while the move is still
// running.
QCoro::Task<TableSwitchOutcome> TableActions::confirmSwitch(QString orderId, QString currentTableId, FloorTableList target)
{
    QPointer<TableActions> self(this);
    // While the order moves a spinner covers the switch dialog that no tap closes: a second
    // table chosen meanwhile would start a second move.
    if (DialogRoute* overlay = Utils::showLoaderDialog(screen_))
        overlay->setUserClosable(false, false);
    auto moved = TableSwitch::moveOrder(services_.tables, orderId, currentTableId, target, services_.uploadOrder);
    const TableSwitchOutcome outcome = co_await std::move(moved);
    // The outcome lies in this coroutine's frame, so it can still be returned when this object has
    // gone; the dialogs and lists can no longer be reached from here.
    if (!self)
        co_return outcome;
    // Close the spinner, the switch and the order dialogs; this screen stays and shows the order
    // at its table.
    while (DialogRoute::popTop(screen_)) {
    }
    // An order that was not moved shows the error, or a general text if the error is empty. One
    // that was moved but not uploaded shows a note that it will be sent later. One that was moved
    // and uploaded shows no toast.
    if (!outcome.moved)
        Utils::showErrorToast(outcome.error.isEmpty() ? QStringLiteral("The order could not be moved") : outcome.error);
    else if (!outcome.uploaded)
        Utils::showToast(QStringLiteral("Table switched. The order will be sent when the back office can be reached."));
    // Read again after a failed move as well, and awaited, so the caller gets the outcome only
    // once the lists have been refreshed.
    co_await loading_.callApiData();
    co_return outcome;
}

// Opens the request menu for a table and carries out the row chosen. The table and the point are
// copies, because the coroutine is suspended while the menu is open and again while the request is
// handled.
QCoro::Task<> TableActions::showRaiseMenu(FloorTableList table, QPoint globalPos)
{
    QPointer<TableActions> self(this);
    const QList<CustomerRequest> pending =
        services_.requests.pendingFor(table.tableId.value_or(QString()), table.uuid.value_or(QString()));
    QMap<QString, CustomerRequest> byType;
    // Each assignment replaces an earlier one of the same type, so which request stays depends on
    // the order of the list: the last one does.
    for (const CustomerRequest& r : pending)
        byType[r.requestType] = r;  // the newer one of a type wins
    const QString number = table.tableNumber.value_or(QString());
    const std::optional<home::RaiseMenuChoice> choice =
        co_await home::RaiseRequestMenu::show(screen_, globalPos, byType, number, services_.requests.requestTypes.get());
    // A dismissed menu changes nothing. After a choice this object and its screen must still be
    // there, as the menu may have been open for a long time.
    if (!choice || !self || !self->screen_)
        co_return;
    if (!choice->pending) {
        const QString uuid = table.uuid.value_or(QString()).trimmed();
        // The uuid is the key where the table has one, and a blank one counts as missing: a uuid
        // of spaces with the table id "12" gives "12".
        const QString tableKey = uuid.isEmpty() ? table.tableId.value_or(QString()).trimmed() : uuid;
        co_await self->services_.requests.raise(self->screen_, number, tableKey, choice->type);
    } else {
        // Completes the very request the menu was built with, taken from the choice and not looked
        // up again.
        co_await self->services_.requests.complete(self->screen_, choice->type.displayText(), *choice->pending, number);
    }
}

}  // namespace tabrune
