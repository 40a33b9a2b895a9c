#include "features/menu/menu_list_controller.h"

#include "core/di/container.h"

namespace tabrune {

MenuListController::MenuListController() = default;

MenuListController& MenuListController::shared()
{
    return *Container::instance().findOrCreate<MenuListController>();
}

bool MenuListController::isCaptainTill() const
{
    return tillDeviceType.get().compare(QStringLiteral("NoSettlement"), Qt::CaseInsensitive) == 0;
}

void MenuListController::setListView(bool listView)
{
    isListView.set(listView);
    homeViewIndex.set(listView ? 1 : 0);
    homeViewMode.set(listView ? QStringLiteral("List") : QStringLiteral("Tables"));
}

}  // namespace tabrune
