#include "features/home/raise_request_menu.h"

#include "core/config/app_string.h"
#include "core/reactive/next_emission.h"
#include "features/home/customer_request_chips.h"
#include "shared/ui/assets.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace tabrune::home {

QAction* RaiseRequestMenu::item(QMenu& menu, const CustomerRequestType& type, const std::optional<CustomerRequest>& pending)
{
    // A pending type is drawn faded; "Complete" stands at the row's right end.
    const QColor ink = QColor::fromRgbF(0, 0, 0, pending ? 0.45 : 0.87);
    const QString icon = requestIconOf(type.icon, type.key);
    auto* action = menu.addAction(QIcon(assets::tinted(assets::icon(icon.toUtf8().constData()), {20, 20}, ink)),
                                  AppString::raiseRequest(type.displayText()) +
                                      (pending ? QStringLiteral("\tComplete") : QString()));
    action->setObjectName(pending ? QStringLiteral("completeRequest_") + type.key : QStringLiteral("raiseRequest_") + type.key);
    return action;
}

QCoro::Task<std::optional<RaiseMenuChoice>> RaiseRequestMenu::show(QWidget* context, QPoint globalPos,
                                                                   QMap<QString, CustomerRequest> pendingByType,
                                                                   QString tableNumber, QList<CustomerRequestType> types)
{
    QPointer<QMenu> menu = new QMenu(context);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QString::fromLatin1(kObjectName));
    menu->setMinimumWidth(240);
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: white; border-radius: 10px; padding: 4px 0; }"
        "QMenu::item { min-height: 52px; padding: 0 16px 0 12px; font-size: 16px; font-weight: 600; color: rgba(0,0,0,0.87); }"
        "QMenu::item:disabled { color: rgba(0,0,0,0.54); }"
        "QMenu::icon { padding-left: 12px; }"
        "QMenu::separator { height: 1px; background: #E0E0E0; }"));
    auto* heading = menu->addAction(QStringLiteral("Table ") + tableNumber);
    heading->setEnabled(false);
    QFont headingFont = menu->font();
    headingFont.setPixelSize(13);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    if (types.isEmpty()) {
        menu->addSeparator();
        auto* none = menu->addAction(QStringLiteral("No requests set up. Sync the device to load them."));
        none->setEnabled(false);
        QFont noneFont = menu->font();
        noneFont.setPixelSize(14);
        none->setFont(noneFont);
    }
    auto chosen = std::make_shared<std::optional<RaiseMenuChoice>>();
    for (const CustomerRequestType& type : types) {
        menu->addSeparator();
        std::optional<CustomerRequest> pending;
        if (pendingByType.contains(type.key))
            pending = pendingByType.value(type.key);
        QAction* row = item(*menu, type, pending);
        QObject::connect(row, &QAction::triggered, menu, [chosen, type, pending] { *chosen = RaiseMenuChoice{type, pending}; });
    }
    menu->popup(globalPos);
    // Resumed from the event loop: a chosen row, which reports itself right after the menu
    // hides, has been noted by then.
    co_await nextEmission(menu.data(), &QMenu::aboutToHide);
    co_return *chosen;
}

}  // namespace tabrune::home
