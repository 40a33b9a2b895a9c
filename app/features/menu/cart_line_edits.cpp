#include "features/menu/cart_line_edits.h"

#include "features/menu/menu_list_controller.h"

namespace tabrune {

QCoro::Task<DbResult<CartLineAdded>> CartLineEdits::addLine(MenuListController& controller, NewCartLine line)
{
    (void)controller;
    (void)line;
    co_return DbError{1, QStringLiteral("not built yet")};
}

QCoro::Task<DbStatus> CartLineEdits::changeQuantity(MenuListController& controller, qint64 itemId, qint64 quantity)
{
    (void)controller;
    (void)itemId;
    (void)quantity;
    co_return DbError{1, QStringLiteral("not built yet")};
}

QCoro::Task<DbStatus> CartLineEdits::deleteLine(MenuListController& controller, qint64 itemId)
{
    (void)controller;
    (void)itemId;
    co_return DbError{1, QStringLiteral("not built yet")};
}

}  // namespace tabrune
