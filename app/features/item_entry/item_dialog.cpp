/*
 * Shows an item for adding or a cart line for editing, collects the choices in one draft and
 * stores that draft on confirm. A tap enters through a method that takes the shared open flag,
 * loads the item or line and then shows the panel. Inside the panel, choices are written to
 * draft_, and the body and price are redrawn from it. Confirm stores a copy and signals success,
 * and the route closes on that signal. Loading and storing are coroutines, so a screen or panel is
 * checked after a wait before it is used again.
 */
#include "features/item_entry/item_dialog.h"

#include "data/repositories/order_store_support.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/item_entry/dialog_parts.h"
#include "features/item_entry/item_dialog_sections.h"
#include "shared/ui/dimen.h"
#include "features/cart/menu_queries.h"
#include "shared/ui/app_color.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/toasts.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tabrune::item_entry {

namespace {

// Set from the moment a tap starts preparing an item or edit dialog until that dialog has closed
// (the till's item dialog and the edit dialog share it, so one shows at a time).
bool dialogOpen = false;

// Lives in a coroutine's frame, so every way out, an early return or an exception included, clears
// the flag. Guards must not nest: the inner one's destructor would clear the flag while the outer
// dialog is still open. Take one only after finding the flag false.
class OpenGuard {
public:
    OpenGuard() { dialogOpen = true; }
    ~OpenGuard() { dialogOpen = false; }
    OpenGuard(const OpenGuard&) = delete;
    OpenGuard& operator=(const OpenGuard&) = delete;
};

QString money2(double value) { return money::fixed(value, 2, money::Rounding::decimal); }

}  // namespace

bool isItemDialogOpen() { return dialogOpen; }

ItemDialog::ItemDialog(MenuListController& controller, ItemDraft draft, Mode mode, bool phone, ItemHeader header,
                                 qint64 itemId)
    : controller_(controller), draft_(std::move(draft)), mode_(mode), phone_(phone), header_(std::move(header)),
      itemId_(itemId)
{
    setObjectName(QStringLiteral("itemEntrySurface"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#itemEntrySurface{background:white;border-radius:12px;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("itemDialogTitle"));
    column->addWidget(dialogHeader(title_, [this] {
        Utils::keyWordFoucus(this);
        Q_EMIT closeRequested();
    }));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:white;} QScrollArea > QWidget > QWidget{background:white;}"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    body_ = new QVBoxLayout(holder);
    body_->setContentsMargins(16, 4, 16, 8);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    auto* confirmButton = primaryButton(mode_ == Mode::add ? QStringLiteral("Add") : QStringLiteral("Update"));
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    // The footer sits outside the scroll area, which keeps the confirm button in view however long
    // the body gets.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 0);
    footer->addWidget(confirmButton);
    column->addLayout(footer);
    connect(confirmButton, &QPushButton::clicked, this, [this] {
        // Dropping the task does not stop the work: a QCoro coroutine starts at once and runs on
        // without its Task object.
        auto task = confirm();
        (void)task;
    });
    rebuildBody();
    refreshPrice();
}

QString ItemDialog::titleText() const
{
    const double shown = draft_.shownPrice();
    // A zero price is left out only when adding. With the symbol "$", an item Soup at 4.5 gives
    // "Soup - $4.50"; at zero, add shows "Soup" and edit shows "Soup - $0.00".
    if (mode_ == Mode::add && shown == 0.0)
        return draft_.prepared.title;
    return draft_.prepared.title + QStringLiteral(" - ") + controller_.currencySymbol.get() + money2(shown);
}

void ItemDialog::refreshPrice()
{
    // The controller holds the running unit price the dialog shows (item, size and options).
    controller_.customizationPrice.set(draft_.shownPrice());
    title_->setText(titleText());
}

void ItemDialog::rebuildBody()
{
    // A tap inside the old body may be what led here, so its widgets are deleted later, from the
    // event loop, and not under their own signal handler. Hiding them keeps them from showing
    // beside the new body until then.
    if (bodyContent_) {
        bodyContent_->hide();
        bodyContent_->deleteLater();
    }
    bodyContent_ = new QWidget;
    auto* column = new QVBoxLayout(bodyContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const DbRow& item = draft_.prepared.item;
    // The till's sections are 55 % of the screen wide (the note 56 %); the phone's take the
    // dialog's width.
    const int width = phone_ ? 0 : static_cast<int>(Dimen::dynamicScreenWidth() * 0.55);
    const int noteWidth = phone_ ? 0 : static_cast<int>(Dimen::dynamicScreenWidth() * 0.56);
    const int columns = phone_ ? 2 : 4;
    MenuItemWidgets widgets(controller_);

    if (!phone_)
        if (QWidget* description = ItemDialogWidgetsExt::itemDescription(item.value(QStringLiteral("description")), width))
            column->addWidget(description);

    // The draft receives each edit, so a rebuilt field starts with the text typed so far.
    note_ = new QLineEdit(draft_.note);
    connect(note_, &QLineEdit::textChanged, this, [this](const QString& text) { draft_.note = text; });
    column->addWidget(phone_ ? ItemDialogWidgetsExt::optionalMobileNote(controller_, note_)
                             : ItemDialogWidgetsExt::optionalNote(controller_, note_, noteWidth));

    column->addWidget(phone_ ? widgets.itemMobileQTY(draft_) : widgets.itemQTY(draft_, width));

    if (QWidget* dietary = phone_ ? ItemDialogWidgetsExt::dietaryMobileList(controller_)
                                  : ItemDialogWidgetsExt::dietaryList(controller_, width))
        column->addWidget(dietary);
    const QStringList condiments = MenuListController::parseCondimentList(item.value(QStringLiteral("condimentList")).toVariant());
    if (QWidget* condimentSection = phone_ ? ItemDialogWidgetsExt::condimentMobileListFunction(condiments)
                                           : ItemDialogWidgetsExt::condimentListFunction(condiments, width))
        column->addWidget(condimentSection);
    // The widget gets a pointer into draft_, so draft_ must stay the same object while the body
    // stands; pickVariation therefore assigns into it. A widget that turns out empty adds no
    // section.
    if (item.contains(QStringLiteral("removeItemIngredientList"))) {
        auto* ingredients = new RemoveIngredientsWidget(item.value(QStringLiteral("removeItemIngredientList")),
                                                        &draft_.removedIngredients, [] {}, width, columns);
        if (ingredients->isEmpty())
            ingredients->deleteLater();
        else
            column->addWidget(ingredients);
    }
    if (draft_.variation.hasVariations()) {
        QPointer<ItemDialog> self(this);
        column->addWidget(new ItemVariationSelector(draft_.variation, controller_.currencySymbol.get(), width, 6,
                                                    [self](int index) {
                                                        if (self) {
                                                            auto task = self->pickVariation(index);
                                                            (void)task;
                                                        }
                                                    },
                                                    columns));
    }
    if (QWidget* groups = optionGroups())
        column->addWidget(groups);
    column->addStretch(1);
    body_->addWidget(bodyContent_);
}

// Loads the chosen variation into a copy of the draft, so the dialog keeps working on the old one
// during the wait, and an overtaken pick is thrown away with its copy.
QCoro::Task<> ItemDialog::pickVariation(int index)
{
    QPointer<ItemDialog> self(this);
    // The copy shares the selection's serial with `draft_`, so a later tap overtakes this one.
    ItemDraft next = draft_;
    auto choosing = chooseVariation(next, index);
    const bool current = co_await std::move(choosing);
    if (!self || !current)
        co_return;
    // The controller holds the groups of the variation now chosen, never those of a call that
    // a later tap overtook.
    controller_.modificationGroups.set(modificationGroupsOf(next.options.groups()));
    // These fields can have changed during the wait, so they come from draft_ and not from the
    // older copy: a note typed while a size loads is kept. The variation and option choices come
    // from next.
    next.note = draft_.note;
    next.quantity = draft_.quantity;
    next.pack = draft_.pack;
    next.removedIngredients = draft_.removedIngredients;
    draft_ = std::move(next);
    rebuildBody();
    refreshPrice();
}

QWidget* ItemDialog::optionGroups()
{
    if (draft_.options.isEmpty())
        return nullptr;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (mode_ == Mode::add)
        column->addWidget(sectionLabel(QStringLiteral("Modifications:")));
    const auto& groups = draft_.options.groups();
    for (int g = 0; g < static_cast<int>(groups.size()); ++g) {
        const OptionGroup& group = groups[static_cast<std::size_t>(g)];
        column->addWidget(sectionLabel(groupHeading(group), 13));
        QList<QWidget*> chips;
        for (const OptionChoice& option : group.options) {
            auto* button = chip(option.title, controller_.currencySymbol.get() + money2(option.priceOrZero()),
                                draft_.options.isChosen(g, option.id));
            // The name carries the chip's place back to tapOption: group 1 with option 42 becomes
            // "option-1-42". Changing the format means changing the parsing there.
            button->setObjectName(QStringLiteral("option-%1-%2").arg(g).arg(option.id));
            // The lambda holds the index and id by value; a reference to option would dangle once
            // the draft is replaced.
            const qint64 id = option.id;
            connect(button, &QPushButton::clicked, this, [this, g, id] { tapOption(g, id); });
            chips << button;
        }
        column->addWidget(chipGrid(chips, phone_ ? 2 : 4));
    }
    return box;
}

// Applies the tap to the choices first, then makes the screen follow them. The clicked chip has
// already flipped its own checked state, so even a tap that changed nothing needs the redraw to
// put it back.
void ItemDialog::tapOption(int group, qint64 optionId)
{
    const OptionTap tap = draft_.options.tap(group, optionId);
    if (!tap.message.isEmpty())
        Utils::showToast(tap.message);
    // Redraw every chip of the dialog from the choices.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // Splitting "option-1-42" gives three parts, read as group 1 and option 42. Buttons named
        // closeIcon or confirmButton do not match and stay untouched.
        const QStringList parts = button->objectName().split(QLatin1Char('-'));
        if (parts.size() == 3 && parts[0] == QLatin1String("option"))
            setChipChecked(button, draft_.options.isChosen(parts[1].toInt(), parts[2].toLongLong()));
    }
    refreshPrice();
}

QCoro::Task<> ItemDialog::confirm()
{
    // A second press while the first is still being stored returns here, so it does not store the
    // line twice.
    if (addInProgress_)
        co_return;
    addInProgress_ = true;
    // The draft and header are copied and the controller is bound outside the panel, so storing
    // can go on if the panel is destroyed meanwhile. The controller itself must outlive the call.
    // Edits made during the wait are not stored.
    QPointer<ItemDialog> self(this);
    MenuListController& controller = controller_;
    const ItemDraft draft = draft_;
    const ItemHeader header = header_;
    EntryOutcome outcome;
    if (mode_ == Mode::add) {
        outcome = co_await addDraft(controller, draft, header, phone_);
    } else {
        outcome = co_await updateLine(controller, itemId_, draft);
    }
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so that after a failure the message shows, the
    // panel stays open and the button works again.
    addInProgress_ = false;
    if (!outcome.done) {
        Utils::showSnackBar1(this, outcome.message);
        co_return;
    }
    Utils::keyWordFoucus(this);
    Q_EMIT stored();
}

// Wires the panel's two ways out to the route: closing dismisses it, storing closes it with true.
// The panel's own phone flag is not read here; the size follows the window.
DialogRoute* ItemDialog::open(QWidget* context, ItemDialog* panel)
{
    const bool phone = isPhoneWindow(context);
    DialogRoute* route = openSizedDialog(context, panel, dialogOptions(context, 0.6, 0.85, 0.9, phone));
    QPointer<DialogRoute> guarded(route);
    QObject::connect(panel, &ItemDialog::closeRequested, route, [guarded] {
        if (guarded)
            guarded->dismiss();
    });
    QObject::connect(panel, &ItemDialog::stored, route, [guarded] {
        if (guarded)
            guarded->closeWith(true);
    });
    return route;
}

namespace {

// Shows the add dialog of a prepared item on the layout given.
QCoro::Task<> openAddDialog(QPointer<QWidget> screen, MenuListController& controller, PreparedItem prepared, ItemHeader header,
                            bool phone)
{
    if (!screen)
        co_return;
    qDebug().noquote() << "[ITEM_DIALOG] open:" << prepared.title;
    auto* panel = new ItemDialog(controller, openingDraft(controller, prepared), ItemDialog::Mode::add, phone, header);
    QPointer<DialogRoute> route = ItemDialog::open(screen, panel);
    // Waiting for the route's answer keeps the caller's guard alive until the dialog closes.
    co_await DialogRoute::answer(route);
}

DbRow rowOf(const RowMap& item)
{
    DbRow row;
    for (auto it = item.constBegin(); it != item.constEnd(); ++it)
        row.set(it.key(), DbValue::fromVariant(it.value()));
    return row;
}

}  // namespace

QCoro::Task<> MobileItemDialog::menuItemTap(QWidget* context, MenuListController& controller, DbRow item, ItemHeader header)
{
    // The phone path must branch off before the guard is taken; its own method tests the same flag
    // and would return at once.
    if (isPhoneWindow(context)) {
        co_await UpdateItemDialog::menuMobileItemTap(context, controller, std::move(item), std::move(header));
        co_return;
    }
    if (dialogOpen)
        co_return;
    // The flag is set before the first wait, so a second tap while the item loads is dropped by
    // the test above.
    OpenGuard guard;
    QPointer<QWidget> screen(context);
    PreparedItem prepared = co_await prepareItem(controller, item, QStringLiteral("mobile_item_dialog"));
    if (!screen)
        co_return;
    co_await ItemDialog::showItemDialog(screen, controller, std::move(prepared), std::move(header));
}

QCoro::Task<> MobileItemDialog::menuItemTap(QWidget* context, MenuListController& controller, RowMap item, ItemHeader header)
{
    co_await menuItemTap(context, controller, rowOf(item), std::move(header));
}

// Takes no guard and picks the till layout whatever the window is, so a caller must hold the guard
// itself to keep to one dialog at a time.
QCoro::Task<> ItemDialog::showItemDialog(QWidget* context, MenuListController& controller, PreparedItem prepared,
                                         ItemHeader header)
{
    co_await openAddDialog(QPointer<QWidget>(context), controller, std::move(prepared), std::move(header), false);
}

QCoro::Task<> UpdateItemDialog::menuMobileItemTap(QWidget* context, MenuListController& controller, DbRow item, ItemHeader header)
{
    // The phone asks nothing about an order closed on another till before the dialog.
    if (dialogOpen)
        co_return;
    OpenGuard guard;
    QPointer<QWidget> screen(context);
    PreparedItem prepared = co_await prepareItem(controller, item, QStringLiteral("update_item_dialog"));
    if (!screen)
        co_return;
    co_await MobileItemDialog::showMobileItemDialog(screen, controller, std::move(prepared), std::move(header));
}

QCoro::Task<> MobileItemDialog::showMobileItemDialog(QWidget* context, MenuListController& controller, PreparedItem prepared,
                                                     ItemHeader header)
{
    co_await openAddDialog(QPointer<QWidget>(context), controller, std::move(prepared), std::move(header), true);
}

QCoro::Task<> UpdateItemDialog::updateItemDialog(QWidget* context, MenuListController& controller, qint64 itemId)
{
    if (dialogOpen)
        co_return;
    OpenGuard guard;
    QPointer<QWidget> screen(context);
    auto draft = co_await MobileItemDialog::cartItemTap(controller, itemId);
    if (!screen)
        co_return;
    // Without a draft no dialog opens, and the guard lets go of the flag on return.
    if (!draft) {
        Utils::showToast(QStringLiteral("Edit not allowed"));
        co_return;
    }
    // The header stays empty because confirm passes it on only when adding; an edit goes by
    // itemId. The layout is measured now, after the load.
    auto* panel = new ItemDialog(controller, std::move(*draft), ItemDialog::Mode::edit, isPhoneWindow(screen), {},
                                      itemId);
    QPointer<DialogRoute> route = ItemDialog::open(screen, panel);
    co_await DialogRoute::answer(route);
}

}  // namespace tabrune::item_entry
