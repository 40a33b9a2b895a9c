#pragma once
// Moving one line of the open order to another open order: the dialog lists the orders that
// may take it (not delivered, cancelled, refunded, completed or rejected), lets staff search
// and pick one, and the move runs as one transaction: the line is in exactly one of the two
// orders afterwards, whatever fails.

#include "features/item_entry/cart_line_store.h"
#include "features/cart/menu_list_controller.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tabrune::item_entry {

// What the order screen does after a line has moved (kitchen displays, the moved-to orders'
// tickets, the target's sync); the start order hands it to the order screen, which passes it on.
using MovedLineFollowUp =
    std::function<void(MenuListController&, QString sourceOrderId, QString targetOrderId, bool voidedInSource)>;

// Runs a move and tells the user how it went ("Item moved successfully" or the failure).
QCoro::Task<bool> moveItem(MenuListController& controller, QString sourceOrderId, qint64 itemId, QString targetOrderId,
                           MovedLineFollowUp followUp);

// The move dialog, one for each move.
class MoveItemDialog : public QWidget {
    Q_OBJECT
public:
    // Opens the move dialog for the stored line `itemId` of the open order; completes when the
    // dialog has closed and any move has run (then `followUp`, when given). Says "No other open
    // orders available" when there is no order to move to.
    static QCoro::Task<> show(QWidget* context, MenuListController& controller, qint64 itemId, MovedLineFollowUp followUp);
    using QWidget::show;

    MoveItemDialog(const QString& lineText, const QString& priceText, std::vector<MoveTarget> targets, bool phone);
    QString chosenTarget() const { return chosen_; }
    void setSearch(const QString& text);
    void choose(const QString& orderId);
    int shownCount() const;

Q_SIGNALS:
    void moveRequested(QString targetOrderId);
    void cancelled();

private:
    void rebuildGrid();

    std::vector<MoveTarget> targets_;
    bool phone_;
    QString chosen_;
    QString search_;
    QLineEdit* searchField_ = nullptr;
    QVBoxLayout* gridHolder_ = nullptr;
    QWidget* grid_ = nullptr;
    QPushButton* move_ = nullptr;
};

}  // namespace tabrune::item_entry
