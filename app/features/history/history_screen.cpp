#include "features/history/history_screen.h"

#include "core/navigation/navigator.h"
#include "core/network/api_response.h"
#include "domain/entities/money/decimal_rounding.h"
#include "core/time/clock.h"
#include "domain/entities/record/json_value.h"
#include "features/cart/cart_variation_line.h"
#include "features/cart/item_variation.h"
#include "features/refund/refund_service.h"
#include "shared/format/format_utils.h"
#include "shared/ui/app_color.h"
#include "features/bill/bill_print_service.h"
#include "features/bill/bill_settings_source.h"
#include "features/bill/kot_reprint_dialog.h"
#include "features/bill/print_controller.h"
#include "features/history/transaction_info.h"
#include "data/repositories/server_repositories.h"
#include "shared/format/format_utils.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/pull_to_refresh.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"
#include "shared/widgets/log_widgets.h"
#include "domain/entities/record/converters.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QFontMetrics>
#include <QImage>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>
#include <utility>

namespace tabrune::history {

namespace {

using Json = nlohmann::ordered_json;

const char* const kOrderTypes[][2] = {{"", "All Order Types"}, {"DineIn", "Dine In"}, {"TakeAway", "Take Away"}, {"HomeDelivery", "Delivery"}};
const char* const kAppTypes[][2] = {{"", "All App Types"},     {"PosApp", "PosApp"}, {"KioskApp", "KioskApp"},
                                    {"WebCustomerApp", "WebCustomerApp"}, {"QROrderingWeb", "QROrderingWeb"}};

QString mainHex() { return AppColor::mainColor().name(); }

// A list row is a button holding a layout, and a button's own size ignores that layout: the row
// is made at least as tall as what it holds (a phone row's second line with its icon button).
QWidget* tallEnoughForItsLayout(QPushButton* row)
{
    if (QLayout* inside = row->layout())
        row->setMinimumHeight(std::max(row->minimumHeight(), inside->minimumSize().height()));
    return row;
}

double numberOf(const Json& v)
{
    return records::convert::realOrNone(v).value_or(0.0);
}

QLabel* label(const QString& text, const QString& style)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(style);
    return l;
}

// A label of the detail pane, styled by the pane's one sheet under its kind.
QLabel* detailPart(const QString& text, const char* kind)
{
    auto* l = new QLabel(text);
    l->setProperty("historyPart", QLatin1String(kind));
    return l;
}

// An order row and its parts are drawn in their own fonts and colours, with no style sheet: the
// rows are most of the widgets a first open builds, and a sheet over them would match each part
// against it before the first frame.
QColor rowGrey() { return QColor(0x75, 0x75, 0x75); }
QColor rowInk() { return QColor(0x21, 0x21, 0x21); }

void setLook(QWidget* w, int pixels, bool bold, const QColor& color, QPalette::ColorRole role = QPalette::WindowText)
{
    QFont font;
    font.setPixelSize(pixels);
    if (bold)
        font.setWeight(QFont::Bold);
    w->setFont(font);
    QPalette palette;
    palette.setColor(role, color);
    w->setPalette(palette);
    w->setForegroundRole(role);  // inside a button a label would take the button's text colour
}

// A rounded box behind (or around) its text, 8 pixels round, its text 1 pixel from the top and 6
// from the sides inside the box.
class RowChip : public QLabel {
public:
    RowChip(const QString& text, const QColor& fill, const QColor& outline) : QLabel(text), fill_(fill), outline_(outline) {}

    // The sides once the font is set: half an "x" more before the text and the other half after
    // it, as a framed label has.
    void fitSides()
    {
        const int border = outline_.isValid() ? 1 : 0;
        const int x = fontMetrics().horizontalAdvance(QLatin1Char('x'));
        setIndent(x / 2);
        setContentsMargins(6 + border, 1 + border, 6 + border + x - x / 2, 1 + border);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            if (fill_.isValid()) {
                p.setPen(Qt::NoPen);
                p.setBrush(fill_);
                p.drawRoundedRect(QRectF(rect()), 8, 8);
            }
            if (outline_.isValid()) {
                p.setPen(QPen(outline_, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
            }
        }
        QLabel::paintEvent(event);
    }

private:
    QColor fill_;
    QColor outline_;
};

// An order row: white with a light grey rim and 10-pixel corners, or filled in the main colour
// when selected.
class OrderRowButton : public QPushButton {
public:
    explicit OrderRowButton(bool selected) : selected_(selected) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (selected_) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColor::mainColor());
            p.drawRoundedRect(QRectF(rect()), 10, 10);
            return;
        }
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    }

private:
    bool selected_;
};

// A button that is its text alone (the row's send icon).
class GlyphButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A part of an order row under its name, in the row's look (white on a selected row).
QLabel* rowPart(const QString& text, const char* name, bool selected)
{
    const QLatin1String kind(name);
    const QColor main = AppColor::mainColor();
    QLabel* l = nullptr;
    if (kind == QLatin1String("history-row-chip"))
        l = new RowChip(text, selected ? QColor(Qt::white) : main, QColor());
    else if (kind == QLatin1String("history-row-time"))
        l = new RowChip(text, QColor(), selected ? QColor(Qt::white) : main);
    else if (kind == QLatin1String("history-row-scheduled"))
        l = new RowChip(text, QColor(), selected ? QColor(Qt::white) : rowInk());
    else
        l = new QLabel(text);
    l->setObjectName(kind);
    const QColor white(Qt::white);
    if (kind == QLatin1String("history-row-number") || kind == QLatin1String("history-row-total"))
        setLook(l, 15, true, selected ? white : main);
    else if (kind == QLatin1String("history-row-type"))
        setLook(l, 14, true, selected ? white : main);
    else if (kind == QLatin1String("history-row-pos") || kind == QLatin1String("history-row-table"))
        setLook(l, 12, false, selected ? white : rowGrey());
    else if (kind == QLatin1String("history-row-app"))
        setLook(l, 12, false, selected ? white : rowInk());
    else if (kind == QLatin1String("history-row-when"))
        setLook(l, 11, false, selected ? white : rowGrey());
    else if (kind == QLatin1String("history-row-chip"))
        setLook(l, 11, false, selected ? main : white);
    else if (kind == QLatin1String("history-row-time"))
        setLook(l, 11, false, selected ? white : main);
    else if (kind == QLatin1String("history-row-scheduled"))
        setLook(l, 10, true, selected ? white : rowInk());
    if (auto* chip = dynamic_cast<RowChip*>(l))
        chip->fitSides();
    return l;
}

// The detail pane's look, set once on the pane: its labels and buttons carry a kind (or a name)
// instead of a sheet of their own, so a new selection builds no style sheets. The lines' list is
// on a light grey ground, every label in it too.
QString detailSheet()
{
    return QStringLiteral(
               "#history-detail { background: white; border-left: 1px solid #E0E0E0; }"
               "QLabel[historyPart=\"loading\"] { font-size: 16px; color: #616161; }"
               "QLabel#history-detail-number { background: #263238; color: white; font-weight: 700; font-size: 15px; padding: 8px;"
               " border-radius: 6px; }"
               "QWidget#history-lines, QWidget#history-lines QWidget { background: #FAFAFA; }"
               "QLabel[historyPart=\"no-items\"] { font-size: 14px; color: #757575; }"
               "QLabel[historyPart=\"quantity\"] { font-weight: 700; color: #757575; }"
               "QLabel[historyPart=\"item\"] { font-size: 14px; font-weight: 600; color: #212121; }"
               "QLabel[historyPart=\"item-deleted\"] { font-size: 14px; color: #BDBDBD; text-decoration: line-through; }"
               "QLabel[historyPart=\"price\"] { font-size: 14px; color: #212121; }"
               "QLabel[historyPart=\"price-deleted\"] { color: #BDBDBD; }"
               "QLabel[historyPart=\"option\"] { font-size: 12px; color: #616161; }"
               "QLabel[historyPart=\"item-type\"] { font-size: 12px; color: #757575; }"
               "QLabel[historyPart=\"note\"] { font-size: 12px; color: #757575; }"
               "QLabel[historyPart=\"removed-head\"] { font-size: 12px; color: %1; }"
               "QLabel[historyPart=\"total\"] { font-size: 14px; color: #424242; }"
               "QLabel[historyPart=\"total-bold\"] { font-size: 16px; font-weight: 700; color: #212121; }"
               "QFrame#history-total-rule { color: #BDBDBD; border-top: 1px dashed #9E9E9E; }"
               "QPushButton#history-print-bill { background: %1; color: white; border: none; border-radius: 8px; font-size: 15px;"
               " font-weight: 700; }"
               "QPushButton#history-print-kot { background: #00695C; color: white; border: none; border-radius: 8px; font-size: 15px;"
               " font-weight: 700; }"
               "QPushButton#history-refund { background: #D32F2F; color: white; border: none; border-radius: 8px;"
               " font-size: 15px; font-weight: 700; }")
        .arg(mainHex());
}

QHBoxLayout* totalRow(QVBoxLayout* into, const QString& name, const QString& amount, bool bold = false)
{
    auto* row = new QHBoxLayout;
    const char* kind = bold ? "total-bold" : "total";
    row->addWidget(detailPart(name, kind));
    row->addStretch();
    auto* value = detailPart(amount, kind);
    value->setObjectName(QStringLiteral("total-") + name);
    row->addWidget(value);
    into->addLayout(row);
    return row;
}

// A tab pill; narrower sides on a phone, where the two pills share the top bar with its icons.
QString pill(bool on, bool phone)
{
    const QString padding = phone ? QStringLiteral("0 10px") : QStringLiteral("0 18px");
    return on ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px; font-weight: 700;"
                               " font-size: 15px; padding: %2; }")
                    .arg(mainHex(), padding)
              : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #424242; border-radius: 18px;"
                               " font-weight: 700; font-size: 15px; padding: %1; }")
                    .arg(padding);
}

bool phoneSized(const QWidget* w) { return qMin(w->width(), w->height()) < 600 && w->width() > 0; }

// One column of the order list's line: exactly its share of the line, whatever its content asks,
// so the header's columns and every row's stand at the same places. A text too long is cut.
QVBoxLayout* shareColumn(QHBoxLayout* line, int share)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("history-column"));
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(cell);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    line->addWidget(cell, share);
    return column;
}

// The shares of the list's columns: five on a tablet (a gap before the fourth), three on a phone.
constexpr int kTabletShares[] = {27, 17, 17, 22, 12};
constexpr int kPhoneShares[] = {37, 35, 28};
constexpr int kGapBeforeStatus = 20;
constexpr int kRowSidePx = 12;  // the rows' and the header's inner margin

// The frame of the header and of every order row: the same side margins and one line of columns,
// so the columns of both stand at the same places. Returns the line; `lines` takes further lines.
QHBoxLayout* columnLine(QWidget* on, QVBoxLayout** lines)
{
    auto* frame = new QVBoxLayout(on);
    frame->setContentsMargins(kRowSidePx, 6, kRowSidePx, 6);
    frame->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    frame->addLayout(line);
    *lines = frame;
    return line;
}

// The dark bar over the order rows: each column's bold title over its small sub-title, in the
// shares of the rows' columns. On a phone the rows' three columns carry the titles, and the first
// column's sub-title takes the bar's width on a line of its own, so it reads on one line.
QWidget* orderTableHeaders(bool phone)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("history-list-header"));
    bar->setStyleSheet(QStringLiteral(
        "QFrame#history-list-header { background: #263238; border-top-left-radius: 10px; border-top-right-radius: 10px; }"
        "QLabel { background: transparent; color: white; }"
        "QLabel#history-header-title { font-size: 13px; font-weight: 700; }"
        "QLabel#history-header-sub { font-size: 11px; color: #CFD8DC; }"));
    QVBoxLayout* lines = nullptr;
    QHBoxLayout* line = columnLine(bar, &lines);
    const auto subTitle = [](const QString& sub, Qt::Alignment align) {
        auto* below = new QLabel(sub);
        below->setObjectName(QStringLiteral("history-header-sub"));
        below->setAlignment(align);
        return below;
    };
    const auto stackedHeading = [line, subTitle](const QString& title, const QString& sub, int share, Qt::Alignment align) {
        QVBoxLayout* column = shareColumn(line, share);
        auto* head = new QLabel(title);
        head->setObjectName(QStringLiteral("history-header-title"));
        head->setAlignment(align);
        column->addWidget(head);
        if (!sub.isEmpty())
            column->addWidget(subTitle(sub, align));
        column->addStretch(1);
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignTop;
    const QString firstSub = QStringLiteral("Order Id · POS · Table · Token");
    if (phone) {
        stackedHeading(QStringLiteral("Order Id"), QString(), kPhoneShares[0], left);
        stackedHeading(QStringLiteral("Order Type"), QString(), kPhoneShares[1], left);
        stackedHeading(QStringLiteral("Order Total"), QString(), kPhoneShares[2], left);
        lines->addWidget(subTitle(firstSub, left));
        return bar;
    }
    stackedHeading(QStringLiteral("Order Id"), firstSub, kTabletShares[0], left);
    stackedHeading(QStringLiteral("App"), QStringLiteral("Order Type"), kTabletShares[1], left);
    stackedHeading(QStringLiteral("Order Total"), QString(), kTabletShares[2], left);
    line->addSpacing(kGapBeforeStatus);
    stackedHeading(QStringLiteral("Order Status"), QStringLiteral("Settled At"), kTabletShares[3], left);
    stackedHeading(QStringLiteral("Action"), QString(), kTabletShares[4], Qt::AlignRight | Qt::AlignTop);
    return bar;
}

// The dark bar over the transaction rows: its five titles centred in the rows' columns (5, 5, 2,
// 2 and 2), the information icon's room after them. On a phone the rows' payment line sits under
// their numbers: the bar keeps the titles in one line of the same shares.
QWidget* transactionCartHeader(bool phone)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("history-transaction-header"));
    bar->setStyleSheet(QStringLiteral(
        "QFrame#history-transaction-header { background: #263238; border-top-left-radius: 10px; border-top-right-radius: 10px; }"
        "QLabel { background: transparent; color: white; font-size: 13px; font-weight: 700; }"));
    auto* lines = new QVBoxLayout(bar);
    lines->setContentsMargins(10, 6, 10, 6);
    lines->setSpacing(2);
    const auto title = [](QHBoxLayout* line, const char* text, int share) {
        auto* t = new QLabel(QString::fromUtf8(text));
        t->setObjectName(QStringLiteral("history-header-title"));
        t->setAlignment(Qt::AlignCenter);
        t->setWordWrap(true);
        t->setMinimumWidth(1);
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(t, share);
    };
    auto* numbers = new QHBoxLayout;
    lines->addLayout(numbers);
    title(numbers, "Order Id / Invoice no", 5);
    title(numbers, "POS Order Id", 5);
    // On a phone the payment's titles stand on a line of their own, as the rows' payment does.
    auto* payment = numbers;
    if (phone) {
        payment = new QHBoxLayout;
        lines->addLayout(payment);
    }
    title(payment, "Payment Type", 2);
    title(payment, "Amount", 2);
    payment->addSpacing(16);
    title(payment, "Order Settlement At", phone ? 4 : 2);
    payment->addSpacing(phone ? 32 : 40);
    return bar;
}

}  // namespace

QCoro::Task<QString> reprintHistoryBill(kitchen::PrintQueueManager& queue, OrderDetailModel order, QString orderId,
                                        QString paymentMode, bill::TaxDetails taxes)
{
    kitchen::PrintController tickets(DatabaseHelper::instance(), queue, {});  // a bill only: no kitchen ticket
    // The order as the history shows it (the back office's copy, or this till's rows in its
    // shape), with its own date and figures: never the live bill of a stored order.
    const QString id = orderId.isEmpty() ? order.localOrderId.value_or(QString()) : orderId;
    bill::BillPrintResult result;
    result.status = bill::BillPrintStatus::noOrder;
    if (!id.isEmpty()) {
        auto printing = tickets.printOldLiveBILL(std::move(order), id, paymentMode, std::move(taxes));
        result = co_await std::move(printing);
    }
    switch (result.status) {
    case bill::BillPrintStatus::queued: co_return QStringLiteral("Bill sent to the printer");
    case bill::BillPrintStatus::noPrinter: co_return result.message;
    case bill::BillPrintStatus::notConnected: co_return QStringLiteral("Connect the till to Wi-Fi or Ethernet to print the bill");
    case bill::BillPrintStatus::noOrder: co_return QStringLiteral("No order selected");
    case bill::BillPrintStatus::error: break;
    }
    co_return result.message.isEmpty() ? QStringLiteral("The bill could not be printed") : result.message;
}

HistoryScreen::HistoryScreen(HistoryScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), controller_(services_.data, this)
{
    setObjectName(QStringLiteral("OrderHistory"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(QStringLiteral("#F5F5F5")));
    setPalette(p);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildTopBar(root);

    panes_ = new QWidget;
    listPart_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listPart_);
    listColumn->setContentsMargins(8, 8, 8, 0);
    listColumn->addWidget(buildSearchRow());
    listHeaderSlot_ = new QVBoxLayout;
    listHeaderSlot_->setContentsMargins(0, 4, 0, 0);
    listColumn->addLayout(listHeaderSlot_);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    listBody_ = new QWidget;
    listBody_->setObjectName(QStringLiteral("history-list"));
    listLayout_ = new QVBoxLayout(listBody_);
    listLayout_->setContentsMargins(0, 4, 0, 4);
    listLayout_->setSpacing(6);
    scroll->setWidget(listBody_);
    listBody_->setAutoFillBackground(false);  // the rows stand on the screen's grey
    listColumn->addWidget(scroll, 1);
    listScroll_ = scroll;
    // The header bar stands over the rows' width: beside a shown scroll bar it leaves its room.
    scroll->verticalScrollBar()->installEventFilter(this);
    // Pulled down at its top, the list loads again (each pull, even while a load runs).
    new PullToRefresh(scroll, [self = QPointer<HistoryScreen>(this)] {
        if (self)
            self->handleRefresh();
    });

    detailPane_ = new QWidget;
    detailPane_->setObjectName(QStringLiteral("history-detail"));
    detailPane_->setStyleSheet(detailSheet());
    detailLayout_ = new QVBoxLayout(detailPane_);
    listBody_->installEventFilter(this);
    detailPane_->installEventFilter(this);
    detailLayout_->setContentsMargins(10, 10, 10, 10);
    root->addWidget(panes_, 1);
    // A narrow window never widens for the rows: what does not fit is cut.
    for (QWidget* w : {panes_, listPart_, detailPane_})
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    placePanes();

    // Another search, filter or tab starts again at the first page.
    for (auto* n : {controller_.filter.notifier(), controller_.tabIndex.notifier()})
        connect(n, &ObservableNotifier::changed, this, [this] {
            shownOffline_ = kRowsPerPage;
            shownOnline_ = kRowsPerPage;
        });
    for (auto* n : {controller_.historyOrders.notifier(), controller_.filter.notifier(), controller_.tabIndex.notifier(),
                    controller_.noOrdersFound.notifier(), controller_.showOnlineOrders.notifier()})
        connect(n, &ObservableNotifier::changed, this, [this] { rebuildList(); });
    connect(controller_.selectedOrderId.notifier(), &ObservableNotifier::changed, this, [this] { showSelection(); });
    connect(controller_.selectedTransactionIndex.notifier(), &ObservableNotifier::changed, this, [this] {
        if (controller_.tabIndex.get() == 1)
            rebuildList();
    });
    // The count of the till's own orders, read after their first page: only the title changes.
    connect(controller_.offlineMatching.notifier(), &ObservableNotifier::changed, this, [this] {
        if (offlineHead_.label)
            offlineHead_.label->setText(sectionTitle(offlineHead_.title, true, offlineHead_.listed));
    });
    for (auto* n : {controller_.orderDetail.notifier(), controller_.isDetailLoading.notifier(),
                    controller_.isTransactionLoading.notifier(), controller_.tabIndex.notifier(), controller_.roundOffAmount.notifier(),
                    controller_.accountDiscountAmount.notifier(), controller_.paymentMode.notifier()})
        connect(n, &ObservableNotifier::changed, this, [this] { rebuildDetail(); });
    connect(controller_.isDetailLoading.notifier(), &ObservableNotifier::changed, this, [this] {
        scheduleLaterRows();
        if (!controller_.isDetailLoading.get())
            endFirstFrameHold();  // the detail (or none to show) is built: the first frame shows it
    });
    rebuildList();
    // The detail pane is built when the screen first shows: it opens on its loading text.
}

void HistoryScreen::buildTopBar(QVBoxLayout* root)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("history-top-bar"));
    bar->setStyleSheet(QStringLiteral("#history-top-bar { background: white; border-bottom: 1px solid #E0E0E0; }"
                                      "QToolButton, QPushButton#icon { border: none; font-size: 22px; }"));
    bar->setFixedHeight(60);
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto iconButton = [](const QString& text, const QString& name) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setFixedSize(44, 44);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 22px; color: #212121; background: transparent; }"));
        return b;
    };
    auto* menu = iconButton(QStringLiteral("☰"), QStringLiteral("history-menu"));
    connect(menu, &QPushButton::clicked, this, [this] {
        if (services_.openDrawer)
            services_.openDrawer(this);
    });
    row->addWidget(menu);
    auto* title = label(QStringLiteral("Order History"), QStringLiteral("font-size: 19px; font-weight: 700; color: #212121;"));
    title->setObjectName(QStringLiteral("history-title"));
    row->addWidget(title);
    row->addStretch();
    ordersTab_ = new QPushButton(QStringLiteral("Orders"));
    transactionsTab_ = new QPushButton(QStringLiteral("Transactions"));
    for (int i = 0; i < 2; ++i) {
        QPushButton* b = i == 0 ? ordersTab_ : transactionsTab_;
        b->setMinimumHeight(38);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            auto showing = controller_.showTab(i, this);  // not awaited: a later tap wins
            Q_UNUSED(showing);
        });
    }
    row->addStretch();
    auto* refresh = iconButton(QStringLiteral("⟳"), QStringLiteral("history-refresh"));
    connect(refresh, &QPushButton::clicked, this, [this] {
        if (refreshing_)
            return;
        controller_.noOrdersFound.set(false);
        auto running = reload();  // not awaited: the screen stays live
        Q_UNUSED(running);
    });
    row->addWidget(refresh);
    auto* close = iconButton(QStringLiteral("✕"), QStringLiteral("history-close"));
    connect(close, &QPushButton::clicked, this, [this] {
        Navigator* nav = Navigator::instance();
        if (nav && nav->top() == this)
            nav->pop();
        else
            QWidget::close();
    });
    row->addWidget(close);
    root->addWidget(bar);
}

QWidget* HistoryScreen::buildSearchRow()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("history-search-row"));
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("history-search"));
    search_->setPlaceholderText(QStringLiteral("Search POS Order Id or Order Id"));
    // The search icon in front; the clear button at the end while the box holds text.
    search_->addAction(QIcon(assets::tinted(assets::icon("search"), QSize(20, 20), QColor(0x75, 0x75, 0x75))),
                       QLineEdit::LeadingPosition);
    QAction* clear = search_->addAction(QIcon(assets::tinted(assets::icon("close"), QSize(18, 18), QColor(0x61, 0x61, 0x61))),
                                        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("history-search-clear"));
    clear->setToolTip(QStringLiteral("Clear search"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
    connect(search_, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    search_->setMinimumHeight(44);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #BDBDBD; border-radius: 8px; padding: 0 10px;"
                                          " font-size: 15px; }"));
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        HistoryFilter f = controller_.filter.get();
        f.searchText = text;
        controller_.filter.set(f);
    });
    auto combo = [this](const char* const (*options)[2], int count, const QString& name, bool orderType, const char* iconName) {
        auto* c = new QComboBox;
        c->setObjectName(name);
        c->setMinimumHeight(44);
        c->setIconSize(QSize(18, 18));
        for (int i = 0; i < count; ++i)
            c->addItem(QString::fromLatin1(options[i][1]), QString::fromLatin1(options[i][0]));
        // The filter's icon before its label: grey while it shows everything, in the main colour
        // while it filters.
        const auto paintIcon = [c, iconName] {
            const bool active = !c->currentData().toString().isEmpty();
            const QIcon icon(assets::tinted(assets::icon(iconName), QSize(18, 18),
                                            active ? AppColor::mainColor() : QColor(0x75, 0x75, 0x75)));
            for (int i = 0; i < c->count(); ++i)
                c->setItemIcon(i, icon);
        };
        paintIcon();
        connect(c, &QComboBox::currentIndexChanged, this, [this, c, orderType, paintIcon](int) {
            HistoryFilter f = controller_.filter.get();
            (orderType ? f.orderTypeFilter : f.appTypeFilter) = c->currentData().toString();
            controller_.filter.set(f);
            paintIcon();
            c->setStyleSheet(c->currentData().toString().isEmpty()
                                 ? QStringLiteral("QComboBox { background: white; border: 1px solid #E0E0E0; border-radius: 8px;"
                                                  " padding: 0 8px; font-size: 14px; }")
                                 : QStringLiteral("QComboBox { background: %1; border: 2px solid %2; border-radius: 8px; padding: 0 8px;"
                                                  " font-size: 14px; font-weight: 600; color: %2; }")
                                       .arg(AppColor::mainColor().lighter(185).name(), mainHex()));
        });
        c->setStyleSheet(QStringLiteral("QComboBox { background: white; border: 1px solid #E0E0E0; border-radius: 8px; padding: 0 8px;"
                                        " font-size: 14px; }"));
        return c;
    };
    orderType_ = combo(kOrderTypes, 4, QStringLiteral("history-order-type"), true, "restaurant_menu");
    appType_ = combo(kAppTypes, 5, QStringLiteral("history-app-type"), false, "devices");
    thirdParty_ = new QCheckBox(QStringLiteral("Third Party Order"));
    thirdParty_->setObjectName(QStringLiteral("history-third-party"));
    // A switch before its text, in the main colour when on.
    thirdParty_->setStyleSheet(QStringLiteral("QCheckBox { font-size: 14px; spacing: 8px; }") +
                               Utils::switchIndicatorStyle(40, 22));
    connect(thirdParty_, &QCheckBox::toggled, this, [this](bool on) {
        HistoryFilter f = controller_.filter.get();
        f.thirdPartyOnly = on;
        controller_.filter.set(f);
    });
    return box;
}

void HistoryScreen::placePanes()
{
    delete panes_->layout();
    const bool phone = qMin(width(), height()) < 600 && width() > 0;
    QBoxLayout* layout = phone ? static_cast<QBoxLayout*>(new QVBoxLayout(panes_)) : new QHBoxLayout(panes_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(listPart_, phone ? 55 : 70);
    layout->addWidget(detailPane_, phone ? 45 : 30);
    // On a phone the tabs take the title's place and the filters go below the search box.
    if (auto* title = findChild<QLabel*>(QStringLiteral("history-title")))
        title->setVisible(!phone);
    auto* row = listPart_->findChild<QWidget*>(QStringLiteral("history-search-row"));
    delete row->layout();
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 4);
    if (phone) {
        grid->addWidget(search_, 0, 0, 1, 2);
        grid->addWidget(orderType_, 1, 0);
        grid->addWidget(appType_, 1, 1);
        grid->addWidget(thirdParty_, 2, 0, 1, 2);
    } else {
        grid->addWidget(search_, 0, 0);
        grid->addWidget(orderType_, 0, 1);
        grid->addWidget(appType_, 0, 2);
        grid->addWidget(thirdParty_, 0, 3);
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 2);
        grid->setColumnStretch(2, 2);
    }
}

void HistoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool phone = qMin(width(), height()) < 600;
    if (panes_->property("phone").isValid() && panes_->property("phone").toBool() == phone)
        return;
    panes_->setProperty("phone", phone);
    placePanes();
    rebuildList();  // a phone's rows are laid out in fewer columns
}

void HistoryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (loaded_)
        return;
    loaded_ = true;
    holdingFirstFrame_ = true;
    setUpdatesEnabled(false);
    firstFrameTimer_ = Clock::instance().startTimer(kFirstFrameHoldMs, [self = QPointer<HistoryScreen>(this)] {
        if (self)
            self->endFirstFrameHold();
    });
    if (!controller_.isDetailLoading.set(true))
        rebuildDetail();
    auto reading = loadCountryCodes();  // not awaited: the send-bill panel's codes
    Q_UNUSED(reading);
    auto running = reload();  // not awaited
    Q_UNUSED(running);
}

void HistoryScreen::endFirstFrameHold()
{
    if (!std::exchange(holdingFirstFrame_, false))
        return;
    setUpdatesEnabled(true);
}

HistoryScreen::~HistoryScreen() = default;

void HistoryScreen::handleRefresh()
{
    auto running = reload();  // not awaited: the pull's indicator goes on its own time
    Q_UNUSED(running);
}

QCoro::Task<> HistoryScreen::reload()
{
    QPointer<HistoryScreen> self(this);
    refreshing_ = true;
    emptyTimer_.reset();
    auto loading = controller_.load(this);
    co_await std::move(loading);
    if (!self)
        co_return;
    self->refreshing_ = false;
    self->endFirstFrameHold();  // a load that ended without a detail (nothing to select, an error)
    // A back office that never answered leaves no endless loading animation.
    self->emptyTimer_ = Clock::instance().startTimer(kEmptyAfterMs, [self] {
        if (self && self->controller_.historyOrders.get().empty())  // a listed history stays as it is
            self->controller_.noOrdersFound.set(true);
    });
}

void HistoryScreen::showSelection()
{
    const QString now = controller_.selectedOrderId.get();
    if (now == shownSelection_)
        return;
    if (controller_.tabIndex.get() != 0) {
        rebuildList();
        return;
    }
    // Only the rows of the orders selected before and now change: each is built again in place.
    const QString before = std::exchange(shownSelection_, now);
    for (int i = 0; i < listLayout_->count(); ++i) {
        QWidget* row = listLayout_->itemAt(i)->widget();
        if (!row || row->objectName() != QLatin1String("history-row"))
            continue;
        const QString id = row->property("orderId").toString();
        if (id.isEmpty() || (id != before && id != now))
            continue;
        const bool offline = row->property("historyOffline").toBool();
        const size_t at = static_cast<size_t>(row->property("historyAt").toLongLong());
        const std::vector<Datum>& all = offline ? controller_.offlineOrders.get() : controller_.onlineOrders.get();
        if (at >= all.size() || all[at].orderId.value_or(QString()) != id) {
            rebuildList();
            return;
        }
        QWidget* fresh = orderRow(all[at], offline);
        fresh->setProperty("historyOffline", offline);
        fresh->setProperty("historyAt", static_cast<qlonglong>(at));
        delete listLayout_->replaceWidget(row, fresh);
        row->hide();
        row->deleteLater();
    }
}

void HistoryScreen::scheduleLaterRows()
{
    // The selected order's detail comes first; the rows below the first screenful once the frame
    // that shows it is painted (at the latest a moment later, should no frame be painted).
    if (laterRows_.empty() || controller_.isDetailLoading.get())
        return;
    laterRowsAfterPaint_ = true;
    QTimer::singleShot(kLaterRowsAtLatestMs, this, [this, generation = listGeneration_] {
        if (generation == listGeneration_ && laterRowsAfterPaint_) {
            laterRowsAfterPaint_ = false;
            addLaterRows();
        }
    });
}

bool HistoryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && laterRowsAfterPaint_ && (watched == listBody_ || watched == detailPane_)) {
        laterRowsAfterPaint_ = false;
        // after the frame being painted
        QTimer::singleShot(0, this, [this, generation = listGeneration_] {
            if (generation == listGeneration_)
                addLaterRows();
        });
    }
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && listScroll_ &&
        watched == listScroll_->verticalScrollBar()) {
        const int room = event->type() == QEvent::Show ? listScroll_->verticalScrollBar()->width() : 0;
        listHeaderSlot_->setContentsMargins(0, 4, room, 0);
    }
    return QWidget::eventFilter(watched, event);
}

void HistoryScreen::addLaterRows()
{
    // The last section first, so the places noted for the earlier ones stay where they were.
    std::vector<LaterRows> later = std::move(laterRows_);
    laterRows_.clear();
    for (auto it = later.rbegin(); it != later.rend(); ++it) {
        const std::vector<Datum>& all = it->offline ? controller_.offlineOrders.get() : controller_.onlineOrders.get();
        int place = it->layoutIndex;
        for (int at : it->positions) {
            if (static_cast<size_t>(at) >= all.size())
                break;
            QWidget* row = orderRow(all[static_cast<size_t>(at)], it->offline);
            row->setProperty("historyOffline", it->offline);
            row->setProperty("historyAt", static_cast<qlonglong>(at));
            listLayout_->insertWidget(place++, row);
        }
    }
}

QString HistoryScreen::sectionTitle(const QString& title, bool offline, size_t listed) const
{
    // A full page of the till's own orders shows before its count: the title takes it once read.
    if (offline && controller_.offlineReadForFilter() && !controller_.offlineCounted())
        return title;
    const qint64 count = offline ? std::max<qint64>(controller_.filteredOfflineCount(), static_cast<qint64>(listed))
                                 : static_cast<qint64>(listed);
    return QStringLiteral("%1 (%2)").arg(title).arg(count);
}

void HistoryScreen::rebuildList()
{
    shownSelection_ = controller_.selectedOrderId.get();
    ++listGeneration_;
    laterRows_.clear();
    laterRowsAfterPaint_ = false;
    // Rows that fit the screen are built now; the rest of the page once the detail shows.
    // (a row and its gap are 70 pixels high; the bars above the list about 130)
    const int firstRows = std::clamp((height() - 130) / 70 + 1, 6, static_cast<int>(kRowsPerPage));
    int built = 0;
    // A tab's sheet is set again only when it changes (a new sheet restyles the button).
    for (auto [tab, on] : {std::pair{ordersTab_, controller_.tabIndex.get() == 0}, std::pair{transactionsTab_, controller_.tabIndex.get() == 1}})
        if (const QString sheet = pill(on, phoneSized(this)); tab->styleSheet() != sheet)
            tab->setStyleSheet(sheet);
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();  // gone from the screen at once, deleted when the event loop runs
            w->deleteLater();
        }
        delete item;
    }
    // The Orders tab's header bar, built again when the window turns into a phone's or back.
    const bool ordersTab = controller_.tabIndex.get() == 0;
    if (const bool phone = phoneSized(this); ordersTab && (!listHeader_ || headerForPhone_ != phone)) {
        delete listHeader_;
        listHeader_ = orderTableHeaders(phone);
        headerForPhone_ = phone;
        listHeaderSlot_->addWidget(listHeader_);
    }
    if (listHeader_)
        listHeader_->setVisible(ordersTab);
    // The Transactions tab's header bar likewise.
    if (const bool phone = phoneSized(this); !ordersTab && (!transactionHeader_ || transactionHeaderForPhone_ != phone)) {
        delete transactionHeader_;
        transactionHeader_ = transactionCartHeader(phone);
        transactionHeaderForPhone_ = phone;
        listHeaderSlot_->addWidget(transactionHeader_);
    }
    if (transactionHeader_)
        transactionHeader_->setVisible(!ordersTab);
    // Positions of the matching entries: nothing is copied, and rows are built a page at a time.
    const HistoryFilter& filter = controller_.filter.get();
    const QString tillName = controller_.store().tillName;
    const std::vector<Datum>& offlineAll = controller_.offlineOrders.get();
    const std::vector<Datum>& onlineAll = controller_.onlineOrders.get();
    // The till's own orders held were searched by the database; the back office's page in memory.
    std::vector<int> offline;
    if (controller_.offlineReadForFilter()) {
        offline.resize(offlineAll.size());
        std::iota(offline.begin(), offline.end(), 0);
    } else {
        offline = matchingPositions(offlineAll, filter, tillName);
    }
    const std::vector<int> online = matchingPositions(onlineAll, filter, tillName);
    if (controller_.historyOrders.get().empty() && !controller_.hasActiveFilter()) {
        // The loading animation until the history is known to be empty, 30 % of the height down.
        listLayout_->addSpacing(std::max(40, height() * 30 / 100 - 90));
        if (controller_.noOrdersFound.get()) {
            auto* empty = label(QStringLiteral("No Live order found"), QStringLiteral("font-size: 17px; font-weight: 700; color: #616161;"));
            empty->setObjectName(QStringLiteral("history-empty"));
            empty->setAlignment(Qt::AlignHCenter);
            listLayout_->addWidget(empty);
        } else {
            auto* loading = new BusySpinner(AppColor::mainColor(), 4);
            loading->setObjectName(QStringLiteral("history-loading"));
            loading->setFixedSize(48, 48);
            listLayout_->addWidget(loading, 0, Qt::AlignHCenter);
        }
        listLayout_->addStretch();
        return;
    }
    if (controller_.hasActiveFilter() && offline.empty() && online.empty()) {
        const QString text = controller_.isSearching()
                                 ? QStringLiteral("No orders match \"%1\"").arg(filter.searchText.trimmed())
                                 : QStringLiteral("No orders match the selected filters");
        auto* none = label(text, QStringLiteral("font-size: 17px; font-weight: 700; color: #424242; padding-top: 60px;"));
        none->setObjectName(QStringLiteral("history-no-match"));
        none->setAlignment(Qt::AlignHCenter);
        none->setWordWrap(true);
        listLayout_->addWidget(none);
        listLayout_->addStretch();
        return;
    }
    const bool transactions = controller_.tabIndex.get() == 1;
    auto section = [&](const QString& title, const std::vector<Datum>& all, const std::vector<int>& entries, bool isOffline) {
        if (entries.empty())
            return;
        // A section folds away under its title (both start open).
        bool& folded = folded_[(transactions ? 2 : 0) + (isOffline ? 0 : 1)];
        auto* toggle = new QPushButton;
        toggle->setObjectName(QStringLiteral("history-section-toggle"));
        toggle->setFlat(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
        auto* headRow = new QHBoxLayout(toggle);
        headRow->setContentsMargins(0, 0, 0, 0);
        auto* head = label(sectionTitle(title, isOffline, entries.size()),
                           QStringLiteral("font-size: 16px; font-weight: 700; color: #212121; padding: 6px 2px;"));
        head->setObjectName(QStringLiteral("history-section"));
        headRow->addWidget(head);
        headRow->addStretch();
        auto* arrow = label(folded ? QStringLiteral("▸") : QStringLiteral("▾"), QStringLiteral("font-size: 16px; font-weight: 700; color: #424242; padding: 0 6px;"));
        arrow->setObjectName(QStringLiteral("history-section-arrow"));
        headRow->addWidget(arrow);
        toggle->setMinimumHeight(std::max(40, head->sizeHint().height()));
        connect(toggle, &QPushButton::clicked, this, [this, &folded] {
            folded = !folded;
            rebuildList();
        });
        listLayout_->addWidget(toggle);
        if (isOffline)
            offlineHead_ = {head, title, entries.size()};
        if (folded)
            return;
        // The first page of rows; "Load More" adds the next.
        int& shown = isOffline ? shownOffline_ : shownOnline_;
        const size_t limit = std::min(entries.size(), static_cast<size_t>(shown));
        LaterRows later{0, isOffline, {}};
        for (size_t k = 0; k < limit; ++k) {
            const Datum& d = all[static_cast<size_t>(entries[k])];
            if (!transactions && built >= firstRows) {
                later.positions.push_back(entries[k]);
                continue;
            }
            ++built;
            if (!transactions) {
                QWidget* row = orderRow(d, isOffline);
                row->setProperty("historyOffline", isOffline);
                row->setProperty("historyAt", static_cast<qlonglong>(entries[k]));
                listLayout_->addWidget(row);
                continue;
            }
            bool any = false;
            for (const BillSettlementModel& s : d.settlementList)
                if (!s.settlementType.value_or(QString()).isEmpty()) {
                    listLayout_->addWidget(transactionRow(d, &s, isOffline));
                    any = true;
                }
            if (!any)
                listLayout_->addWidget(transactionRow(d, nullptr, isOffline));
        }
        if (!later.positions.empty()) {
            later.layoutIndex = listLayout_->count();
            laterRows_.push_back(std::move(later));
        }
        logs::PagedListNames names;
        names.more = isOffline ? QStringLiteral("history-more-offline") : QStringLiteral("history-more-online");
        names.footer = QStringLiteral("history-list-end");
        // Beyond the rows held, the database's next page of the till's own orders.
        if (entries.size() > limit || (isOffline && controller_.hasMoreOffline()))
            logs::addPagedListEnd(listLayout_, false, true, QString(), names, this, [this, isOffline, held = entries.size()] {
                int& more = isOffline ? shownOffline_ : shownOnline_;
                more += kRowsPerPage;
                if (isOffline && static_cast<size_t>(more) > held && controller_.hasMoreOffline()) {
                    auto reading = controller_.loadMoreOffline();  // the list is built again when it has read
                    Q_UNUSED(reading);
                    return;
                }
                rebuildList();
            });
    };
    section(transactions ? QStringLiteral("Offline Transactions") : QStringLiteral("Offline Orders"), offlineAll, offline, true);
    if (controller_.showOnlineOrders.get())
        section(transactions ? QStringLiteral("Online Transactions") : QStringLiteral("Online Orders"), onlineAll, online, false);
    listLayout_->addStretch();
    scheduleLaterRows();
}

QWidget* HistoryScreen::orderRow(const Datum& d, bool offline)
{
    const HistoryStore store = controller_.store();
    const QString id = d.orderId.value_or(QString());
    const bool selected = !id.isEmpty() && id == controller_.selectedOrderId.get();
    auto* row = new OrderRowButton(selected);
    row->setObjectName(QStringLiteral("history-row"));
    row->setProperty("orderId", id);
    row->setMinimumHeight(64);
    row->setProperty("historySelected", selected);
    // The columns, and on a phone the time on a line of its own under them (never cut short).
    QVBoxLayout* rowColumn = nullptr;
    QHBoxLayout* line = columnLine(row, &rowColumn);
    const bool phone = phoneSized(this);

    const QString sno = d.sno ? QString::number(*d.sno) : QString();
    QString number;
    QString pos;
    if (offline) {
        number = sno.isEmpty() ? QStringLiteral("N/A") : store.tillName + QLatin1Char('-') + sno;
    } else {
        const QString device = d.posDeviceDetail && d.posDeviceDetail->parentTitle ? *d.posDeviceDetail->parentTitle : store.tillName;
        pos = d.posOrderId.value_or(QString()).isEmpty() ? QStringLiteral("N/A") : device + QLatin1Char('-') + *d.posOrderId;
        number = store.showYearInvoiceNumber ? d.fyInvoiceNumber.value_or(QString()) : id;
        if (!store.showYearInvoiceNumber && number.size() > 13)
            number = number.left(13) + QStringLiteral("...");
    }
    QVBoxLayout* first = shareColumn(line, phone ? kPhoneShares[0] : kTabletShares[0]);
    if (d.schedule.value_or(false)) {
        // A scheduled order: a small outlined "S" after its number.
        auto* numberLine = new QHBoxLayout;
        numberLine->setContentsMargins(0, 0, 0, 0);
        numberLine->setSpacing(4);
        numberLine->addWidget(rowPart(number, "history-row-number", selected));
        numberLine->addWidget(rowPart(QStringLiteral("S"), "history-row-scheduled", selected), 0, Qt::AlignVCenter);
        numberLine->addStretch(1);
        first->addLayout(numberLine);
    } else {
        first->addWidget(rowPart(number, "history-row-number", selected));
    }
    if (!offline)
        first->addWidget(rowPart(pos, "history-row-pos", selected));
    const QString table = tableNumberFor(d, controller_.tableNumbers.get());
    const QString tableOrToken = !table.isEmpty() ? QStringLiteral("Table-") + table : d.tokenNumber.value_or(QString()).trimmed();
    if (!tableOrToken.isEmpty())
        first->addWidget(rowPart(tableOrToken, "history-row-table", selected));
    const auto settledAt = d.orderSettledDateTimestamp ? d.orderSettledDateTimestamp : d.createdAtTimestamp;
    // On a phone the time and the status chip sit under the row's columns, and the app is left out.
    QHBoxLayout* under = nullptr;
    if (phone) {
        under = new QHBoxLayout;
        under->setContentsMargins(0, 0, 0, 0);
        under->addWidget(rowPart(historyTimeText(settledAt), "history-row-when", selected));
        under->addStretch(1);
        rowColumn->addLayout(under);
    }
    QVBoxLayout* second = shareColumn(line, phone ? kPhoneShares[1] : kTabletShares[1]);
    if (!phone)
        second->addWidget(rowPart(d.pointOfSell.value_or(QStringLiteral("PosApp")), "history-row-app", selected));
    second->addWidget(rowPart(orderTypeLabel(d.orderType.value_or(QString())), "history-row-type", selected));
    if (!d.deliveryProvider.value_or(QString()).trimmed().isEmpty())
        second->addWidget(rowPart(d.deliveryProvider->trimmed(), "history-row-chip", selected), 0, Qt::AlignLeft);
    // A row is as tall as its tallest column (three lines with a table or a delivery provider).
    const int lines = std::max(first->count(), second->count()) + (phone ? 1 : 0);
    row->setMinimumHeight(std::max(64, 14 + 19 * lines));

    const QString amount = historyRowAmount(d, offline, store.unitSubdivision);
    QVBoxLayout* third = shareColumn(line, phone ? kPhoneShares[2] : kTabletShares[2]);
    third->addWidget(rowPart(store.currencySymbol + amount, "history-row-total", selected), 0, Qt::AlignLeft | Qt::AlignVCenter);

    const QString status = historyRowStatus(d);
    if (phone) {
        if (!status.isEmpty())
            under->addWidget(rowPart(status, "history-row-chip", selected));
    } else {
        line->addSpacing(kGapBeforeStatus);
        QVBoxLayout* fourth = shareColumn(line, kTabletShares[3]);
        if (!status.isEmpty())
            fourth->addWidget(rowPart(status, "history-row-chip", selected), 0, Qt::AlignLeft);
        fourth->addWidget(rowPart(historyTimeText(settledAt), "history-row-time", selected));
    }
    // The send icon stands in the last column at its right edge (on a phone at the end of the line
    // under the columns); a row without it keeps the column empty.
    QVBoxLayout* fifth = phone ? nullptr : shareColumn(line, kTabletShares[4]);

    if (store.sendBillOnMessage && !offline) {
        auto* send = new GlyphButton(QStringLiteral("✉"));
        send->setObjectName(QStringLiteral("history-send-bill"));
        setLook(send, 20, false, selected ? QColor(Qt::white) : rowInk(), QPalette::ButtonText);
        send->setFixedSize(40, 40);
        connect(send, &QPushButton::clicked, this, [this, d] {
            auto opening = [](QPointer<HistoryScreen> self, Datum entry) -> QCoro::Task<> {
                if (entry.orderId.value_or(QString()) != self->controller_.selectedOrderId.get()) {
                    auto selecting = self->controller_.select(entry, self);
                    co_await std::move(selecting);
                }
                if (self)
                    self->openSendBill(entry.orderId.value_or(QString()));
            };
            auto running = opening(QPointer<HistoryScreen>(this), d);
            Q_UNUSED(running);
        });
        if (fifth)
            fifth->addWidget(send, 0, Qt::AlignRight | Qt::AlignVCenter);
        else
            under->addWidget(send, 0, Qt::AlignRight);
    }
    connect(row, &QPushButton::clicked, this, [this, d] {
        auto selecting = controller_.select(d, this);  // not awaited: a later tap wins
        Q_UNUSED(selecting);
    });
    return tallEnoughForItsLayout(row);
}

QWidget* HistoryScreen::transactionRow(const Datum& d, const BillSettlementModel* settlement, bool offline)
{
    const HistoryStore store = controller_.store();
    const QString id = d.orderId.value_or(QString());
    // A server order's rows are marked by its place in the list, a local order's by its id.
    QString marked = controller_.selectedOrderId.get();
    if (!offline) {
        const int at = controller_.selectedTransactionIndex.get();
        const std::vector<Datum>& all = controller_.historyOrders.get();
        marked = at >= 0 && static_cast<size_t>(at) < all.size() ? all[static_cast<size_t>(at)].orderId.value_or(QString()) : QString();
    }
    const bool selected = !id.isEmpty() && id == marked;
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("history-transaction"));
    row->setProperty("orderId", id);
    row->setMinimumHeight(48);
    row->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }").arg(mainHex())
                                : QStringLiteral("QPushButton { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    const QString color = selected ? QStringLiteral("white") : QStringLiteral("#212121");
    const QString style = QStringLiteral("font-size: 14px; color: %1; background: transparent;").arg(color);
    // One line on a tablet; on a phone the numbers above the payment, so neither is cut short.
    const bool phone = phoneSized(this);
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(10, 4, 10, 4);
    rowColumn->setSpacing(2);
    auto* line = new QHBoxLayout;
    rowColumn->addLayout(line);
    auto* paymentLine = phone ? new QHBoxLayout : line;
    if (phone)
        rowColumn->addLayout(paymentLine);
    const QString number = store.showYearInvoiceNumber ? d.fyInvoiceNumber.value_or(QString()) : id;
    auto* first = label((offline ? QString() : QStringLiteral("✔ ")) + number, style);
    first->setMinimumWidth(1);
    line->addWidget(first, 5);
    const QString device = offline ? store.tillName
                                   : (d.posDeviceDetail && d.posDeviceDetail->parentTitle ? *d.posDeviceDetail->parentTitle : store.tillName);
    const QString serial = offline ? (d.sno ? QString::number(*d.sno) : QString()) : d.posOrderId.value_or(QString());
    line->addWidget(label(device + QLatin1Char('-') + serial, style), 5);
    paymentLine->addWidget(label(settlementTypeLabel(settlement), style), 2);
    double amount = settlement && settlement->amount ? *settlement->amount : d.orderTotal.value_or(0);
    // A local order's own total is in major units.
    if (!(settlement && settlement->amount) && offline && d.localOrderId.value_or(QString()).isEmpty())
        amount *= store.unitSubdivision == 0 ? 1 : store.unitSubdivision;
    auto* value = label(minorAmountText(amount, store.unitSubdivision), style);
    value->setObjectName(QStringLiteral("history-transaction-amount"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paymentLine->addWidget(value, 2);
    paymentLine->addSpacing(16);  // the amount, right-aligned, never runs into the date
    const qint64 at = settlement && settlement->createdAtTimestamp >= 1 ? settlement->createdAtTimestamp : d.createdAtTimestamp.value_or(0);
    auto* time = label(historyTimeText(at), style);
    time->setObjectName(QStringLiteral("history-transaction-time"));
    if (phone)
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paymentLine->addWidget(time, phone ? 4 : 2);
    // The information icon opens the payment's details (the order's status without a payment);
    // it does not select the row.
    auto* info = new QPushButton;
    info->setObjectName(QStringLiteral("history-transaction-info"));
    info->setFixedSize(phone ? 32 : 40, phone ? 32 : 40);
    info->setIconSize(QSize(24, 24));
    info->setIcon(QIcon(assets::tinted(assets::icon("info"), QSize(24, 24), selected ? QColor(Qt::white) : QColor(0x42, 0x42, 0x42))));
    info->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    paymentLine->addWidget(info);
    std::optional<BillSettlementModel> paid;
    if (settlement)
        paid = *settlement;
    connect(info, &QPushButton::clicked, this, [this, paid, status = d.orderStatus.value_or(QStringLiteral("-"))] {
        if (paid)
            transactionInfoDialog(this, *paid);
        else
            transactionCancelInfoDialog(this, status);
    });
    connect(row, &QPushButton::clicked, this, [this, d] {
        auto selecting = controller_.selectTransaction(d, this);  // not awaited: a later tap wins
        Q_UNUSED(selecting);
    });
    return tallEnoughForItsLayout(row);
}

namespace {

// An amount in major units with the store's currency symbol and two decimals.
QString moneyText(const HistoryStore& store, double major)
{
    return store.currencySymbol + money::fixed(major, 2, money::Rounding::decimal);
}

// Empties the detail pane: its widgets leave the screen at once and are deleted when the event
// loop runs.
void clearDetail(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();  // gone from the screen at once, deleted when the event loop runs
            w->deleteLater();
        }
        else if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
}

// The number the detail pane heads with: the till's own for an order the back office has no
// number for, else the year's invoice number when the store shows it, else the order's.
QString detailNumber(const HistoryStore& store, const OrderDetailModel& d)
{
    if (d.orderId && d.orderId->isEmpty())
        return d.posOrderId.value_or(QString());
    if (store.showYearInvoiceNumber)
        return d.fyInvoiceNumber.value_or(QString());
    return d.orderId.value_or(QString());
}

// The order's lines: title, amount, type, variation, options, note and removed ingredients.
QWidget* detailLines(const HistoryStore& store, const OrderDetailModel& d)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("history-lines"));
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(6, 6, 6, 6);
    if (d.foodOrderItems.empty()) {
        linesLayout->addWidget(detailPart(QStringLiteral("No items available"), "no-items"), 0, Qt::AlignCenter);
    }
    for (const auto& item : d.foodOrderItems) {
        const bool deleted = item.orderItemStatus.value_or(QString()) == QLatin1String("Deleted");
        auto* head = new QHBoxLayout;
        const double quantity = numberOf(item.quantity);
        if (quantity > 1)
            head->addWidget(detailPart(QStringLiteral("x%1").arg(static_cast<qint64>(quantity)), "quantity"));
        QString name = item.itemDetail.is_object() ? records::jsonText(item.itemDetail.value("parentTitle", Json())) : QString();
        if (name.isEmpty())
            name = QStringLiteral("Unknown Item");
        auto* title = detailPart(name, deleted ? "item-deleted" : "item");
        title->setWordWrap(true);
        head->addWidget(title, 1);
        head->addWidget(detailPart(store.currencySymbol + minorAmountText(numberOf(item.itemTotalPrice), store.unitSubdivision),
                                   deleted ? "price-deleted" : "price"));
        linesLayout->addLayout(head);
        if (const QString type = item.itemType.value_or(QString()); !type.isEmpty())
            linesLayout->addWidget(detailPart(QStringLiteral("+ ") + type, "item-type"));
        // The chosen size (or other variation); its price is in the line's amount already.
        const auto variation = LineVariation::fromServer(item.itemVariationUuid, item.itemVariationTitle, item.itemVariationRef.json());
        linesLayout->addWidget(new CartVariationLine(variation ? variation->toRow() : RowMap(), 2, 6, 13));
        for (const auto& group : item.itemCustomizations)
            for (const auto& option : group.customizationOptions) {
                auto* opt = new QHBoxLayout;
                opt->addWidget(detailPart(QStringLiteral("• ") + option.title.value_or(QString()), "option"), 1);
                opt->addWidget(detailPart(option.price.is_null() ? store.currencySymbol : moneyText(store, numberOf(option.price)), "option"));
                linesLayout->addLayout(opt);
            }
        if (!item.itemSpecialInstruction.value_or(QString()).trimmed().isEmpty())
            linesLayout->addWidget(detailPart(*item.itemSpecialInstruction, "note"));
        if (!item.removeItemIngredientList.empty()) {
            linesLayout->addWidget(detailPart(QStringLiteral("Remove Ingredients:"), "removed-head"));
            for (const QString& ingredient : item.removeItemIngredientList) {
                QString clean = ingredient;
                clean.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
                if (!clean.trimmed().isEmpty())
                    linesLayout->addWidget(detailPart(QStringLiteral("• ") + clean.trimmed(), "note"));
            }
        }
    }
    linesLayout->addStretch();
    scroll->setWidget(lines);
    return scroll;
}

}  // namespace

void HistoryScreen::rebuildDetail()
{
    // Before the screen first shows, nothing: the first show builds the pane.
    if (!loaded_)
        return;
    // The current tab's loading flag; a detail still loading keeps its loading text as it is.
    const bool busy = controller_.tabIndex.get() == 0 ? controller_.isDetailLoading.get() : controller_.isTransactionLoading.get();
    if (busy && detailLayout_->count() == 1) {
        QWidget* shown = detailLayout_->itemAt(0)->widget();
        if (shown && shown->objectName() == QLatin1String("history-detail-loading"))
            return;
    }
    clearDetail(detailLayout_);
    if (busy) {
        auto* loading = new QWidget;
        loading->setObjectName(QStringLiteral("history-detail-loading"));
        auto* centre = new QVBoxLayout(loading);
        auto* spinner = new BusySpinner(AppColor::mainColor(), 4);
        spinner->setFixedSize(44, 44);
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        detailLayout_->addWidget(loading, 1);
        return;
    }
    const HistoryStore store = controller_.store();
    const OrderDetailModel& d = controller_.orderDetail.get();
    auto* strip = new QLabel(detailNumber(store, d));
    strip->setObjectName(QStringLiteral("history-detail-number"));
    detailLayout_->addWidget(strip);
    detailLayout_->addWidget(detailLines(store, d), 1);
    detailLayout_->addWidget(buildDetailTotals(store, d));
    detailLayout_->addLayout(buildDetailActions());
}

// The bill's totals as the back office stored them, with the till's own account discount,
// round off and payment mode, in the bill's own reading: the items as their lines show them (GST
// included), what was added and taken off, and the total bill they add up to; the GST the total
// holds (the tip's included, as the bill prints it) below the total, said to be included.
QFrame* HistoryScreen::buildDetailTotals(const HistoryStore& store, const OrderDetailModel& d) const
{
    const DetailTotals f = detailTotalsOf(d, store.unitSubdivision, controller_.roundOffAmount.get(),
                                          controller_.accountDiscountAmount.get());
    auto* totals = new QFrame;
    totals->setObjectName(QStringLiteral("history-totals"));
    auto* t = new QVBoxLayout(totals);
    t->setContentsMargins(4, 6, 4, 6);
    t->setSpacing(2);
    totalRow(t, QStringLiteral("Item Total (incl. GST)"), moneyText(store, f.items));
    if (f.surcharge != 0)
        totalRow(t, QStringLiteral("Surcharge"), moneyText(store, f.surcharge));
    if (f.tip > 0)
        totalRow(t, QStringLiteral("Voluntary Tip"), moneyText(store, f.tip));
    if (f.discount > 0)
        totalRow(t, QStringLiteral("Discount"), moneyText(store, f.discount));
    if (f.accountDiscount > 0)
        totalRow(t, QStringLiteral("Account discount"), moneyText(store, f.accountDiscount));
    if (f.roundOff != 0)
        totalRow(t, QStringLiteral("Round Off"), moneyText(store, f.roundOff));
    if (f.cardCharge > 0)
        totalRow(t, QStringLiteral("Card Surcharge"), moneyText(store, f.cardCharge));
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setObjectName(QStringLiteral("history-total-rule"));
    t->addWidget(rule);
    totalRow(t, QStringLiteral("Total Bill"), moneyText(store, f.totalBill), true);
    totalRow(t, QStringLiteral("GST included"), moneyText(store, f.gst));
    totalRow(t, QStringLiteral("Payment Mode"), controller_.paymentMode.get());
    return totals;
}

// "Print Bill", "Print KOT" and, when the order may be refunded here, "Refund".
QHBoxLayout* HistoryScreen::buildDetailActions()
{
    auto* actions = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("Print Bill"));
    print->setObjectName(QStringLiteral("history-print-bill"));
    print->setMinimumHeight(48);
    connect(print, &QPushButton::clicked, this, [this] {
        auto printing = printSelectedBill();  // not awaited
        Q_UNUSED(printing);
    });
    actions->addWidget(print);
    auto* kot = new QPushButton(QStringLiteral("Print KOT"));
    kot->setObjectName(QStringLiteral("history-print-kot"));
    kot->setMinimumHeight(48);
    connect(kot, &QPushButton::clicked, this, [this] {
        auto printing = printSelectedKot();  // not awaited
        Q_UNUSED(printing);
    });
    actions->addWidget(kot);
    if (canShowRefundButton()) {
        auto* refundButton = new QPushButton(QStringLiteral("Refund"));
        refundButton->setObjectName(QStringLiteral("history-refund"));
        refundButton->setMinimumHeight(48);
        connect(refundButton, &QPushButton::clicked, this, [this] { showRefundDialog(); });
        actions->addWidget(refundButton);
    }
    return actions;
}

bool HistoryScreen::canShowRefundButton() const
{
    if (!services_.refunds)
        return false;
    const OrderDetailModel& d = controller_.orderDetail.get();
    RefundOffer offer;
    offer.storeAllowsRefunds = controller_.store().refundAllowed;
    offer.employeeMayRefund = services_.employeeMayRefund && services_.employeeMayRefund();
    offer.onlineOrder = controller_.isOnlineOrder.get();
    offer.createdAt = d.createdAtTimestamp;
    offer.settlements = d.orderBillSettlementList;
    return history::canShowRefundButton(offer, Clock::instance().nowMs());
}

RefundDialog* HistoryScreen::showRefundDialog()
{
    const OrderDetailModel& d = controller_.orderDetail.get();
    const QString orderId = d.orderId.value_or(QString());
    if (orderId.isEmpty()) {
        Utils::showToast(QStringLiteral("No order selected"));
        return nullptr;
    }
    const HistoryStore store = controller_.store();
    const int divisor = store.unitSubdivision == 0 ? 1 : store.unitSubdivision;
    const double total = records::convert::realOrNone(d.orderTotal).value_or(0.0) / static_cast<double>(divisor);
    const std::vector<BillSettlementModel> settlements = parseSettlements(d.orderBillSettlementList);
    if (settlements.empty()) {
        Utils::showToast(QStringLiteral("No transactions found for this order"));
        return nullptr;
    }
    auto* dialog = new RefundDialog(orderId, total, store.currencySymbol, divisor, phoneSized(this));
    dialog->showSettlements(settlements);
    QPointer<RefundDialog> held(dialog);
    connect(dialog, &RefundDialog::refundRequested, this, [this, held](int index, const QString& reason) {
        auto running = runRefund(held, index, reason);  // not awaited: the dialog stays live meanwhile
        Q_UNUSED(running);
    });
    dialog->openOver(this);
    return dialog;
}

QCoro::Task<> HistoryScreen::runRefund(QPointer<RefundDialog> dialog, int paymentIndex, QString reason)
{
    QPointer<HistoryScreen> self(this);
    if (!dialog)
        co_return;
    // What the refund needs is taken now, from the dialog's own order.
    const QString orderId = dialog->orderId();
    refund::RefundRequest request = refundRequestFor(orderId, dialog->choices(), paymentIndex, reason, dialog->divisor());
    refund::RefundService* refunds = services_.refunds;
    // The right and the store's switch are asked again: either may have changed since the bar was built.
    const bool allowed = refunds && controller_.store().refundAllowed && services_.employeeMayRefund && services_.employeeMayRefund();
    if (allowed) {
        auto refunding = refunds->processRefund(this, request);
        co_await std::move(refunding);
    } else {
        Utils::showToast(QStringLiteral("You are not allowed to refund"));
    }
    if (!self)
        co_return;
    // The list afresh (the Transactions tab lists the refund with its order's payments), then the
    // order's detail: the refund shows once the back office lists it.
    auto reloading = controller_.load(this);
    co_await std::move(reloading);
    if (!self)
        co_return;
    std::optional<OrderDetailModel> detail;
    if (controller_.selectedOrderId.get() == orderId) {
        Datum entry;
        entry.orderId = orderId;
        for (const Datum& d : controller_.historyOrders.get())
            if (d.orderId.value_or(QString()) == orderId)
                entry = d;
        auto selecting = controller_.select(entry, this);
        co_await std::move(selecting);
        if (self && controller_.selectedOrderId.get() == orderId)
            detail = controller_.orderDetail.get();
    } else {
        auto asking = controller_.serverDetail(this, orderId);
        detail = co_await std::move(asking);
    }
    if (!self || !dialog)
        co_return;
    dialog->showSettlements(parseSettlements(detail ? detail->orderBillSettlementList : Json::array()));
}

QCoro::Task<> HistoryScreen::printSelectedBill()
{
    // What the print needs is taken now: a selection changed during the print cannot mix orders.
    const OrderDetailModel detail = controller_.orderDetail.get();
    const QString mode = controller_.paymentMode.get();
    const QString orderId = controller_.actionOrderId();
    if (orderId.isEmpty()) {
        Utils::showToast(QStringLiteral("No order selected"));
        co_return;
    }
    if (!services_.printBill)
        co_return;
    // The tax breakdown of the lines the till stores of the order, when those are the lines held.
    bill::TaxDetails taxes;
    const QString localId = detail.localOrderId.value_or(QString());
    const QList<QVariantMap>& held = controller_.cartItems.get();
    QPointer<HistoryScreen> self(this);
    if (!localId.isEmpty() && !held.isEmpty() && held.front().value(QStringLiteral("orderId")).toString() == localId) {
        auto reading = controller_.calculateTaxDetails();
        taxes = co_await std::move(reading);
        if (!self)
            co_return;
    }
    auto printing = services_.printBill(detail, orderId, mode, std::move(taxes));
    const QString said = co_await std::move(printing);
    if (self && !said.isEmpty())
        Utils::showToast(said);
}

QCoro::Task<> HistoryScreen::printSelectedKot()
{
    // The order is fixed now: a selection changed while its lines load cannot mix two orders.
    const OrderDetailModel detail = controller_.orderDetail.get();
    const bool online = controller_.isOnlineOrder.get();
    const QString orderId = controller_.actionOrderId();
    if (orderId.isEmpty()) {
        Utils::showToast(QStringLiteral("No order selected"));
        co_return;
    }
    if (!services_.printQueue) {
        Utils::showToast(QStringLiteral("Printing kitchen tickets is not available on this till yet"));
        co_return;
    }
    kitchen::PrintQueueManager& queue = *services_.printQueue;
    QPointer<HistoryScreen> self(this);
    auto gathering = controller_.reprintLines(this, orderId, online, detail);
    const QList<QVariantMap> lines = co_await std::move(gathering);
    if (!self)
        co_return;
    if (lines.isEmpty()) {
        Utils::showToast(QStringLiteral("No items found for this order"));
        co_return;
    }
    // A server order this till never stored prints its ticket header from the history's copy.
    std::optional<OrderDetailModel> historyOrder;
    if (online)
        historyOrder = detail;
    if (bill::groupByPunchAt(lines).isEmpty()) {
        // No line knows when it went to the kitchen: every line again at once, dated now.
        std::vector<DbRow> rows;
        for (const QVariantMap& line : lines)
            rows.push_back(bill::reprintRowOf(line));
        kitchen::PrintController tickets(DatabaseHelper::instance(), queue, services_.cart);
        auto printing = tickets.rePrintKOT(orderId, records::print::PrintAction::historyKot, std::move(rows), std::nullopt,
                                           historyOrder);
        const kitchen::KitchenTicketOutcome outcome = co_await std::move(printing);
        Q_UNUSED(outcome);  // the ticket builder tells staff of a failure
        co_return;
    }
    auto reprinting = bill::KotReprintDialog::reprint(this, queue, services_.cart, orderId, lines, records::print::PrintAction::historyKot, historyOrder);
    const int queued = co_await std::move(reprinting);
    Q_UNUSED(queued);
}

HistoryScreen::SendBillPrefill HistoryScreen::prefillOf(const OrderDetailModel& detail)
{
    const auto fromDetail = [&detail](const char* key) {
        if (!detail.customerDetail.is_object())
            return QString();
        return records::jsonText(detail.customerDetail.value(key, Json())).trimmed();
    };
    SendBillPrefill p;
    p.email = fromDetail("email");
    QString mobile;
    for (const QString& candidate : {detail.mobileNumber.value_or(QString()), detail.customerMobile.value_or(QString()), fromDetail("mobile")})
        if (!candidate.trimmed().isEmpty()) {
            mobile = candidate.trimmed();
            break;
        }
    mobile.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    p.mobile = mobile.left(15);
    p.byEmail = !p.email.isEmpty() || p.mobile.isEmpty();
    return p;
}

nlohmann::ordered_json HistoryScreen::sendBillBody(bool byEmail, const QString& isdCode, const QString& mobile, const QString& email)
{
    return Json{{"isdCode", byEmail ? std::string() : isdCode.toStdString()},
                {"mobile", byEmail ? std::string() : mobile.trimmed().toStdString()},
                {"email", byEmail ? email.toStdString() : std::string()}};
}

QCoro::Task<QString> HistoryScreen::sendBillInputError(bool byEmail, QString mobile, QString email)
{
    if (byEmail) {
        if (email.isEmpty())
            co_return QStringLiteral("Please enter Email id");
        // The address as typed, and its domain looked up (awaited).
        const bool valid = co_await Utils::isValidEmail1(email);
        if (!valid)
            co_return QStringLiteral("Please enter valid Email id");
        co_return QString();
    }
    co_return mobile.trimmed().isEmpty() ? QStringLiteral("Please enter Mobile no.") : QString();
}

void HistoryScreen::openSendBill(const QString& orderId)
{
    delete sendPanel_;
    const SendBillPrefill prefill = prefillOf(controller_.orderDetail.get());
    sendPanel_ = new QFrame(this);
    sendPanel_->setObjectName(QStringLiteral("send-bill"));
    sendPanel_->setStyleSheet(QStringLiteral("#send-bill { background: white; border: 1px solid #BDBDBD; border-radius: 12px; }"
                                             " QLineEdit { border: 1px solid #BDBDBD; border-radius: 8px; padding: 0 10px; font-size: 15px; }"));
    auto* v = new QVBoxLayout(sendPanel_);
    v->setContentsMargins(18, 14, 18, 18);
    auto* head = new QHBoxLayout;
    head->addStretch();
    head->addWidget(label(QStringLiteral("Send Bill"), QStringLiteral("font-size: 18px; font-weight: 700;")));
    head->addStretch();
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("send-bill-close"));
    close->setFlat(true);
    head->addWidget(close);
    v->addLayout(head);
    v->addWidget(label(QStringLiteral("Send To"), QStringLiteral("font-size: 14px; font-weight: 600;")));
    auto* channels = new QHBoxLayout;
    auto* byEmail = new QPushButton(QStringLiteral("Email"));
    auto* byMobile = new QPushButton(QStringLiteral("Mobile Number"));
    byEmail->setObjectName(QStringLiteral("send-bill-email-channel"));
    byMobile->setObjectName(QStringLiteral("send-bill-mobile-channel"));
    for (auto* b : {byEmail, byMobile}) {
        b->setCheckable(true);
        b->setMinimumHeight(42);
        b->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #424242; border-radius: 8px; font-size: 14px; }"
                                        "QPushButton:checked { background: %1; color: white; border: none; }")
                             .arg(mainHex()));
        channels->addWidget(b);
    }
    byEmail->setAutoExclusive(true);
    byMobile->setAutoExclusive(true);
    v->addLayout(channels);
    auto* fieldLabel = label(QString(), QStringLiteral("font-size: 14px;"));
    v->addWidget(fieldLabel);
    auto* email = new QLineEdit(prefill.email);
    email->setObjectName(QStringLiteral("send-bill-email"));
    email->setPlaceholderText(QStringLiteral("Enter Email id"));
    email->setMinimumHeight(44);
    auto* mobileRow = new QWidget;
    auto* m = new QHBoxLayout(mobileRow);
    m->setContentsMargins(0, 0, 0, 0);
    // The calling codes the till stores; the customer's own when it is one of them, else the one
    // chosen last (the first of the list when that is not in it).
    if (controller_.orderDetail.get().customerDetail.is_object()) {
        QString code = records::jsonText(controller_.orderDetail.get().customerDetail.value("isdCode", Json())).trimmed();
        if (!code.isEmpty() && !code.startsWith(QLatin1Char('+')))
            code.prepend(QLatin1Char('+'));
        if (isdCodes_.contains(code))
            selectedCountryCode_ = code;
    }
    if (!isdCodes_.isEmpty() && !isdCodes_.contains(selectedCountryCode_))
        selectedCountryCode_ = isdCodes_.front();
    auto* isd = new QComboBox;
    isd->setObjectName(QStringLiteral("send-bill-isd"));
    isd->addItems(isdCodes_);
    isd->setMinimumHeight(44);
    isd->setCurrentIndex(static_cast<int>(isdCodes_.indexOf(selectedCountryCode_)));
    connect(isd, &QComboBox::currentTextChanged, sendPanel_, [this](const QString& code) {
        if (!code.isEmpty())
            selectedCountryCode_ = code;
    });
    auto* mobile = new QLineEdit(prefill.mobile);
    mobile->setObjectName(QStringLiteral("send-bill-mobile"));
    mobile->setPlaceholderText(QStringLiteral("Enter Mobile No"));
    mobile->setMaxLength(15);
    mobile->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,15}")), mobile));
    mobile->setMinimumHeight(44);
    m->addWidget(isd);
    m->addWidget(mobile, 1);
    v->addWidget(email);
    v->addWidget(mobileRow);
    auto* ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("send-bill-ok"));
    ok->setMinimumHeight(46);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; font-size: 16px;"
                                     " font-weight: 700; }")
                          .arg(mainHex()));
    v->addWidget(ok);
    const auto showChannel = [=](bool mail) {
        byEmail->setChecked(mail);
        byMobile->setChecked(!mail);
        fieldLabel->setText(mail ? QStringLiteral("Email") : QStringLiteral("Mobile No:"));
        email->setVisible(mail);
        mobileRow->setVisible(!mail);
    };
    showChannel(prefill.byEmail);
    connect(byEmail, &QPushButton::clicked, sendPanel_, [=] { showChannel(true); });
    connect(byMobile, &QPushButton::clicked, sendPanel_, [=] { showChannel(false); });
    QPointer<QFrame> panel(sendPanel_);
    connect(close, &QPushButton::clicked, sendPanel_, [panel] {
        if (panel)
            panel->deleteLater();
    });
    connect(ok, &QPushButton::clicked, sendPanel_, [this, byEmail, email, mobile, orderId] {
        const bool mail = byEmail->isChecked();
        auto checking = checkAndSendBill(orderId, mail, selectedCountryCode_, mobile->text(), email->text());
        Q_UNUSED(checking);
    });
    const int w = qMin(width() - 24, qMax(360, width() / 2));
    sendPanel_->setFixedWidth(w);
    sendPanel_->adjustSize();
    sendPanel_->move((width() - w) / 2, qMax(12, (height() - sendPanel_->height()) / 3));
    sendPanel_->show();
    sendPanel_->raise();
}

QCoro::Task<> HistoryScreen::loadCountryCodes()
{
    QPointer<HistoryScreen> self(this);
    auto reading = CustomerRepository::getIsdList();
    const DbResult<QStringList> codes = co_await std::move(reading);
    if (!self || !codes || codes->isEmpty())
        co_return;
    self->isdCodes_ = *codes;
    self->selectedCountryCode_ = codes->front();
}

QCoro::Task<> HistoryScreen::checkAndSendBill(QString orderId, bool byEmail, QString isdCode, QString mobile, QString email)
{
    QPointer<HistoryScreen> self(this);
    QPointer<QFrame> panel(sendPanel_);
    auto* ok = panel ? panel->findChild<QPushButton*>(QStringLiteral("send-bill-ok")) : nullptr;
    if (ok)
        ok->setEnabled(false);  // one check at a time: the e-mail's domain is looked up
    auto checking = sendBillInputError(byEmail, mobile, email);
    const QString error = co_await std::move(checking);
    if (!self || !panel)
        co_return;
    if (ok)
        ok->setEnabled(true);
    if (!error.isEmpty()) {
        Utils::showToast(error);
        co_return;
    }
    auto sending = sendBillNow(orderId, sendBillBody(byEmail, isdCode, mobile, email));
    co_await std::move(sending);
}

QCoro::Task<> HistoryScreen::sendBillNow(QString orderId, nlohmann::ordered_json body)
{
    QPointer<HistoryScreen> self(this);
    QPointer<QFrame> panel(sendPanel_);
    if (!panel)
        co_return;
    auto* ok = panel->findChild<QPushButton*>(QStringLiteral("send-bill-ok"));
    if (ok)
        ok->setEnabled(false);
    // The progress indicator covers the dialog while the back office answers, so "Ok" is
    // pressed once; it closes first, whatever the answer.
    QPointer<DialogRoute> progress = Utils::showLoaderDialog(this);
    auto sending = controller_.sendBillApi(this, orderId, body);
    const ApiResponse answer = co_await std::move(sending);
    if (progress)
        progress->dismiss();
    if (!self)
        co_return;
    if (answer.isOffline || answer.statusCode == -2) {
        Utils::showToast(QStringLiteral("Offline - the bill was not sent"));
    } else if (!answer.message.isEmpty()) {
        Utils::showToast(answer.message);
    } else if (answer.statusCode != 200) {
        Utils::showToast(QStringLiteral("The bill could not be sent"));
    }
    if (!panel)
        co_return;
    if (answer.statusCode == 200 && answer.status)
        panel->deleteLater();
    else if (ok)
        ok->setEnabled(true);
}

const std::vector<HistoryTextFace>& historyTextFaces()
{
    static const std::vector<HistoryTextFace> faces = {
        {0, 400},  {0, 700},  {11, 400}, {12, 400}, {13, 400}, {13, 700}, {14, 400}, {14, 600},
        {14, 700}, {15, 400}, {15, 700}, {16, 400}, {16, 700}, {19, 700}, {20, 400}, {22, 400},
    };
    return faces;
}

namespace {

// The faces set so far, held: the font cache keeps an engine and its glyphs while a font holds it.
struct TextsAhead {
    bool started = false;
    std::vector<QFont> held;
};

TextsAhead& textsAhead()
{
    static TextsAhead texts;
    return texts;
}

// Sets the next face's characters, then gives the event loop back before the one after: a face
// is a few milliseconds of work, so a tap in between waits for one face at most.
void drawNextHistoryFace()
{
    TextsAhead& texts = textsAhead();
    const std::vector<HistoryTextFace>& faces = historyTextFaces();
    if (texts.held.size() >= faces.size())
        return;
    const HistoryTextFace& face = faces[texts.held.size()];
    QFont font;
    if (face.pixels > 0)
        font.setPixelSize(face.pixels);
    font.setWeight(QFont::Weight(face.weight));
    // What the history's texts are written in: numbers, names, amounts and dates, and its signs.
    static const QString characters = [] {
        QString all;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            all += QChar(c);
        return all + QStringLiteral("·…—•✔✕✉☰⟳▸▾");
    }();
    const QFontMetrics metrics(font);
    QImage unseen(metrics.horizontalAdvance(characters) + 2, metrics.height(), QImage::Format_ARGB32_Premultiplied);
    unseen.fill(Qt::white);
    QPainter painter(&unseen);
    painter.setFont(font);
    // Where glyphs are placed to a fraction of a pixel, the toolkit keeps a glyph for each quarter
    // pixel it starts at: the line is set four times, a quarter pixel further each time, so each
    // glyph is kept at every place a text can put it.
    for (int quarter = 0; quarter < 4; ++quarter)
        painter.drawText(QPointF(quarter / 4.0, metrics.ascent()), characters);
    painter.end();
    texts.held.push_back(font);
    if (texts.held.size() < faces.size())
        QTimer::singleShot(0, qApp, &drawNextHistoryFace);
}

}  // namespace

void drawHistoryTextsAhead()
{
    TextsAhead& texts = textsAhead();
    if (texts.started)
        return;
    texts.started = true;
    QTimer::singleShot(0, qApp, &drawNextHistoryFace);
}

bool historyTextsDrawn()
{
    return textsAhead().held.size() >= historyTextFaces().size();
}

}  // namespace tabrune::history
