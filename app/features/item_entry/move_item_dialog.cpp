/*
 * Moves one cart line to another open order. `MoveItemDialog::show` loads the possible target
 * orders and the line from the database, then opens a panel of searchable tiles and waits for its
 * answer. The panel changes no data: it keeps the search text and the chosen order id, rebuilds
 * its tiles when either changes, and signals a move or a cancel, which close the route with or
 * without an id. With an id, `moveItem` does the store's move first, and only after that succeeds
 * does it touch the controller, reload the cart and call the follow-up.
 */
#include "features/item_entry/move_item_dialog.h"

#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/open_order_repository.h"
#include "data/repositories/order_store_support.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/item_entry/dialog_parts.h"
#include "features/item_entry/item_entry_service.h"
#include "shared/ui/app_color.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::item_entry {

namespace {

// Tint of the order type's tag on a tile. The match is exact and case-sensitive, and a type
// outside the three gets grey, so a new type still draws.
QString typeColour(const QString& type)
{
    if (type == QLatin1String("DineIn"))
        return QStringLiteral("#1E88E5");
    if (type == QLatin1String("TakeAway"))
        return QStringLiteral("#FB8C00");
    if (type == QLatin1String("HomeDelivery"))
        return QStringLiteral("#43A047");
    return QStringLiteral("#757575");
}

// Case-insensitive substring test over five fields, where one hit is enough: "ann" finds the
// customer "Joanna". The search text is not trimmed. `rebuildGrid` and `shownCount` both go
// through this test, so the count agrees with the tiles drawn.
bool matches(const MoveTarget& t, const QString& search)
{
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    for (const QString& field : {t.orderNum, t.displayCustomer, t.tableName, t.displayToken, t.orderTypeLabel})
        if (field.toLower().contains(needle))
            return true;
    return false;
}

}  // namespace

// Builds the fixed parts once; only the tile grid is replaced later. The target list is taken over
// by the dialog and is not reloaded while it is open.
MoveItemDialog::MoveItemDialog(const QString& lineText, const QString& priceText, std::vector<MoveTarget> targets, bool phone)
    : targets_(std::move(targets)), phone_(phone)
{
    setObjectName(QStringLiteral("itemEntrySurface"));
    // A plain QWidget subclass does not paint its style sheet background without this attribute,
    // so the white rounded surface would be missing.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#itemEntrySurface{background:white;border-radius:12px;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(dialogHeader(new QLabel(QStringLiteral("Move Item")), [this] { Q_EMIT cancelled(); }));

    auto* line = new QHBoxLayout;
    line->setContentsMargins(16, 0, 16, 0);
    auto* lineLabel = new QLabel(lineText);
    lineLabel->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    lineLabel->setWordWrap(true);
    auto* price = new QLabel(priceText);
    price->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    line->addWidget(lineLabel, 1);
    line->addWidget(price);
    column->addLayout(line);

    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("moveSearch"));
    searchField_->setPlaceholderText(QStringLiteral("Search by order #, table, customer..."));
    searchField_->setMinimumHeight(48);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #363636;border-radius:6px;padding:0 10px;font-size:16px;}"));
    // Each change of the text redraws the tiles. The chosen order is left as it is, so narrowing
    // the search does not drop the choice.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        search_ = text;
        rebuildGrid();
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 8, 16, 8);
    searchRow->addWidget(searchField_);
    column->addLayout(searchRow);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;} QScrollArea > QWidget > QWidget{background:white;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    gridHolder_ = new QVBoxLayout(holder);
    gridHolder_->setContentsMargins(16, 0, 16, 0);
    // The stretch stays last in the holder and takes up spare height, which keeps a short grid at
    // the top of the scroll area.
    gridHolder_->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 0);
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    move_ = primaryButton(QStringLiteral("Move Item"));
    move_->setObjectName(QStringLiteral("moveButton"));
    // Nothing is chosen at the start; `choose` enables the button once there is an order id.
    move_->setEnabled(false);
    footer->addWidget(cancel, 1);
    footer->addWidget(move_, 1);
    column->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelled(); });
    connect(move_, &QPushButton::clicked, this, [this] {
        if (!chosen_.isEmpty())
            Q_EMIT moveRequested(chosen_);
    });
    // Must come after `gridHolder_` exists, because the first grid is inserted into it.
    rebuildGrid();
}

// Goes through the field, so its textChanged handler updates `search_` and the tiles. Setting the
// text already there emits nothing and rebuilds nothing.
void MoveItemDialog::setSearch(const QString& text)
{
    searchField_->setText(text);
}

// An empty id clears the choice and disables the move button. The grid is rebuilt because a tile's
// mark, border and background are set only when it is built.
void MoveItemDialog::choose(const QString& orderId)
{
    chosen_ = orderId;
    move_->setEnabled(!chosen_.isEmpty());
    rebuildGrid();
}

int MoveItemDialog::shownCount() const
{
    int count = 0;
    for (const MoveTarget& t : targets_)
        count += matches(t, search_) ? 1 : 0;
    return count;
}

void MoveItemDialog::rebuildGrid()
{
    // This can run inside the click of a tile in the old grid, so the grid is deleted later, not
    // at once, which would destroy the sender during its own signal. Hiding it keeps it off the
    // screen until then.
    if (grid_) {
        grid_->hide();
        grid_->deleteLater();
    }
    QList<QWidget*> tiles;
    for (const MoveTarget& t : targets_) {
        if (!matches(t, search_))
            continue;
        const bool chosen = t.orderId == chosen_;
        auto* tile = new QPushButton;
        tile->setObjectName(QStringLiteral("target-") + t.orderId);
        tile->setAccessibleName(QStringLiteral("#") + t.orderNum);
        tile->setStyleSheet(QStringLiteral("QPushButton#target-%4{border-radius:10px;border:%1px solid %2;background:%3;}")
                                .arg(chosen ? 3 : 1)
                                .arg(chosen ? AppColor::mainColor().name() : QStringLiteral("#BDBDBD"))
                                .arg(chosen ? QStringLiteral("#FFF3F3") : QStringLiteral("white"))
                                .arg(t.orderId));
        // The tile's lines: the number with its mark, the type as a tinted tag, then what is known
        // of the order (its till number, table, customer and token).
        auto* lines = new QVBoxLayout(tile);
        lines->setContentsMargins(10, 8, 10, 8);
        lines->setSpacing(4);
        // The labels let mouse events through, so a click on the text reaches the tile's button
        // beneath.
        auto addLine = [lines](const QString& text, const QString& style) {
            auto* l = new QLabel(text);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->setStyleSheet(style);
            lines->addWidget(l, 0, Qt::AlignLeft);
            return l;
        };
        addLine((chosen ? QStringLiteral("\u2714 #") : QStringLiteral("\u25CB #")) + t.orderNum,
                QStringLiteral("font-size:15px;font-weight:700;background:transparent;color:#212121;"));
        const QString tint = typeColour(t.orderType);
        // The tag's background is the type's own tint at alpha 38 of 255, about 15 percent. For a
        // dine-in order #1E88E5 becomes #261e88e5, and the HexArgb form is needed to carry that
        // alpha into the style sheet.
        QColor tagBackground(tint);
        tagBackground.setAlpha(38);
        addLine(t.orderTypeLabel, QStringLiteral("font-size:12px;font-weight:600;color:%1;border-radius:6px;"
                                                 "padding:2px 8px;background:%2;")
                                      .arg(tint, tagBackground.name(QColor::HexArgb)));
        const QString plain = QStringLiteral("font-size:13px;background:transparent;color:#424242;");
        if (!t.deviceOrderNum.isEmpty())
            addLine(t.deviceOrderNum, QStringLiteral("font-size:13px;font-weight:600;background:transparent;color:%1;")
                                          .arg(AppColor::mainColor().name()));
        if (!t.tableName.isEmpty())
            addLine(QStringLiteral("Table: ") + t.tableName, plain);
        if (!t.displayCustomer.isEmpty())
            addLine(t.displayCustomer, plain);
        if (!t.displayToken.isEmpty())
            addLine(QStringLiteral("T: ") + t.displayToken, plain);
        lines->addStretch(1);
        // Tall enough for all its lines; the tiles of one row share the row's height.
        tile->setMinimumHeight(std::max(118, lines->minimumSize().height()));
        // A push button's vertical policy is fixed by default; Preferred lets the tile grow to the
        // height of the tallest one in its row.
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        const QString id = t.orderId;
        connect(tile, &QPushButton::clicked, this, [this, id] { choose(id); });
        tiles << tile;
    }
    if (tiles.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("⌕\nNo orders found"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("font-size:16px;color:#757575;"));
        grid_ = none;
    } else {
        grid_ = chipGrid(tiles, phone_ ? 2 : 4);
    }
    // Index 0 puts the new grid, or the "No orders found" label, above the stretch added in the
    // constructor.
    gridHolder_->insertWidget(0, grid_);
}

// Answers true only when the line was moved. The ids are taken by value because the coroutine
// outlives the call's temporaries; the controller is a reference and must stay alive until it
// finishes.
QCoro::Task<bool> moveItem(MenuListController& controller, QString sourceOrderId, qint64 itemId, QString targetOrderId,
                           MovedLineFollowUp followUp)
{
    const QString now = QString::number(Clock::instance().nowMs());
    CartLineRepository store(DatabaseHelper::instance());
    auto moved = co_await store.moveLine(sourceOrderId, itemId, targetOrderId, data::newUuid(), now);
    // On failure the error is reported and shown, and the controller, cart and follow-up are left
    // alone.
    if (!moved) {
        AppErrors::report(moved.error().message, {}, QStringLiteral("MoveItemDialog._moveItem"), ErrorSeverity::critical,
                          true);
        Utils::showErrorToast(QStringLiteral("Could not move the item. Nothing was changed."));
        co_return false;
    }
    // The follow-up runs after the reload, so it meets the controller with the cart already read
    // again. It also receives what the store recorded as voided in the source order.
    controller.movedToOrderIds.insert(targetOrderId);
    co_await reloadOpenCart(controller);
    if (followUp)
        followUp(controller, sourceOrderId, targetOrderId, moved->voidedInSource);
    Utils::showToast1(QStringLiteral("Item moved successfully"));
    co_return true;
}

QCoro::Task<> MoveItemDialog::show(QWidget* context, MenuListController& controller, qint64 itemId,
                                   MovedLineFollowUp followUp)
{
    // The window can be destroyed while a query is awaited, so it is held weakly and tested again
    // before it is used.
    QPointer<QWidget> screen(context);
    // Read once, before the first wait: the targets offered and the final move both refer to this
    // same source order, even if the controller's current order changes meanwhile.
    const QString source = controller.orderId.get();
    CartLineRepository store(DatabaseHelper::instance());
    auto targets = co_await store.moveTargets(source);
    auto line = co_await store.getItemUuidById(itemId);
    if (!screen)
        co_return;
    // A failed query and a line that was not found end the same way, before a dialog opens.
    if (!targets || !line || !*line) {
        Utils::showErrorToast(QStringLiteral("Could not load the orders. Please try again."));
        co_return;
    }
    if (targets->empty()) {
        Utils::showToast(QStringLiteral("No other open orders available"));
        co_return;
    }
    // Table names of dine-in orders.
    data::OrderEntryRepository repository(DatabaseHelper::instance());
    data::OpenOrderRepository orders(DatabaseHelper::instance());
    // A table that cannot be read is not an error here: the order stays in the list and its
    // `tableName` is left as loaded.
    for (MoveTarget& t : *targets) {
        if (t.orderType != QLatin1String("DineIn"))
            continue;
        auto table = co_await orders.tableUuidOf(t.orderId);
        if (!table || !*table)
            continue;
        const QString tableUuid = **table;
        if (tableUuid.isEmpty())
            continue;
        auto number = co_await repository.getTableNumberByTableId(tableUuid);
        // A table called "default", in any letter case, is not shown as a table name.
        if (number && *number && number->value().compare(QLatin1String("default"), Qt::CaseInsensitive) != 0)
            t.tableName = number->value();
    }
    if (!screen)
        co_return;
    const DbRow& row = **line;
    // A row without a quantity counts as one, so an item titled "Tea" reads "Tea x1".
    const qint64 quantity = row.contains(QStringLiteral("quantity")) ? data::wholeOf(row.value(QStringLiteral("quantity")), 1) : 1;
    const QString lineText = row.value(QStringLiteral("itemTitle")).toString() + QStringLiteral(" x") + QString::number(quantity);
    const QString priceText = controller.currencySymbol.get() +
                              money::fixed(data::numberOf(row.value(QStringLiteral("itemTotalPrice")), 0.0), 2,
                                           money::Rounding::decimal);
    // The targets are moved into the panel, so they must not be read here afterwards.
    auto* panel = new MoveItemDialog(lineText, priceText, std::move(*targets), isPhoneWindow(screen));
    QPointer<DialogRoute> route = openSizedDialog(screen, panel, dialogOptions(screen, 0.65, 0.75, 0.9, false));
    QObject::connect(panel, &MoveItemDialog::cancelled, route, [route] {
        if (route)
            route->dismiss();
    });
    QObject::connect(panel, &MoveItemDialog::moveRequested, route, [route](const QString& target) {
        if (route)
            route->closeWith(target);
    });
    // Waits until the route closes. A dismissed dialog gives no answer and nothing is moved;
    // otherwise the answer is the chosen order's id. The result of `moveItem` is not needed, since
    // it shows its own toast for success and failure.
    const DialogResult answer = co_await DialogRoute::answer(route);
    if (!answer)
        co_return;
    co_await moveItem(controller, source, itemId, answer->toString(), std::move(followUp));
}

}  // namespace tabrune::item_entry
