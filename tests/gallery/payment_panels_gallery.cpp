// Pictures of the payment screen's Split, Items and Remainder panels, the "Order Bill" dialog
// and the kitchen-ticket reprint dialog, on a sample order of four lines.
#include "gallery.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/bill/kot_reprint_dialog.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/windcave_payment_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/bill/print_controller.h"
#include "features/payment/bill_panel.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_screen.h"
#include "support/installed_cart.h"
#include "features/print_queue/print_queue_manager.h"
#include "core/database/database_helper.h"

namespace tabrune::gallery {
namespace {

using payment::PaymentController;

PaymentController& panelPayments()
{
    static card_terminal::WindcavePaymentService windcave;
    static card_terminal::AdyenTerminalClient adyen;
    static PaymentController controller({windcave, adyen}, nullptr, tabrune::settlement::Notice(), test::installedCartSource());
    return controller;
}

QVariantMap sampleLine(const QString& id, const QString& title, int quantity, double price, double total, qint64 punch,
                       QVariantMap more = {})
{
    QVariantMap line{{"localItemId", id},  {"itemTitle", title},     {"quantity", quantity},
                     {"itemPrice", price}, {"itemTotalPrice", money::fixed(total, 2, money::Rounding::decimal)},
                     {"deleteFlag", "false"}, {"pack", "false"}, {"punchAt", QString::number(punch)}};
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        line.insert(it.key(), it.value());
    return line;
}

RowMaps sampleLines()
{
    const qint64 first = 1773491400000;  // 14 Mar 2026, 12:30
    return {sampleLine("L1", "Smashed Avocado on Sourdough", 1, 22.27, 24.50, first,
                       {{"customizations", QVariantList{QVariantMap{{"title", "Halloumi"}, {"price", 5.0}}}},
                        {"removeItemIngredientList", "[Onion, Feta]"}}),
            sampleLine("L2", "Flat White", 3, 13.64, 15.00, first, {{"itemSpecialInstruction", "Extra hot"}}),
            sampleLine("L3", "Harbour Pale Ale", 2, 18.18, 20.00, first + 25 * 60 * 1000, {{"pack", "true"}}),
            sampleLine("L4", "Chips", 1, 7.27, 8.00, first + 25 * 60 * 1000, {{"deleteFlag", "true"}})};
}

payment::PaymentScreen* showSection(Stage& s, int section)
{
    MenuListController& menu = tabrune::test::cart();
    menu.currencySymbol.set(QStringLiteral("€"));
    menu.unitSubdivision.set(100);
    menu.tillDeviceType.set(QStringLiteral("Till"));
    PaymentController& pc = panelPayments();
    auto* screen = new payment::PaymentScreen(pc, QStringLiteral("gallery-split"), false, false);
    s.navigator->push(screen);
    pc.orderId.set(QStringLiteral("gallery-split"));
    pc.displayOrderNumber.set(QStringLiteral("Order #1043 · Table 4"));
    settlement::PaymentSummary summary;
    summary.orderId = QStringLiteral("gallery-split");
    summary.orderTotal = 100.00;
    summary.balanceDue = 100.00;
    pc.paymentSummary.set(summary);
    pc.remainingAmount.set(100.00);
    pc.paymentCartList.set(sampleLines());
    pc.paymentIndex.set(section);
    return screen;
}

TABRUNE_GALLERY("payment-split", [](Stage& s) {
    showSection(s, payment::Section::split);
    PaymentController& pc = panelPayments();
    pc.splitSharesLeft.set(3);
    QList<bool> checks(PaymentController::kMaxSplitShares, false);
    checks[0] = checks[2] = true;
    pc.splitShareChecks.set(checks);
    pc.splitSelectedCount.set(2);
});
TABRUNE_GALLERY("payment-items", [](Stage& s) {
    showSection(s, payment::Section::items);
    PaymentController& pc = panelPayments();
    pc.paidUnits.set({{"L2", 1}});
    pc.selectedUnits.set({{"L2", 1}, {"L1", 1}});
    pc.checkedItemIds.set({"L2", "L1"});
    pc.syncSelectedItemsFromChecked();
    pc.selectedTaxAmount.set(2.68);
});
TABRUNE_GALLERY("payment-remainder", [](Stage& s) {
    showSection(s, payment::Section::remainder);
    PaymentController& pc = panelPayments();
    pc.couponDiscountAmount.set(5.00);
    pc.tipAmount.set(4.00);
    pc.remainingAmount.set(67.50);
});
TABRUNE_GALLERY("dialog-order-bill", [](Stage& s) {
    tabrune::test::cart().currencySymbol.set(QStringLiteral("€"));
    payment::BillView view;
    view.serialNumber = QStringLiteral("42");
    view.lines = sampleLines();
    view.footer = payment::billFooterOf(view.lines, 5.98, 0.0, 0.0, 3.00, 0.0);
    static kitchen::PrintQueueManager queue(DatabaseHelper::instance());
    payment::openOrderBillDialog(s.screen, view, QStringLiteral("gallery-split"),
                                 std::make_shared<kitchen::PrintController>(DatabaseHelper::instance(), queue, kitchen::CartSource{}));
});
TABRUNE_GALLERY("dialog-kot-reprint", [](Stage& s) {
    bill::KotReprintDialog::open(s.screen, bill::groupByPunchAt(sampleLines()));
});

}  // namespace
}  // namespace tabrune::gallery
