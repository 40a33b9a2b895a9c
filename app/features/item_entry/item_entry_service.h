#pragma once
// What the item dialogs do with the open order, apart from drawing: preparing an item for its
// dialog, adding it, rewriting a stored line, the miscellaneous item and the tab information.
// Each works on the one cart controller and stores through the cart line repository (one
// transaction per action); the dialogs of this folder are thin views over these operations.

#include "features/item_entry/cart_line_store.h"
#include "features/item_entry/option_rules.h"
#include "features/cart/menu_list_controller.h"
#include "data/repositories/menu_repository.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <variant>

namespace tabrune::item_entry {

// Steps of the order screen that the cart controller carries out: the reload of the open
// order's cart, the order-sync port's closed-elsewhere check (none: "not closed") and `payTap` in
// its background form (phone adds: stores the totals, stamps punch times).
QCoro::Task<> reloadOpenCart(MenuListController& controller);
QCoro::Task<bool> closedElsewhere(MenuListController& controller, QString orderId);
void payInBackground(MenuListController& controller);

// The order header values the screen hands to an item dialog (used when the order row is made).
struct ItemHeader {
    QString tableUuid;
    qint64 covers = 0;
    QString customerName;
    QString userUuid;
    QString tableInstruction;
    QString mobileNumber;
    QString cookingInstruction;
};

// An item ready for its dialog.
struct PreparedItem {
    DbRow item;
    QString title;
    QString itemUuid;
    QString taxUuids;
    QString parentTitle;
    QString subTitle;
    std::vector<OptionGroup> groups;
};

// The working state of one item dialog.
struct ItemDraft {
    PreparedItem prepared;
    OptionSelection options;
    ItemVariationSelection variation;
    qint64 quantity = 1;
    QString serveType;
    bool dineInFlag = false;
    bool takeawayFlag = false;
    bool pack = false;
    QString note;
    QStringList removedIngredients;
    double unitPrice = 0.0;

    // One unit: unit price + variation + chosen options, two places.
    double shownPrice() const;
    double amount() const { return lineAmount(unitPrice, variation.price(), quantity, options.chosenPrice()); }
};

// What an add, an edit or a misc confirm came to.
struct EntryOutcome {
    bool done = false;
    QString message;   // the refusal or failure to show when not done
};


// Prepares a menu item for its dialog (category titles, taxes, the groups of its opening
// variation or its own customisations). Unreadable uuid lists are reported under `sourcePrefix`
// ("mobile_item_dialog" on the till, "update_item_dialog" on the phone) and read as empty.
QCoro::Task<PreparedItem> prepareItem(MenuListController& controller, DbRow item, QString sourcePrefix);
// The dialog's starting state for the open order (quantity 1, serve type, pack flag, prices).
ItemDraft openingDraft(MenuListController& controller, PreparedItem prepared);
// Moves the draft to another variation and loads that variation's groups; choices are reset.
// False (the draft's groups and choices untouched) when a later choice overtook this one.
QCoro::Task<bool> chooseVariation(ItemDraft& draft, int index);

// Checks the draft and stores it as a line of the open order (till: merged into an equal
// unplaced line; phone: always a new line, then the pay action). Nothing is stored when a
// check fails; a storing failure leaves the order as it was.
QCoro::Task<EntryOutcome> addDraft(MenuListController& controller, ItemDraft draft, ItemHeader header, bool phone);

QCoro::Task<EntryOutcome> updateLine(MenuListController& controller, qint64 itemId, ItemDraft draft);

// The roads into the item dialogs: the till's (and the cart line's) preparations, the phone's
// dialog. Their dialogs are in item_dialog.cpp, their reads here.
class MobileItemDialog {
public:
    // A tap on an item card of the till, after the order screen's checks: asks whether another
    // till closed the order, prepares the item (its reports tagged "mobile_item_dialog") and
    // opens `ItemDialog::showItemDialog` (on a phone window the phone's road). Completes when
    // the dialog has closed; a tap while an item dialog is open or being prepared does nothing.
    static QCoro::Task<> menuItemTap(QWidget* context, MenuListController& controller, DbRow item, ItemHeader header);
    static QCoro::Task<> menuItemTap(QWidget* context, MenuListController& controller, RowMap item, ItemHeader header);
    // The phone's item dialog for a prepared item; completes when it has closed.
    static QCoro::Task<> showMobileItemDialog(QWidget* context, MenuListController& controller, PreparedItem prepared,
                                              ItemHeader header);
    // The option groups of these customisations, in their order (a uuid without options gives
    // none, one listed twice gives its group twice).
    static QCoro::Task<std::vector<OptionGroup>> setActiveModifications(QStringList customizationUuids);
    // The titles of the item's own category and sub-category (`data::MenuRepository`); empty,
    // with the failure reported under `sourcePrefix` + ".categoryTitles", when they cannot be read.
    static QCoro::Task<data::ItemCategoryTitles> getCategoryTitles(DbRow item, QString sourcePrefix);
    // A tap on an unplaced cart line: the draft of the stored line (its options, variation,
    // quantity, note, pack flag and removed ingredients), priced at the serve type's price that
    // an update stores; none when the line or its menu item is gone.
    static QCoro::Task<std::optional<ItemDraft>> cartItemTap(MenuListController& controller, qint64 itemId);
};

class UpdateItemDialog {
public:
    // Opens the edit dialog of a stored unplaced line and completes when it has closed.
    static QCoro::Task<> updateItemDialog(QWidget* context, MenuListController& controller, qint64 itemId);
    // A tap on an item card of the phone: no question about another till; its reports are tagged
    // "update_item_dialog"; opens `MobileItemDialog::showMobileItemDialog`.
    static QCoro::Task<> menuMobileItemTap(QWidget* context, MenuListController& controller, DbRow item, ItemHeader header);
};

// The miscellaneous item's fields as typed.
struct MiscEntry {
    QString name;
    QString priceText;
    QString quantityText;
    QString description;
    QString instruction;
    bool pack = false;
    QList<TaxModel> taxes;
    QStringList printerIds;
    QString replaceLocalItemId;   // empty: add
    QString miscUuid;             // the misc uuid of the line an update replaces
};

struct MiscValues {
    double price = 0.0;
    qint64 quantity = 1;
};

// The checks of a misc confirm: the values, or the message of the first that fails.
std::variant<MiscValues, QString> checkMiscEntry(const MiscEntry& entry);
QCoro::Task<EntryOutcome> storeMiscItem(MenuListController& controller, MiscEntry entry, ItemHeader header, bool phone);

// The tab information dialog's update: refuses covers "0" and texts that are no whole number
// ("Enter Valid Cover"), then stores the values and copies them into the controller.
QCoro::Task<EntryOutcome> updateTabInfo(MenuListController& controller, TabInfoValues values, QString coversText);

}  // namespace tabrune::item_entry
