/*
 * Runs the dialog in which an order line is typed in by hand (name, price, taxes, quantity), or in
 * which such a stored line is reopened and changed. The till and phone entry points meet in
 * `openMiscDialog`, which reads the stored line for an update, shows the panel and, on the till
 * form, fills in the printers once they are loaded. The panel keeps its state in the input widgets
 * plus `taxes_` and `printers_`; `entry()` gathers these, `confirm()` hands them to
 * `storeMiscItem`, and a successful store emits `stored()`, which closes the route. Taxes are
 * picked on a second panel that works on its own copy of the choice. Widgets may vanish while a
 * coroutine is suspended, so they are held by QPointer and checked again after the wait.
 */
#include "features/item_entry/misc_item_dialog.h"

#include "data/repositories/cart_line_repository.h"
#include "data/repositories/cart_lookup_repository.h"
#include "data/repositories/order_store_support.h"
#include "features/item_entry/dialog_parts.h"
#include "features/item_entry/item_dialog_sections.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/toasts.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::item_entry {

namespace {

QLineEdit* miscField(const QString& hint, const QString& text, int textSize)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setMinimumHeight(48);
    // The length limit hangs on the hint text: a price field built with a differently worded hint
    // would lose its 14 character maximum.
    if (hint == QLatin1String("Enter Price"))
        edit->setMaxLength(14);
    edit->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #363636;border-radius:6px;"
                                       "padding:0 10px;font-size:%1px;}")
                            .arg(textSize));
    return edit;
}

QLabel* miscLabel(const QString& text, int textSize)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-weight:700;font-size:%1px;").arg(textSize));
    return l;
}

// Picks the form's look: inputs use 14 px text on the phone and 16 px on the till, and labels made
// by `label` use 13 px and 20 px.
QLineEdit* field(const QString& hint, const QString& text, bool phone)
{
    return phone ? MiscDialogWidgets::buildMobileInputField(hint, text) : MiscDialogWidgets::buildInputField(hint, text);
}

QLabel* label(const QString& text, bool phone)
{
    return phone ? MiscDialogWidgets::buildMobileLabel(text) : MiscDialogWidgets::buildLabel(text);
}

}  // namespace

// The confirm of a dialog that may have closed meanwhile (its parameter lives in the frame).
static QCoro::Task<> confirmIfShown(QPointer<MiscItemDialog> dialog)
{
    if (dialog)
        co_await dialog->confirm();
}

QLineEdit* MiscDialogWidgets::buildInputField(const QString& hint, const QString& text) { return miscField(hint, text, 16); }
QLineEdit* MiscDialogWidgets::buildMobileInputField(const QString& hint, const QString& text) { return miscField(hint, text, 14); }
QLabel* MiscDialogWidgets::buildLabel(const QString& text) { return miscLabel(text, 20); }
QLabel* MiscDialogWidgets::buildMobileLabel(const QString& text) { return miscLabel(text, 13); }

QWidget* MiscDialogWidgets::buildDialogHeader(std::function<void()> onClose)
{
    return dialogHeader(new QLabel(QStringLiteral("MISC")), std::move(onClose));
}

// ---- tax choice ----

TaxChoicePanel::TaxChoicePanel(const QList<TaxModel>& all, const QList<TaxModel>& chosen) : all_(all), chosen_(chosen)
{
    setObjectName(QStringLiteral("itemEntrySurface"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The sheet
    // below selects by object name, so the white rounded box is not inherited by the child
    // widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#itemEntrySurface{background:white;border-radius:12px;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(dialogHeader(new QLabel(QStringLiteral("Select Taxes")), [this] { Q_EMIT cancelled(); }));
    for (const TaxModel& tax : all_) {
        // Qt takes a single ampersand in a button text as the mark of a shortcut key, so "A & B"
        // is passed as "A && B" to be shown as written.
        auto* box = new QCheckBox(QString(tax.taxTitle).replace(QLatin1Char('&'), QStringLiteral("&&")));
        box->setObjectName(QStringLiteral("tax-") + tax.uuid);
        box->setMinimumHeight(48);
        box->setStyleSheet(QStringLiteral("font-size:16px;margin-left:16px;"));
        // The tick is set before `toggled` is connected, so building the panel does not run
        // `toggle` and leaves the order of `chosen_` alone. Taxes are matched by uuid; title and
        // percentage may differ between a stored line and the current tax list.
        box->setChecked(std::any_of(chosen_.begin(), chosen_.end(), [&](const TaxModel& t) { return t.uuid == tax.uuid; }));
        const QString uuid = tax.uuid;
        connect(box, &QCheckBox::toggled, this, [this, uuid](bool ticked) { toggle(uuid, ticked); });
        column->addWidget(box);
    }
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 0);
    auto* cancel = secondaryButton(QStringLiteral("Cancel"));
    auto* add = primaryButton(QStringLiteral("Add"));
    footer->addWidget(cancel, 1);
    footer->addWidget(add, 1);
    column->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelled(); });
    connect(add, &QPushButton::clicked, this, [this] { accept(); });
}

// Removes the uuid first and then appends it if ticked, so a tax cannot be in the choice twice.
// The result is in the order of ticking: with A and B chosen, unticking and reticking A gives B,
// A, and the tax button shows the titles in that order. A reticked tax is copied from `all_`, so
// it carries that list's title and percentage.
void TaxChoicePanel::toggle(const QString& uuid, bool ticked)
{
    chosen_.erase(std::remove_if(chosen_.begin(), chosen_.end(), [&](const TaxModel& t) { return t.uuid == uuid; }),
                  chosen_.end());
    if (ticked)
        for (const TaxModel& tax : all_)
            if (tax.uuid == uuid) {
                chosen_ << tax;
                break;
            }
}

// An empty choice is refused with a toast and no signal, so the panel stays open; it can be left
// without a tax only by cancelling. Returns whether `accepted()` was emitted.
bool TaxChoicePanel::accept()
{
    if (chosen_.isEmpty()) {
        Utils::showToast(QStringLiteral("Select the Tax"));
        return false;
    }
    Q_EMIT accepted();
    return true;
}

// ---- the misc dialog ----

MiscItemDialog::MiscItemDialog(MenuListController& controller, MiscEntry entry, ItemHeader header, bool phone, bool update)
    : controller_(controller), header_(std::move(header)), phone_(phone), update_(update),
      replaceLocalItemId_(entry.replaceLocalItemId), miscUuid_(entry.miscUuid), taxes_(entry.taxes)
{
    setObjectName(QStringLiteral("itemEntrySurface"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#itemEntrySurface{background:white;border-radius:12px;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(MiscDialogWidgets::buildDialogHeader([this] {
        Utils::keyWordFoucus(this);
        Q_EMIT closeRequested();
    }));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;} QScrollArea > QWidget > QWidget{background:white;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* holder = new QWidget;
    auto* body = new QVBoxLayout(holder);
    body->setContentsMargins(16, 0, 16, 8);
    body->setSpacing(8);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto* nameRow = new QGridLayout;
    nameRow->addWidget(label(QStringLiteral("Item Name*"), phone_), 0, 0);
    nameRow->addWidget(label(QStringLiteral("Pack Item"), phone_), 0, 1);
    name_ = field(QStringLiteral("Enter the name"), entry.name, phone_);
    name_->setObjectName(QStringLiteral("miscName"));
    name_->setMaxLength(100);
    nameRow->addWidget(name_, 1, 0);
    pack_ = new QCheckBox;
    pack_->setObjectName(QStringLiteral("miscPack"));
    pack_->setMinimumSize(48, 48);
    pack_->setChecked(entry.pack);
    // Pack is offered only when the restaurant has dine-in and "have here" is selected; an unset
    // dine-in setting counts as no. A hidden box keeps the tick it got from the entry, and
    // `entry()` still reads it.
    const bool showPack = controller_.restaurantDetail.get().dineIn.value_or(false) && controller_.haveHereSelected.get();
    pack_->setVisible(showPack);
    connect(pack_, &QCheckBox::toggled, this, [](bool ticked) { qDebug().noquote() << "CHANGED:" << ticked; });
    nameRow->addWidget(pack_, 1, 1);
    nameRow->setColumnStretch(0, 3);
    nameRow->setColumnStretch(1, 1);
    body->addLayout(nameRow);

    auto* priceRow = new QGridLayout;
    // Changes only the label here. `openMiscDialog` reads the same setting to decide whether the
    // price it fills in contains tax, so the two must agree.
    const bool inclusive = controller_.restaurantDetail.get().showItemPriceWithTax.value_or(false);
    priceRow->addWidget(label(inclusive ? QStringLiteral("Price* (Includes tax)") : QStringLiteral("Price*"), phone_), 0, 0);
    // The grid has two layouts. On the till, price, tax and quantity sit side by side in columns
    // 0, 1 and 2, with labels in row 0 and inputs in row 1. On the phone, price and quantity share
    // those rows in columns 0 and 1, and tax moves below them: label in row 2, button in row 3
    // across both columns. A label and its input must be moved together.
    priceRow->addWidget(label(QStringLiteral("Select Tax*"), phone_), phone_ ? 2 : 0, phone_ ? 0 : 1);
    priceRow->addWidget(label(QStringLiteral("Quantity*"), phone_), 0, phone_ ? 1 : 2);
    price_ = field(QStringLiteral("Enter Price"), entry.priceText, phone_);
    price_->setObjectName(QStringLiteral("miscPrice"));
    price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Lets through digits with at most one point and refuses signs, letters and commas. It is only
    // a typing filter: an empty text, "." and "12." pass too, so whether the text is a usable
    // price is left to the checks at confirm.
    price_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*\\.?[0-9]*$")), price_));
    priceRow->addWidget(price_, 1, 0);
    taxField_ = new QPushButton;
    taxField_->setObjectName(QStringLiteral("miscTax"));
    taxField_->setMinimumHeight(48);
    taxField_->setStyleSheet(QStringLiteral("QPushButton{text-align:left;padding:0 10px;border:1px solid #363636;"
                                            "border-radius:6px;background:white;font-size:%1px;}")
                                 .arg(phone_ ? 14 : 16));
    connect(taxField_, &QPushButton::clicked, this, [this] {
        Utils::keyWordFoucus(this);
        showTaxMultiSelectDialog();
    });
    priceRow->addWidget(taxField_, phone_ ? 3 : 1, phone_ ? 0 : 1, 1, phone_ ? 2 : 1);
    // A new entry has no quantity text and starts at "1"; an update shows the stored quantity.
    quantity_ = field(QStringLiteral("Enter quantity"), entry.quantityText.isEmpty() ? QStringLiteral("1") : entry.quantityText,
                      phone_);
    quantity_->setObjectName(QStringLiteral("miscQuantity"));
    quantity_->setMaxLength(4);
    quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Together with the maximum length this allows up to "9999". An empty field and "0" can still
    // be typed and are left to the checks at confirm.
    quantity_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), quantity_));
    priceRow->addWidget(quantity_, 1, phone_ ? 1 : 2);
    for (int c = 0; c < 3; ++c)
        priceRow->setColumnStretch(c, 1);
    body->addLayout(priceRow);

    // An empty holder that reserves the printer section's place above the description, because the
    // printers arrive after the dialog is already showing. On the phone it stays empty.
    auto* printerHolder = new QWidget;
    printerBox_ = new QVBoxLayout(printerHolder);
    printerBox_->setContentsMargins(0, 0, 0, 0);
    body->addWidget(printerHolder);

    body->addWidget(label(QStringLiteral("Description"), phone_));
    description_ = field(QStringLiteral("Description"), entry.description, phone_);
    description_->setMaxLength(200);
    body->addWidget(description_);
    body->addWidget(label(QStringLiteral("Item Instruction"), phone_));
    instruction_ = field(QStringLiteral("Item Instruction"), entry.instruction, phone_);
    instruction_->setMaxLength(200);
    body->addWidget(instruction_);
    body->addStretch(1);

    // The confirm keeps a second tap from storing a second line while the first one stores.
    MenuItemWidgets widgets(controller_);
    QPointer<MiscItemDialog> self(this);
    // The lambda is deliberately not a coroutine itself. Captures of a coroutine lambda live in
    // the lambda object and not in the coroutine frame, so they could be gone after a suspension;
    // `confirmIfShown` takes the pointer as a parameter, which is copied into its frame.
    auto confirmAction = [self] { return confirmIfShown(self); };
    confirm_ = phone_ ? widgets.buildMobileAddButton(confirmAction)
                      : widgets.buildAddButton(update_ ? QStringLiteral("Update") : QStringLiteral("Add"), confirmAction);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 0);
    footer->addWidget(confirm_);
    column->addLayout(footer);

    // With exactly one tax in the list there is nothing to choose, so it is preselected; this also
    // applies to an update whose line has no stored taxes. It has to happen before
    // `refreshTaxField`, or the button would still read "Select tax".
    if (taxes_.isEmpty() && controller_.taxList.get().size() == 1)
        taxes_ = controller_.taxList.get();
    printers_.selected = entry.printerIds;
    refreshTaxField();
}

// Takes a snapshot of the form as typed, without checking it. The replaced line's ids have no
// input and are passed through from the opening entry; the phone form has no printer section and
// sends no printer ids.
MiscEntry MiscItemDialog::entry() const
{
    MiscEntry e;
    e.name = name_->text();
    e.priceText = price_->text();
    e.quantityText = quantity_->text();
    e.description = description_->text();
    e.instruction = instruction_->text();
    e.pack = pack_->isChecked();
    e.taxes = taxes_;
    e.printerIds = phone_ ? QStringList() : printers_.selected;
    e.replaceLocalItemId = replaceLocalItemId_;
    e.miscUuid = miscUuid_;
    return e;
}

void MiscItemDialog::refreshTaxField()
{
    QStringList titles;
    for (const TaxModel& tax : taxes_)
        titles << tax.taxTitle;
    taxField_->setText(titles.isEmpty() ? QStringLiteral("Select tax") : titles.join(QStringLiteral(", ")));
}

// Replaces the whole printer state, including the selection taken from the opening entry, and
// publishes it to the controller. Later clicks change `printers_.selected`, which is what
// `entry()` reads.
void MiscItemDialog::setPrinters(const MiscPrinterSelection& printers)
{
    if (phone_)
        return;
    printers_ = printers;
    controller_.miscPrinterOptions.set(printers.printers);
    controller_.miscSelectedPrinterIds.set(printers.selected);
    rebuildPrinters();
}

// Throws the printer section away and builds it again from `printers_`, so the boxes show the
// stored selection whatever a click did to them. With no printers the section, heading included,
// is left out.
void MiscItemDialog::rebuildPrinters()
{
    if (printerContent_) {
        printerContent_->hide();
        // This runs from the click handler of a box inside the old content, so deleting at once
        // would destroy the sender during its own signal. Hiding first keeps old and new boxes
        // from showing together until the deferred delete runs.
        printerContent_->deleteLater();
    }
    printerContent_ = nullptr;
    if (printers_.printers.isEmpty())
        return;
    printerContent_ = new QWidget;
    auto* column = new QVBoxLayout(printerContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label(QStringLiteral("Print KOT on"), phone_));
    QList<QWidget*> boxes;
    for (const RowMap& printer : printers_.printers) {
        const QString id = printer.value(QStringLiteral("id")).toString();
        QString name = printer.value(QStringLiteral("name")).toString();
        if (printer.value(QStringLiteral("defaultPrinter")).toInt() == 1)
            name += QStringLiteral(" (Default)");
        // A name such as "Bar & Receipts" is shown as written, not as a keyboard shortcut.
        auto* box = new QCheckBox(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        box->setObjectName(QStringLiteral("misc-printer-") + id);
        box->setMinimumHeight(48);
        box->setChecked(printers_.selected.contains(id));
        // Uses `clicked`, which unlike `toggled` is not emitted by `setChecked`, so building the
        // boxes cannot start another rebuild. The last selected printer cannot be removed: with A
        // and B selected, clicking A leaves B; clicking B then only shows the toast, and the
        // rebuild ticks B again.
        connect(box, &QCheckBox::clicked, this, [this, id] {
            if (printers_.selected.contains(id)) {
                if (printers_.selected.size() == 1)
                    Utils::showToast(QStringLiteral("Select at least one printer for the KOT"));
                else
                    printers_.selected.removeAll(id);
            } else {
                printers_.selected << id;
            }
            rebuildPrinters();
        });
        boxes << box;
    }
    column->addWidget(chipGrid(boxes, 3));
    printerBox_->addWidget(printerContent_);
}

// The panel edits its own copy of `taxes_`, so cancelling leaves the dialog's choice as it was.
void MiscItemDialog::showTaxMultiSelectDialog()
{
    auto* panel = new TaxChoicePanel(controller_.taxList.get(), taxes_);
    QPointer<DialogRoute> route = DialogRoute::open(this, panel, dialogOptions(this, 0.3, 0.7, 0.8, false));
    QPointer<MiscItemDialog> self(this);
    connect(panel, &TaxChoicePanel::cancelled, route, [route] {
        if (route)
            route->dismiss();
    });
    connect(panel, &TaxChoicePanel::accepted, route, [route, panel, self] {
        if (self) {
            // The choice is copied out before the route is closed, while the panel, as sender of
            // the signal, still exists.
            self->taxes_ = panel->chosen();
            self->refreshTaxField();
        }
        if (route)
            route->closeWith(true);
    });
}

// Stores the form once per run: `busy_` is set before the first suspension, so a second call
// during the store returns at once. If the dialog is closed meanwhile, the store still runs on,
// but no toast is shown and `stored()` is not emitted.
QCoro::Task<> MiscItemDialog::confirm()
{
    if (busy_)
        co_return;
    busy_ = true;
    QPointer<MiscItemDialog> self(this);
    // Everything the store needs is taken out of the members before the wait, because the dialog
    // may be destroyed while this coroutine is suspended. After it, no member may be touched until
    // `self` has been checked.
    MenuListController& controller = controller_;
    const MiscEntry typed = entry();
    const ItemHeader header = header_;
    const bool phone = phone_;
    EntryOutcome outcome = co_await storeMiscItem(controller, typed, header, phone);
    if (!self)
        co_return;
    // Released on failure as well, so that the user can correct the input and confirm again in the
    // dialog, which stays open with its message shown.
    busy_ = false;
    if (!outcome.done) {
        Utils::showToast1(outcome.message);
        co_return;
    }
    if (!update_)
        Utils::showToast1(QStringLiteral("✅ Item added successfully"));
    Utils::keyWordFoucus(this);
    // Comes last because its handler in `openMiscDialog` closes the route that shows this dialog;
    // nothing should use the dialog after it.
    Q_EMIT stored();
}

QCoro::Task<> MiscItemDialog::misDialog(QWidget* context, MenuListController& controller, ItemHeader header, QString localItemId)
{
    // The phone's own dialog only adds; a misc line tapped in the phone's cart opens this dialog
    // in its update form, as on the till.
    if (isPhoneWindow(context) && localItemId.isEmpty()) {
        co_await misMobileDialog(context, controller, std::move(header));
        co_return;
    }
    // The check for an order closed elsewhere suspends, and the screen can go away during it. The
    // raw `context` must therefore not be used afterwards.
    QPointer<QWidget> screen(context);
    const bool closed = co_await closedElsewhere(controller, controller.orderId.get());
    if (closed || !screen)
        co_return;
    co_await openMiscDialog(screen, controller, std::move(header), std::move(localItemId), false);
}

QCoro::Task<> MiscItemDialog::misMobileDialog(QWidget* context, MenuListController& controller, ItemHeader header)
{
    co_await MiscItemMobileDialog::show(context, controller, std::move(header));
}

QCoro::Task<> MiscItemMobileDialog::show(QWidget* context, MenuListController& controller, ItemHeader header, QString localItemId)
{
    // The phone opens at once, without asking about an order closed on another till.
    co_await MiscItemDialog::openMiscDialog(QPointer<QWidget>(context), controller, std::move(header), std::move(localItemId),
                                            true);
}

// The common path of add and update. An empty `localItemId` means add and starts from a blank
// entry; otherwise the stored line is read first and turned back into the texts the form edits.
// `phone` chooses the form and not the device: a line tapped in the phone's cart comes through
// `misDialog` and gets the till form.
QCoro::Task<> MiscItemDialog::openMiscDialog(QPointer<QWidget> screen, MenuListController& controller, ItemHeader header,
                                             QString localItemId, bool phone)
{
    MiscEntry entry;
    QString miscUuid;
    if (!localItemId.isEmpty()) {
        data::CartLineRepository lines(DatabaseHelper::instance());
        auto found = co_await lines.miscLine(localItemId);
        // When the read brings no line, or the screen closed during it, nothing opens and no
        // message is shown.
        if (!found || !*found || !screen)
            co_return;
        const DbRow& line = (*found)->first;
        entry.replaceLocalItemId = localItemId;
        entry.name = line.value(QStringLiteral("itemTitle")).toString();
        // Held to at least 1 because the unit price below divides by it.
        const double quantity = std::max<qint64>(1, data::wholeOf(line.value(QStringLiteral("quantity")), 1));
        const double base = data::numberOf(line.value(QStringLiteral("itemPrice")), 0.0);
        const double total = data::numberOf(line.value(QStringLiteral("itemTotalPrice")), 0.0);
        const bool inclusive = controller.restaurantDetail.get().showItemPriceWithTax.value_or(false);
        // The line stores prices for its whole quantity, while the form edits the price of one
        // unit. With an item price of 300, a total of 315 and quantity 3, the field shows "105.00"
        // when prices include tax and "100.00" when they do not. The text is rounded to two
        // places, so 10 for 3 units shows "3.33".
        entry.priceText = QString::number((inclusive ? total : base) / quantity, 'f', 2);
        entry.quantityText = QString::number(static_cast<qint64>(quantity));
        entry.description = line.value(QStringLiteral("description")).toString();
        entry.instruction = line.value(QStringLiteral("itemSpecialInstruction")).toString();
        // Only the exact text "true" counts as packed; an empty or differently written value
        // leaves the box unticked.
        entry.pack = line.value(QStringLiteral("pack")).toString() == QLatin1String("true");
        miscUuid = line.value(QStringLiteral("miscUuid")).toString();
        entry.miscUuid = miscUuid;
        // These are the taxes stored with the line, with the title and percentage they had there,
        // and not entries of the controller's current tax list.
        for (const DbRow& row : (*found)->second) {
            TaxModel tax;
            tax.uuid = row.value(QStringLiteral("taxUuid")).toString();
            tax.taxTitle = row.value(QStringLiteral("taxTitle")).toString();
            tax.taxPercentage = data::numberOf(row.value(QStringLiteral("taxPercentage")), 0.0);
            entry.taxes << tax;
        }
    }
    // Needed for the add path, which skips the read and its check and may have been given a null
    // screen.
    if (!screen)
        co_return;
    auto* panel = new MiscItemDialog(controller, entry, header, phone, !localItemId.isEmpty());
    QPointer<MiscItemDialog> guardedPanel(panel);
    QPointer<DialogRoute> route = openSizedDialog(screen, panel, dialogOptions(screen, 0.5, 0.9, 0.95, false));
    // The close and stored signals are connected before the printers are awaited, so the dialog
    // already reacts to them while the printers load.
    QObject::connect(panel, &MiscItemDialog::closeRequested, route, [route] {
        if (route)
            route->dismiss();
    });
    QObject::connect(panel, &MiscItemDialog::stored, route, [route] {
        if (route)
            route->closeWith(true);
    });
    // The dialog is shown first and the printer section added when the load finishes, so a slow
    // load does not delay opening. The user may have closed the dialog by then, hence the guarded
    // pointer.
    if (!phone) {
        MiscPrinterSelection printers = co_await MiscPrinterChoice::load(miscUuid);
        if (guardedPanel)
            guardedPanel->setPrinters(printers);
    }
    // The answer is dropped, so callers learn that the dialog is finished but not whether
    // something was stored.
    co_await DialogRoute::answer(route);
}

}  // namespace tabrune::item_entry
