/*
 * Plans the till's sync steps and runs them: downloads stage by stage, then one transaction, then
 * follow-up work. Each step returns a StepDownload that can carry an error, a writer for the
 * transaction and an afterCommit task, and run collects these before it writes anything. Steps of
 * one run share a DownSyncShared, through which the freshly downloaded restaurant detail reaches
 * the delivery provider gate. SyncOwner tells, after a wait, whether the screen went or the run
 * was stopped. Building a plan fetches nothing; the calls begin when run starts the steps.
 */
#include "features/store_data_sync/down_sync.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/session/session.h"
#include "data/api/back_office_api.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/sync_state_repository.h"
#include "data/repositories/document_tables.h"
#include "data/repositories/master_data_store.h"
#include "data/repositories/server_repositories.h"
#include "data/sync/realtime_event_service.h"
#include "domain/entities/menu/menu_details.h"
#include "domain/entities/staff/restaurent_employee_list_model.h"
#include "domain/entities/venue/restaurent_detail_model.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/login_controller.h"
#include "features/cart/catalog_service.h"
#include "features/cart/menu_list_controller.h"
#include "features/lock/lock_images_service.h"
#include "features/cart/menu_remote_sync.h"
#include "features/customer/customer_controller.h"
#include "features/store_data_sync/delivery_provider_sync.h"
#include "features/store_data_sync/menu_storage.h"
#include "shared/ui/toasts.h"

#include <QDebug>

#include <atomic>

namespace tabrune::sync {

namespace col = tabrune::db;
using SharedState = std::shared_ptr<DownSyncShared>;

namespace {

// dump() throws on a string that is not valid UTF-8; within a step, guarded turns that into a
// failed download.
QString dumpJson(const Json& j) { return QString::fromStdString(j.dump()); }

// Why an answer cannot be used; the back office's own message, never the payload.
QString answerError(const QString& what, const ApiResponse& answer)
{
    // With a 200 the caller refused the body and not the status, so the number would explain
    // nothing and the message speaks of the shape.
    if (answer.statusCode == 200)
        return QStringLiteral("%1: the back office answered in an unexpected shape").arg(what);
    QString text = QStringLiteral("%1: the back office answered %2").arg(what).arg(answer.statusCode);
    if (!answer.message.isEmpty())
        text += QStringLiteral(" (") + answer.message + QLatin1Char(')');
    return text;
}

// The writer runs long after this function returned. It owns a copy of the text but keeps table
// and column as bare pointers, so these must outlive the run, as schema constants do.
StepDownload documentDownload(const char* table, const char* column, const QString& text)
{
    StepDownload d;
    d.writer = [table, column, text](SqliteConnection& c) { return data::replaceDocument(c, table, column, text); };
    return d;
}

// ---- guarded run of one download ---------------------------------------------------------

using StepFunction = std::function<QCoro::Task<StepDownload>(QWidget*, SharedState)>;

// The callable is taken by value, so its captures live in this coroutine's frame until the step
// ends. Exceptions become a failed StepDownload because run awaits the started steps one by one:
// an exception escaping here would leave that loop with later steps not yet awaited.
QCoro::Task<StepDownload> guarded(StepFunction download, QWidget* context, SharedState shared)
{
    try {
        auto running = download(context, shared);
        StepDownload got = co_await std::move(running);
        co_return got;
    } catch (const std::exception& e) {
        co_return StepDownload::failed(QString::fromUtf8(e.what()));
    }
}

// ---- the steps ---------------------------------------------------------------------------

// Why a restaurant detail cannot be the store's: a record of the wrong types, or one without
// the restaurant's uuid (which the order numbering, the tickets and the LAN exchange rely on).
QString unusableRestaurantDetail(const Json& data)
{
    QString error;
    const auto detail = records::venue::RestaurentDetailModel::tryFromJson(data, &error);
    if (!detail)
        return error;
    if (!detail->uuid || detail->uuid->trimmed().isEmpty())
        return QStringLiteral("the restaurant has no uuid");
    // Empty text from this last check means the profile is usable; the caller fails the step on
    // any non-empty answer from this function.
    return records::venue::implausibleVenueValue(*detail);
}

QCoro::Task<> keepTillSyncSecret(QString secret)
{
    // An unchanged secret needs no write to the store.
    if (Session::instance().tillSyncSecret == secret)
        co_return;
    auto storing = Session::instance().setTillSyncSecret(secret);
    const PrefResult stored = co_await std::move(storing);
    // A failure here is only reported: the profile is already committed by this time, and the sync
    // still counts as done.
    if (!stored.ok)
        AppErrors::report(stored.error, {}, QStringLiteral("SyncScreen.restaurentDetailApi"), ErrorSeverity::recoverable);
}

// Once the new profile is stored: its LAN secret (when it carried one) goes to the secure
// store, and the bills' logo is fetched again from its printer setup (not awaited).
QCoro::Task<> afterNewRestaurantDetail(records::venue::TakenSecret secret, Json detail)
{
    // The flag separates an answer that carried the secret from one that did not mention it; in
    // the second case the secret kept on the till stays as it is.
    if (secret.present)
        co_await keepTillSyncSecret(secret.secret);
    if (const auto& refreshBillLogo = AuthApiService::Link::current().refreshBillLogo) {
        try {
            refreshBillLogo(detail);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("SyncScreen.restaurentDetailApi"), ErrorSeverity::recoverable);
        }
    }
}

QCoro::Task<StepDownload> downloadRestaurantDetail(QWidget* context, SharedState shared)
{
    auto asking = AuthApi::getRestaurantDetail(context);
    const ApiResponse answer = co_await std::move(asking);
    if (answer.statusCode != 200 || !answer.data.is_object())
        co_return StepDownload::failed(answerError(QStringLiteral("Restaurant detail"), answer));
    // The LAN secret never reaches the stored profile: it goes to the secure store.
    Json detail = answer.data;
    // This takes the secret out of the local copy, so it has to come before dumpJson. In the other
    // order the secret would be in the stored text, in the shared text and in the copy handed to
    // the logo refresh.
    const records::venue::TakenSecret secret = records::venue::takeTillSyncSecret(detail);
    if (!secret.error.isEmpty())
        co_return StepDownload::failed(QStringLiteral("Restaurant detail: ") + secret.error);
    if (const QString why = unusableRestaurantDetail(detail); !why.isEmpty())
        co_return StepDownload::failed(QStringLiteral("Restaurant detail: ") + why);
    const QString text = dumpJson(detail);
    // The delivery provider step of a later stage reads its gate from this text. It cannot use the
    // database for that, because the new profile is not written until the last stage has finished
    // and the old one is still stored.
    shared->restaurantDetailJson = text;
    StepDownload d = documentDownload(col::restaurent_Detail::table, col::restaurent_Detail::jsonRestaurentData, text);
    // Both values are captured by copy, as this runs after the download coroutine has ended.
    d.afterCommit = [secret, detail] { return afterNewRestaurantDetail(secret, detail); };
    co_return d;
}

QCoro::Task<> markDetailFound()
{
    auto storing = Session::instance().setIsDetailFound(true);
    co_await std::move(storing);
}

// The text a failed staff list ends the sync with.
const QString kNoStaff = QStringLiteral("Restaurent Detail Not Found");

QCoro::Task<StepDownload> downloadEmployeeList(QWidget* context, SharedState)
{
    auto asking = AuthApi::getRestaurantEmployeeList(context);
    const ApiResponse answer = co_await std::move(asking);
    // Without its staff the till cannot be signed in to: a refused, malformed or empty list
    // fails the sync, and the list kept before stays.
    if (answer.statusCode != 200 || !answer.data.is_array() || answer.data.empty()) {
        qDebug().noquote() << QStringLiteral("employee list refused: %1").arg(answerError(QStringLiteral("Staff"), answer));
        co_return StepDownload::failed(kNoStaff);
    }
    std::vector<records::staff::RestaurentEmployeList> employees;
    for (const Json& employee : answer.data) {
        QString error;
        // One unreadable entry refuses the entire list, since a list short of one person would
        // otherwise replace the complete one kept before. An entry that is not an object leaves
        // error empty, so the log then shows no reason.
        auto read = employee.is_object() ? records::staff::RestaurentEmployeList::tryFromJson(employee, &error) : std::nullopt;
        if (!read) {
            qDebug().noquote() << QStringLiteral("employee list unreadable: %1").arg(error);
            co_return StepDownload::failed(kNoStaff);
        }
        employees.push_back(std::move(*read));
    }
    // The cache keeps the list as the record writes it: the fields the till knows, and
    // "drawerAccess" only where the back office sent the key.
    const QString text = QString::fromUtf8(
        records::staff::employeeListToJson(records::List<records::staff::RestaurentEmployeList>(std::move(employees))));
    StepDownload d = documentDownload(col::restaurent_List::table, col::restaurent_List::jsonTableData, text);
    // The flag is raised after the commit, so a run whose staff list was not stored does not set
    // it.
    d.afterCommit = [] { return markDetailFound(); };
    co_return d;
}

QCoro::Task<StepDownload> downloadTableList(QWidget* context, SharedState)
{
    auto asking = TableApi::getTableList(context);
    const ApiResponse answer = co_await std::move(asking);
    if (answer.statusCode != 200 || !answer.data.is_array())
        co_return StepDownload::failed(answerError(QStringLiteral("Floors and tables"), answer));
    // The check goes no deeper than this: each floor must be an object, and its content is stored
    // as sent. Unlike the staff list, an empty list passes and is stored as [].
    for (const Json& floor : answer.data)
        if (!floor.is_object())
            co_return StepDownload::failed(answerError(QStringLiteral("Floors and tables"), answer));
    co_return documentDownload(col::table_List::table, col::table_List::jsonTableData, dumpJson(answer.data));
}

QCoro::Task<StepDownload> downloadTextList(QWidget* context, bool isdCodes, CustomerController* customers)
{
    // Without the till's form a form of its own stores the list (its lists are not shown).
    std::unique_ptr<CustomerController> scratch;
    // The coroutine frame owns the scratch form, so it outlives the wait below; customers is just
    // a borrowed pointer to it from here on.
    if (!customers) {
        scratch = std::make_unique<CustomerController>();
        customers = scratch.get();
    }
    const QString what = isdCodes ? QStringLiteral("Country codes") : QStringLiteral("Token prefixes");
    auto asking = isdCodes ? customers->getIsdList(context) : customers->getTokenPrefixList(context);
    const DbResult<bool> got = co_await std::move(asking);
    // There are two ways to fail: the call or its storing went wrong and brings its own message,
    // or it worked and there was no list. Either one fails the step and with it the run.
    if (!got)
        co_return StepDownload::failed(what + QStringLiteral(": ") + got.error().message);
    if (!*got)
        co_return StepDownload::failed(what + QStringLiteral(": the back office gave no list"));
    co_return StepDownload{};  // stored already
}

// Category icons are kept in the images folder under names starting with this.
constexpr const char* kCategoryIconPrefix = "category_";

// A new menu: the open order's serial number starts again, as the menu step always did, and
// the icons of categories the menu no longer has are deleted.
QCoro::Task<> afterNewMenu(MenuListController* cart, QStringList keptIcons)
{
    // The controller is carried as a plain pointer from the plan to this point after the commit,
    // so it must live as long as the run. Null is allowed and skips the reset.
    if (cart)
        cart->orderSno.set(0);
    // Old icon files may go only now: until the commit the stored menu still refers to them, and a
    // run that fails leaves them in place.
    LockImagesService::removeUnusedPictures(QString::fromLatin1(kCategoryIconPrefix), keptIcons);
    co_return;
}

QCoro::Task<StepDownload> downloadMenu(QWidget* context, SharedState, MenuListController* cart)
{
    // Three calls one after another: the screen is looked up again before each.
    const SyncOwner owner(context);
    // The builder first: a refused builder is a failed sync, never a reason to store the
    // other layout; an empty list is the flat layout.
    auto askingBuilder = MenuRemoteSync::getMenuBuilder(owner.context());
    const tabrune::Download<Json> builderAnswer = co_await std::move(askingBuilder);
    // The screen can close during any of these waits. The test comes before owner.context() is
    // used for the next call, and it also ends a run that was stopped while its screen stayed
    // open.
    if (owner.gone())
        co_return StepDownload::failed(DownSync::stoppedText());
    if (!builderAnswer.ok())
        co_return StepDownload::failed(QStringLiteral("Menu builder: ") + builderAnswer.message);
    const Json builder = *builderAnswer.value;

    auto askingMenu = CatalogService::getMenuDetails(owner.context());
    const records::menu::MenuDownload menu = co_await std::move(askingMenu);
    if (owner.gone())
        co_return StepDownload::failed(DownSync::stoppedText());
    if (!menu.ok())
        co_return StepDownload::failed(QStringLiteral("Menu: ") + menu.error);
    // The flat layout's category icons, one after another, into the images folder; a category
    // whose icon cannot be fetched is stored without one.
    QHash<QString, QString> icons;
    // Icons are fetched for the flat layout alone. With a builder layout the hash stays empty, so
    // the clean-up after the commit is given no icon to keep.
    if (builder.is_array() && builder.empty()) {
        std::vector<std::pair<QString, QString>> wanted;
        // The uuid is required along with the address because the fetched paths are keyed by it.
        for (const records::menu::CategoryDetail& c : menu.menu->categoryDetails)
            if (c.uuid && !c.uuid->isEmpty() && c.categoryIconUrl && !c.categoryIconUrl->trimmed().isEmpty())
                wanted.emplace_back(*c.uuid, *c.categoryIconUrl);
        for (const auto& [uuid, address] : wanted) {
            auto fetching = LockImagesService::downloadImage(address, QString::fromLatin1(kCategoryIconPrefix));
            const std::optional<QString> path = co_await std::move(fetching);
            if (owner.gone())
                co_return StepDownload::failed(DownSync::stoppedText());
            if (path)
                icons.insert(uuid, *path);
        }
    }
    // The menu is turned into table rows here and not in the writer, so one that does not read
    // fails the step before any transaction is opened.
    DbResult<MenuTables> tables = readMenuTables(*menu.menu, builder, {}, icons);
    if (!tables)
        co_return StepDownload::failed(QStringLiteral("Menu: ") + tables.error().message);
    auto askingCourses = MenuRemoteSync::getAndStoreMenuStructure(owner.context());
    ListDownloadResult<records::menu::MenuStructure> courses = co_await std::move(askingCourses);
    if (owner.gone())
        co_return StepDownload::failed(DownSync::stoppedText());
    if (!courses.ok())
        co_return StepDownload::failed(QStringLiteral("Courses: ") + courses.message);
    // Courses and menu rows are held through shared pointers because the writer is a std::function
    // that run copies into its own list; each copy then costs two pointers and not a whole menu.
    auto courseList = std::make_shared<const std::vector<records::menu::MenuStructure>>(std::move(*courses.value));
    auto rows = std::make_shared<const MenuTables>(std::move(tables).value());
    if (rows->items.empty()) {
        // A menu without items never replaces one the till sells from.
        data::SyncStateRepository repository(DatabaseHelper::instance());
        auto counting = repository.menuItemCount();
        const DbResult<qint64> stored = co_await std::move(counting);
        if (!stored)
            co_return StepDownload::failed(QStringLiteral("Menu: ") + stored.error().message);
        // With 0 items stored, as on a new till, an empty menu is accepted. With 1 or more the
        // step fails, which ends the run before its transaction, so the other downloads are not
        // written either.
        if (*stored > 0)
            co_return StepDownload::failed(
                QStringLiteral("Menu: the back office sent a menu without items; the menu on this till is kept"));
    }
    qDebug().noquote() << QStringLiteral("menu read: %1 categories, %2 item rows (%3 layout)")
                              .arg(rows->categories.size())
                              .arg(rows->items.size())
                              .arg(rows->builderLayout ? QStringLiteral("builder") : QStringLiteral("flat"));
    StepDownload d;
    // Menu and courses are written by one writer, one after the other, and an error from either
    // goes back to the run's transaction.
    d.writer = [rows, courseList](SqliteConnection& c) -> DbStatus {
        if (DbStatus s = writeMenuTables(c, *rows); !s)
            return s;
        return DbStatus(data::MenuLocalStore::replaceMenuStructure(c, *courseList));
    };
    d.afterCommit = [cart, kept = QStringList(icons.values())] { return afterNewMenu(cart, kept); };
    co_return d;
}

// One list of the master data: downloaded and read by MenuRemoteSync, written by its
// MenuLocalStore writer in the run's transaction; rows a writer skipped are reported after.
template <class R>
using ListFetch = QCoro::Task<ListDownloadResult<R>> (*)(QWidget*);
// Fetch and write are typed on the same record R, so pairing one list's download with another
// list's writer does not compile.
template <class R>
using ListWrite = DbResult<data::StoreOutcome> (*)(SqliteConnection&, const std::vector<R>&);

QCoro::Task<> reportSkipped(std::shared_ptr<data::StoreOutcome> outcome)
{
    data::MenuLocalStore::reportSkipped(*outcome);
    co_return;
}

template <class R>
QCoro::Task<StepDownload> downloadMasterList(QWidget* context, ListFetch<R> fetch, ListWrite<R> write, QString tag)
{
    auto asking = fetch(context);
    ListDownloadResult<R> got = co_await std::move(asking);
    // A list that could not be downloaded fails the step and so the run. The tolerance below is
    // for a list that arrived and was then refused by its table.
    if (!got.ok())
        co_return StepDownload::failed(got.tag + QStringLiteral(": ") + got.message);
    auto records = std::make_shared<const std::vector<R>>(std::move(*got.value));
    // The two callbacks meet in this object: the writer fills it inside the transaction and
    // afterCommit reports it. A run that does not commit therefore reports no skipped rows.
    auto outcome = std::make_shared<data::StoreOutcome>();
    StepDownload d;
    // A list the table refuses (a payment type without a label) is dropped on its own: its table
    // keeps what it held, the failure is reported, and the rest of the sync is stored.
    d.writer = [records, write, outcome, tag](SqliteConnection& c) -> DbStatus {
        const DbStatus stored = data::MenuLocalStore::writeOnItsOwn(c, [&]() -> DbStatus {
            auto written = write(c, *records);
            if (!written)
                return written.error();
            *outcome = std::move(written).value();
            return DbStatus::success();
        });
        if (!stored) {
            // This tells two failures apart. While the transaction is still open, just this list
            // was undone and the run can go on. Once it is closed, the error must be returned, or
            // the writers after this one would work outside any transaction.
            if (!c.inTransaction())
                return stored;  // the database ended the transaction itself: nothing is kept
            *outcome = data::StoreOutcome{};
            // One entry stands for the whole refused list, whatever its length: a refused payment
            // type list shows up as a single skipped row with its writer's tag and the database's
            // message.
            outcome->skipped.push_back(data::SkippedRow{tag, stored.error().message});
        }
        return DbStatus::success();
    };
    d.afterCommit = [outcome] { return reportSkipped(outcome); };
    co_return d;
}

// The two names serve different reports: name is what a failed run gives as its step, writerTag
// marks the entry for a list its table refused.
template <class R>
DownSyncStep masterListStep(const char* name, int stage, ListFetch<R> fetch, ListWrite<R> write, const char* writerTag)
{
    const QString tag = QString::fromLatin1(writerTag);
    return {QString::fromLatin1(name), stage,
            [fetch, write, tag](QWidget* c, SharedState) { return downloadMasterList<R>(c, fetch, write, tag); }};
}

// The live orders go through the order down-sync queue after the commit; nothing to write here.
QCoro::Task<> storeLiveOrders(QPointer<QWidget> context, std::shared_ptr<ServerOrderStore> store)
{
    // The pointer is resolved here, after the commit, so a screen destroyed in the meantime
    // arrives as null and not as a dangling address.
    auto queued = MenuRemoteSync::getAndStoreOrder(context.data(), std::move(store));
    co_await std::move(queued);
}

QCoro::Task<StepDownload> downloadLiveOrders(QWidget* context, std::shared_ptr<ServerOrderStore> store)
{
    StepDownload d;
    QPointer<QWidget> screen(context);
    // Because the orders are handled after the commit, trouble with them cannot undo the store
    // data saved by the same run. The step itself makes no call and ends at once.
    d.afterCommit = [screen, store] { return storeLiveOrders(screen, store); };
    co_return d;
}

QCoro::Task<StepDownload> downloadDeliveryProviders(QWidget* context, SharedState shared)
{
    const SyncOwner owner(context);
    bool enabled = false;
    // The text is present when the restaurant detail step ran in an earlier stage, as in the full
    // sync. The menu sync has no such step, so its gate comes from the stored profile.
    if (shared->restaurantDetailJson) {
        enabled = DeliveryProviderSyncService::isEnabledIn(*shared->restaurantDetailJson);
    } else {
        auto gate = DeliveryProviderSyncService::isEnabledFromDb();
        enabled = co_await std::move(gate);
        if (owner.gone())
            co_return StepDownload::failed(DownSync::stoppedText());
    }
    auto downloading = DeliveryProviderSyncService::download(owner.context(), enabled);
    const ProviderDownload got = co_await std::move(downloading);
    // This is asked before ok(): a download cut short by a stop also carries an error, and the
    // branch below would take it for a mere missing list and let the step succeed.
    if (owner.gone())
        co_return StepDownload::failed(DownSync::stoppedText());
    // The providers are a side matter of the store: a list that could not be had keeps what
    // was stored before and the rest of the sync goes on.
    if (!got.ok())
        co_return StepDownload{};
    // A closed gate arrives here too, since its error is empty; write then sees enabled false and
    // does nothing.
    auto kept = std::make_shared<const ProviderDownload>(got);
    StepDownload d;
    d.writer = [kept](SqliteConnection& c) { return DeliveryProviderSyncService::write(c, *kept); };
    co_return d;
}

}  // namespace

// ---- what a run works for -----------------------------------------------------------------

namespace {
// The counter is shared by all runs and is changed by stopRunning alone. A SyncOwner made while it
// stood at 3 counts as gone once it reads 4. Being atomic, it can be raised on one thread and read
// on another.
std::atomic<quint64>& runGeneration()
{
    static std::atomic<quint64> generation{0};
    return generation;
}
}  // namespace

// The generation is noted at construction, so an owner must be made before the first wait; made
// later, it would miss a stop that had already happened.
SyncOwner::SyncOwner(QWidget* context)
    : screen_(context), owned_(context != nullptr), generation_(DownSync::generation())
{
}

// owned_ separates a screen that was destroyed from a run started without one. Both leave screen_
// null, but the run without a screen ends only through the generation.
bool SyncOwner::gone() const { return (owned_ && !screen_) || generation_ != DownSync::generation(); }

// Nothing is interrupted directly: a call under way finishes, and the run notices at its next
// gone() test. Runs started afterwards take the new number and are not affected.
void DownSync::stopRunning() { ++runGeneration(); }

quint64 DownSync::generation() { return runGeneration().load(); }

QString DownSync::stoppedText() { return QStringLiteral("The sync was stopped: the till was reset or the sync screen closed"); }

// ---- the plan ----------------------------------------------------------------------------

QStringList DownSync::fullSyncStageTexts()
{
    // The position gives the stage: the first text is shown for stage 1 and the fourth for stage
    // 4, so a step moved to another stage changes the text it runs under.
    return {QStringLiteral("Fetching user & restaurant details..."), QStringLiteral("Fetching menu & configuration..."),
            QStringLiteral("Fetching customers & vouchers..."), QStringLiteral("Fetching live orders...")};
}

DownSyncStep DownSync::restaurantDetailStep()
{
    return {QStringLiteral("restaurentDetailApi"), 1,
            [](QWidget* c, SharedState s) { return downloadRestaurantDetail(c, std::move(s)); }};
}

DownSyncStep DownSync::employeeListStep()
{
    return {QStringLiteral("getRestaurentEmployeeList"), 1,
            [](QWidget* c, SharedState s) { return downloadEmployeeList(c, std::move(s)); }};
}

// cart is captured as a plain pointer and used again after the commit; it may be null.
DownSyncStep DownSync::menuStep(MenuListController* cart)
{
    return {QStringLiteral("menuCheck"), 2, [cart](QWidget* c, SharedState s) { return downloadMenu(c, std::move(s), cart); }};
}

DownSyncStep DownSync::tableListStep()
{
    return {QStringLiteral("tableListApi"), 2,
            [](QWidget* c, SharedState s) { return downloadTableList(c, std::move(s)); }};
}

DownSyncStep DownSync::isdCodeStep(CustomerController* customers)
{
    return {QStringLiteral("storeIsdCode"), 2,
            [customers](QWidget* c, SharedState) { return downloadTextList(c, true, customers); }};
}

DownSyncStep DownSync::tokenPrefixStep(CustomerController* customers)
{
    return {QStringLiteral("storeTokenPrefix"), 2,
            [customers](QWidget* c, SharedState) { return downloadTextList(c, false, customers); }};
}

DownSyncStep DownSync::deliveryProviderStep()
{
    // Stage 3 comes after the restaurant detail of stage 1, so the gate is decided by the profile
    // just downloaded. In the same stage the shared text might not be set yet and the old stored
    // profile would decide.
    return {QStringLiteral("storeDeliveryProviders"), 3,
            [](QWidget* c, SharedState s) { return downloadDeliveryProviders(c, std::move(s)); }};
}

// One list for the whole program, returned by reference so that other code can add to it. The
// plans copy its steps when they are built, so a step added later does not join a plan that
// already exists.
std::vector<DownSyncStep>& DownSync::extraFullSyncSteps()
{
    static std::vector<DownSyncStep> extra;
    return extra;
}

std::vector<DownSyncStep> DownSync::masterDataSteps()
{
    using data::MenuLocalStore;
    // The position matters as well as the stage: within a stage, writers run in plan order, so
    // customers are written before addresses and those before vouchers.
    return {
        masterListStep<records::print::PrinterModel>("storePrinter", 2, &MenuRemoteSync::getPrinterDetails,
                                                     &MenuLocalStore::storePrinterInLocalDB, "MenuLocalStore.storePrinterInLocalDB"),
        masterListStep<records::catalog::ComplementaryHead>("storeComplementaryHeader", 2,
                                                            &MenuRemoteSync::getAndStoreComplementaryHead,
                                                            &MenuLocalStore::storeHeaderInLocalDB, "MenuLocalStore.storeHeaderInLocalDB"),
        masterListStep<records::catalog::DietaryModel>("storeDietary", 2, &MenuRemoteSync::getAndStoreDietary,
                                                       &MenuLocalStore::storeDietaryInLocalDB, "MenuLocalStore.storeDietaryInLocalDB"),
        masterListStep<records::catalog::SurchargeModel>("storeSurcharge", 2, &MenuRemoteSync::getSurchargeList,
                                                         &MenuLocalStore::storeSurchargeTypeInLocalDB, "MenuLocalStore.storeSurchargeTypeInLocalDB"),
        masterListStep<records::payment::PaymentTypeModel>("storePaymentType", 2, &MenuRemoteSync::getPaymentList,
                                                           &MenuLocalStore::storePaymentTypeInLocalDB, "MenuLocalStore.storePaymentTypeInLocalDB"),
        masterListStep<records::customer::CustomerModel>("storeCustomer", 3, &MenuRemoteSync::getAndStoreCustomer,
                                                         &MenuLocalStore::storeCustomerInLocalDB, "MenuLocalStore.storeCustomerInLocalDB"),
        masterListStep<records::customer::AddressModel>("storeAddress", 3, &MenuRemoteSync::getAndStoreAddress,
                                                        &MenuLocalStore::storeCustomerAddressInLocalDB, "MenuLocalStore.storeCustomerAddressInLocalDB"),
        masterListStep<records::CouponDetails>("storeVoucher", 3, &MenuRemoteSync::getAndStoreCoupons,
                                               &MenuLocalStore::storeCouponsInLocalDB, "MenuLocalStore.storeCouponsInLocalDB"),
    };
}

DownSyncStep DownSync::liveOrderStep(std::shared_ptr<ServerOrderStore> store)
{
    return {QStringLiteral("storeOnlineOrders"), 4,
            [store](QWidget* c, SharedState) { return downloadLiveOrders(c, store); }};
}

std::vector<DownSyncStep> DownSync::fullSyncSteps(std::shared_ptr<ServerOrderStore> store, MenuListController* cart,
                                                 CustomerController* customers)
{
    // This order settles who writes first within a stage, and which step is named when several of
    // one stage fail. Across stages the stage number decides, so listing the provider step ahead
    // of the stage 2 lists does not make it run earlier.
    std::vector<DownSyncStep> steps{restaurantDetailStep(),        employeeListStep(),
                                    menuStep(cart),                tableListStep(),
                                    isdCodeStep(customers),        tokenPrefixStep(customers),
                                    deliveryProviderStep()};
    for (const DownSyncStep& step : masterDataSteps())
        steps.push_back(step);
    // The live orders need an order store: the one given, else the realtime events' one.
    if (store || RealtimeEventService::Link::current().orderStore)
        steps.push_back(liveOrderStep(std::move(store)));
    // Extra steps keep the stage they were registered with. One above 4 lengthens the run, as run
    // takes the highest stage it finds.
    for (const DownSyncStep& extra : extraFullSyncSteps())
        steps.push_back(extra);
    return steps;
}

std::vector<DownSyncStep> DownSync::menuSyncSteps(MenuListController* cart)
{
    DownSyncStep menu = menuStep(cart);
    DownSyncStep providers = deliveryProviderStep();
    // Both steps move to stage 1, so they start together. Nothing is lost for the providers: no
    // restaurant detail is downloaded in this plan that they would have to wait for.
    menu.stage = 1;
    providers.stage = 1;
    std::vector<DownSyncStep> steps{menu, providers};
    // The loop variable is a copy on purpose: its stage is changed below, and the registered step
    // must keep its own for the full sync.
    for (DownSyncStep extra : extraFullSyncSteps())
        if (extra.alsoInMenuSync) {
            extra.stage = 1;
            steps.push_back(std::move(extra));
        }
    return steps;
}

// ---- the run -----------------------------------------------------------------------------

QCoro::Task<DownSyncOutcome> DownSync::run(QWidget* context, std::vector<DownSyncStep> steps, QStringList stageTexts,
                                           std::function<void(const QString&)> showStage, DatabaseHelper* database)
{
    // The owner is made before the first wait, so a stop at any later moment of the run is
    // noticed.
    const SyncOwner owner(context);
    const DownSyncOutcome stopped{false, QString(), stoppedText(), true};
    auto shared = std::make_shared<DownSyncShared>();
    int lastStage = 0;
    for (const DownSyncStep& step : steps)
        lastStage = std::max(lastStage, step.stage);

    std::vector<StepDownload> downloads;
    for (int stage = 1; stage <= lastStage; ++stage) {
        std::vector<size_t> members;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].stage == stage)
                members.push_back(i);
        // Stage numbers may have gaps: with steps in 1, 2 and 4, stage 3 is passed over without
        // showing its text.
        if (members.empty())
            continue;
        if (showStage && stage - 1 < stageTexts.size())
            showStage(stageTexts[stage - 1]);
        // Started together (each runs to its first wait now), then awaited one by one: the
        // stage ends when every step has finished, failed or not.
        std::vector<QCoro::Task<StepDownload>> running;
        running.reserve(members.size());
        for (size_t i : members)
            running.push_back(guarded(steps[i].download, owner.context(), shared));
        std::optional<DownSyncOutcome> failure;
        for (size_t k = 0; k < running.size(); ++k) {
            StepDownload got = co_await std::move(running[k]);
            // Steps are awaited in plan order, so the failure kept is that of the earliest step in
            // the plan, even if another failed sooner. The loop goes on after a failure, so no
            // started step is left behind; further failures of the stage are not logged here.
            if (!got.ok() && !failure) {
                qDebug().noquote() << QStringLiteral("down-sync step %1 failed: %2").arg(steps[members[k]].name, got.error);
                failure = DownSyncOutcome{false, steps[members[k]].name, got.error};
            }
            // The list grows by stage and then by plan position, and both the writers and the
            // follow-ups run in this order.
            downloads.push_back(std::move(got));
        }
        // What the run works for went while the stage ran (a device reset replaced the screen):
        // no further call, nothing written.
        if (owner.gone())
            co_return stopped;
        // A failed stage ends the run before the next one makes its calls. No writer has run yet,
        // so what the steps left for the transaction is dropped with them.
        if (failure)
            co_return *failure;
    }

    std::vector<std::function<DbStatus(SqliteConnection&)>> writers;
    for (const StepDownload& d : downloads)
        if (d.writer)
            writers.push_back(d.writer);
    auto job = [writers = std::move(writers)](SqliteConnection& c) -> DbStatus {
        // The first error ends the job, so the writers' data is kept together or not at all. A
        // master list refused by its own table is the exception: its writer answers with success
        // and the others go on.
        for (const auto& write : writers)
            if (DbStatus s = write(c); !s)
                return s;
        return DbStatus::success();
    };
    // database must not be null here, as it is dereferenced without a test.
    auto writing = data::runTransaction(*database, std::move(job));
    const DbStatus written = co_await std::move(writing);
    // The transaction has already ended at this point, so a run answered as stopped may have
    // stored its data. What is skipped is the follow-up work, which uses the screen and the
    // session.
    if (owner.gone())
        co_return stopped;
    if (!written)
        co_return DownSyncOutcome{false, QString(),
                                  QStringLiteral("The store's data could not be saved: ") + written.error().message};

    // Follow-ups are awaited one after another in plan order, each in its own try. If the one for
    // the restaurant detail throws, it is reported, the staff flag is still set, and the run still
    // ends as a success because its data is committed.
    for (const StepDownload& d : downloads) {
        if (!d.afterCommit)
            continue;
        try {
            auto after = d.afterCommit();
            co_await std::move(after);
        } catch (const std::exception& e) {
            AppErrors::report(e, QStringLiteral("SyncScreen.downSyncApiCall"), ErrorSeverity::recoverable);
        }
    }
    co_return DownSyncOutcome{true, QString(), QString()};
}

}  // namespace tabrune::sync
