// The start as the till runs it leaves no hook empty: after the shipped start order, every hook,
// port and static callback of the module's one list is set, except those named here with what
// connects them. A hook struct or static callback in the sources that the list lacks fails too.
#include "data/data_fixture.h"

#include "start/app_entry.h"
#include "start/lan_entry.h"
#include "core/config/client_config.h"
#include "core/lifecycle/app_view_controller.h"
#include "data/reset/app_reset_service.h"
#include "data/sync/order_down_sync_queue.h"
#include "data/sync/realtime_event_service.h"
#include "data/sync/reconnect_catch_up.h"
#include "core/network/network_gate.h"
#include "core/navigation/route_names.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_registry.h"
#include "features/account_screens/accounts_screen.h"
#include "features/floor_editor/floor_editor_screen.h"
#include "features/home/home_screen.h"
#include "features/kds/kds_scan.h"
#include "features/logs/logs_screen.h"
#include "features/logs/order_outbox_screen.h"
#include "features/navigation/drawer.h"
#include "features/printers/printers_screen.h"
#include "features/store_info/store_info_screen.h"
#include "features/tables/table_controller.h"
#include "features/tables/table_switch.h"
#include "features/store_data_sync/sync_screen.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_service.h"
#include "start/hook_list.h"
#include "start/lan_entry.h"
#include "shared/ui/toasts.h"
#include "support/async_helpers.h"
#include "support/tcp_sink.h"
#include "start/entry_services.h"

#include <QCoro/QCoroSignal>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <map>
#include <set>

extern "C" tabrune::engine::ViewController* tabrune_app_create_view_controller(
    int width, int height, const tabrune::engine::EngineProject* project) noexcept;

using namespace tabrune;

namespace {


// Hooks the start leaves empty on purpose, each with why or with what will connect it.
const std::map<QString, QString>& leftEmpty()
{
    const QString seam = QStringLiteral("a test seam: empty runs the till's own path");
    static const std::map<QString, QString> reasons = {
        // Seams whose empty state is the running till's path.
        {"RealtimeEventService::Neighbours.hasNavigationContext", seam},
        {"PosReceiver.ownDeviceId", seam},
    };
    return reasons;
}

// Names in the sources that look like hooks but are handed in per call, not connected at start.
const std::set<QString>& notModuleHooks()
{
    static const std::set<QString> names = {
        "OrderMergeCallbacks",  // the merge's callbacks, built by each caller of the merge
    };
    return names;
}

class HookWiring : public DataFixture {
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        test::freshEntryServices(backOffice.baseUrl());
        // The module's C entry, as the host calls it: the view, then the start order.
        const engine::EngineProject project{};
        view.reset(dynamic_cast<AppViewController*>(tabrune_app_create_view_controller(1280, 720, &project)));
        ASSERT_NE(view, nullptr);
        view->view()->show();
    }
    void TearDown() override
    {
        view.reset();
        ASSERT_TRUE(test::drainPosted());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::endEntryServices();
        DataFixture::TearDown();
    }

    // Once the start has run, its drawer opened on the top screen and the row of `entry` tapped
    // (the row shows by the employee's right; its action is the start's either way). The
    // navigator, or none when the start did not get there.
    static Navigator* tapDrawerEntry(DrawerEntry entry)
    {
        if (!test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }))
            return nullptr;
        Navigator* nav = Navigator::instance();
        if (!nav || !nav->top())
            return nullptr;
        AppEntry::instance().openDrawer(nav->top());
        QPointer<Drawer> drawer = openDrawerOf(nav->top());
        if (!drawer)
            return nullptr;
        int index = 0;
        while (drawerTable()[static_cast<std::size_t>(index)].entry != entry)
            ++index;
        auto running = drawer->navigateToPage(index);
        Q_UNUSED(running);
        return nav;
    }

    std::unique_ptr<AppViewController> view;
};

// The owner of the declaration at `at`: the innermost class or struct whose body holds it.
QString ownerAt(const QString& text, qsizetype at)
{
    static const QRegularExpression opened(
        QStringLiteral(R"(\b(?:class|struct)\s+(\w+)(?:\s+final)?(?:\s*:[^{;()]*)?\s*\{)"));
    QString owner;
    for (auto it = opened.globalMatch(text.left(at)); it.hasNext();) {
        const auto m = it.next();
        int depth = 0;
        qsizetype end = m.capturedEnd() - 1;  // the opening brace
        for (; end < text.size(); ++end) {
            if (text[end] == QLatin1Char('{'))
                ++depth;
            else if (text[end] == QLatin1Char('}') && --depth == 0)
                break;
        }
        if (end > at)
            owner = m.captured(1);
    }
    return owner;
}

// What the sources declare as hooks: "Owner::member" for each static callback, and the label of
// each hook struct ("SignInHooks", "AuthApiService::Neighbours").
struct SourceHooks {
    QStringList staticCallbacks;
    QStringList structs;
    int headers = 0;  // headers read
};

SourceHooks scanSources()
{
    SourceHooks found;
    static const QRegularExpression staticCallback(
        QStringLiteral(R"(static\s+(?:inline\s+)?std::function<.*>\s*&?\s*(\w+)\s*(?:\(\))?\s*(?:=[^;]*)?;)"));
    static const QRegularExpression hookStruct(QStringLiteral(R"(\bstruct\s+(\w*Hooks)\s*\{)"));
    QDirIterator files(QStringLiteral(TABRUNE_APP_SOURCE_DIR), {QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        ++found.headers;
        for (auto it = staticCallback.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            found.staticCallbacks << ownerAt(text, m.capturedStart()) + QStringLiteral("::") + m.captured(1);
        }
        for (auto it = hookStruct.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString name = m.captured(1);
            found.structs << (name == QLatin1String("Hooks") ? ownerAt(text, m.capturedStart()) + QStringLiteral("::Hooks")
                                                             : name);
        }
    }
    return found;
}

// A member the start's files fill on an object after it was built: `owner` is the declared type
// of the reference it is filled through (empty when it is filled through a pointer).
struct LateFill {
    QString file;
    QString owner;
    QString member;  // "onOpened", "receivedOrders.onOrderReceived"
};

// Every assignment in app/start/*.cpp to a member reached through a pointer (`gate->onOpened = `,
// `lan.discovery->onFound = `), an
// accessor (`upload->printService().printWorkerBusy() = `) or a reference the file declares
// (`PosReceiver& receiver`). Not counted: the members of the start's own holders (`services_->x`,
// `LanServices& lan`) and of the callback structs it fills before building their owner
// (`…Neighbours& realtime`).
QList<LateFill> scanLateFills()
{
    static const QRegularExpression arrow(QStringLiteral(R"((?<![\w>.])((?:\w+(?:\(\))?(?:->|\.))*?\w+(?:\(\))?->)(\w+(?:\.\w+)*)\s*=(?!=))"));
    static const QRegularExpression accessor(QStringLiteral(R"((?<![\w>.])\w+->(?:\w+\(\)\.)*(\w+)\(\)\s*=(?!=))"));
    static const QRegularExpression reference(QStringLiteral(R"((?<![\w:])(?<!const )([A-Za-z_][\w:]*)&\s+(\w+)\s*[=,)])"));
    static const QRegularExpression dot(QStringLiteral(R"((?<![\w>.])(\w+)\.(\w+(?:\.\w+)*)\s*=(?!=))"));
    QList<LateFill> found;
    QDirIterator files(QStringLiteral(TABRUNE_APP_SOURCE_DIR "/start"), {QStringLiteral("*.cpp")}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString name = QFileInfo(file.fileName()).fileName();
        QStringList code;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("//")))
                code << line;
        const QString text = code.join(QLatin1Char('\n'));
        std::map<QString, QString> references;  // name -> type
        for (auto it = reference.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString type = m.captured(1).split(QStringLiteral("::")).last();
            if (type != QLatin1String("auto") && type != QLatin1String("LanServices") && !type.endsWith(QLatin1String("Neighbours")))
                references[m.captured(2)] = type;
        }
        for (auto it = arrow.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1) != QLatin1String("services_->"))
                found.push_back({name, QString(), m.captured(2)});
        }
        for (auto it = accessor.globalMatch(text); it.hasNext();)
            found.push_back({name, QString(), it.next().captured(1)});
        for (auto it = dot.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            if (auto known = references.find(m.captured(1)); known != references.end())
                found.push_back({name, known->second, m.captured(2)});
        }
    }
    return found;
}

// A read of a link in the sources: the link's type as its owner declares it, and the file.
struct FoundLinkRead {
    QString link;  // "AppResetService::Link"
    QString file;  // under app/
};

// Every `…Link::current()` under app/ outside the hook list itself. A read written without its
// owner (`Link::current()` inside the owner's code) is named by the class that declares that
// `using … = ScopedLink<…>` in the file or in the header of the same name; namespaces are dropped.
QList<FoundLinkRead> scanLinkReads()
{
    static const QRegularExpression read(QStringLiteral(R"(\b((?:\w+::)*)(\w*Link)::current\(\))"));
    const QDir app(QStringLiteral(TABRUNE_APP_SOURCE_DIR));
    const auto textOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QList<FoundLinkRead> found;
    QDirIterator files(app.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = app.relativeFilePath(path);
        if (relative == QLatin1String("start/hook_list.cpp") || relative == QLatin1String("core/lifecycle/scoped_link.h"))
            continue;
        const QString text = textOf(path);
        for (auto it = read.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            QStringList owners;
            for (const QString& part : m.captured(1).split(QStringLiteral("::"), Qt::SkipEmptyParts))
                if (part.front().isUpper())
                    owners << part;
            const QString name = m.captured(2);
            if (owners.isEmpty()) {
                const QRegularExpression declared(QStringLiteral(R"(\busing\s+%1\s*=\s*ScopedLink<)").arg(name));
                const QString header = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".h");
                for (const QString& candidate : {text, textOf(header)})
                    if (const auto at = declared.match(candidate); at.hasMatch()) {
                        if (const QString owner = ownerAt(candidate, at.capturedStart()); !owner.isEmpty())
                            owners << owner;
                        break;
                    }
            }
            owners << name;
            found.push_back({owners.join(QStringLiteral("::")), relative});
        }
    }
    return found;
}

}  // namespace

// What a link gives is read where the reader cannot be handed it when it is built, and the
// list says why for each link and file; a new read fails until it is handed in or listed.
TEST(HookWiringLinks, EveryReadOfALinkIsListedWithWhy)
{
    const std::vector<LinkRead> listed = linkReads();
    const QList<FoundLinkRead> reads = scanLinkReads();
    ASSERT_GT(reads.size(), 5);  // the scan reads the sources
    const auto listedAs = [&listed](const QString& link, const QString& file) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](const LinkRead& entry) { return entry.link == link && entry.file == file; });
    };
    for (const FoundLinkRead& found : reads)
        EXPECT_TRUE(listedAs(found.link, found.file))
            << found.link.toStdString() << " is read in app/" << found.file.toStdString()
            << ": hand what it gives to the reader's constructor, or add it to linkReads() with why";
    for (const LinkRead& entry : listed) {
        EXPECT_FALSE(entry.why.trimmed().isEmpty()) << entry.link.toStdString() << " is listed without why";
        EXPECT_TRUE(std::any_of(reads.begin(), reads.end(),
                                [&](const FoundLinkRead& found) { return found.link == entry.link && found.file == entry.file; }))
            << entry.link.toStdString() << " is no longer read in app/" << entry.file.toStdString()
            << ": take it off linkReads()";
    }
}

TEST_F(HookWiring, EveryMemberTheStartFillsLateIsListedWithWhy)
{
    const std::vector<LateSlot> listed = lateSlots();
    const QList<LateFill> fills = scanLateFills();
    ASSERT_GT(fills.size(), 10);  // the scan reads the start's files
    const auto listedAs = [&listed](const LateFill& fill) {
        return std::any_of(listed.begin(), listed.end(), [&fill](const LateSlot& slot) {
            const qsizetype dot = slot.name.indexOf(QLatin1Char('.'));
            return slot.name.mid(dot + 1) == fill.member && (fill.owner.isEmpty() || slot.name.left(dot) == fill.owner);
        });
    };
    for (const LateFill& fill : fills)
        EXPECT_TRUE(listedAs(fill)) << (fill.owner.isEmpty() ? QString() : fill.owner + QLatin1Char('.')).toStdString()
                                    << fill.member.toStdString() << " is filled late in app/" << fill.file.toStdString()
                                    << ": hand it to the constructor, or add it to lateSlots() with why";
    for (const LateSlot& slot : listed) {
        EXPECT_FALSE(slot.why.trimmed().isEmpty()) << slot.name.toStdString() << " is listed without why";
        const QString member = slot.name.mid(slot.name.indexOf(QLatin1Char('.')) + 1);
        EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&member](const LateFill& fill) { return fill.member == member; }))
            << slot.name.toStdString() << " is no longer filled late: take it off lateSlots()";
    }
}

TEST_F(HookWiring, EveryDeclaredHookIsSetOnceTheStartOrderHasRun)
{
    ASSERT_TRUE(test::waitUntil([] {
        const QStringList trace = AppEntry::instance().trace();
        return !trace.isEmpty() && trace.back() == QLatin1String("idleLock");
    }));
    QStringList empty;
    QStringList names;
    for (const DeclaredHook& hook : declaredHooks()) {
        names << hook.name;
        const bool excused = leftEmpty().count(hook.name) > 0;
        if (hook.isSet())
            EXPECT_FALSE(excused) << hook.name.toStdString() << " is set now: take it off the list of empty hooks";
        else if (!excused)
            empty << hook.name;
    }
    EXPECT_TRUE(empty.isEmpty()) << "hooks the start leaves empty:\n  " << empty.join(QStringLiteral("\n  ")).toStdString();
    for (const auto& [name, reason] : leftEmpty())
        EXPECT_TRUE(names.contains(name)) << name.toStdString() << " (" << reason.toStdString() << ") is no hook of the list";
}

TEST_F(HookWiring, TheListHoldsEveryHookStructAndStaticCallbackOfTheSources)
{
    QStringList names;
    for (const DeclaredHook& hook : declaredHooks())
        names << hook.name;
    const SourceHooks sources = scanSources();
    ASSERT_GT(sources.headers, 200);  // the scan reads the sources
    for (const QString& callback : sources.staticCallbacks)
        EXPECT_TRUE(names.contains(callback) || notModuleHooks().count(callback))
            << callback.toStdString() << " is missing from the hook list";
    for (const QString& label : sources.structs) {
        const bool listed = std::any_of(names.begin(), names.end(),
                                        [&](const QString& n) { return n.startsWith(label + QLatin1Char('.')); });
        EXPECT_TRUE(listed || notModuleHooks().count(label)) << label.toStdString() << " is missing from the hook list";
    }
}

// The host releases the view when the till quits (its window closed, or a stop signal): the
// database is closed then, so the file alone holds the day and no log is left beside it.
TEST_F(HookWiring, ReleasingTheViewAtTheQuitClosesTheDatabaseIntoItsFile)
{
    ASSERT_TRUE(test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }));
    DatabaseHelper& db = DatabaseHelper::instance();
    ASSERT_TRUE(QCoro::waitFor(db.insert(QStringLiteral("OrderTable"),
                                         DbValues({{QStringLiteral("orderId"), QStringLiteral("sold-before-the-quit")}})))
                    .ok());
    const QString file = db.filePath();
    view.reset();
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    // A copy of the file alone, without any log, holds the sale.
    const QString alone = file + QStringLiteral(".alone");
    QFile::remove(alone);
    ASSERT_TRUE(QFile::copy(file, alone));
    {
        auto opened = SqliteConnection::open(alone);
        ASSERT_TRUE(opened.ok());
        SqliteConnection copy = std::move(opened).value();
        auto rows = copy.query(QStringLiteral("SELECT COUNT(*) AS n FROM OrderTable WHERE orderId = 'sold-before-the-quit'"));
        ASSERT_TRUE(rows.ok()) << rows.error().message.toStdString();
        EXPECT_EQ(rows->front().value(QStringLiteral("n")).toInt(), 1);
    }
    QFile::remove(alone);
}

TEST_F(HookWiring, TheHomeScreensCashDrawerKicksTheDrawerOnTheDefaultPrinterOrSaysWhyNot)
{
    ASSERT_TRUE(test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }));
    // The default printer, at its fixed port on a loopback address of its own.
    test::TcpSink printer;
    ASSERT_TRUE(printer.listenOnOwnLoopback(9100));
    const struct {
        const char* name;
        bool withPrinter;
    } cases[] = {{"default printer", true}, {"no printer", false}};
    for (const auto& c : cases) {
        emptyDatabase();
        if (c.withPrinter) {
            ASSERT_TRUE(QCoro::waitFor(DatabaseHelper::instance().insert(
                            QStringLiteral("PrinterTable"),
                            DbValues({{QStringLiteral("id"), QStringLiteral("p1")},
                                      {QStringLiteral("name"), QStringLiteral("Counter")},
                                      {QStringLiteral("defaultPrinter"), 1},
                                      {QStringLiteral("ipAddress"), printer.address()}})))
                            .ok());
        }
        HomeServices* home = AppEntry::instance().services()->home.get();
        ASSERT_TRUE(home && static_cast<bool>(home->openCashDrawer)) << c.name;
        home->openCashDrawer();
        if (c.withPrinter) {
            // The drawer kick, ESC p 0 51 48, as after a cash sale.
            ASSERT_TRUE(printer.waitForBytes(5)) << c.name;
            EXPECT_EQ(printer.allBytes(), QByteArray("\x1b\x70\x30\x33\x30", 5)) << c.name;
        } else {
            EXPECT_TRUE(test::waitUntil([&] {
                return ToastHost::visibleToasts(view->view()->window()).contains(QStringLiteral("Cash drawer not available"));
            })) << c.name;
        }
    }
}

TEST_F(HookWiring, ASlaveWhoseMasterAnswersTakesTheEventsItsMasterRelaysWithoutItsOwnLink)
{
    ASSERT_TRUE(test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }));
    signInFully();
    const auto& canSyncNow = RealtimeEventService::Link::current().canSyncNow;
    ASSERT_TRUE(static_cast<bool>(canSyncNow));
    // This till's own link is switched off; its master answers and is online.
    NetworkGate* gate = NetworkGate::instance();
    ASSERT_NE(gate, nullptr);
    QCoro::waitFor(gate->setManualOnline(false));
    ASSERT_FALSE(NetworkGate::allowsDirect());
    till_sync::MasterPos::applyFromPacket({{"masterPosDeviceId", "till-M"}, {"masterPosDeviceName", "Bar"}});
    ASSERT_NE(AppEntry::instance().lan(), nullptr);
    till_sync::TillDiscoveryService* discovery = AppEntry::instance().lan()->discovery.get();
    ASSERT_NE(discovery, nullptr);
    till_sync::NearbyTill master;
    master.ip = QStringLiteral("127.0.0.1");
    master.deviceId = QStringLiteral("till-M");
    master.name = QStringLiteral("Bar");
    master.online = true;
    discovery->noteTill(master);
    till_sync::MasterPos::masterReachable().set(true);
    EXPECT_TRUE(canSyncNow());
    till_sync::MasterPos::masterReachable().set(false);
    EXPECT_FALSE(canSyncNow());  // its master gone, it has no road
    till_sync::MasterPos::clear();
    QCoro::waitFor(gate->setManualOnline(true));
}

TEST_F(HookWiring, ATableSwitchUploadsTheMovedOrderAtOnce)
{
    ASSERT_TRUE(test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }));
    signInFully();
    auto& db = DatabaseHelper::instance();
    ASSERT_TRUE(QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO currencyTable (uuid, currencyTitle, unitSubdivision, "
                                                         "currencyCode, currencySymbol, roundOffFactor) VALUES "
                                                         "('cur-1', 'Dollar', 100, 'NZD', '$', 0.1)"),
                                          {}))
                    .ok());
    backOffice.answer("POST", "/pos/v1/restaurant-employee/sync-order",
                      test::BackOfficeStandIn::envelope(nlohmann::ordered_json{{"localOrderId", "o1"}, {"orderId", "srv-1"}}));
    ASSERT_TRUE(QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO OrderTable (orderId, tableUuid, orderStatus, createdAt, "
                                                         "orderType) VALUES ('o1', 't1', 'Preparing', '1000', 'DineIn')"),
                                          {}))
                    .ok());
    ASSERT_TRUE(QCoro::waitFor(db.execute(QStringLiteral("INSERT INTO OrderItemTable (localItemId, orderId, itemTitle, punchAt, "
                                                         "itemSequenceNo, deleteFlag, quantity, itemPrice) VALUES "
                                                         "('l1', 'o1', 'Soup', '5', 1, 'false', 1, 8.0)"),
                                          {}))
                    .ok());
    const auto target = tables::FloorTableList::fromJson(
        nlohmann::ordered_json{{"uuid", "u-t2"}, {"tableId", "t2"}, {"tableNumber", "2"}});
    const TableSwitchOutcome outcome =
        QCoro::waitFor(TableSwitch::moveOrder(*AppEntry::instance().services()->tables, QStringLiteral("o1"), QStringLiteral("t1"),
                                              target, AppEntry::instance().services()->home->uploadOrder));
    EXPECT_TRUE(outcome.moved);
    const bool uploaded = outcome.uploaded;
    EXPECT_EQ(backOffice.count("POST", "/pos/v1/restaurant-employee/sync-order"), 1);
    EXPECT_TRUE(uploaded);
}

TEST_F(HookWiring, TheStartOrderBuildsTheTablesAndGivesTheHomeScreensTheirActions)
{
    ASSERT_TRUE(test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }));
    ASSERT_NE(AppEntry::instance().services(), nullptr);
    AppServices& services = *AppEntry::instance().services();
    ASSERT_NE(services.tables, nullptr);
    ASSERT_NE(services.customerRequests, nullptr);
    ASSERT_NE(services.floorEditor, nullptr);
    ASSERT_NE(services.home, nullptr);
    const HomeServices& home = *services.home;
    EXPECT_EQ(&home.tables, services.tables.get());
    EXPECT_EQ(&home.requests, services.customerRequests.get());
    EXPECT_NE(home.kitchenLines, nullptr);
    // Every action but the day cycle's (the cash-up connects that).
    const struct {
        const char* name;
        bool set;
    } actions[] = {
        {"createScreen", bool(home.createScreen)},         {"openDrawer", bool(home.openDrawer)},
        {"openStatusDrawer", bool(home.openStatusDrawer)}, {"openCashDrawer", bool(home.openCashDrawer)},
        {"startRealtime", bool(home.startRealtime)},       {"scanTills", bool(home.scanTills)},
        {"kdsLineCount", bool(home.kdsLineCount)},         {"uploadOrder", bool(home.uploadOrder)},
    };
    for (const auto& a : actions)
        EXPECT_TRUE(a.set) << a.name;
    // Both home routes build their screen with these services.
    for (const QString& route : {routes::home, routes::homeMobile}) {
        std::unique_ptr<QWidget> screen(RouteRegistry::create(route));
        EXPECT_NE(qobject_cast<HomeScreen*>(screen.get()), nullptr) << route.toStdString();
    }
    // The menu question's "Sync Now" opens the data sync in its menu-only form (not shown, so it
    // does not start).
    std::unique_ptr<QWidget> menuSync(RouteRegistry::create(routes::menuSync));
    EXPECT_NE(qobject_cast<SyncScreen*>(menuSync.get()), nullptr);
    std::unique_ptr<QWidget> editor(RouteRegistry::create(routes::floorEditor));
    auto* floorEditor = qobject_cast<AddTableScreen*>(editor.get());
    ASSERT_NE(floorEditor, nullptr);
    EXPECT_EQ(&floorEditor->editor(), services.floorEditor.get());
}

namespace {

TEST_F(HookWiring, TheStartsDrawerOpensTheStoreInformationWithItsNetworkTab)
{
    ASSERT_TRUE(test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }));
    Navigator* nav = Navigator::instance();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->top(), nullptr);
    AppEntry::instance().openDrawer(nav->top());
    QPointer<Drawer> drawer = openDrawerOf(nav->top());
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->isVisible());
    auto* entry = drawer->findChild<QPushButton*>(QStringLiteral("drawer-entry-Store Info"));
    ASSERT_NE(entry, nullptr);
    entry->click();
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<StoreInfoScreen*>(nav->top()) != nullptr; }));
    auto* screen = qobject_cast<StoreInfoScreen*>(nav->top());
    screen->select(StoreInfoTab::network);
    ASSERT_NE(screen->tabView(), nullptr);
    // The start hands the store screen the real Network tab.
    EXPECT_EQ(screen->tabView()->objectName(), QStringLiteral("store-network-info"));
    screen->select(StoreInfoTab::employee);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HookWiring, TheStartsDrawerOpensTheLogsWhoseOutboxTabShowsTheStartsWorker)
{
    Navigator* nav = tapDrawerEntry(DrawerEntry::logs);
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<logs::LogsScreen*>(nav->top()) != nullptr; }));
    auto* screen = qobject_cast<logs::LogsScreen*>(nav->top());
    screen->select(logs::LogTab::orderOutbox);
    auto* outbox = qobject_cast<logs::OrderOutboxScreen*>(screen->tabScreen());
    ASSERT_NE(outbox, nullptr);
    // The tab follows the start's outbox worker, which ran its first cycle when the workers
    // started (a tab without the worker names no attempt).
    auto* lastRun = outbox->findChild<QLabel*>(QStringLiteral("last-run"));
    ASSERT_NE(lastRun, nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return lastRun->text().startsWith(QStringLiteral("Last attempt: ")); }));
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HookWiring, TheStartsDrawerHighlightsTheScreenItOpensOverAndTheLogsHubOpensIt)
{
    Navigator* nav = tapDrawerEntry(DrawerEntry::storeInfo);
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<StoreInfoScreen*>(nav->top()) != nullptr; }));
    AppEntry::instance().openDrawer(nav->top());
    QPointer<Drawer> drawer = openDrawerOf(nav->top());
    ASSERT_NE(drawer, nullptr);
    const auto lit = [&drawer](const char* label) {
        auto* tile = drawer->findChild<QPushButton*>(QStringLiteral("drawer-entry-") + QLatin1String(label));
        return tile && tile->styleSheet().contains(QStringLiteral("background: white"));
    };
    EXPECT_TRUE(lit("Store Info"));
    EXPECT_FALSE(lit("Home"));
    drawer->close();
    nav->pop();

    // The logs hub carries the drawer's menu button.
    nav = tapDrawerEntry(DrawerEntry::logs);
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<logs::LogsScreen*>(nav->top()) != nullptr; }));
    QWidget* hub = nav->top();
    auto* menu = hub->findChild<QAbstractButton*>(QStringLiteral("logs-menu"));
    ASSERT_NE(menu, nullptr);
    menu->click();
    drawer = openDrawerOf(hub);
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->isVisible());
    drawer->close();
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HookWiring, LockDeviceOverTheSignInScreenStaysOnItAndPushesNoSecondOne)
{
    ASSERT_TRUE(test::waitUntil([] { return AppEntry::instance().trace().contains(QStringLiteral("idleLock")); }));
    ASSERT_NE(Navigator::instance(), nullptr);
    const int before = Navigator::instance()->depth();
    Navigator* nav = tapDrawerEntry(DrawerEntry::lockDevice);
    ASSERT_NE(nav, nullptr);
    const auto onSignIn = [nav] {
        const QString route = Navigator::routeOf(nav->top());
        return route == routes::welcome || route == routes::welcomeMobile;
    };
    ASSERT_TRUE(test::waitUntil(onSignIn));
    const int depth = nav->depth();
    QWidget* signIn = nav->top();
    ASSERT_NE(tapDrawerEntry(DrawerEntry::lockDevice), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->depth(), depth);
    EXPECT_EQ(nav->top(), signIn);
    while (nav->depth() > before && nav->pop()) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(HookWiring, TheDrawersAccountsScreenShowsAnAccountAnotherTillSent)
{
    Navigator* nav = tapDrawerEntry(DrawerEntry::account);
    ASSERT_NE(nav, nullptr);
    QPointer<account_screens::AccountsScreen> screen;
    ASSERT_TRUE(test::waitUntil([&] {
        screen = qobject_cast<account_screens::AccountsScreen*>(nav->top());
        return screen != nullptr;
    }));
    EXPECT_FALSE(screen->shownIds().contains(QStringLiteral("acc-lan")));
    // The LAN's start built the inbox; the accounts it merges reach the screen's accounts.
    till_sync::TillSyncInbox* inbox = AppEntry::instance().lan() ? AppEntry::instance().lan()->inbox.get() : nullptr;
    ASSERT_NE(inbox, nullptr);
    const nlohmann::ordered_json account = {{"localAccountId", "acc-lan"}, {"name", "Harbour Club"},
                                            {"accountType", "Corporate"}, {"accountStatus", "ACTIVE"},
                                            {"accountLimit", 100.0}, {"usedLimit", 0.0},
                                            {"createdOn", "1700000000000"}};
    auto received = test::start(inbox->receive(QStringLiteral("Bar"), QStringLiteral("acc-lan"), QStringLiteral("accounts"),
                                               nlohmann::ordered_json::array({account})));
    ASSERT_TRUE(test::waitUntil([&] { return received.done() && screen && screen->shownIds().contains(QStringLiteral("acc-lan")); }));
    EXPECT_TRUE(received.result());
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The orders another till sends are stored on the queue of the order downloads the realtime
// events run: behind a download under way, never beside it.
TEST_F(HookWiring, TheStartsInboxStoresOrdersBehindTheOrderDownloadUnderWay)
{
    till_sync::TillSyncInbox* inbox = AppEntry::instance().lan() ? AppEntry::instance().lan()->inbox.get() : nullptr;
    ASSERT_NE(inbox, nullptr);
    OrderDownSyncQueue& downloads = AppEntry::instance().realtimeEvents().orderDownloads();
    QTimer answer;
    answer.setSingleShot(true);
    OrderDownSyncQueue::Job download = [&answer]() -> QCoro::Task<> { co_await qCoro(&answer, &QTimer::timeout); };
    auto downloading = test::start(downloads.run(QStringLiteral("bulk"), std::move(download)));
    auto finished = test::start(inbox->receiveFinished(
        nlohmann::ordered_json::array({{{"localOrderId", "L-none"}, {"status", "Delivered"}}}), QStringLiteral("Bar")));
    test::waitUntil([&] { return downloads.waiting() >= 1 || finished.done(); });
    EXPECT_FALSE(finished.done()) << "the finished list waits for the download under way";
    answer.start(0);
    ASSERT_TRUE(test::waitUntil([&] { return downloading.done() && finished.done(); }));
    EXPECT_TRUE(finished.result());
}

TEST_F(HookWiring, TheStartsDrawerOpensThePrintersScreenOnceAndItsKdsTab)
{
    Navigator* nav = nullptr;
    int depth = 0;
    for (int round = 0; round < 2; ++round) {
        nav = tapDrawerEntry(DrawerEntry::printersAndKds);
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<printers::PrintersScreen*>(nav->top()) != nullptr; }));
        if (round == 0)
            depth = nav->depth();
    }
    auto* screen = qobject_cast<printers::PrintersScreen*>(nav->top());
    // Opened twice in a row, the screen is on the stack once.
    EXPECT_EQ(nav->depth(), depth);
    screen->selectKds(true);
    EXPECT_TRUE(screen->showsKds());
    EXPECT_FALSE(screen->refreshButton()->isVisible());
    // The "KDS" tab watches the displays through the start's one watch.
    kds::KdsHealth* kdsHealth = AppEntry::instance().services()->kdsHealth.get();
    ASSERT_NE(kdsHealth, nullptr);
    EXPECT_EQ(kdsHealth->watchers(), 1);
    nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kdsHealth->watchers(), 0);
}

}  // namespace
