#pragma once
// The choices of an item dialog: the option groups of an item with their selection rules
// (single, multiple and fixed choice, minimum and maximum), the variation chosen, and the
// amounts that follow from them. Options are told apart by their own row id, so two options
// with the same title (in one group or in two) never share a choice.

#include "core/database/db_value.h"
#include "data/repositories/order_entry_repository.h"
#include "domain/entities/order/modifications.h"
#include "features/cart/item_variation.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace tabrune::item_entry {

// Quantities the item dialogs accept: at least one; a menu item's quantity has no limit of its
// own (its line's amount is bounded), a misc item's field takes four digits.
inline constexpr qint64 kMinQuantity = 1;
inline constexpr qint64 kMaxMiscQuantity = 9999;

struct OptionChoice {
    qint64 id = 0;           // the option row's id (made up from its position when it has none)
    QString title;
    std::optional<double> price;
    bool active = false;     // chosen by default
    qint64 sequenceNumber = 0;
    QString iconUrl;
    DbRow row;               // the customizationOptionsTable row as read
    double priceOrZero() const { return price.value_or(0.0); }
};

struct OptionGroup {
    QString uuid;
    QString title;
    QString type;            // "SingleSelection", "MultiSelection", "FixedSelection" or one unknown
    QString description;
    qint64 minimum = 0;
    qint64 maximum = 5;
    std::vector<OptionChoice> options;
    DbRow detail;            // the customizationTable row as read (empty when there is none)
};

// Groups option rows by their customisation, in the order of `uuidsInOrder` (a uuid without
// rows gives no group, one listed twice gives its group twice), each group's options by
// sequence number. `details` holds the customizationTable row of each uuid; a missing one
// gives "Unknown Customization", "SingleSelection", 0 and 5. A type other than the three known
// ones is kept (its options cannot be chosen) and reported once per type.
std::vector<OptionGroup> buildOptionGroups(const std::vector<DbRow>& optionRows, const QStringList& uuidsInOrder,
                                           const QHash<QString, DbRow>& details);

// The groups as the controller holds them: one `ModificationGroup` per group, in the same
// order, with its options in the group's order. A customisation without a stored row gives the
// empty text for its uuid, description, sort order and icon.
QList<records::ModificationGroup> modificationGroupsOf(const std::vector<OptionGroup>& groups);

// "Milk (SingleSelection)", "Toppings (MultiSelection max 3)", "Sides (FixedSelection 2)".
QString groupHeading(const OptionGroup& group);

// "You can select only 2 options. Unselect one first."
QString tooManyOptionsMessage(qint64 maximum);

struct OptionTap {
    bool changed = false;
    double priceDelta = 0.0;   // what the shown price moves by
    QString message;           // a refusal to show, empty when none
};

class OptionSelection {
public:
    OptionSelection() = default;
    // The groups with their default choices (`resetActiveStates`).
    explicit OptionSelection(std::vector<OptionGroup> groups);

    // Puts every choice back to its default: the first active option of each single-choice
    // group; nothing in the multiple and fixed choice groups. Answers the price of the options
    // so chosen (one unit).
    double resetActiveStates();

    // Chooses what a stored line carries: an entry with an id chooses the option of that id; one
    // without an id chooses by title (the first such option of a single-choice group).
    void chooseStored(const std::vector<DbRow>& storedOptions);

    // A tap on an option by its group's rule: a single-choice group moves its choice (a tap on
    // the chosen option keeps it), a multiple or fixed choice group turns the option on (up to
    // its maximum) or off.
    OptionTap tap(int group, qint64 optionId);
    bool isChosen(int group, qint64 optionId) const;
    int chosenCount(int group) const;
    // The sum of the chosen options' prices (one unit).
    double chosenPrice() const;
    // The first rule the choices break, as its message; none when "Add" may go on.
    std::optional<QString> checkForAdd() const;
    // The rows of the chosen options, group by group in option order.
    std::vector<DbRow> chosenRows() const;
    const std::vector<OptionGroup>& groups() const { return groups_; }
    bool isEmpty() const { return groups_.empty(); }

private:
    std::vector<OptionGroup> groups_;
    std::vector<std::vector<qint64>> chosen_;   // per group, the chosen ids
};

// The variation choice of an item dialog.
class ItemVariationSelection {
public:
    ItemVariationSelection() = default;
    // The item's variations by sequence number (none when its list cannot be read whole), with
    // the initial choice of `initialIndex`.
    static ItemVariationSelection fromItem(const DbRow& item, const std::optional<DbRow>& lineRow = std::nullopt);
    // With a stored line, its variation by title, else by sequence number; otherwise the only
    // variation when there is exactly one.
    static std::optional<int> initialIndex(const QList<ItemVariation>& variations,
                                           const std::optional<DbRow>& lineRow = std::nullopt);
    static bool itemHasVariations(const DbRow& item);
    // The option groups of the variation an add dialog opens with (none when none is chosen).
    static QStringList openingCustomizations(const DbRow& item) { return fromItem(item).customizationUuids(); }

    bool hasVariations() const { return !variations_.empty(); }
    const QList<ItemVariation>& variations() const { return variations_; }
    std::optional<int> selectedIndex() const { return selectedIndex_; }
    // The chosen variation, none when nothing is chosen.
    std::optional<ItemVariation> current() const;
    // Chooses the variation at `index` and loads the option groups of its customisations (none
    // for a variation without any). Answers none when a later choice of this selection, or of a
    // copy of it, overtook this one while the groups loaded, so a slow load never replaces the
    // groups of the variation chosen after it.
    QCoro::Task<std::optional<std::vector<OptionGroup>>> select(int index);
    // How many choices were made (shared by the copies of one dialog's selection).
    int selectionSerial() const { return *selectionSerial_; }
    QString choiceLabel() const { return choiceLabel_; }
    double price() const;
    bool isMissingSelection() const { return hasVariations() && !selectedIndex_; }
    QString missingSelectionMessage() const { return missingVariationMessage(choiceLabel_); }
    // The customisation uuids of the chosen variation (none when nothing is chosen).
    QStringList customizationUuids() const;
    std::optional<data::OrderLineVariation> line() const;
    std::optional<double> dishPreparationTime(const DbRow& item) const;

private:
    QString itemVariationUuid_;
    QString itemVariationTitle_;  // the item's name of the choice ("Size"), empty when it has none
    QString choiceLabel_;
    QList<ItemVariation> variations_;
    std::optional<int> selectedIndex_;
    std::shared_ptr<int> selectionSerial_ = std::make_shared<int>(0);
};

// A line's amount for all units before tax: (unit price + variation price) × quantity + the
// chosen options' prices × quantity.
double lineAmount(double unitPrice, double variationPrice, qint64 quantity, double optionsPrice);

// The item's price for a serve type: its "availabilityPrices" entry for that type, else for a
// "DineIn" line its "TakeAway" entry, else its "maximumRetailPrice".
double priceForServeType(const DbRow& item, const QString& serveType);
// Whether the item's "availabilityPrices" holds a price for the order type.
bool hasPriceFor(const DbRow& item, const QString& orderType);

// The JSON list of uuids in an item column such as "itemCustomizationUuids" or "taxUuids":
// each element's "uuid" (or the element itself when it is a text). None when the text does
// not read as a list.
std::optional<QStringList> uuidsOfColumn(const QString& text);

}  // namespace tabrune::item_entry
