#pragma once
// The sections the item dialogs are built of, shared by the add and the edit dialog of both
// layouts: the item's price for a serve type, the description, the note field, the dietary tags,
// the condiments, the quantity and serve-type row with its pack choice, the variation chips and
// the chips that take ingredients off the line. They read and write the cart controller's values
// and the dialog's working state; none of them stores anything.

#include "features/item_entry/item_entry_service.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace tabrune::item_entry {

// Operations on the cart controller that give the dialogs their sections. A `width` of 0 lets
// a section take the dialog's width (the phone); above 0 it is the section's greatest width.
class ItemDialogWidgetsExt {
public:
    // The item's price for `serveType`: its "availabilityPrices" entry for that type, else for a
    // "DineIn" line its "TakeAway" entry, else its "maximumRetailPrice"; kept as the controller's
    // unit price.
    static double updatePrice(MenuListController& controller, const DbRow& item, const QString& serveType);
    // The item's description in a framed box under "Description"; none for an empty or "null" text.
    static QWidget* itemDescription(const DbValue& description, int width);
    // The "Optional Note" field on `note` (the dialog's): every change goes to the controller's
    // note mirror; a round clear icon shows while the mirror holds text, red while the field
    // holds text and grey when it is empty, and empties both.
    static QWidget* optionalNote(MenuListController& controller, QLineEdit* note, int width);
    static QWidget* optionalMobileNote(MenuListController& controller, QLineEdit* note);
    // "Dietary Tags:" with one chip per label of the item opened; none without labels.
    static QWidget* dietaryList(MenuListController& controller, int width);
    static QWidget* dietaryMobileList(MenuListController& controller);
    // "Condiments:" with one chip per condiment that is not empty and not "[]"; none without.
    static QWidget* condimentListFunction(const QStringList& condiments, int width);
    static QWidget* condimentMobileListFunction(const QStringList& condiments);
    // The update of the tab information dialog: refuses covers "0" (and texts that are no whole
    // number) with "Enter Valid Cover" over the dialog, which stays open; otherwise writes the
    // fields into the open order and the controller and closes the dialog. True when written.
    static QCoro::Task<bool> infoSetOkTap(MenuListController& controller, QPointer<QWidget> dialog, TextController& tabNameField,
                                          TextController& coversField, TextController& cookingField,
                                          TextController& tableField, TextController& mobileField);
};

// A confirm button whose action takes a while: a tap while the action runs does nothing, and
// the button shows a small white progress indicator in place of its label meanwhile. It is
// never disabled; once the action ends (and the button is still shown) the label comes back.
class AsyncTextButton : public QPushButton {
    Q_OBJECT
public:
    AsyncTextButton(std::function<QCoro::Task<>()> onPressed, const QString& styleSheet, const QString& child,
                    QWidget* parent = nullptr);
    bool isBusy() const { return busy_; }

private:
    QCoro::Task<> handleTap();
    void setBusy(bool busy);

    std::function<QCoro::Task<>()> onPressed_;
    QString child_;
    QWidget* spinner_ = nullptr;
    bool busy_ = false;
};

// The quantity and serve-type row of the item dialogs, on the dialog's working state, and the
// misc dialogs' confirm buttons.
class MenuItemWidgets {
public:
    explicit MenuItemWidgets(MenuListController& controller) : controller_(controller) {}
    // The misc dialog's confirm ("Add" or "Update"): the main colour, white semi-bold text.
    QPushButton* buildAddButton(const QString& label, std::function<QCoro::Task<>()> onPressed);
    // The phone's, always "Add".
    QPushButton* buildMobileAddButton(std::function<QCoro::Task<>()> onPressed);
    // "T/A:", the serve-type tabs the store and the line allow (they show, they take no tap),
    // the pack choice ("Pack Item: " on a dine-in order, "Dine-In Item" otherwise), and the
    // quantity between a minus that stops at 1 and a plus without a limit.
    QWidget* itemQTY(ItemDraft& draft, int width);
    // The phone's row: the same controls, the dialog's width.
    QWidget* itemMobileQTY(ItemDraft& draft);

private:
    QWidget* quantityRow(ItemDraft& draft, bool phone, int width);
    MenuListController& controller_;
};

// The variation chips: the item's variation title (" (Select one)" with two or more), then one
// chip per variation with its title and "+" and its price; the chosen one in the main colour. A
// tap on another chip than the chosen one calls `onSelected` with its index.
class ItemVariationSelector : public QWidget {
    Q_OBJECT
public:
    ItemVariationSelector(const ItemVariationSelection& selection, const QString& currencySymbol, int width,
                          int outerSpacing, std::function<void(int)> onSelected, int columns = 4,
                          QWidget* parent = nullptr);
};

// The chips that take ingredients off a line: one per name of the item's removable ingredients,
// those in `removedIngredients` in the main colour; a tap adds its name to the list or takes it
// out, then calls `onChanged`. Shows nothing when the item has no removable ingredient.
class RemoveIngredientsWidget : public QWidget {
    Q_OBJECT
public:
    RemoveIngredientsWidget(const DbValue& ingredientList, QStringList* removedIngredients, std::function<void()> onChanged,
                            int width, int columns = 4, QWidget* parent = nullptr);
    // The names of an item's "removeItemIngredientList": a text starting with "[" that holds a
    // double quote is read as a JSON list; any other text loses its brackets and is split at
    // commas. Empty names, and the texts "[]" and "null", give none.
    static QStringList namesOf(const DbValue& ingredientList);
    bool isEmpty() const { return names_.isEmpty(); }

private:
    QStringList names_;
};

}  // namespace tabrune::item_entry
