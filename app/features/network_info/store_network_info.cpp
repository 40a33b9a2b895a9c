/*
 * Builds the store information screen's network tab and redraws it whenever a service it follows
 * changes. Observables and window resizes lead to scheduleRebuild(), which folds bursts into one
 * rebuild(); that takes a snapshot(), lets the model functions turn it into words and replaces the
 * whole content except the network mode panel. Printers and this till's address are kept by the
 * tab itself, loaded once the event loop runs and, for the printers, again on a refresh.
 * Asynchronous work can outlast the widget, so each coroutine copies the shared alive_ flag and
 * tests it before touching members after a wait. Watching begun in the constructor is ended in the
 * destructor, both under the same gate test.
 */
#include "features/network_info/store_network_info.h"
#include "shared/ui/scroll_area.h"

#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/session/session.h"
#include "data/repositories/printer_health_repository.h"
#include "features/cart/menu_list_controller.h"
#include "features/network_info/network_info_model.h"
#include "features/order_sync/order_sync_worker.h"
#include "features/print_queue/printer_health.h"
#include "features/till_sync/master_pos.h"
#include "features/till_sync/till_discovery.h"
#include "features/till_sync/till_sync_key.h"
#include "features/till_sync/till_sync_service.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace tabrune::network_info {

namespace {

const QColor kDark(0x21, 0x21, 0x21);
const QColor kGrey(0x75, 0x75, 0x75);
// The width in pixels of the whole tab, not of the table, at which rebuild() switches arrangement.
constexpr int kWideFrom = 720;
// Stretch factors of the five columns, shared by the heading line and deviceRow() so that cells
// stay under their headings. They add up to 17, so the name column is given about 5/17 of the free
// width and the type column 2/17.
const int kColumns[] = {5, 2, 3, 3, 4};

// Makes the label used for nearly all words here. Its width comes from the layout alone, and its
// height follows from wrapping at that width.
QLabel* text(const QString& value, int px, bool bold = false, const QColor& colour = kDark)
{
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    // Names of tills and printers are data, so a "<" in one is drawn as it is and not read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    // Ignored makes the layout disregard the text's own width. Otherwise a long name would widen
    // its column in one row only, and the rows would no longer line up with the headings.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;%3")
                             .arg(colour.name())
                             .arg(px)
                             .arg(bold ? QStringLiteral(" font-weight: 700;") : QString()));
    return label;
}

// Half the size as corner radius turns the square frame into a circle: 10 px gets a radius of 5, 8
// px a radius of 4.
QWidget* dot(Tone tone, int size = 10)
{
    auto* d = new QFrame;
    d->setObjectName(QStringLiteral("tone-dot"));
    d->setFixedSize(size, size);
    d->setStyleSheet(QStringLiteral("QFrame#tone-dot { background: %1; border-radius: %2px; }").arg(strongColour(tone).name()).arg(size / 2));
    return d;
}

// A dot and a word in the tone's colour.
QWidget* tonedLine(const Toned& toned, int px, bool bold = false)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(dot(toned.tone), 0, Qt::AlignVCenter);
    // Neutral words are drawn dark like ordinary text; the dot beside them still takes the neutral
    // tone's own colour.
    auto* word = text(toned.text, px, bold, toned.tone == Tone::neutral ? kDark : strongColour(toned.tone));
    word->setObjectName(QStringLiteral("toned-text"));
    row->addWidget(word, 1);
    return box;
}

// The style is bound to the object name, so the background does not spread to frames nested
// inside. The name is put into the selector unescaped and therefore has to be a plain identifier.
QFrame* panel(const QString& name, const QString& background = QStringLiteral("white"), int radius = 12)
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }").arg(name, background).arg(radius));
    return frame;
}

QWidget* statCard(const StatCard& card)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("network-stat"));
    frame->setProperty("title", card.title);
    frame->setStyleSheet(QStringLiteral("QFrame#network-stat { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    column->addWidget(text(card.title.toUpper(), 12, true, kGrey));
    column->addWidget(tonedLine({card.value, card.tone}, 16, true));
    if (!card.detail.isEmpty())
        column->addWidget(text(card.detail, 13, false, kGrey));
    // Takes up the spare height, so that in a row of equally tall cards the words stay at the top
    // of each.
    column->addStretch(1);
    return frame;
}

QWidget* bannerOf(const MasterBanner& banner)
{
    auto* frame = panel(QStringLiteral("master-banner"), paleColour(banner.tone).name(), 10);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->addWidget(text(banner.title, 16, true, banner.tone == Tone::neutral ? kDark : strongColour(banner.tone)), 1);
    if (!banner.chip.isEmpty()) {
        auto* chip = panel(QStringLiteral("master-chip"), QStringLiteral("white"), 12);
        auto* line = new QHBoxLayout(chip);
        line->setContentsMargins(10, 3, 10, 3);
        line->setSpacing(6);
        line->addWidget(dot(banner.tone, 8), 0, Qt::AlignVCenter);
        // A plain QLabel and not text(): the chip has stretch 0 next to the title, and a label
        // with an Ignored width would leave it no room for its word.
        auto* word = new QLabel(banner.chip);
        word->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 700;").arg(strongColour(banner.tone).name()));
        line->addWidget(word);
        top->addWidget(chip, 0, Qt::AlignTop);
    }
    column->addLayout(top);
    column->addWidget(text(banner.explanation, 14, false, banner.tone == Tone::neutral ? kGrey : strongColour(banner.tone)));
    return frame;
}

// The side margins and spacing are common to headings and device rows, which the column alignment
// relies on. The layout is returned without a parent; the caller must hand it to a widget with
// setLayout(), which then owns it.
QHBoxLayout* tableLine()
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    return line;
}

// Builds one line of the table with the same five stretch factors as the headings. Tills, printers
// and displays all pass through here and differ only in the fields their row fills in.
QWidget* deviceRow(const DeviceRow& row)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("device-row"));
    box->setProperty("device", row.name);
    box->setStyleSheet(QStringLiteral("QFrame#device-row { border-top: 1px solid #EEEEEE; }"));
    auto* line = tableLine();
    box->setLayout(line);
    auto* name = new QWidget;
    auto* nameColumn = new QVBoxLayout(name);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(2);
    nameColumn->addWidget(text(row.name + (row.thisTill ? QStringLiteral(" (this till)") : QString()), 14, true));
    if (!row.role.isEmpty()) {
        auto* pill = new QLabel(row.role);
        pill->setObjectName(QStringLiteral("role-pill"));
        pill->setStyleSheet(QStringLiteral("QLabel#role-pill { color: %1; background: %2; border-radius: 8px; padding: 1px 8px;"
                                           " font-size: 12px; font-weight: 700; }")
                                .arg(strongColour(row.roleTone).name(), paleColour(row.roleTone).name()));
        nameColumn->addWidget(pill, 0, Qt::AlignLeft);
    }
    line->addWidget(name, kColumns[0]);
    auto* type = new QLabel(row.type.toUpper());
    type->setObjectName(QStringLiteral("type-chip"));
    type->setStyleSheet(QStringLiteral("QLabel#type-chip { color: #616161; background: #EEEEEE; border-radius: 6px; padding: 1px 6px;"
                                       " font-size: 11px; font-weight: 700; }"));
    // The chip should hug its word while the column keeps its share of the width. So the chip sits
    // left-aligned in a box, and it is the box that ignores its own width.
    auto* typeBox = new QWidget;
    auto* typeLine = new QHBoxLayout(typeBox);
    typeLine->setContentsMargins(0, 0, 0, 0);
    typeLine->addWidget(type, 0, Qt::AlignLeft | Qt::AlignVCenter);
    typeBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(typeBox, kColumns[1]);
    line->addWidget(text(row.address.isEmpty() ? QStringLiteral("\u2014") : row.address, 13, false, kGrey), kColumns[2]);
    auto* status = tonedLine(row.status, 13);
    status->setObjectName(QStringLiteral("device-status"));
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(status, kColumns[3]);
    // An empty connection becomes a dash but keeps the row's tone, so the dot's colour still comes
    // from the model.
    auto* link = tonedLine(row.connection.text.isEmpty() ? Toned{QStringLiteral("\u2014"), row.connection.tone} : row.connection, 13);
    link->setObjectName(QStringLiteral("device-connection"));
    link->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Only the connection cell is faded, to 55 percent; name, address and status stay at full
    // strength. The link widget owns the effect once it is set.
    if (row.dim) {
        auto* faded = new QGraphicsOpacityEffect(link);
        faded->setOpacity(0.55);
        link->setGraphicsEffect(faded);
    }
    line->addWidget(link, kColumns[4]);
    return box;
}

// Narrower than this, the five columns cut their words ("TIL", "192.168", "Onlin"): on a
// narrow screen the table keeps this width and scrolls sideways.
constexpr int kNarrowTableWidth = 640;

// Wraps the table so that it scrolls sideways only and never up and down, since the whole column
// already scrolls vertically. At a width of 400 the table stays 640 wide and is swiped; at 680 it
// simply grows to fill the space.
QWidget* sideways(QWidget* table)
{
    table->setMinimumWidth(kNarrowTableWidth);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("device-table-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the table grow with the viewport; the minimum width set above stops it from shrinking
    // along with it.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(table);
    QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);  // swiped sideways
    // With the vertical bar switched off, the area must be tall enough for the whole table.
    // Wrapped labels make the height depend on the width, so it is measured at the narrowest
    // width, where wrapping needs the most lines, and room for the horizontal bar is added below.
    const int tall = table->hasHeightForWidth() ? table->heightForWidth(kNarrowTableWidth) : table->sizeHint().height();
    scroll->setFixedHeight(tall + scroll->horizontalScrollBar()->sizeHint().height());
    return scroll;
}

QWidget* groupHeader(const QString& title)
{
    auto* band = panel(QStringLiteral("device-group"), QStringLiteral("#F5F5F5"), 0);
    auto* line = tableLine();
    // Flatter than a device row, but with the same 12 px at the sides, so the group title starts
    // where the names start.
    line->setContentsMargins(12, 4, 12, 4);
    band->setLayout(line);
    line->addWidget(text(title.toUpper(), 12, true, kGrey));
    return band;
}

QWidget* emptyLine(const QString& message)
{
    auto* line = text(message, 13, false, kGrey);
    line->setObjectName(QStringLiteral("device-empty"));
    line->setContentsMargins(12, 8, 12, 8);
    return line;
}

// Puts the headings and the three groups into one bordered box. A group's header band is added
// even when it has no rows, and a short message then takes their place.
QWidget* deviceTable(const NetworkSnapshot& s)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("device-table"));
    box->setStyleSheet(QStringLiteral("QFrame#device-table { border: 1px solid #E0E0E0; border-radius: 10px; background: white; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget;
    auto* line = tableLine();
    header->setLayout(line);
    const char* headings[] = {"DEVICE", "TYPE", "ADDRESS", "STATUS", "CONNECTION"};
    // The headings and kColumns are read with the same index, so a new column needs an entry in
    // both, a matching cell in deviceRow() and a higher loop bound.
    for (int i = 0; i < 5; ++i)
        line->addWidget(text(QString::fromLatin1(headings[i]), 12, true, kGrey), kColumns[i]);
    column->addWidget(header);

    column->addWidget(groupHeader(QStringLiteral("Tills")));
    const auto tills = tillRows(s);
    for (const DeviceRow& row : tills)
        column->addWidget(deviceRow(row));
    // The message depends on exactly one till row, which is read as this till standing alone; the
    // two groups below test for an empty list instead.
    if (tills.size() == 1)
        column->addWidget(emptyLine(QStringLiteral("No other tills found on this Wi-Fi.")));

    column->addWidget(groupHeader(QStringLiteral("Printers")));
    const auto printers = printerRows(s);
    if (printers.empty())
        column->addWidget(emptyLine(QStringLiteral("No printers set up on this till.")));
    for (const DeviceRow& row : printers)
        column->addWidget(deviceRow(row));

    column->addWidget(groupHeader(QStringLiteral("KDS")));
    const auto displays = kdsRows(s);
    if (displays.empty())
        column->addWidget(emptyLine(QStringLiteral("No KDS found yet. Tap Refresh to look for them.")));
    for (const DeviceRow& row : displays)
        column->addWidget(deviceRow(row));
    return box;
}

// Runs one part of a refresh and turns its exception into an entry in the shared list, so that one
// failure does not keep the other parts from being awaited. A part named "the tills" that throws
// "timeout" adds "the tills: timeout"; something that is not a std::exception adds just the name.
// The arguments are taken by value because they must live as long as the coroutine.
QCoro::Task<> guarded(QCoro::Task<> part, QString what, std::shared_ptr<QStringList> failures)
{
    try {
        co_await std::move(part);
    } catch (const std::exception& e) {
        failures->append(what + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        failures->append(what);
    }
}

}  // namespace

NetworkInfoSources NetworkInfoSources::running(NetworkModeServices mode, kds::KdsHealth* kdsHealth,
                                               order_sync::OrderSyncWorker* outbox, till_sync::TillDiscoveryService* discovery,
                                               till_sync::TillSyncService* tillSync, kitchen::PrinterHealthWorker* printerHealth)
{
    // The service pointers are borrowed; nothing in the tab deletes them. The pointers passed in
    // may be null, and each use in the tab tests for that.
    NetworkInfoSources s;
    s.gate = NetworkGate::instance();
    s.mode = std::move(mode);
    s.outbox = outbox;
    s.discovery = discovery;
    s.printerHealth = printerHealth;
    s.kdsHealth = kdsHealth;
    s.tillSync = tillSync;
    // The inbox belongs to the till-sync service, so here the two are either both present or both
    // null.
    s.inbox = s.tillSync ? &s.tillSync->inbox() : nullptr;
    // These are functions and not stored strings, so each snapshot reads the session as it is
    // then, and a renamed till shows its new name at the next rebuild.
    s.deviceName = [] { return Session::instance().deviceName; };
    s.serverDeviceId = [] { return Session::instance().serverDeviceId; };
    s.printers = []() -> QCoro::Task<std::vector<records::print::PrinterModel>> {
        auto read = co_await data::PrinterRepository(DatabaseHelper::instance()).getPrinters();
        // The repository reports failure in its result, while the tab expects an exception from
        // this source. loadPrinters() catches it and passes the message on.
        if (!read)
            throw std::runtime_error(read.error().message.toStdString());
        co_return *read;
    };
    s.myAddress = [] { return till_sync::LanAddress::localIPv4(QStringLiteral("[NETWORK-TAB]")); };
    return s;
}

StoreNetworkInfo::StoreNetworkInfo(NetworkInfoSources sources, QWidget* parent) : QWidget(parent), sources_(std::move(sources))
{
    setObjectName(QStringLiteral("store-network-info"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    if (!sources_.gate)
        return;  // without a gate the tab is empty
    if (sources_.discovery)
        sources_.discovery->scanNow();
    if (sources_.outbox) {
        auto counting = sources_.outbox->refreshCount();  // not awaited
        Q_UNUSED(counting);
    }
    // Each beginWatching() here is matched by an endWatching() in the destructor, behind the same
    // null tests. Adding one without the other would unbalance the pair.
    NetworkGate::beginWatching();
    if (sources_.printerHealth)
        sources_.printerHealth->beginWatching();
    if (sources_.kdsHealth)
        sources_.kdsHealth->beginWatching();
    // Connected before the first draw, so a change that arrives while the widgets are being built
    // still queues a rebuild.
    follow();
    rebuild();
    // After the first frame: the printers, their check, this till's address and the displays.
    QTimer::singleShot(0, this, [this] {
        // This lambda captures nothing, because it is gone when the timer callback returns while
        // the coroutine may still be waiting. The tab and the flag travel as parameters, which the
        // coroutine keeps for itself.
        auto first = [](StoreNetworkInfo* tab, std::shared_ptr<bool> alive) -> QCoro::Task<> {
            try {
                co_await tab->loadPrinters(true);
            } catch (...) {
                co_return;  // reported; the printer list stays as it was
            }
            // The tab may have been closed while the list was loading; loadPrinters() then returns
            // normally, so the flag has to be tested again here.
            if (!*alive)
                co_return;
            auto checking = tab->checkPrinters();  // not awaited
            Q_UNUSED(checking);
        };
        auto loading = first(this, alive_);
        Q_UNUSED(loading);
        // Read once per tab and kept; refresh() does not ask again. No address becomes an empty
        // string.
        myAddress_ = sources_.myAddress ? sources_.myAddress().value_or(QString()) : QString();
        if (sources_.kdsHealth) {
            auto checking = sources_.kdsHealth->checkAll();  // not awaited
            Q_UNUSED(checking);
        }
        scheduleRebuild();
    });
}

StoreNetworkInfo::~StoreNetworkInfo()
{
    *alive_ = false;
    // Without a gate the constructor returned before it began watching, so there is nothing to
    // end.
    if (!sources_.gate)
        return;
    NetworkGate::endWatching();
    if (sources_.printerHealth)
        sources_.printerHealth->endWatching();
    if (sources_.kdsHealth)
        sources_.kdsHealth->endWatching();
}

// Ties each observable the snapshot draws on to scheduleRebuild(). The tab is the context object
// of the connections, so they end with it. A value newly shown in the tab needs a line here too,
// or it would only change on screen when something else causes a rebuild.
void StoreNetworkInfo::follow()
{
    const auto on = [this](auto& observable) {
        connect(observable.notifier(), &ObservableNotifier::changed, this, [this] { scheduleRebuild(); });
    };
    NetworkGate& gate = *sources_.gate;
    on(gate.manualOnline);
    on(gate.autoOffline);
    on(gate.serverReachable);
    on(gate.isOpen);
    on(gate.latencyMs);
    on(gate.linkType);
    on(gate.linkQuality);
    if (sources_.outbox)
        on(sources_.outbox->pendingCount);
    if (sources_.discovery)
        on(sources_.discovery->tills);
    if (sources_.printerHealth)
        on(sources_.printerHealth->healthById);
    if (sources_.kdsHealth) {
        on(sources_.kdsHealth->results);
        on(sources_.kdsHealth->isChecking);
    }
    if (sources_.kdsHealth)
        on(sources_.kdsHealth->cart().kdsDevices);
    on(till_sync::MasterPos::masterDeviceId());
    on(till_sync::MasterPos::masterDeviceName());
    on(till_sync::MasterPos::masterReachable());
    if (sources_.tillSync && sources_.inbox) {
        on(sources_.tillSync->sentToTills);
        on(sources_.inbox->receivedFromTills);
        on(sources_.inbox->lastSender);
    }
}

// Copies everything into plain values, so the cards, the banner and the table of one rebuild all
// describe the same moment. An absent service leaves its optional unset, which is different from
// zero: no outbox is not the same as no waiting orders.
NetworkSnapshot StoreNetworkInfo::snapshot() const
{
    NetworkSnapshot s;
    if (NetworkGate* gate = sources_.gate) {
        s.hasGate = true;
        s.manualOnline = gate->manualOnline.get();
        s.autoOffline = gate->autoOffline.get();
        s.serverReachable = gate->serverReachable.get();
        // allowsDirect() is static and speaks for the application's own gate. If the tab was given
        // another gate, that gate's isOpen is used, so the answer does not come from the wrong
        // one.
        s.allowsDirect = NetworkGate::instance() == gate ? NetworkGate::allowsDirect() : gate->isOpen.get();
        s.quality = gate->linkQuality.get();
        s.latencyMs = gate->latencyMs.get();
        s.linkType = gate->linkType.get();
    }
    if (sources_.outbox)
        s.waitingOrders = sources_.outbox->pendingCount.get();
    s.printers = printers_;
    if (sources_.printerHealth)
        s.printerHealth = sources_.printerHealth->healthById.get();
    s.checkingPrinters = checkingPrinters_;
    if (sources_.kdsHealth) {
        s.kdsDevices = sources_.kdsHealth->devices();
        s.kdsResults = sources_.kdsHealth->results.get();
        s.kdsChecking = sources_.kdsHealth->isChecking.get();
    }
    s.role = till_sync::MasterPos::role();
    s.masterDeviceId = till_sync::MasterPos::masterDeviceId().get();
    s.masterDeviceName = till_sync::MasterPos::masterDeviceName().get();
    s.masterReachable = till_sync::MasterPos::masterReachable().get();
    if (sources_.discovery) {
        s.hasDiscovery = true;
        s.tills = sources_.discovery->tills.get();
        // follow() does not connect this one, so a change to it alone waits for the next rebuild.
        s.lastSeenById = sources_.discovery->lastSeenById;
        if (!s.masterDeviceId.isEmpty())
            s.masterTill = sources_.discovery->find(s.masterDeviceId);
    }
    s.deviceName = sources_.deviceName ? sources_.deviceName() : QString();
    s.serverDeviceId = sources_.serverDeviceId ? sources_.serverDeviceId() : QString();
    s.myAddress = myAddress_;
    if (sources_.tillSync && sources_.inbox) {
        s.sentToTills = sources_.tillSync->sentToTills.get();
        s.receivedFromTills = sources_.inbox->receivedFromTills.get();
        s.lastSender = sources_.inbox->lastSender.get();
    }
    return s;
}

// Merges changes into one redraw: if latency, quality and link type change in the same pass of the
// event loop, the first call queues a rebuild and the other two return at once.
void StoreNetworkInfo::scheduleRebuild()
{
    if (rebuildQueued_)
        return;
    rebuildQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so a change raised during the rebuild queues another one and
        // is not lost.
        rebuildQueued_ = false;
        rebuild();
    });
}

void StoreNetworkInfo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing the threshold matters. Going from 800 to 730 leaves the widgets to their
    // layouts; going from 730 to 700 changes the arrangement and rebuilds.
    if (sources_.gate && (event->size().width() >= kWideFrom) != wide_)
        scheduleRebuild();
}

void StoreNetworkInfo::rebuild()
{
    if (!sources_.gate)
        return;
    const NetworkSnapshot s = snapshot();
    // Must be settled before the widgets are made: margins, card direction, table wrapping and the
    // final arrangement depend on it, and resizeEvent() compares against it.
    wide_ = width() >= kWideFrom;
    // The switch stays across rebuilds: a confirmation it opened keeps its owner.
    static const char* kModeName = "network-mode-panel";
    QWidget* mode = findChild<QWidget*>(QString::fromLatin1(kModeName));
    if (mode) {
        // Taken out of the old content, which is deleted further down and would otherwise take the
        // panel with it.
        mode->setParent(nullptr);
    } else {
        mode = panel(QString::fromLatin1(kModeName), QStringLiteral("#FAFAFA"), 10);
        auto* column = new QVBoxLayout(mode);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(10);
        column->addWidget(text(QStringLiteral("Network mode"), 18, true));
        column->addWidget(new NetworkModeToggle(false, sources_.mode));
        column->addSpacing(6);
        column->addWidget(text(QStringLiteral("What the connection means"), 15, true));
        for (const LegendLine& l : legend()) {
            auto* line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(dot(l.tone), 0, Qt::AlignTop);
            // The bold word makes this rich text, so both parts are escaped before they are put
            // in.
            auto* words = new QLabel(QStringLiteral("<b>%1</b> \u2014 %2").arg(l.word.toHtmlEscaped(), l.explanation.toHtmlEscaped()));
            words->setWordWrap(true);
            words->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            words->setStyleSheet(QStringLiteral("color: #424242; font-size: 13px;"));
            line->addWidget(words, 1);
            column->addLayout(line);
        }
        column->addStretch(1);
    }

    auto* status = new QWidget;
    status->setObjectName(QStringLiteral("network-status-panel"));
    auto* column = new QVBoxLayout(status);
    column->setContentsMargins(wide_ ? 16 : 0, 0, 0, 0);
    column->setSpacing(12);
    auto* refreshRow = new QHBoxLayout;
    auto* failure = text(failure_, 13, false, strongColour(Tone::bad));
    failure->setObjectName(QStringLiteral("network-refresh-failure"));
    failure->setVisible(!failure_.isEmpty());
    refreshRow->addWidget(failure, 1);
    auto* refreshButton = new QPushButton(QStringLiteral("Refresh"));
    refreshButton->setObjectName(QStringLiteral("network-refresh"));
    refreshButton->setMinimumHeight(44);
    refreshButton->setEnabled(!refreshing_);
    if (!refreshing_) {
        refreshButton->setIcon(QIcon(assets::tinted(assets::icon("drawer_sync"), QSize(20, 20), kDark)));
    } else {
        // While a refresh runs: a small progress circle where the icon was.
        auto* ring = new BusySpinner(QColor(0x75, 0x75, 0x75), 2, refreshButton);
        ring->setObjectName(QStringLiteral("network-refresh-progress"));
        ring->setFixedSize(18, 18);
        auto* inside = new QHBoxLayout(refreshButton);
        inside->setContentsMargins(14, 0, 0, 0);
        inside->addWidget(ring, 0, Qt::AlignVCenter);
        inside->addStretch(1);
    }
    // While refreshing, the left padding makes room for the circle: it starts at 14 and is 18
    // wide, so it ends at 32 and leaves 8 px before the 40 px where the text area begins.
    refreshButton->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #9E9E9E; border-radius: 8px; background: white;"
                                                " color: #212121; font-size: 15px; font-weight: 700; padding: 0 16px 0 %1px; }"
                                                "QPushButton:disabled { color: #9E9E9E; }")
                                     .arg(refreshing_ ? 40 : 16));
    connect(refreshButton, &QPushButton::clicked, this, [this] {
        auto running = refresh();  // not awaited
        Q_UNUSED(running);
    });
    refreshRow->addWidget(refreshButton, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(refreshRow);

    // The cast gives both branches one common pointer type, so the code below can fill either
    // layout.
    QBoxLayout* cards = wide_ ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    cards->setSpacing(8);
    for (const StatCard& card : {networkStat(s), serverStat(s), waitingStat(s), printersStat(s), kdsStat(s)})
        cards->addWidget(statCard(card), 1);
    column->addLayout(cards);
    column->addWidget(bannerOf(masterBanner(s)));
    auto* note = new QHBoxLayout;
    note->setSpacing(8);
    auto* info = new QLabel;
    info->setPixmap(assets::tinted(assets::icon("info"), QSize(20, 20), kGrey));
    note->addWidget(info, 0, Qt::AlignTop);
    note->addWidget(text(QStringLiteral("Tills send and receive orders through each other and the Master POS only when they are "
                                        "connected to the same Wi-Fi network. A till on a different Wi-Fi or on mobile data does "
                                        "not see the other tills and works on its own."),
                         13, false, kGrey),
                    1);
    column->addLayout(note);
    column->addWidget(wide_ ? deviceTable(s) : sideways(deviceTable(s)));
    const QString shared = sharedLine(s);
    if (!shared.isEmpty()) {
        auto* line = text(shared, 13, false, kGrey);
        line->setObjectName(QStringLiteral("network-shared-line"));
        column->addWidget(line);
    }
    column->addStretch(1);

    // One white panel: side by side from 720 wide, else one scrolling column.
    auto* frame = panel(QStringLiteral("network-panel"));
    QBoxLayout* arrangement;
    const auto scrolling = [](QWidget* inside) {
        auto* scroll = verticalScrollArea();
        scroll->setWidget(inside);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget() switches background filling on for its widget, so it must be
        // switched off after that call for the white panel to show through.
        inside->setAutoFillBackground(false);
        return scroll;
    };
    // Every rebuild makes a new scroll area, so the old position is read while the old content is
    // still there. Otherwise each change of latency would throw the reader back to the top.
    int scrolled = 0;
    if (content_)
        if (auto* old = content_->findChild<QScrollArea*>(QStringLiteral("network-scroll")))
            scrolled = old->verticalScrollBar() ? old->verticalScrollBar()->value() : 0;
    QScrollArea* scroll;
    if (wide_) {
        arrangement = new QHBoxLayout(frame);
        mode->setFixedWidth(330);
        mode->setMaximumHeight(QWIDGETSIZE_MAX);
        auto* modeColumn = new QVBoxLayout;
        modeColumn->addWidget(mode);
        modeColumn->addStretch(1);
        arrangement->addLayout(modeColumn);
        scroll = scrolling(status);
        arrangement->addWidget(scroll, 1);
    } else {
        arrangement = new QVBoxLayout(frame);
        // The mode panel outlives the arrangement, and setFixedWidth(330) set both its limits.
        // Both are lifted here, or it would stay 330 wide after the window became narrow.
        mode->setMinimumWidth(0);
        mode->setMaximumWidth(QWIDGETSIZE_MAX);
        auto* inside = new QWidget;
        auto* list = new QVBoxLayout(inside);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(12);
        list->addWidget(mode);
        list->addWidget(status);
        scroll = scrolling(inside);
        arrangement->addWidget(scroll, 1);
    }
    scroll->setObjectName(QStringLiteral("network-scroll"));
    // Detaching a widget with setParent() hides it, so a reused panel has to be shown again.
    mode->show();
    arrangement->setContentsMargins(12, 12, 12, 12);
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        // Deletion is deferred because rebuild() can run inside the click handler of the Refresh
        // button, which is itself part of the old content.
        content_->deleteLater();
    }
    content_ = frame;
    layout()->addWidget(frame);
    // The new scroll bar has no range until its content is laid out, and a value set now would be
    // cut to 0. With the scroll area as context, the call is dropped if another rebuild has
    // already deleted it.
    if (scrolled > 0)
        QTimer::singleShot(0, scroll, [scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); });
}

// Replaces the list only after a successful read. On failure the old list stays and an exception
// is thrown even when the error was also reported, so callers must catch it: the first load stops
// there, and a refresh adds the text to its failures.
QCoro::Task<> StoreNetworkInfo::loadPrinters(bool reportFailure)
{
    if (!sources_.printers)
        co_return;
    auto alive = alive_;
    QString why;
    try {
        auto reading = sources_.printers();
        auto list = co_await std::move(reading);
        if (!*alive)
            co_return;  // a load that ends after the tab closed changes nothing
        printers_ = std::move(list);
        scheduleRebuild();
        co_return;
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("unknown error");
    }
    if (reportFailure)
        AppErrors::report(why, {}, QStringLiteral("StoreNetworkInfo._loadPrinters"), ErrorSeverity::recoverable);
    throw std::runtime_error(why.toStdString());
}

// Keeps checkingPrinters_ set for as long as the check runs, so the snapshot can say so. The flag
// is reset on success and on failure alike, and a failure is passed on to the caller.
QCoro::Task<> StoreNetworkInfo::checkPrinters()
{
    if (!sources_.printerHealth)
        co_return;
    auto alive = alive_;
    checkingPrinters_ = true;
    scheduleRebuild();
    auto clear = [this, alive] {
        // Runs after the wait, when the tab may already be gone; the lambda's own copy of the flag
        // is still valid then.
        if (!*alive)
            return;
        checkingPrinters_ = false;
        scheduleRebuild();
    };
    try {
        co_await sources_.printerHealth->checkForScreen();
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

QCoro::Task<> StoreNetworkInfo::refresh()
{
    // A second call during a running refresh does nothing; the disabled button alone would not
    // cover calls that come from code.
    if (refreshing_ || !sources_.gate)
        co_return;
    auto alive = alive_;
    refreshing_ = true;
    failure_.clear();
    // Drawn at once and not queued, so the click immediately disables the button, shows the circle
    // and removes the old failure text.
    rebuild();
    if (sources_.outbox) {
        auto counting = sources_.outbox->refreshCount();  // not awaited
        Q_UNUSED(counting);
    }
    auto failures = std::make_shared<QStringList>();
    // The four run together; the tab waits until all have ended, failed ones too.
    auto gate = guarded(NetworkGate::refreshNow(), QStringLiteral("the server"), failures);
    // A missing service is replaced by a task that ends straight away, so the awaiting below needs
    // no special case.
    auto tills = guarded(sources_.discovery ? sources_.discovery->scan() : []() -> QCoro::Task<> { co_return; }(),
                         QStringLiteral("the tills"), failures);
    auto printers = [](StoreNetworkInfo* tab, std::shared_ptr<bool> alive) -> QCoro::Task<> {
        // A printer set up since the tab opened is shown too.
        co_await tab->loadPrinters(true);
        // Reached only if the load succeeded. If it throws, the check is skipped and the printers
        // appear once in the failure text.
        if (*alive)
            co_await tab->checkPrinters();
    };
    auto printerPart = guarded(printers(this, alive), QStringLiteral("the printers"), failures);
    auto displays = guarded(sources_.kdsHealth ? sources_.kdsHealth->refresh() : []() -> QCoro::Task<> { co_return; }(),
                            QStringLiteral("the kitchen displays"), failures);
    // The tasks began when they were created, so awaiting them in turn costs only as much as the
    // slowest: parts of 1, 3, 2 and 1 seconds take about 3, not 7.
    co_await std::move(gate);
    co_await std::move(tills);
    co_await std::move(printerPart);
    co_await std::move(displays);
    if (!*alive)
        co_return;
    refreshing_ = false;
    // The entries stand in the order in which the parts failed. "the server: timeout" and "the
    // tills" give "Refresh could not check the server: timeout; the tills."
    if (!failures->isEmpty())
        failure_ = QStringLiteral("Refresh could not check ") + failures->join(QStringLiteral("; ")) + QLatin1Char('.');
    rebuild();
}

}  // namespace tabrune::network_info
