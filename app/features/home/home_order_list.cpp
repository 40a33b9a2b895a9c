/*
 * Fills the home screen's list view with sections of order cards, scheduled cards and occupied
 * tables, or with a "no pending orders" picture. A rebuild empties the given layout and creates
 * the widgets anew from what the table and menu controllers hold at that moment, so no card is
 * ever updated in place. Cards keep a copy of their order row and hand clicks on to the opening,
 * action and merge helpers. What lasts between rebuilds is the set of folded section titles;
 * folding changes that set and then signals that a rebuild is wanted. Phone and tablet share the
 * code, with the phone leaving out badges, folding and some lines.
 */
#include "features/home/home_order_list.h"

#include "core/errors/app_errors.h"
#include "features/access/drawer_access.h"
#include "features/home/home_cells.h"
#include "features/home/home_widgets.h"
#include "features/home/merge_order_dialog.h"
#include "features/home/order_opening.h"
#include "features/home/table_actions.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"

#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune {

using tables::FloorDetailBean;
using tables::FloorTableList;
using home::flatButton;

namespace {

// A missing key gives an empty text, so absent and empty fields are treated alike by the callers.
QString cardText(const OrderRow& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

}  // namespace

// The list widget, its layout and both helpers come from the caller and are used again on later
// rebuilds and clicks, so they must stay alive as long as cards can be tapped.
HomeOrderList::HomeOrderList(HomeServices services, QWidget* screen, QWidget* list, QVBoxLayout* layout,
                             OrderOpening& opening, TableActions& actions)
    : QObject(screen),
      services_(std::move(services)),
      screen_(screen),
      list_(list),
      listLayout_(layout),
      opening_(opening),
      actions_(actions)
{
}

// Card proportions are taken from the whole screen, not from the list widget, so they do not
// depend on how the list is laid out at the moment.
int HomeOrderList::width() const { return screen_->width(); }

int HomeOrderList::height() const { return screen_->height(); }

// Wraps a finished grid under its heading and returns the box for the caller to add to the list.
// Adding the content to the box's layout also makes the box its parent, so both are deleted
// together at the next rebuild.
QWidget* HomeOrderList::section(const QString& title, int count, QWidget* content)
{
    auto* box = new QWidget(list_);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    if (actions_.phone()) {
        // The phone's sections are plain headings over their grids.
        auto* head = new QLabel(title, box);
        head->setObjectName(QStringLiteral("sectionHeading"));
        head->setStyleSheet(QStringLiteral("color: #212121; font-weight: bold; font-size: 20px; padding: 8px 0;"));
        v->addWidget(head);
        v->addWidget(content);
        Q_UNUSED(count);
        return box;
    }
    // Folding is remembered by title, so two sections with the same title would fold together, and
    // a renamed one would start unfolded.
    const bool collapsed = collapsed_.contains(title);
    auto* head = flatButton(QStringLiteral("%1  %2  (%3)").arg(title, collapsed ? QStringLiteral("▾") : QStringLiteral("▴")).arg(count),
                            box,
                            QStringLiteral("QPushButton { text-align: left; background: transparent; border: none; "
                                           "color: #212121; font-weight: bold; font-size: 20px; padding: 8px 0; }"));
    head->setObjectName(QStringLiteral("sectionHeader"));
    // The bare title is kept as a property because the button's text also carries the arrow and
    // the count.
    head->setProperty("sectionTitle", title);
    head->setMinimumHeight(48);
    connect(head, &QPushButton::clicked, this, [this, title] {
        // Works as a toggle: remove returns false when the title was not in the set, and then it
        // is inserted.
        if (!collapsed_.remove(title))
            collapsed_.insert(title);
        // Waits until the click has been handled, because the rebuild takes down the very header
        // button that sent it.
        QTimer::singleShot(0, this, [this] { Q_EMIT rebuildWanted(); });
    });
    v->addWidget(head);
    // Hidden explicitly before it joins the layout, so showing the box later does not bring it
    // back. The cards of a folded section are still built.
    if (collapsed)
        content->hide();
    v->addWidget(content);
    return box;
}

namespace {

// A badge over an order card: a small circle of `color` with a white 18-pixel icon and a soft
// shadow.
QPushButton* badge(const char* iconName, const QString& color, QWidget* card)
{
    // The radius of 14 makes a circle just at 28 by 28, the size the callers set. The badge is a
    // button of its own on top of the card, so a click on it does not open the order.
    auto* b = flatButton(QString(), card, QStringLiteral("QPushButton { background: %1; border: none; border-radius: 14px; }").arg(color));
    b->setIcon(QIcon(assets::tinted(assets::icon(iconName), QSize(18, 18), Qt::white)));
    b->setIconSize(QSize(18, 18));
    auto* shadow = new QGraphicsDropShadowEffect(b);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 90));
    // The badge takes ownership of the shadow.
    b->setGraphicsEffect(shadow);
    return b;
}

}  // namespace

// Builds a card of fixed size from the lines that orderCardLines prepares. The whole card is a
// button, with the labels laid out inside it and the badges placed by hand over its upper corners.
QWidget* HomeOrderList::orderCard(const OrderRow& order, QSize size)
{
    const home::OrderCardLines t = home::orderCardLines(order);
    auto* card = new QPushButton(list_);
    card->setObjectName(QStringLiteral("orderCard"));
    card->setProperty("orderId", cardText(order, "orderId"));
    card->setAccessibleName(t.customer);
    card->setCursor(Qt::PointingHandCursor);
    card->setFocusPolicy(Qt::NoFocus);
    card->setFixedSize(size);
    card->setStyleSheet(QStringLiteral("QPushButton#orderCard { background: white; border: 3px solid #212121; "
                                       "border-radius: 10px; } QPushButton#orderCard:pressed { background: #F2F2F2; }"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(10, 24, 10, 8);
    v->setSpacing(2);
    // The left and right margins of 10 each: a card 162 wide leaves 142 for text.
    const int textWidth = size.width() - 20;
    // Fonts are set on the labels (not by style sheet) so that eliding measures what is drawn.
    auto line = [&](const QString& s, const QString& color, int pixelSize, bool bold, const char* name) {
        auto* l = new QLabel(card);
        l->setObjectName(QLatin1String(name));
        // Lets clicks on the text reach the card button underneath.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setAlignment(Qt::AlignHCenter);
        QFont f = l->font();
        f.setPixelSize(pixelSize);
        f.setBold(bold);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
        l->setText(QFontMetrics(f).elidedText(s, Qt::ElideRight, textWidth));
        l->setToolTip(s);
        // A hidden line keeps its place.
        QSizePolicy keep = l->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        l->setSizePolicy(keep);
        v->addWidget(l);
        return l;
    };
    const QString main = AppColor::css(AppColor::mainColor());
    const QString dark = QStringLiteral("#212121");
    // Left out altogether when empty, unlike the server id and provider lines below, which are
    // hidden but keep their height.
    if (!t.number.isEmpty())
        line(t.number, dark, 14, true, "cardNumber");
    // The phone's tile: number, customer, order type, till and time only.
    if (!actions_.phone()) {
        // Added even when empty and then hidden, so the customer line does not move up on cards
        // that lack a server id or provider.
        line(t.serverId, main, 12, false, "cardServerId")->setVisible(!t.serverId.isEmpty());
        line(t.provider, QStringLiteral("#7B1FA2"), 12, true, "cardProvider")->setVisible(!t.provider.isEmpty());
    }
    line(t.customer, dark, 15, false, "cardCustomer");
    auto* pill = new QLabel(card);
    pill->setObjectName(QStringLiteral("cardOrderType"));
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill->setAlignment(Qt::AlignCenter);
    QFont pillFont = pill->font();
    pillFont.setPixelSize(14);
    pillFont.setBold(true);
    pill->setFont(pillFont);
    // Grows with the screen but stays readable on small ones: a height of 768 gives 30, a height
    // of 600 would give 24 and is raised to 26.
    pill->setFixedHeight(std::max(26, int(height() * 0.04)));
    // 40 % of the screen wide on the phone (within the tile), 10 % on the till.
    pill->setMinimumWidth(std::min(textWidth, std::max(90, int(width() * (actions_.phone() ? 0.40 : 0.10)))));
    // The text width caps the pill on both sides. On a till 1024 wide with a card of 162, the
    // minimum is 102 and the maximum 142; on a phone 390 wide with a card of 174, the wanted 156
    // is cut to 154.
    pill->setMaximumWidth(textWidth);
    pill->setStyleSheet(QStringLiteral("background: #212121; color: white; border-radius: 13px; padding: 0 8px;"));
    // The 16 is the pill's own padding, 8 at each side, which the style sheet takes from the text.
    pill->setText(QFontMetrics(pillFont).elidedText(t.orderType, Qt::ElideRight, textWidth - 16));
    QSizePolicy keepPill = pill->sizePolicy();
    keepPill.setRetainSizeWhenHidden(true);
    pill->setSizePolicy(keepPill);
    pill->setVisible(!t.orderType.isEmpty());
    v->addWidget(pill, 0, Qt::AlignHCenter);
    if (!t.tillLine.isEmpty())
        line(t.tillLine, main, 12, true, "cardTill");
    line(t.time, dark, 12, true, "cardTime");
    v->addStretch(1);
    // The row is captured by value, so a tap opens the order as it was when the list was built,
    // whatever the controllers hold by then.
    connect(card, &QPushButton::clicked, this, [this, order] {
        auto open = opening_.openOrder(order);
        Q_UNUSED(open);
    });
    // The tablet's badges: delete (for staff who may delete orders) and merge (where the order
    // may take part in a merge). The phone's tiles only open their order.
    if (!actions_.phone()) {
        if (actions_.offersDelete(order)) {
            auto* del = badge("delete", QStringLiteral("#E53935"), card);
            del->setObjectName(QStringLiteral("cardDelete"));
            del->setAccessibleName(QStringLiteral("Delete order"));
            del->setToolTip(home::deleteTitle(order));
            del->setFixedSize(28, 28);
            // Leaves 2 pixels to the right edge: on a card 162 wide the 28-pixel badge runs from
            // 132 to 160.
            del->move(size.width() - 30, 2);
            QPointer<TableActions> actions(&actions_);
            connect(del, &QPushButton::clicked, this, [actions, order] {
                // Runs after the click has returned, since deleting an order can lead to a rebuild
                // that removes this badge. The weak pointer is tested again at that point.
                QTimer::singleShot(0, actions.data(), [actions, order] {
                    if (actions)
                        actions->deleteOrder(order);
                });
            });
        }
        // Whether the order is already paid is looked up by its id in the table controller's list,
        // as the row alone does not decide it here.
        if (MergeOrderDialog::canMergeOrder(order, services_.menu.restaurantDetail.get(),
                                            services_.tables.paidOrderIds.get().contains(cardText(order, "orderId")))) {
            auto* merge = badge("merge", AppColor::css(AppColor::mainColor()), card);
            merge->setObjectName(QStringLiteral("cardMerge"));
            merge->setAccessibleName(QStringLiteral("Merge order"));
            merge->setFixedSize(28, 28);
            merge->move(2, 2);
            // The screen is the context of the delayed call and is tested before the dialog opens.
            // The two controllers are plain pointers and have to live at least as long as the
            // screen.
            QPointer<QWidget> screen(screen_);
            MenuListController* menu = &services_.menu;
            TableController* tables = &services_.tables;
            connect(merge, &QPushButton::clicked, this, [screen, order, menu, tables] {
                QTimer::singleShot(0, screen.data(), [screen, order, menu, tables] {
                    if (!screen)
                        return;
                    auto flow = MergeOrderDialog::show(screen, order, *menu, *tables);
                    Q_UNUSED(flow);
                });
            });
        }
    }
    return card;
}

// A square card with number, customer and time, without badges on either device. The time is the
// planned one for a scheduled order, else the time of creation.
QWidget* HomeOrderList::scheduledCard(const OrderRow& order, QSize size)
{
    auto* card = new QPushButton(list_);
    card->setObjectName(QStringLiteral("scheduledCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setFocusPolicy(Qt::NoFocus);
    card->setFixedSize(size);
    card->setStyleSheet(QStringLiteral("QPushButton#scheduledCard { background: white; border: 3px solid #212121; "
                                       "border-radius: 10px; }"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(8, 10, 8, 8);
    v->setSpacing(4);
    auto* number = new QLabel(QStringLiteral("#") + cardText(order, "sno"), card);
    number->setAlignment(Qt::AlignHCenter);
    number->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #212121;"));
    v->addWidget(number);
    auto* name = new QLabel(card);
    name->setAlignment(Qt::AlignCenter);
    name->setFixedHeight(std::max(26, int(height() * 0.04)));
    // The limit is the card width less the two side margins of 8.
    name->setMaximumWidth(size.width() - 16);
    if (actions_.phone())
        name->setMinimumWidth(std::min(size.width() - 16, std::max(60, int(width() * 0.10))));
    QFont nameFont = name->font();
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setStyleSheet(QStringLiteral("background: #212121; color: white; border-radius: 13px; padding: 0 8px;"));
    // The 40 covers the card's margins and the pill's padding, 32 together, and 8 to spare: a card
    // 162 wide leaves 122 for the name.
    name->setText(QFontMetrics(nameFont).elidedText(cardText(order, "customerName"), Qt::ElideRight, size.width() - 40));
    name->setToolTip(cardText(order, "customerName"));
    v->addWidget(name, 0, Qt::AlignHCenter);
    v->addSpacing(10);
    QString when;
    // The field is compared as text, so anything but "true", a missing field included, falls back
    // to the creation time.
    if (cardText(order, "isOrderSchedule") == QLatin1String("true")) {
        const QString stamp = cardText(order, "scheduleDateTimestamp").trimmed();
        bool ok = false;
        const qint64 ms = stamp.toLongLong(&ok);
        // The English locale keeps month names and AM/PM the same whatever the system language;
        // the time is shown in the till's own time zone. In UTC, "86400000" reads "02 Jan 1970,
        // 12:00 AM". An empty stamp leaves the line blank without a report, while a text that is
        // no number is reported and also leaves it blank.
        if (!stamp.isEmpty() && ok)
            when = QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("dd MMM yyyy, h:mm AP"));
        else if (!stamp.isEmpty())
            AppErrors::report(QStringLiteral("Schedule time is not a number: %1").arg(stamp), {},
                              actions_.phone() ? QStringLiteral("TabsScreenMobile.formatScheduleDisplay")
                                               : QStringLiteral("TabsScreen.formatScheduleDisplay"),
                              ErrorSeverity::expected);
    } else {
        // Comes back empty unless createdAt is made of digits only; the card is still shown,
        // without a time, and the order id goes to the debug log.
        when = home::orderTime(cardText(order, "createdAt"));
        if (when.isEmpty())
            qDebug().noquote() << QStringLiteral("Invalid orderId: ") + cardText(order, "orderId");
    }
    auto* time = new QLabel(when, card);
    time->setAlignment(Qt::AlignHCenter);
    time->setWordWrap(true);
    time->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11px; color: %1;").arg(AppColor::css(AppColor::mainColor())));
    v->addWidget(time);
    v->addStretch(1);
    connect(card, &QPushButton::clicked, this, [this, order] { opening_.openScheduled(order); });
    return card;
}

// Clears the list and fills it again from top to bottom: open orders, third-party orders,
// scheduled orders, occupied tables, then the empty-state picture. The order matters for the
// picture, whose position depends on whether anything was added before it.
void HomeOrderList::rebuild(bool listShown)
{
    // takeAt hands over the layout item but leaves its widget on the parent, so both have to be
    // removed. Spacers and stretches have no widget and go with their item.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();  // gone at once, deleted on the next pass
            item->widget()->deleteLater();
        }
        delete item;
    }
    // Read once, so the sections, the counts and the empty-state test of one rebuild all work on
    // the same orders.
    const OrderRows open = services_.tables.openOrders.get();
    // Before the screen has a width, 1280 is assumed. The lower bound of 150 is the width of one
    // column in orderGridColumns.
    const int available = std::max(150, (width() > 0 ? width() : 1280) - 24 - 16);  // margins and a scroll bar
    const int columns = home::orderGridColumns(available);
    // The gaps of 2 between columns are taken off before dividing. A screen 1024 wide leaves 984,
    // which gives 6 columns and cells of (984 - 10) / 6 = 162.
    const int cellWidth = std::max(140, (available - 2 * (columns - 1)) / columns);
    // Cards are taller than wide: 162 / 0.85 gives a height of 190.
    const QSize cell(cellWidth, int(cellWidth / 0.85));
    auto grid = [&](const OrderRows& orders, bool scheduled) {
        auto* content = new QWidget(list_);
        auto* g = new QGridLayout(content);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(2);
        for (qsizetype i = 0; i < orders.size(); ++i) {
            QWidget* card = scheduled ? scheduledCard(orders[i], QSize(cellWidth, cellWidth)) : orderCard(orders[i], cell);
            // Fills row by row: with 6 columns the eighth card (index 7) lands in row 1, column 1,
            // both counted from 0.
            g->addWidget(card, int(i / columns), int(i % columns), Qt::AlignLeft | Qt::AlignTop);
        }
        // An empty column after the last one takes the spare width, so the cards stay packed to
        // the left and a short row is not spread out.
        g->setColumnStretch(columns, 1);
        return content;
    };
    if (!open.isEmpty())
        listLayout_->addWidget(section(QStringLiteral("Orders by Type"), int(open.size()), grid(open, false)));
    if (!actions_.phone() && services_.menu.restaurantDetail.get().posAllowedThirdPartyDeliveryProvider) {
        // These orders are repeated here, not moved: they also stand in "Orders by Type" above.
        const OrderRows third = thirdPartyOrders(open);
        if (!third.isEmpty())
            listLayout_->addWidget(section(QStringLiteral("Orders by Third Party"), int(third.size()), grid(third, false)));
    }
    OrderRows scheduled;
    // Scheduled orders in another status get no card and are not counted in the heading.
    for (const OrderRow& row : services_.tables.scheduledOrders.get())
        if (cardText(row, "orderStatus") == QLatin1String("Preparing"))
            scheduled << row;
    // The phone heads its scheduled section whenever orders are scheduled, over the "Preparing" ones.
    if (!scheduled.isEmpty() || (actions_.phone() && !services_.tables.scheduledOrders.get().isEmpty()))
        listLayout_->addWidget(section(QStringLiteral("Scheduled Orders"), int(scheduled.size()), grid(scheduled, true)));

    // The occupied tables, floor by floor.
    const QList<FloorDetailBean> floors = services_.tables.floorList.get();
    // isCheck marks an occupied floor here and an occupied table further down.
    const bool anyBusy = std::any_of(floors.begin(), floors.end(), [](const FloorDetailBean& f) { return f.isCheck; });
    // The conditions apply to this heading alone; the floor rows below depend on isCheck only.
    if (anyBusy && services_.tables.hasOccupiedTables.get() && (!actions_.phone() || !open.isEmpty())) {
        auto* heading = new QLabel(QStringLiteral("Orders by Table"), list_);
        heading->setObjectName(QStringLiteral("ordersByTable"));
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: #212121;"));
        listLayout_->addWidget(heading);
    }
    for (const FloorDetailBean& floor : floors) {
        if (!floor.isCheck)
            continue;
        auto* title = new QLabel(floor.floorTitle.value_or(QString()), list_);
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: #212121;"));
        listLayout_->addWidget(title);
        auto* rowScroll = new QScrollArea(list_);
        rowScroll->setFrameShape(QFrame::NoFrame);
        rowScroll->setWidgetResizable(true);
        // Room for the 120-pixel tiles and 20 more for a horizontal scroll bar; rows with many
        // tables scroll sideways.
        rowScroll->setFixedHeight(140);
        rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* rowWidget = new QWidget(rowScroll);
        auto* h = new QHBoxLayout(rowWidget);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(16);
        for (const FloorTableList& table : floor.floorTableList) {
            if (!table.isCheck)
                continue;
            const QString number = table.tableNumber.value_or(QString());
            auto* tile = flatButton(QString(), rowWidget,
                                    QStringLiteral("QPushButton { background: white; border: 3px solid #212121; "
                                                   "border-radius: 10px; color: #212121; font-weight: bold; font-size: 18px; }"));
            tile->setObjectName(QStringLiteral("busyTableTile"));
            tile->setFixedSize(120, 120);
            // Keeps 8 pixels free at each side of the 120-wide tile; the full number stays in the
            // tooltip.
            tile->setText(QFontMetrics(tile->font()).elidedText(number, Qt::ElideRight, 104));
            tile->setToolTip(number);
            tile->setAccessibleName(QStringLiteral("Table %1").arg(number));
            connect(tile, &QPushButton::clicked, this, [this, table] {
                // Reset before the table's orders open, so a cover count chosen earlier for
                // another table is not carried over.
                services_.tables.selectedCovers.set(0);
                auto list = actions_.openTableOrders(table);
                Q_UNUSED(list);
            });
            h->addWidget(tile);
        }
        h->addStretch(1);
        rowScroll->setWidget(rowWidget);
        listLayout_->addWidget(rowScroll);
    }
    // Nothing pending: while the switch reads "List" and nothing is scheduled either, the
    // takeaway picture over the text (a store without dine-in, whose switch still reads "Tables",
    // shows neither).
    Q_UNUSED(listShown);
    // Looks at all scheduled orders, not just the "Preparing" ones. If the sole scheduled order
    // has another status, its card is missing and the picture does not appear either.
    const bool nothingPending = services_.menu.homeViewMode.get() == QLatin1String("List") && open.isEmpty() &&
                                services_.tables.scheduledOrders.get().isEmpty();
    if (nothingPending) {
        // About 40 % of the screen height from its top (the header, and on the phone the switch,
        // are above), or just under the occupied tables when some are listed.
        const bool alone = listLayout_->count() == 0;
        // Estimates what already stands above the list, so that the gap is counted from the top of
        // the screen. On a till 768 high that is 76 + 12 = 88, and the gap becomes 307 - 88 = 219.
        const int above = std::max(64, int(height() * 0.10)) + (actions_.phone() ? 64 : 12);
        listLayout_->addSpacing(alone ? std::max(0, int(height() * 0.40) - above) : 16);
        auto* group = new QWidget(list_);
        group->setObjectName(QStringLiteral("noPendingGroup"));
        auto* column = new QVBoxLayout(group);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* picture = new QLabel(group);
        picture->setObjectName(QStringLiteral("noPendingPicture"));
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(assets::pixmap(assets::editionWebp(QStringLiteral("takeawayBG")),
                                          QSize(std::max(48, int(width() * 0.16)), std::max(64, int(height() * 0.23)))));
        column->addWidget(picture);
        auto* empty = new QLabel(QStringLiteral("Looks like there are no pending orders right now."), group);
        empty->setObjectName(QStringLiteral("noPendingOrders"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setContentsMargins(0, int(height() * 0.07), 0, 0);
        empty->setStyleSheet(QStringLiteral("color: #212121; font-weight: bold; font-size: 20px;"));
        column->addWidget(empty);
        if (!actions_.phone()) {
            // One line on the till: as wide as the text, within what the right margin leaves.
            empty->ensurePolished();
            // The space left of the right margin: a till 1024 wide gives 716 - 24 = 692.
            const int room = std::max(200, int(width() * 0.70) - 24);
            // Measured after ensurePolished, which applies the style sheet's bold 20-pixel font;
            // before that the text would be measured in the default font. A text wider than the
            // room wraps.
            empty->setMinimumWidth(std::min(room, empty->fontMetrics().horizontalAdvance(empty->text()) + 8));
        }
        if (actions_.phone()) {
            listLayout_->addWidget(group);
        } else {
            // On the till the group's right edge stands 30 % of the screen width from the right.
            auto* holder = new QWidget(list_);
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch(1);
            group->setParent(holder);
            row->addWidget(group);
            // With the stretch in front, this fixed gap pushes the group to its place: at a width
            // of 1024 it is 307 - 12 = 295.
            row->addSpacing(std::max(0, int(width() * 0.30) - 12));
            listLayout_->addWidget(holder);
        }
    }
    // Keeps the content at the top when it is shorter than the view. It has to come last, because
    // the empty-state part takes a layout without items to mean that nothing is listed.
    listLayout_->addStretch(1);
}

// Keeps the order of the rows and copies those with a provider; one made of blanks counts as none.
OrderRows HomeOrderList::thirdPartyOrders(const OrderRows& open)
{
    OrderRows out;
    for (const OrderRow& row : open)
        if (!cardText(row, "deliveryProvider").trimmed().isEmpty())
            out << row;
    return out;
}

}  // namespace tabrune
