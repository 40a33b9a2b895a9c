// Pictures of the screens kit: builders, toasts, the common dialogs, the date-time picker and
// the ticket preview.
#include "gallery.h"

#include "shared/print/receipt_widget.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/schedule_date_time_picker.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"
#include "shared/ui/top_bars.h"

#include <QDateTime>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tabrune::gallery {
namespace {

// A screen showing the kit's builders with sample texts.
void kitScreen(Stage& s)
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Utils::appBarWitSideBarNavigation([] {}, QStringLiteral("Store Information"), [] {}));
    column->addWidget(Utils::customAppBarSubWidget(QStringLiteral("Printers and Kitchen Displays")));

    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(10);
    const QColor dark(0x21, 0x21, 0x21);
    int row = 0;
    grid->addWidget(Utils::addText(QStringLiteral("Plain text at 16, the 5\u1D57\u02B0 of May"), dark, 16), row++, 0, 1, 2);
    grid->addWidget(Utils::addBoldText(QStringLiteral("Struck through at 16: \u00A312.50"), dark, 16,
                                       {.lineThrough = true}), row++, 0, 1, 2);
    grid->addWidget(Utils::addText1(QStringLiteral("A long item name that is cut after one line with an ellipsis "
                                                   "because the cart is narrow"), dark, 1, 16), row++, 0, 1, 2);
    auto holder = std::make_shared<StringWrapper>();
    grid->addWidget(Utils::editTextWithBackground(QStringLiteral("Mobile Number"), {}, holder, QString(),
                                                  {.iconShow = true, .imagePath = QStringLiteral("assets/icons/close.svg")}),
                    row, 0);
    grid->addWidget(Utils::editTextWithBackground(QStringLiteral("Customer Name"), {}, holder,
                                                  QStringLiteral("Ann Lee")), s.phone() ? ++row : row, s.phone() ? 0 : 1);
    ++row;
    grid->addWidget(Utils::doneButton(AppColor::mainColor(), [] {}, QStringLiteral("Save Order"), s.phone() ? 0 : 260),
                    row, 0);
    grid->addWidget(Utils::doneButton(AppColor::mainColor(), [] {}, QStringLiteral("pay now"), s.phone() ? 0 : 260,
                                      {.upperShow = true}), s.phone() ? ++row : row, s.phone() ? 0 : 1);
    ++row;
    grid->addWidget(Utils::doneButton2(AppColor::mainColor(), [] {}, false, {}, 200), row, 0);
    grid->addWidget(Utils::doneButton2(AppColor::mainColor(), [] {}, true, {}, 200), s.phone() ? ++row : row, s.phone() ? 0 : 1);
    ++row;
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Utils::customElevatedButton([] {}, QStringLiteral("Confirm"), Qt::white, 150));
    buttons->addWidget(Utils::customElevatedButton([] {}, QStringLiteral("Cancel"), QColor(0x21, 0x21, 0x21), 150,
                                                   {.borderColor = QColor(0xE0, 0xE0, 0xE0),
                                                    .buttonColor = QColor(0xE0, 0xE0, 0xE0)}));
    buttons->addWidget(Utils::imageIcon(QStringLiteral("assets/icons/calendar.svg")));
    buttons->addStretch(1);
    grid->addLayout(buttons, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    column->addWidget(body, 1);
    s.navigator->push(page);
}

void toasts(Stage& s)
{
    Utils::showToast(QStringLiteral("Order saved"));
    Utils::showToast1(QStringLiteral("Table 4 merged into Table 2"));
    Utils::showErrorToast(QStringLiteral("KOT not printed"), {.toastGravity = ToastGravity::top});
    Utils::showSnackBar(s.screen, QStringLiteral("Please fill all the details"));
    Utils::showSnackBar1(s.screen, QStringLiteral("Please select the number of covers"));
}

void appDialog(Stage& s)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const QColor dark(0x21, 0x21, 0x21);
    column->addWidget(Utils::addText(QStringLiteral("Table 4 already has an open order (A-1042, \u00A338.20)."), dark, 16));
    column->addWidget(Utils::addText(QStringLiteral("Merge the new order into it, or move it to another table?"), dark, 16));
    AppDialogOptions options;
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Merge"), 1),
                       AppDialogAction::closeWith(QStringLiteral("Move"), 2),
                       AppDialogAction::closeWith(QStringLiteral("Cancel"), 0, QColor(0x75, 0x75, 0x75))};
    AppDialog::open(body, s.screen, QStringLiteral("Merge Orders"), options);
}

ReceiptWidget sampleTicket()
{
    return ReceiptWidget(QStringLiteral("Sam Patel"), QString(), false,
                         {QStringLiteral("2 x Flat White"), QStringLiteral("1 x Cheese Scone\n   - extra butter"),
                          QStringLiteral("1 x Eggs Benedict\n   - no hollandaise")},
                         QStringLiteral("A-1042"), 0, 24.60, 2.24, QStringLiteral("Thursday 01 Jan 2026, 09:23AM"), {},
                         QStringLiteral("24.60"), QStringLiteral("Cash"), QStringLiteral("07700 900123"),
                         QStringLiteral("01/01/2026 09:23 AM"), QStringLiteral("receiptPreview"),
                         QStringLiteral("Ann Lee"), QStringLiteral("T4"), {{QStringLiteral("GST"), 2.24}},
                         QStringLiteral("17"), {.orderType = QStringLiteral("TakeAway")});
}

}  // namespace

TABRUNE_GALLERY("kit-builders", kitScreen);
TABRUNE_GALLERY("kit-themed-background", [](Stage& s) { s.navigator->push(new ThemedBackground); });
TABRUNE_GALLERY("toasts-and-snack-bars", toasts);
TABRUNE_GALLERY("dialog-app", appDialog);
TABRUNE_GALLERY("dialog-loader", [](Stage& s) { Utils::showLoaderDialog(s.screen); });
TABRUNE_GALLERY("dialog-contact-administrator", [](Stage& s) { Utils::showCommonDialog(s.screen); });
TABRUNE_GALLERY("dialog-local-network", [](Stage& s) { Utils::showCommonDialog1(s.screen, [](DialogRoute&) {}); });
TABRUNE_GALLERY("dialog-yes-no", [](Stage& s) {
    Utils::showCommonDialog2(s.screen, QStringLiteral("Remove this payment?"), [](DialogRoute&) {});
});
TABRUNE_GALLERY("dialog-delete-order", [](Stage& s) {
    static TextController note;
    note.setText(QStringLiteral("Customer left before ordering"));
    Utils::showCommonPOSDialog(s.screen, &note, [](DialogRoute&) {}, [](DialogRoute&) {});
});
TABRUNE_GALLERY("dialog-logout", [](Stage& s) { Utils::openLogoutDialog(s.screen); });
TABRUNE_GALLERY("dialog-offline-mode", [](Stage& s) { NoInternetDialog::open(s.screen, true); });
TABRUNE_GALLERY("dialog-no-internet", [](Stage& s) { NoInternetDialog::open(s.screen, false); });
TABRUNE_GALLERY("schedule-date-time-picker", [](Stage& s) {
    const QDateTime start(QDate(2026, 1, 2), QTime(13, 35));
    schedule_date_time_picker::openScheduleDateTimePicker(s.screen, start, QStringLiteral("Pickup Date & Time"));
});
TABRUNE_GALLERY("receipt-preview", [](Stage& s) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(sampleTicket().build());
    s.navigator->push(scroll);
});

}  // namespace tabrune::gallery
