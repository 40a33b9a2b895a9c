#pragma once
// What the Network tab of the store information screen says, worked out from plain values: the
// connection words and their tones, the five summary cards, the master banner, the rows of the
// device table and the shared line. Nothing here reads a service; the tab gathers a
// `NetworkSnapshot` and the functions below turn it into words.

#include "core/network/link_quality.h"
#include "domain/entities/print/printer_health.h"
#include "domain/entities/print/printer_model.h"
#include "features/print_log/print_badges.h"
#include "features/print_queue/printer_health.h"
#include "features/kds/kds_scan.h"
#include "features/kds/kds_widgets.h"
#include "features/till_sync/master_pos.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tabrune::network_info {

enum class Tone { good, warn, bad, neutral };
QColor strongColour(Tone tone);
QColor paleColour(Tone tone);

// A text with the tone it is drawn in.
struct Toned {
    QString text;
    Tone tone = Tone::neutral;
    bool operator==(const Toned&) const = default;
};

QString qualityLabel(LinkQuality quality);
Tone qualityTone(LinkQuality quality);
// The LAN grading of a round trip: below 100 ms good, below 500 ms a little slow, else slow.
LinkQuality lanQuality(qint64 ms);

// A quality and a latency, each possibly unknown, as the tab writes them.
Toned connection(std::optional<LinkQuality> quality, std::optional<qint64> latencyMs);
Toned lanLatency(qint64 ms);
Toned printerLatency(const std::optional<records::print::PrinterHealth>& health);

// The legend of the connection words: word, tone, explanation.
struct LegendLine {
    QString word;
    Tone tone;
    QString explanation;
};
const std::vector<LegendLine>& legend();

// Everything the tab shows, read from the services at one moment.
struct NetworkSnapshot {
    bool hasGate = false;
    bool manualOnline = true;
    bool autoOffline = false;
    bool serverReachable = false;
    bool allowsDirect = false;
    LinkQuality quality = LinkQuality::unknown;
    std::optional<qint64> latencyMs;
    QString linkType;

    std::optional<qint64> waitingOrders;  // none: no outbox worker

    std::vector<records::print::PrinterModel> printers;
    std::optional<QHash<QString, records::print::PrinterHealth>> printerHealth;  // none: no health worker
    bool checkingPrinters = false;

    QStringList kdsDevices;
    std::map<QString, kds::KdsCheck> kdsResults;
    bool kdsChecking = false;

    till_sync::TillRole role = till_sync::TillRole::none;
    QString masterDeviceId;
    QString masterDeviceName;
    bool masterReachable = false;
    std::optional<till_sync::NearbyTill> masterTill;  // the discovered master
    bool hasDiscovery = false;
    std::vector<till_sync::NearbyTill> tills;
    std::map<QString, till_sync::NearbyTill> lastSeenById;

    QString deviceName;      // this till's
    QString serverDeviceId;  // this till's
    QString myAddress;       // this till's LAN address

    std::optional<qint64> sentToTills;  // none: no till-sync services
    qint64 receivedFromTills = 0;
    QString lastSender;
};

struct StatCard {
    QString title;  // "Network", "Server", "Waiting to upload", "Printers", "KDS"
    QString value;
    QString detail;
    Tone tone = Tone::neutral;
    bool operator==(const StatCard&) const = default;
};
StatCard networkStat(const NetworkSnapshot& s);
StatCard serverStat(const NetworkSnapshot& s);
StatCard waitingStat(const NetworkSnapshot& s);
StatCard printersStat(const NetworkSnapshot& s);
StatCard kdsStat(const NetworkSnapshot& s);

using printlog::PrinterStatusKind;
using printlog::statusKindOf;

struct MasterBanner {
    QString title;
    QString chip;  // empty: none
    Tone tone = Tone::neutral;
    QString explanation;
};
MasterBanner masterBanner(const NetworkSnapshot& s);

struct DeviceRow {
    QString name;
    bool thisTill = false;
    QString role;  // tills only
    Tone roleTone = Tone::neutral;
    QString type;  // "Till", "Printer", "KDS"
    QString address;
    Toned status;
    Toned connection;
    bool dim = false;
};
std::vector<DeviceRow> tillRows(const NetworkSnapshot& s);
std::vector<DeviceRow> printerRows(const NetworkSnapshot& s);
std::vector<DeviceRow> kdsRows(const NetworkSnapshot& s);
// "Shared with tills: 3 sent · 2 received (last from Bar)", or empty without the services.
QString sharedLine(const NetworkSnapshot& s);

}  // namespace tabrune::network_info
