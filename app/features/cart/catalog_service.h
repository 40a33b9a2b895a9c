#pragma once
// The cart and menu controller's service for the menu as a whole: it downloads the full menu,
// keeps the menu's modification time stamp, asks the back office whether the stored menu is
// still current and, when it is not, offers a menu sync; and it runs the free-text search over
// the menu items. It holds nothing but its owner.

#include "core/database/db_result.h"
#include "core/navigation/route_names.h"
#include "domain/entities/menu/menu_details.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tabrune {

class DatabaseHelper;
class DialogRoute;
class MenuListController;

class CatalogService {
public:
    // The route of the data-sync screen in its menu-only form; "Sync Now" replaces the whole
    // navigation stack with it.
    static inline const QString kMenuSyncRoute = routes::menuSync;

    explicit CatalogService(MenuListController& owner);
    CatalogService(MenuListController& owner, DatabaseHelper& database);

    // Downloads the menu and reads it; writes nothing. The data sync downloads the menu through
    // it and stores the menu and its time stamp (MenuLocalStore::storeMenuTimestamp) in one
    // transaction, so a menu that could not be stored never counts as current.
    static QCoro::Task<records::menu::MenuDownload> getMenuDetails(QWidget* context);
    // Stores the time stamp on its own (none stores NULL: "ask about everything").
    QCoro::Task<DbStatus> insertOrUpdateMenuTimestamp(std::optional<qint64> modifiedAtMs);
    // Whether the back office says the menu of `timestamp` is current: false for any answer
    // but 200; none for a 200 whose data is not a flag.
    QCoro::Task<std::optional<bool>> validateMenuData(QWidget* context, QString timestamp);
    // Checks the menu and, when the back office says it is not current or cannot say, shows the
    // "Sync Menu" prompt; true when it was shown. A second call while one checks answers false.
    // A failure on the way (the stored time stamp cannot be read, a 200 whose data is not a
    // flag) is thrown to the caller; the check flag is cleared on every way out.
    QCoro::Task<bool> showSyncMenuIfNeeded(std::optional<QString> leadIn = std::nullopt,
                                           std::function<void()> beforeDialog = {});
    QCoro::Task<> menuUpdate();
    // The "Sync Menu" prompt over `context`, the lead-in (when given) on a line above the
    // question; answers at once. "Sync Later" closes it; "Sync Now" replaces every screen with
    // the menu-only data sync.
    static DialogRoute* openSyncMenuPrompt(QWidget* context, const std::optional<QString>& leadIn);
    // Fills the owner's search results from its search text.
    void searchMenuItems();

    // The text the menu check sends for the stored time stamp: its decimal text, or the time
    // `nowMs` when none is stored.
    static QString timestampForCheck(std::optional<qint64> stored, qint64 nowMs);

private:
    MenuListController& owner_;
    DatabaseHelper& database_;
};

}  // namespace tabrune
