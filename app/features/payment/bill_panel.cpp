/*
 * Shows an order's bill and runs the View Bill and KOT buttons. loadBillView gathers lines and
 * totals, billFooterOf turns them into the footer's amounts, and OrderBillPanel draws the finished
 * BillView. BillActions either hands over to the reprint dialog or, after a short wait, reloads
 * the lines, deals with the kitchen displays and then queues the tickets. These coroutines can
 * outlast the widget that started them, so they hold the print controller by shared pointer and
 * test a QPointer after an await before they touch the widget again.
 */
#include "features/payment/bill_panel.h"

#include "core/errors/app_errors.h"
#include "shared/order_json/cart_line.h"
#include "core/database/db_value.h"
#include "core/json/bounded_json.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/money/order_totals.h"
#include "domain/entities/record/json_field_text.h"
#include "features/bill/kot_reprint_dialog.h"
#include "features/bill/print_controller.h"
#include "features/cart/cart_variation_line.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/kitchen_send_rules.h"
#include "features/payment/payment_controller.h"
#include "features/payment/split_panels.h"
#include "features/settlement/notice.h"
#include "shared/pricing/net_gst.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tabrune::payment {

namespace {

QString billFixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }
QString billMoney(const BillView& view, double v) { return view.currencySymbol + billFixed2(v); }
// Rounds to cents with halves away from zero: 0.125 becomes 12.5, then 13, then 0.13.
double billCents(double v) { return std::round(v * 100.0) / 100.0; }

// Text that is no whole number, such as "1.5", and a missing quantity count as 1; " 3 " is trimmed
// to 3, and "0" stays 0.
int billQuantity(const QVariantMap& line)
{
    bool ok = false;
    const int q = line.value(QStringLiteral("quantity")).toString().trimmed().toInt(&ok);
    return ok ? q : 1;
}

// The label has no parent until a layout takes it. Each style declaration ends with a semicolon,
// so a caller can append more to the sheet.
QLabel* billText(const QString& t, int size, const QString& color, bool bold = false)
{
    auto* l = new QLabel(t);
    l->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; %3 background: transparent;")
                         .arg(size)
                         .arg(color, bold ? QStringLiteral("font-weight: bold;") : QString()));
    return l;
}

QPushButton* billPill(const QString& label, const QString& name, const QColor& fill)
{
    auto* b = new QPushButton(label);
    b->setObjectName(name);
    b->setMinimumHeight(52);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; font-weight: bold; "
                                    "border-radius: 26px; padding: 0 18px; } QPushButton:pressed { background: #424242; }")
                         .arg(fill.name()));
    return b;
}

}  // namespace

// The total is tax + surcharge + tip + item total - discount. With an item total of 15.50, tax
// 1.50, surcharge 0.25, tip 2.00 and discount 1.00 it comes to 18.25.
BillFooter billFooterOf(const RowMaps& lines, double taxTotal, double surchargeTotal, double discount, double tip,
                        double accountDiscount)
{
    BillFooter f;
    // Adds up itemTotalPrice for the GST calculation alone; the item total is built from
    // cartline::lineAmount instead.
    double liveWithTax = 0.0;
    // The item total as the printed bill adds it: each live line in whole cents.
    std::vector<money::LineAmounts> amounts;
    for (const QVariantMap& line : lines) {
        // Voided lines stay out of both sums, though the panel still lists them.
        if (order_json::isVoidedLine(line))
            continue;
        amounts.push_back(money::LineAmounts{cartline::lineAmount(line), 0.0, 0.0, false});
        liveWithTax += lenientNumber(line.value(QStringLiteral("itemTotalPrice")));
    }
    f.itemTotal = money::orderTotalsOf(amounts).itemTotal();
    f.surcharge = billCents(surchargeTotal);
    // Tested on the printed form, so a surcharge of 0.004, which would print as 0.00, gets no row.
    f.showSurcharge = billFixed2(surchargeTotal) != QLatin1String("0.00");
    f.discount = discount;
    f.tip = tip;
    // This figure is for its own row: the total below adds taxTotal, not the GST, and
    // accountDiscount has an effect nowhere but here.
    f.gst = NetGst::compute(accountDiscount, liveWithTax, discount, f.itemTotal, surchargeTotal, taxTotal);
    // Tax and surcharge are rounded one by one before they are added, so the total agrees with the
    // rounded parts: 1.504 and 0.254 add 1.50 + 0.25 = 1.75, where rounding their sum would give
    // 1.76.
    f.total = money::rounded(billCents(taxTotal) + f.surcharge + tip + f.itemTotal - discount, 2, money::Rounding::decimal);
    return f;
}

// Accepts three shapes: a real list, bracketed text without quotes such as [Onion, Egg], and JSON
// text such as ["Onion","Egg"]. Both texts give Onion and Egg. A null or invalid value gives an
// empty list.
QStringList buildRemoveItemIngredientList(const QVariant& value)
{
    QStringList out;
    if (value.isNull() || !value.isValid())
        return out;
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant& v : value.toList())
            out << v.toString();
        return out;
    }
    const QString t = value.toString().trimmed();
    // The absence of a double quote tells the plain form from JSON. The text [] also ends here,
    // with no pieces, and never reaches the JSON reader.
    if (t.startsWith(QLatin1Char('[')) && !t.contains(QLatin1Char('"'))) {
        QString inner = t;
        inner.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        // Each comma separates, so a name in the unquoted form cannot hold one; blank pieces are
        // dropped.
        for (const QString& piece : inner.split(QLatin1Char(',')))
            if (!piece.trimmed().isEmpty())
                out << piece.trimmed();
        return out;
    }
    const JsonReadResult read = readBoundedJson(t.toUtf8());
    if (!read.ok()) {
        // Text that cannot be read costs only the ingredient names: it is reported, cut to 80
        // characters, and the bill is still drawn.
        AppErrors::report(QStringLiteral("removed ingredients are not a list: ") + t.left(80), {},
                          QStringLiteral("PaymentScreen.decodeRemoveItemIngredientList"), ErrorSeverity::recoverable);
        return out;
    }
    // JSON that reads well but is no array gives an empty list without a report.
    if (read.value().is_array())
        for (const auto& element : read.value())
            out << records::jsonFieldText(element);
    return out;
}

// Reads the view while it is being built and keeps no link to it, so changed lines or amounts need
// a new panel. `phone` affects only the footer's minimum width.
OrderBillPanel::OrderBillPanel(const BillView& view, bool phone, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("orderBillPanel"));
    setStyleSheet(QStringLiteral("#orderBillPanel { background: #F5F5F5; border-radius: 6px; }"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);
    v->setSpacing(0);
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("billHeader"));
    header->setStyleSheet(QStringLiteral("#billHeader { background: #263238; border-top-left-radius: 6px; border-top-right-radius: 6px; }"));
    header->setFixedHeight(44);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(12, 0, 12, 0);
    // loadBillView leaves the serial empty when neither the payment screen nor the cart holds a
    // number for this order; the header then shows 0.
    QLabel* serial = billText(view.serialNumber.isEmpty() ? QStringLiteral("0") : view.serialNumber, 16, QStringLiteral("white"), true);
    serial->setObjectName(QStringLiteral("billSerial"));
    h->addWidget(serial);
    h->addStretch(1);
    v->addWidget(header);

    auto* body = new QWidget;
    auto* bv = new QVBoxLayout(body);
    bv->setContentsMargins(12, 8, 12, 8);
    bv->setSpacing(6);
    if (view.lines.isEmpty()) {
        QLabel* empty = billText(QStringLiteral("Your cart is empty"), 16, QStringLiteral("#9E9E9E"));
        empty->setObjectName(QStringLiteral("billEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        bv->addWidget(empty);
    }
    for (const QVariantMap& line : view.lines) {
        // A voided line keeps its place and its amount, greyed and with the title struck through,
        // while billFooterOf leaves it out of the sums.
        const bool voided = order_json::isVoidedLine(line);
        const QString color = voided ? QStringLiteral("rgba(117,117,117,128)") : QStringLiteral("#424242");
        const int quantity = billQuantity(line);
        auto* top = new QHBoxLayout;
        if (quantity > 1)
            top->addWidget(billText(QStringLiteral("x%1").arg(quantity), 14, color));
        QString title = line.value(QStringLiteral("itemTitle")).isNull() ? QStringLiteral("Unknown Item")
                                                                          : line.value(QStringLiteral("itemTitle")).toString();
        if (title.size() >= 24)
            title = title.left(24) + QStringLiteral("...");
        QLabel* titleLabel = billText(title, 16, color, true);
        titleLabel->setWordWrap(true);
        titleLabel->setObjectName(QStringLiteral("billLineTitle"));
        // Appended to the sheet billText made, because setStyleSheet replaces the whole text and
        // would otherwise lose size and colour.
        if (voided)
            titleLabel->setStyleSheet(titleLabel->styleSheet() + QStringLiteral("text-decoration: line-through;"));
        top->addWidget(titleLabel, 1);
        // This is itemTotalPrice, whereas Item Total in the footer adds cartline::lineAmount, so
        // do not expect the rows to add up to it.
        QLabel* amount = billText(billMoney(view, lenientNumber(line.value(QStringLiteral("itemTotalPrice")))), 17, color, true);
        amount->setObjectName(QStringLiteral("billLineAmount"));
        top->addWidget(amount);
        bv->addLayout(top);
        const QString serve = line.value(QStringLiteral("itemServeType")).toString();
        if (!serve.isEmpty())
            bv->addWidget(billText(QStringLiteral("+ ") + serve, 14, QStringLiteral("#757575")));
        // QVariant turns a bool into the text true or false, so a bool and a stored text compare
        // alike here.
        if (line.value(QStringLiteral("pack")).toString() != QLatin1String("false"))
            bv->addWidget(billText(QStringLiteral("+ Pack Item"), 14, QStringLiteral("#757575")));
        // The chosen size (or other variation), as the cart shows it.
        bv->addWidget(new CartVariationLine(line, 4));
        for (const QVariant& c : line.value(QStringLiteral("customizations")).toList()) {
            const QVariantMap m = c.toMap();
            auto* row = new QHBoxLayout;
            row->addWidget(billText(QStringLiteral("○ ") + m.value(QStringLiteral("title")).toString(), 14, QStringLiteral("#757575")), 1);
            // The price is per unit and is multiplied by the line's quantity below: 1.50 on a line
            // of 3 shows 4.50. A customization without a price shows zero.
            const double price = m.contains(QStringLiteral("price")) ? lenientNumber(m.value(QStringLiteral("price"))) : 0.0;
            row->addWidget(billText(billMoney(view, price * quantity), 14, QStringLiteral("#757575")));
            bv->addLayout(row);
        }
        const QString instruction = line.value(QStringLiteral("itemSpecialInstruction")).toString();
        if (!instruction.isEmpty())
            bv->addWidget(billText(instruction, 14, QStringLiteral("#757575"), true));
        const QVariant removed = line.value(QStringLiteral("removeItemIngredientList"));
        // Keeps the heading away for a missing value, for the text [] and for blank text, so blank
        // text is not handed to the JSON reader from here.
        if (removed.isValid() && !removed.isNull() && removed.toString() != QLatin1String("[]") &&
            !(removed.typeId() == QMetaType::QString && removed.toString().trimmed().isEmpty())) {
            QLabel* heading = billText(QStringLiteral("Remove Ingredients:"), 16, AppColor::mainColor().name(), true);
            heading->setContentsMargins(8, 0, 0, 0);
            bv->addWidget(heading);
            for (const QString& ingredient : buildRemoveItemIngredientList(removed)) {
                QLabel* row = billText(QStringLiteral("○ ") + ingredient, 14, QStringLiteral("#757575"));
                row->setContentsMargins(12, 0, 0, 0);
                bv->addWidget(row);
            }
        }
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        rule->setStyleSheet(QStringLiteral("color: rgba(158,158,158,102);"));
        bv->addWidget(rule);
    }
    // An order without lines gets no footer at all, even when a discount or tip is set on the
    // payment screen.
    if (!view.lines.isEmpty()) {
        auto* footer = new QWidget;
        footer->setObjectName(QStringLiteral("billFooter"));
        footer->setStyleSheet(QStringLiteral("#billFooter { background: white; border-radius: 10px; }"));
        if (!phone)
            footer->setMinimumWidth(280);
        auto* fv = new QVBoxLayout(footer);
        fv->setContentsMargins(12, 8, 12, 8);
        fv->setSpacing(2);
        const BillFooter& f = view.footer;
        fv->addWidget(buildRow(QStringLiteral("Item Total"), billMoney(view, f.itemTotal), false));
        if (f.showSurcharge)
            fv->addWidget(buildRow(QStringLiteral("Surcharge"), billMoney(view, f.surcharge), false));
        // Discount and tip have a row only above zero; the GST row and the total are shown in any
        // case.
        if (f.discount > 0)
            fv->addWidget(buildRow(QStringLiteral("Discount"), billMoney(view, f.discount), false));
        fv->addWidget(buildRowWithInfo(billMoney(view, f.gst), false));
        if (f.tip > 0)
            fv->addWidget(buildRow(QStringLiteral("Voluntary Tip"), billMoney(view, f.tip), false));
        fv->addWidget(dottedRule());
        fv->addWidget(buildRow(QStringLiteral("Total Bill"), billMoney(view, f.total), false));
        bv->addWidget(footer);
    }
    // Takes up the spare height, so a short bill stays at the top.
    bv->addStretch(1);
    v->addWidget(body, 1);
}

// The controller is held by reference across the awaits and must outlive the task; the order id is
// copied into the coroutine's frame.
QCoro::Task<BillView> loadBillView(PaymentController& pc, QString orderId)
{
    PaymentController& c = pc;
    BillView view;
    view.currencySymbol = c.currencySymbol();
    MenuListController* menu = c.cart();
    // Without a cart there is nothing to read lines from: the view carries just the serial, and
    // the panel shows its empty text.
    if (!menu) {
        view.serialNumber = c.displaySerialNumber.get();
        co_return view;
    }
    // The serial the payment screen's header shows for its order (as the bill prints it); the
    // cart's own serial for another order.
    if (c.orderId.get() == orderId && !c.displaySerialNumber.get().isEmpty())
        view.serialNumber = c.displaySerialNumber.get();
    else if (menu->orderId.get() == orderId && menu->orderSno.get() > 0)
        view.serialNumber = QString::number(menu->orderSno.get());
    auto loaded = co_await menu->fetchCartDataFor(orderId);
    double tax = 0.0;
    double surcharge = 0.0;
    // When the read fails the lines stay empty and the totals zero, so the dialog looks the same
    // as for an empty order.
    if (loaded) {
        view.lines = loaded->lines;
        tax = loaded->taxTotal;
        surcharge = loaded->surchargeTotal;
    }
    const settlement::PaymentSummary summary = c.paymentSummary.get();
    // The summary held by the controller may be that of another order; its account discount then
    // counts as 0.
    const double accountDiscount = summary.belongsTo(orderId) ? summary.accountDiscount : 0.0;
    view.footer = billFooterOf(view.lines, tax, surcharge, c.couponDiscountAmount.get(), c.tipAmount.get(), accountDiscount);
    co_return view;
}

// The bill of the order shown, printed from the dialog's "Print BOT"; the print outlives the
// dialog and the screen, and holds their print controller while it runs.
QCoro::Task<> printViewedBill(std::shared_ptr<kitchen::PrintController> prints, QString orderId)
{
    auto printing = prints->printBILL(QString(), records::print::PrintAction::settlementViewBill, orderId);
    (void)(co_await std::move(printing));
}

QCoro::Task<> showBillInfoDialog(QWidget* context, PaymentController& pc, QString orderId,
                                 std::shared_ptr<kitchen::PrintController> prints)
{
    // The widget can be destroyed while the bill loads, so it is followed by a QPointer taken
    // before the await; once it is gone, no dialog opens.
    QPointer<QWidget> where(context);
    const BillView view = co_await loadBillView(pc, orderId);
    if (where)
        openOrderBillDialog(where, view, orderId, prints);
}

DialogRoute* openOrderBillDialog(QWidget* where, const BillView& view, const QString& orderId,
                                 std::shared_ptr<kitchen::PrintController> prints)
{
    const QSize screen = Dimen::screenOf(where);
    const bool phone = screen.width() < 700;
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new OrderBillPanel(view, phone));
    // Grows with the number of lines up to three fifths of the screen, beyond which the area
    // scrolls. On a screen 1000 high, two lines ask for 140 + 180 + 220 = 540, and three would ask
    // for 630 but get 600.
    scroll->setMinimumHeight(std::min(screen.height() * 3 / 5, 140 + 90 * static_cast<int>(view.lines.size()) + 220));
    AppDialogOptions options;
    // Maximum and minimum are the same expression, which fixes the width; change both together. A
    // screen 600 wide gives 576, one of 1000 gives the floor of 420, and one of 1400 gives 490.
    options.maxWidth = phone ? screen.width() - 24 : std::max(420, screen.width() * 35 / 100);
    options.minWidth = phone ? screen.width() - 24 : std::max(420, screen.width() * 35 / 100);
    options.bodyPadding = QMargins(12, 12, 12, 12);
    options.actions << AppDialogAction{QStringLiteral("Ok"), [](DialogRoute& d) { d.closeWith(true); }, std::nullopt};
    // Without a print controller the dialog offers Ok alone.
    if (prints) {
        options.actions << AppDialogAction{QStringLiteral("Print BOT"),
                                           [orderId, prints](DialogRoute& d) {
                                               // The live bill, with the screen's print key; not awaited.
                                               auto print = printViewedBill(prints, orderId);
                                               (void)print;
                                               // Closing does not wait for the print: the running
                                               // coroutine has its own copies of the order id and
                                               // the shared pointer, so it does not depend on this
                                               // lambda.
                                               d.closeWith(true);
                                           },
                                           std::nullopt};
    }
    return AppDialog::open(scroll, where, QStringLiteral("Order Bill"), options);
}

// ---- the action row's buttons -----------------------------------------------------------------

BillActions::BillActions(PaymentController& controller, QString orderId, QWidget* context,
                         std::shared_ptr<kitchen::PrintController> prints)
    : QObject(context), pc_(controller), orderId_(std::move(orderId)), context_(context), prints_(std::move(prints))
{
    // The buttons get no parent here and belong to whichever layout takes them, whereas this
    // object is a child of the context widget.
    viewBill_ = billPill(QStringLiteral("View Bill"), QStringLiteral("viewBill"), QColor(0x37, 0x47, 0x4F));
    kot_ = billPill(QStringLiteral("Print KOT"), QStringLiteral("printKot"), QColor(0x00, 0x69, 0x5C));
    QObject::connect(viewBill_, &QPushButton::clicked, this, [this] {
        // The task is dropped and the coroutine runs on by itself, with copies of the id and the
        // print controller but a plain reference to pc_.
        auto shown = showBillInfoDialog(context_, pc_, orderId_, prints_);
        (void)shown;
    });
    QObject::connect(kot_, &QPushButton::clicked, this, [this] { kotTap(); });
    // Each change of the payment lines works out the label again, which is how a finished print
    // turns the button into a reprint. The direct call after it sets the first label.
    pc_.paymentCartList.listen(this, [this](const RowMaps&) { refresh(); });
    refresh();
}

void BillActions::refresh()
{
    // The order's lines as the screen holds them: every one already punched makes it a reprint.
    pc_.getReprintKotStatus(pc_.paymentCartList.get());
    // Read after the call above, whose result shows up in isReprintKot; the copy in reprint_ is
    // what kotTap goes by.
    reprint_ = pc_.isReprintKot.get();
    kot_->setText(reprint_ ? QStringLiteral("RePrint KOT") : QStringLiteral("Print KOT"));
    // Follows ready_ rather than plain true, since handleTap reloads the lines while it runs and
    // the listener calls this in the middle of it.
    kot_->setEnabled(ready_);
}

// Chooses between a refusal, a reprint and a new ticket. A restaurant whose kot setting is unset
// is treated like one with it off.
void BillActions::kotTap()
{
    const MenuListController* cart = pc_.cart();
    if (!cart || !cart->restaurantDetail.get().kot.value_or(false)) {
        pc_.notice.show(QStringLiteral("Please contact admin"));
        return;
    }
    if (reprint_) {
        if (!pc_.printQueue) {
            pc_.notice.show(QStringLiteral("Printing kitchen tickets is not available on this till yet"));
            return;
        }
        // The cart is passed as a function and so looked up when it is needed. The lambda captures
        // the controller's address, not this object.
        auto reprint = bill::KotReprintDialog::reprint(context_, *pc_.printQueue, [pc = &pc_] { return pc->cart(); }, orderId_,
                                                       pc_.paymentCartList.get());
        (void)reprint;
        return;
    }
    QPointer<BillActions> self(this);
    // The pointer is a parameter and not a capture: captures live in the lambda object, which is
    // gone when kotTap returns, while parameters are copied into the coroutine's frame and survive
    // the delay.
    auto later = [](QPointer<BillActions> actions) -> QCoro::Task<> {
        co_await Clock::instance().delay(2000);
        // The screen may have closed during the two seconds; nothing is printed then.
        if (actions)
            co_await actions->handleTap();
    };
    auto started = later(self);
    (void)started;
}

namespace {

// The lines of a kitchen display message, as the send log lists them.
RowMaps linesOfMessage(const cartport::Json& message)
{
    RowMaps items;
    // The checks come before the element access because operator[] on a const JSON object must not
    // be used with a key that is absent. A message without a list gives no lines.
    if (message.is_object() && message.contains("itemRequestList") && message["itemRequestList"].is_array())
        for (const cartport::Json& line : message["itemRequestList"])
            items.push_back(cartline::variantOfJson(line).toMap());
    return items;
}

// The KOT print of the payment screen, started and not awaited: it holds the screen's print
// controller while it runs; once queued, the order's lines are read again (the button's label
// follows what the kitchen has now).
QCoro::Task<> queueKitchenTickets(std::shared_ptr<kitchen::PrintController> prints, QPointer<BillActions> actions,
                                  PaymentController* pc, QString orderId)
{
    // Nobody awaits this task, so an exception has to be reported here. A failure returned in the
    // outcome is just logged, and in both cases the lines are read again below.
    try {
        auto printing = prints->printKOT(orderId, records::print::PrintAction::settlementPrintKot);
        const kitchen::KitchenTicketOutcome printed = co_await std::move(printing);
        if (!printed.error.isEmpty())
            qDebug().noquote() << "[KOT] payment screen KOT: " + printed.error;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("KotBuilder.printKOT"), ErrorSeverity::critical, true);
    }
    // The plain pointer pc is used after an await only while the BillActions object, which refers
    // to the same controller, still exists.
    if (!actions)
        co_return;
    // The cart is asked for anew after the print, and refreshed only if it still holds this order,
    // as the user may have opened another meanwhile.
    if (MenuListController* cart = pc->cart(); cart && cart->orderId.get() == orderId)
        (void)co_await cart->fetchCartData();
    if (actions)
        (void)co_await pc->loadPaymentCart(orderId);
}

}  // namespace

// One run reloads the lines, tells the displays, starts the tickets and frees the button. The
// order matters: what is sent and logged is decided from the reloaded lines.
QCoro::Task<> BillActions::handleTap()
{
    // Several taps can each be waiting out the delay in kotTap; one that arrives while another run
    // is under way ends here.
    if (!ready_)
        co_return;
    QPointer<BillActions> self(this);
    ready_ = false;
    kot_->setEnabled(false);
    // Copied before the first await, because members may be read afterwards only once `self` has
    // been checked.
    const QString id = orderId_;
    PaymentController* pc = &pc_;
    const std::shared_ptr<kitchen::PrintController> prints = prints_;
    try {
        MenuListController* cart = pc->cart();
        // Thrown rather than returned, so that it is reported and still passes the end of the
        // method, where the button is enabled again.
        if (!cart || !prints)
            throw std::runtime_error("no cart or print queue on this till");
        if (cart->orderId.get() == id)
            (void)co_await cart->fetchCartData();
        if (!self)
            co_return;
        const DbStatus loaded = co_await pc->loadPaymentCart(id);
        if (!self)
            co_return;
        // Unlike the cart refresh above, whose result is dropped, a failed reload ends the run: no
        // display is told and no ticket is queued from old lines.
        if (!loaded.ok())
            throw std::runtime_error(loaded.error().message.toStdString());
        for (const QVariantMap& line : pc->paymentCartList.get())
            qDebug().noquote() << "[KOT_PREVIEW] " << line.value(QStringLiteral("quantity")).toString()
                               << line.value(QStringLiteral("itemTitle")).toString() << line.value(QStringLiteral("pack")).toString();
        // The kitchen displays hear of the new lines before their tickets are queued.
        const bool waiting = co_await prints->checkNonPrintedItemExistForKot(id);
        if (!self)
            co_return;
        const bool kds = cart->restaurantDetail.get().kds.value_or(false);
        if (waiting && kds) {
            co_await printKOTAndSendOrderToKds(id);
            if (!self)
                co_return;
        } else {
            // The reason depends on the setting first: with displays off it is kdsDisabled even if
            // lines are waiting, with them on it is noUnprintedItems. The tickets are queued
            // either way.
            kitchensend::recordNotSent(*cart, cartport::KdsLogAction::paymentPrintKot, cartport::KdsLogMessage::newItems, id,
                                       kds ? cartport::KdsLogReason::noUnprintedItems : cartport::KdsLogReason::kdsDisabled,
                                       kitchensend::unsentLines(pc->paymentCartList.get()));
        }
        // The button does not wait for the printing. `self` goes along so that the task can reload
        // the lines later, which updates the label through the listener.
        auto queued = queueKitchenTickets(prints, self, pc, id);  // not awaited
        (void)queued;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentScreen._handleTap.printKOT"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return;
    // Reached after an exception too; without this the button would stay disabled.
    ready_ = true;
    refresh();
}

// Catches its own exceptions, so trouble with the displays does not keep handleTap from queueing
// the paper tickets.
QCoro::Task<> BillActions::printKOTAndSendOrderToKds(QString orderId)
{
    QPointer<BillActions> self(this);
    PaymentController* pc = &pc_;
    const std::shared_ptr<kitchen::PrintController> prints = prints_;
    QElapsedTimer whole;
    whole.start();
    qDebug().noquote() << "[KOT] Getting KDS JSON for order ID: " + orderId;
    try {
        MenuListController* cart = pc->cart();
        // The shared pointer keeps the display link alive across the awaits below, even if the
        // cart is replaced.
        const std::shared_ptr<cartport::KitchenDisplayPort> display = cart ? cart->ports().kitchenDisplay : nullptr;
        if (!cart || !display || !prints)
            throw std::runtime_error("the kitchen display link is not set up");
        QElapsedTimer build;
        build.start();
        const cartport::Json message = co_await cart->kdsOrderJson(orderId);
        if (!self)
            co_return;
        qDebug().noquote() << QStringLiteral("[KOT] kdsOrderJson generation time: %1ms").arg(build.elapsed());
        const QStringList devices = cart->kdsDevices.get();
        // Anything that is no object counts as empty, as does an object without keys.
        const bool empty = !message.is_object() || message.empty();
        const cartport::KdsSendContext context{cartport::KdsLogAction::paymentPrintKot, cartport::KdsLogMessage::newItems, orderId};
        if (!empty && !devices.isEmpty()) {
            const std::optional<cartport::Json> kept = co_await display->withoutKdsExcluded(message, context);
            if (!self)
                co_return;
            // With no value left after the exclusion nothing is posted and no result is shown, yet
            // the lines are still marked as handled below.
            if (kept) {
                // Every display at once; the result once all have answered.
                std::vector<QCoro::Task<cartport::KdsDeviceResult>> posts;
                // A QCoro task starts running when it is called, so the posts are all under way
                // before the first is awaited; awaiting inside this loop would send them one by
                // one. `kept` and `context` stay in scope until the last answer.
                for (const QString& address : devices)
                    posts.push_back(display->postToDevice(address, *kept, context));
                QList<cartport::KdsDeviceResult> results;
                // Results are gathered in the order of the device list, not in the order of the
                // answers.
                for (auto& post : posts)
                    results << co_await std::move(post);
                if (!self)
                    co_return;
                display->showSendResult(results);
            }
        } else {
            // When there is neither a message nor a device, nothingToSend is the reason logged,
            // and the notice about the missing device is still shown.
            display->recordNotSent(cartport::KdsNotSent{context, empty ? cartport::KdsLogReason::nothingToSend : cartport::KdsLogReason::noKdsFound,
                                                        QString(), linesOfMessage(message)});
            if (devices.isEmpty())
                pc->notice.show(QStringLiteral("KDS device not found"));
        }
        // Handled for the displays whatever was sent: the next Print KOT does not offer these lines
        // again (a line added meanwhile waits for the next one).
        QStringList sentLineIds;
        // The ids come from the message as built, before the exclusion, and not from the live
        // cart. Lines without an id are passed over.
        for (const QVariantMap& line : linesOfMessage(message))
            if (const QString id = line.value(QStringLiteral("localItemId")).toString(); !id.isEmpty())
                sentLineIds << id;
        // Awaited, so handleTap starts the tickets after this update has finished.
        co_await prints->updateKotData(std::move(sentLineIds));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PaymentScreen.printKOTAndSendOrderToKds"), ErrorSeverity::critical, true);
    }
    qDebug().noquote() << QStringLiteral("[KOT] Total execution time: %1ms").arg(whole.elapsed());
}

}  // namespace tabrune::payment
