/*
 * Asks the back office whether the stored menu is current and, when that is not confirmed, opens a
 * prompt that can lead to the menu sync screen. Control in showSyncMenuIfNeeded runs from the
 * database read through the server check to the dialog, with the owner's syncMenuPromptOpen held
 * as a guard across the awaits. A widget can be destroyed during an await, so the screen is held
 * in a QPointer and looked up again before the dialog opens. The search is separate from this: it
 * runs synchronously over rows the owner already holds.
 */
#include "features/cart/catalog_service.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/master_data_store.h"
#include "data/repositories/server_repositories.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/text_builders.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QSet>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcCatalog, "tabrune.catalog")

namespace tabrune {

using data::MenuLocalStore;

namespace {

// Clears the owner's check flag on every way out of the prompt sequence.
struct PromptFlag {
    MenuListController& owner;
    ~PromptFlag() { owner.syncMenuPromptOpen = false; }
};

// Where the prompt opens: the top screen of the window's navigator.
QWidget* promptContext()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return nullptr;
    QWidget* top = nav->top();
    // With no screen on the navigator, the navigator itself carries the prompt.
    return top ? top : nav;
}

void openMenuSync()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    QWidget* screen = RouteRegistry::create(CatalogService::kMenuSyncRoute);
    // The screen is created before the stack is touched, so an unregistered route is reported and
    // the user stays where they were.
    if (!screen) {
        AppErrors::report(QStringLiteral("no screen registered for %1").arg(CatalogService::kMenuSyncRoute), {},
                          QStringLiteral("CatalogService.showSyncMenuIfNeeded"), ErrorSeverity::recoverable);
        return;
    }
    nav->pushAndClear(screen, CatalogService::kMenuSyncRoute);
}

}  // namespace

CatalogService::CatalogService(MenuListController& owner) : CatalogService(owner, DatabaseHelper::instance()) {}

CatalogService::CatalogService(MenuListController& owner, DatabaseHelper& database)
    : owner_(owner), database_(database)
{
}

QString CatalogService::timestampForCheck(std::optional<qint64> stored, qint64 nowMs)
{
    // A stored 0 counts as stored and is sent as "0"; only a missing value takes the present time.
    return QString::number(stored ? *stored : nowMs);
}

QCoro::Task<records::menu::MenuDownload> CatalogService::getMenuDetails(QWidget* context)
{
    QPointer<QWidget> screen(context);
    auto call = SyncRepository::fetchMenu(screen.data());
    const ApiResponse answer = co_await std::move(call);
    records::menu::MenuDownload download = records::menu::menuFromDownload(answer.statusCode, answer.data);
    // A failed download is only logged here and is returned like any other, so the caller must
    // test ok() before using it.
    if (!download.ok())
        qCDebug(lcCatalog).noquote() << "menu download failed: " + download.error;
    co_return download;
}

QCoro::Task<DbStatus> CatalogService::insertOrUpdateMenuTimestamp(std::optional<qint64> modifiedAtMs)
{
    auto job = [modifiedAtMs](SqliteConnection& c) { return MenuLocalStore::storeMenuTimestamp(c, modifiedAtMs); };
    co_return co_await data::runJob(database_, std::move(job));
}

QCoro::Task<std::optional<bool>> CatalogService::validateMenuData(QWidget* context, QString timestamp)
{
    QPointer<QWidget> screen(context);
    auto call = SyncRepository::validateMenuTimestamp(screen.data(), timestamp);
    const ApiResponse answer = co_await std::move(call);
    // The status is tested before the data: a 500 with any body gives false and leads to the
    // prompt, while a 200 whose data is a text gives none, which showSyncMenuIfNeeded turns into
    // an exception.
    if (answer.statusCode != 200)
        co_return std::optional<bool>(false);
    if (!answer.data.is_boolean())
        co_return std::nullopt;
    co_return std::optional<bool>(answer.data.get<bool>());
}

QCoro::Task<bool> CatalogService::showSyncMenuIfNeeded(std::optional<QString> leadIn,
                                                       std::function<void()> beforeDialog)
{
    if (owner_.syncMenuPromptOpen)
        co_return false;
    // Set before the first await, so a call that starts while this one is suspended stops at the
    // test above. The guard object comes after that test on purpose: otherwise the refused call
    // would clear the running call's flag on its way out.
    owner_.syncMenuPromptOpen = true;
    PromptFlag clearOnExit{owner_};
    auto job = [](SqliteConnection& c) { return MenuLocalStore::readMenuTimestamp(c); };
    auto read = data::runJob(database_, std::move(job));
    const DbResult<std::optional<qint64>> stored = co_await std::move(read);
    // Two layers are involved: the database result, tested here, and the optional inside it, which
    // is empty when no time stamp is stored and is no error.
    if (!stored)
        throw std::runtime_error(("the menu time stamp cannot be read: " + stored.error().message).toStdString());
    QPointer<QWidget> context = promptContext();
    if (!context)
        co_return false;
    auto check = validateMenuData(context.data(), timestampForCheck(*stored, Clock::instance().nowMs()));
    const std::optional<bool> current = co_await std::move(check);
    if (!current)
        throw std::runtime_error("the menu check answered something other than a flag");
    if (*current || !Session::instance().isDetailFound)
        co_return false;
    // The user may have changed screens during the server check, so the top screen is looked up
    // again; a hidden one gets no dialog.
    context = promptContext();
    if (!context || !context->isVisible())
        co_return false;
    // Runs only once the prompt is certain, so a caller's preparation is not done for a check that
    // ends without one.
    if (beforeDialog)
        beforeDialog();

    openSyncMenuPrompt(context.data(), leadIn);
    co_return true;
}

// The context is dereferenced without a test, so callers must pass a live widget.
DialogRoute* CatalogService::openSyncMenuPrompt(QWidget* context, const std::optional<QString>& leadIn)
{
    QString text = QStringLiteral("Do you want to sync menu now or later?");
    if (leadIn && !leadIn->isEmpty())
        text = *leadIn + QLatin1Char('\n') + text;
    AddTextOptions textOptions;
    textOptions.textAlign = Qt::AlignCenter;
    TextBox* body = Utils::addText(text, QColor(0x21, 0x21, 0x21), 18, textOptions);
    body->setObjectName(QStringLiteral("syncMenuText"));

    // At most 40 % of a till's width; a phone's narrow screen gets nearly all of it.
    AppDialogOptions options;
    // A tap beside the dialog does not close it; the user has to pick one of the two buttons.
    options.barrierDismissible = false;
    const QScreen* shown = context->screen() ? context->screen() : QGuiApplication::primaryScreen();
    const QWidget* window = context->window();
    const int width = window ? window->width() : (shown ? shown->availableGeometry().width() : 1280);
    const int widest = width >= 600 ? width * 40 / 100 : width * 90 / 100;
    options.maxWidth = widest;
    // The minimum must not exceed the maximum: a 1280 pixel window gives 480 to 512, while a 400
    // pixel one gives 360 for both.
    options.minWidth = std::min(widest, 480);
    options.actions = {
        AppDialogAction{QStringLiteral("Sync Later"), [](DialogRoute& dialog) { dialog.dismiss(); }, std::nullopt},
        AppDialogAction{QStringLiteral("Sync Now"),
                        [](DialogRoute& dialog) {
                            dialog.dismiss();
                            openMenuSync();
                        },
                        std::nullopt},
    };
    return AppDialog::open(body, context, QStringLiteral("Sync Menu"), std::move(options));
}

QCoro::Task<> CatalogService::menuUpdate()
{
    // The answer is dropped, but an exception from the check still reaches the caller.
    auto prompt = showSyncMenuIfNeeded();
    co_await std::move(prompt);
}

void CatalogService::searchMenuItems()
{
    const QString search = owner_.searchText.get();
    if (search.isEmpty()) {
        owner_.searchResults.set(owner_.emptySearchResults);
        return;
    }
    const QString needle = search.toLower();
    RowMaps found;
    QSet<QString> titles;
    for (const RowMap& row : owner_.sellableItems()) {
        const QString title = row.value(QStringLiteral("title")).toString();
        // Matching ignores case but the duplicate test does not: for "co", two rows titled "Coke"
        // give one result, the first, while "Coke" and "COKE" both appear.
        if (!title.toLower().contains(needle) || titles.contains(title))
            continue;
        titles.insert(title);
        found.push_back(row);
    }
    owner_.searchResults.set(found);
}

}  // namespace tabrune
