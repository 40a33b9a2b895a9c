#pragma once
// The item dialog of the till and the phone: an item's note, quantity and serve type, pack
// choice, dietary tags, condiments, removed ingredients, variation and option groups, with the
// running price in its header. In add mode its button stores a line (merged into an equal
// unplaced one on the till); in edit mode it rewrites the stored line it was opened for.
//
// The order screens open it with `MobileItemDialog::menuItemTap` (a tap on an item card of the
// till), `UpdateItemDialog::menuMobileItemTap` (of the phone) and
// `UpdateItemDialog::updateItemDialog` (a tap on an unplaced cart line).

#include "features/item_entry/item_entry_service.h"
#include "shared/ui/dialog_route.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tabrune::item_entry {

// True while an item or edit dialog is open or being prepared.
bool isItemDialogOpen();

class ItemDialog : public QWidget {
    Q_OBJECT
public:
    enum class Mode { add, edit };

    // Opens the till's item dialog for a prepared item of the open order and completes when it
    // has closed.
    static QCoro::Task<> showItemDialog(QWidget* context, MenuListController& controller, PreparedItem prepared,
                                        ItemHeader header);
    // Shows a panel as an item-entry dialog over `context` and returns its route.
    static DialogRoute* open(QWidget* context, ItemDialog* panel);

    ItemDialog(MenuListController& controller, ItemDraft draft, Mode mode, bool phone, ItemHeader header = {},
                    qint64 itemId = 0);

    const ItemDraft& draft() const { return draft_; }
    QString titleText() const;
    // Runs the button's action (add or update); ignored while one runs.
    QCoro::Task<> confirm();
    bool isBusy() const { return addInProgress_; }

Q_SIGNALS:
    void stored();
    void closeRequested();

private:
    void rebuildBody();
    void refreshPrice();
    QWidget* optionGroups();
    void tapOption(int group, qint64 optionId);
    QCoro::Task<> pickVariation(int index);

    MenuListController& controller_;
    ItemDraft draft_;
    Mode mode_;
    bool phone_;
    ItemHeader header_;
    qint64 itemId_;
    bool addInProgress_ = false;   // while "Add" (or "Update") stores; a press meanwhile is ignored
    QLabel* title_ = nullptr;
    QLineEdit* note_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QWidget* bodyContent_ = nullptr;
};

}  // namespace tabrune::item_entry
