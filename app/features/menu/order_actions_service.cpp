/*
 * Works out what closing the menu means for the lines of the open order, and gives the close
 * outcomes their text names. The planning function only reads the lines it is given and returns a
 * plan; it changes no data, so acting on the plan is left to the caller.
 */
#include "features/menu/order_actions_service.h"

#include "features/menu/menu_list_controller.h"

namespace tabrune {

// Works in two passes: the first looks for a placed line, the second sorts the lines into those to
// drop and those to keep. For example, without a payment, one placed and voided line plus a live
// unplaced line with itemId 7 give a plan that lists 7 and has everyKeptLineVoided set.
MenuClosePlan planMenuClose(const RowMaps& lines, bool hasPayment)
{
    bool anyPlaced = false;
    for (const RowMap& line : lines)
        anyPlaced = anyPlaced || cartline::isPlaced(line);
    // Without a payment or a placed line, nothing has to be kept, so no item ids are collected. An
    // empty cart without a payment ends here too.
    if (!hasPayment && !anyPlaced)
        return MenuClosePlan{true, {}, false};
    MenuClosePlan plan;
    int kept = 0;
    bool allKeptVoided = true;
    for (const RowMap& line : lines) {
        if (cartline::isLiveUnplaced(line)) {
            bool ok = false;
            // The id is read through its text form; a line whose itemId is not a whole number is
            // left out of the list, and it does not count as kept either.
            const qint64 id = cartline::textOf(line.value(QStringLiteral("itemId"))).toLongLong(&ok);
            if (ok)
                plan.unplacedItemIds << id;
            continue;
        }
        ++kept;
        allKeptVoided = allKeptVoided && cartline::isVoided(line);
    }
    // allKeptVoided starts as true, so the kept > 0 test stops a plan with no kept lines from
    // passing as all voided. A payment keeps the flag false whatever the lines are.
    plan.everyKeptLineVoided = !hasPayment && kept > 0 && allKeptVoided;
    return plan;
}

QString toString(MenuCloseOutcome outcome)
{
    switch (outcome) {
    case MenuCloseOutcome::kept: return QStringLiteral("MenuCloseOutcome.kept");
    case MenuCloseOutcome::discarded: return QStringLiteral("MenuCloseOutcome.discarded");
    case MenuCloseOutcome::allVoided: return QStringLiteral("MenuCloseOutcome.allVoided");
    }
    // Reached only by a value outside the listed enumerators; it gives a null string.
    return {};
}

// Defined before the constructor and destructor, since make_unique and the deletion both need the
// complete type.
struct OrderActionsService::Impl {};

OrderActionsService::OrderActionsService(MenuListController& owner) : owner_(owner), d_(std::make_unique<Impl>()) {}
OrderActionsService::~OrderActionsService() = default;

QCoro::Task<> OrderActionsService::payTap(bool, QString, std::optional<QString>, bool, bool) { co_return; }
QCoro::Task<DbResult<qint64>> OrderActionsService::stampPunchAtForNewItems(QString, bool) { co_return qint64(0); }
QCoro::Task<> OrderActionsService::runKitchenSend(QString, cartport::PrintAction, cartport::KdsLogAction, QStringList)
{
    co_return;
}
QCoro::Task<> OrderActionsService::sendNewItemsToKds(QString, cartport::KdsLogAction) { co_return; }
QCoro::Task<> OrderActionsService::printMovedToOrdersKot() { co_return; }
QCoro::Task<> OrderActionsService::printUpdateKotForOrders(QStringList) { co_return; }
QCoro::Task<> OrderActionsService::sendOrderUpdateToKds(QString, cartport::KdsLogAction) { co_return; }
QCoro::Task<> OrderActionsService::sendOrderCancelToKds(QString) { co_return; }
QCoro::Task<DbResult<cartport::Json>> OrderActionsService::buildOrderUpdateMessage(QString, bool)
{
    co_return cartport::Json::object();
}
QCoro::Task<DbResult<MenuCloseOutcome>> OrderActionsService::cleanupOnClose() { co_return MenuCloseOutcome::kept; }
QCoro::Task<bool> OrderActionsService::printVoidedItemsKotOnClose() { co_return false; }
QCoro::Task<> OrderActionsService::syncVoidsOnClose() { co_return; }
QCoro::Task<> OrderActionsService::syncOrderDetailsChange(bool) { co_return; }
QCoro::Task<DbStatus> OrderActionsService::deleteOrderRecords(QString, bool) { co_return DbStatus{}; }
QCoro::Task<> OrderActionsService::deleteItemTaxRecordsByItemId(qint64) { co_return; }
QCoro::Task<DbResult<bool>> OrderActionsService::removeEmptiedOrder(QString) { co_return false; }
QCoro::Task<DbResult<bool>> OrderActionsService::hasPayment(QString) { co_return false; }
QCoro::Task<bool> OrderActionsService::confirmSchedule(QString, QDateTime, bool, QString) { co_return false; }
void OrderActionsService::scheduleSetDialog(QWidget*, QString, bool, QString) {}
int OrderActionsService::pendingKdsRetries() const { return 0; }

}  // namespace tabrune
