/*
 * Turns a NetworkSnapshot into what the network page shows: the cards, the master banner, the
 * device rows and the legend, each as texts with a tone. The functions only read the snapshot and
 * keep no state between calls, so a fresh snapshot gives a fresh page. Small helpers settle one
 * question each, such as a printer's health, a KDS's reachability or a till's role, and the cards
 * and rows share them so that both agree. Missing values become a dash, an empty text or a
 * "checking" state.
 */
#include "features/network_info/network_info_model.h"

#include "core/config/app_string.h"

namespace tabrune::network_info {

using records::print::PrinterHealth;
using till_sync::NearbyTill;
using till_sync::TillRole;

namespace {

const QString kDash = QStringLiteral("\u2014");
const QString kDot = QStringLiteral(" \u00b7 ");

// Leaves out empty parts so that no separator dangles: a link type with an empty second part gives
// the link type alone.
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(kDot);
}

// The address is a JSON value. A string is shown without its quotes, null as empty, and anything
// else as its JSON text, so a number 12 reads "12".
QString printerAddress(const records::print::PrinterModel& p)
{
    if (p.ipAddress.is_string())
        return QString::fromStdString(p.ipAddress.get<std::string>());
    if (p.ipAddress.is_null())
        return {};
    return QString::fromStdString(p.ipAddress.dump());
}

// Empty when no health was gathered at all, when the printer has no id, or when its id has no
// entry.
std::optional<PrinterHealth> healthOf(const NetworkSnapshot& s, const records::print::PrinterModel& p)
{
    if (!s.printerHealth || !p.id)
        return std::nullopt;
    const auto found = s.printerHealth->constFind(*p.id);
    if (found == s.printerHealth->constEnd())
        return std::nullopt;
    return *found;
}

// An address without a result counts as still checking, not as unreachable.
kds::KdsReachability reachability(const NetworkSnapshot& s, const QString& address)
{
    const auto found = s.kdsResults.find(address);
    if (found == s.kdsResults.end())
        return kds::KdsReachability::checking;
    return found->second.isReachable ? kds::KdsReachability::reachable : kds::KdsReachability::unreachable;
}

// The first name found wins: the snapshot's master name, this till's own name if it is the master,
// then the name of the master till in the snapshot.
QString masterName(const NetworkSnapshot& s)
{
    if (!s.masterDeviceName.isEmpty())
        return s.masterDeviceName;
    if (s.role == TillRole::master && !s.deviceName.isEmpty())
        return s.deviceName;
    if (s.masterTill && !s.masterTill->name.isEmpty())
        return s.masterTill->name;
    return QStringLiteral("Another till");
}

// onlineDirect wins whenever it is set, even when false: onlineDirect false with online true
// counts as offline.
bool tillOnline(const NearbyTill& till) { return till.onlineDirect.value_or(till.online); }

}  // namespace

// The switch has no default, so a compiler can warn when a new tone is not handled; the return
// after it covers a value outside the enum.
QColor strongColour(Tone tone)
{
    switch (tone) {
    case Tone::good: return QColor(0x2E, 0x7D, 0x32);
    case Tone::warn: return QColor(0xB2, 0x6A, 0x00);
    case Tone::bad: return QColor(0xC6, 0x28, 0x28);
    case Tone::neutral: return QColor(0x61, 0x61, 0x61);
    }
    return QColor(0x61, 0x61, 0x61);
}

// Pairs with strongColour tone by tone; a new tone needs a case in both.
QColor paleColour(Tone tone)
{
    switch (tone) {
    case Tone::good: return QColor(0xE8, 0xF5, 0xE9);
    case Tone::warn: return QColor(0xFF, 0xF3, 0xE0);
    case Tone::bad: return QColor(0xFF, 0xEB, 0xEE);
    case Tone::neutral: return QColor(0xF0, 0xF0, 0xF0);
    }
    return QColor(0xF0, 0xF0, 0xF0);
}

QString qualityLabel(LinkQuality quality)
{
    switch (quality) {
    case LinkQuality::good: return QStringLiteral("Good");
    case LinkQuality::littleSlow: return QStringLiteral("A little slow");
    case LinkQuality::slow: return QStringLiteral("Slow");
    case LinkQuality::noInternet: return QStringLiteral("No internet");
    case LinkQuality::noNetwork: return QStringLiteral("No network");
    case LinkQuality::switchedOff: return QStringLiteral("Offline (switched)");
    case LinkQuality::unknown: return QStringLiteral("Checking\u2026");
    }
    return QStringLiteral("Checking\u2026");
}

// A till that was switched Offline is neutral, not bad, because that is a chosen mode and not a
// failure.
Tone qualityTone(LinkQuality quality)
{
    switch (quality) {
    case LinkQuality::good: return Tone::good;
    case LinkQuality::littleSlow: return Tone::warn;
    case LinkQuality::slow:
    case LinkQuality::noInternet:
    case LinkQuality::noNetwork: return Tone::bad;
    case LinkQuality::switchedOff:
    case LinkQuality::unknown: return Tone::neutral;
    }
    return Tone::neutral;
}

// Limits for devices in the restaurant, tighter than those the legend gives for the server: 99 ms
// is good, 100 ms a little slow, 500 ms slow.
LinkQuality lanQuality(qint64 ms)
{
    if (ms < 100)
        return LinkQuality::good;
    if (ms < 500)
        return LinkQuality::littleSlow;
    return LinkQuality::slow;
}

// No quality gives the dash, which the legend explains as an older app version.
Toned connection(std::optional<LinkQuality> quality, std::optional<qint64> latencyMs)
{
    if (!quality)
        return {kDash, Tone::neutral};
    // Only these three come from an answer that was timed. For the others a latency left in the
    // data is not shown, so "No internet" never stands beside a time.
    const bool measured = *quality == LinkQuality::good || *quality == LinkQuality::littleSlow || *quality == LinkQuality::slow;
    if (measured && latencyMs)
        return {qualityLabel(*quality) + kDot + link_quality::formatLatency(*latencyMs), qualityTone(*quality)};
    return {qualityLabel(*quality), qualityTone(*quality)};
}

Toned lanLatency(qint64 ms)
{
    const LinkQuality q = lanQuality(ms);
    return {qualityLabel(q) + kDot + link_quality::formatLatency(ms), qualityTone(q)};
}

// Busy and unknown printers get the dash, and so does an online one without a measured duration.
// Reading `health` below relies on statusKindOf never calling an empty health online.
Toned printerLatency(const std::optional<PrinterHealth>& health)
{
    const PrinterStatusKind kind = statusKindOf(health);
    if (kind == PrinterStatusKind::offline)
        return {QStringLiteral("Offline"), Tone::bad};
    if (kind == PrinterStatusKind::online && health->lastConnectionDurationMs)
        return lanLatency(*health->lastConnectionDurationMs);
    return {kDash, Tone::neutral};
}

// Built on the first call and kept until the program ends, so the reference stays valid. The times
// in the texts are plain words; a change of the server's limits must be repeated here.
const std::vector<LegendLine>& legend()
{
    static const std::vector<LegendLine> lines{
        {QStringLiteral("Good"), Tone::good, QStringLiteral("The server answers in under 0.3 s.")},
        {QStringLiteral("A little slow"), Tone::warn, QStringLiteral("Answers in 0.3\u20131 s. Everything works, a little slower.")},
        {QStringLiteral("Slow"), Tone::bad, QStringLiteral("Takes over 1 s. Payments and syncing may lag.")},
        {QStringLiteral("No internet"), Tone::bad, QStringLiteral("Wi-Fi or cable is on, but the server does not answer.")},
        {QStringLiteral("No network"), Tone::bad, QStringLiteral("No Wi-Fi, cable or mobile data.")},
        {QStringLiteral("Offline (switched)"), Tone::neutral, QStringLiteral("Network mode is Offline, so nothing is checked.")},
        {kDash, Tone::neutral, QStringLiteral("That till runs an older app version.")},
    };
    return lines;
}

StatCard networkStat(const NetworkSnapshot& s)
{
    QStringList detail{s.linkType};
    // The latency is shown only while the mode is Online; otherwise the card names just the link
    // type.
    if (s.manualOnline && s.latencyMs)
        detail << link_quality::formatLatency(*s.latencyMs);
    return {QStringLiteral("Network"), qualityLabel(s.quality), joined(detail), qualityTone(s.quality)};
}

StatCard serverStat(const NetworkSnapshot& s)
{
    // After an automatic switch-off the server still matters, so its state is shown although
    // manualOnline is false. "Not used" is left for a till that is Offline without that flag.
    const bool inUse = s.manualOnline || s.autoOffline;
    if (!inUse)
        return {QStringLiteral("Server"), QStringLiteral("Not used (Offline)"), {}, Tone::neutral};
    if (s.serverReachable)
        return {QStringLiteral("Server"), QStringLiteral("Reachable"), {}, Tone::good};
    return {QStringLiteral("Server"), QStringLiteral("Unreachable"), {}, Tone::warn};
}

StatCard waitingStat(const NetworkSnapshot& s)
{
    // An unknown count shows the dash and does not warn. A known count warns from 1 up, while 0 is
    // good.
    if (!s.waitingOrders)
        return {QStringLiteral("Waiting to upload"), kDash, {}, Tone::good};
    const qint64 n = *s.waitingOrders;
    return {QStringLiteral("Waiting to upload"), AppString::networkWaitingOrders(n), {}, n != 0 ? Tone::warn : Tone::good};
}

// Having no printers is settled first, then a running check, so the counting below sees neither
// case.
StatCard printersStat(const NetworkSnapshot& s)
{
    const QString title = QStringLiteral("Printers");
    if (s.printers.empty())
        return {title, QStringLiteral("None set up"), {}, Tone::neutral};
    if (s.checkingPrinters)
        return {title, QStringLiteral("Checking\u2026"), {}, Tone::neutral};
    qint64 online = 0;
    // Names are kept because a single printer in a state is named in the detail, while two or more
    // are only counted.
    std::vector<QString> offline, busy;
    qint64 unknown = 0;
    for (const auto& p : s.printers) {
        switch (statusKindOf(healthOf(s, p))) {
        case PrinterStatusKind::online: ++online; break;
        case PrinterStatusKind::busy: busy.push_back(p.name.value_or(QString())); break;
        case PrinterStatusKind::offline: offline.push_back(p.name.value_or(QString())); break;
        case PrinterStatusKind::unknown: ++unknown; break;
        }
    }
    QStringList detail;
    if (offline.size() == 1)
        detail << AppString::networkPrinterOffline(offline.front());
    else if (offline.size() > 1)
        detail << AppString::networkCountOffline(qint64(offline.size()));
    if (busy.size() == 1)
        detail << AppString::networkPrinterInUse(busy.front());
    else if (busy.size() > 1)
        detail << AppString::networkCountInUse(qint64(busy.size()));
    if (unknown > 0)
        detail << AppString::networkCountNotChecked(unknown);
    // An offline printer is a warning while another is online or busy, otherwise bad. Two online
    // and one offline give warn; one offline and one unknown give bad, since an unknown printer
    // proves nothing. With none offline, a busy or unknown one makes the card neutral.
    Tone tone;
    if (!offline.empty())
        tone = online > 0 || !busy.empty() ? Tone::warn : Tone::bad;
    else
        tone = !busy.empty() || unknown > 0 ? Tone::neutral : Tone::good;
    // The detail keeps its leading space for a printer without a name (" offline").
    QStringList kept;
    for (const QString& part : detail)
        if (!part.isEmpty())
            kept << part;
    // Busy printers are part of the total but not of the online count: one online and one busy
    // count as 1 of 2, with the busy one named in the detail.
    return {title, AppString::networkDevicesOnline(online, qint64(s.printers.size())), kept.join(kDot), tone};
}

StatCard kdsStat(const NetworkSnapshot& s)
{
    const QString title = QStringLiteral("KDS");
    if (s.kdsDevices.isEmpty())
        return {title, QStringLiteral("None found"), {}, Tone::neutral};
    qint64 reachable = 0, unchecked = 0;
    QStringList unreachable;
    for (const QString& address : s.kdsDevices) {
        switch (reachability(s, address)) {
        case kds::KdsReachability::checking: ++unchecked; break;
        case kds::KdsReachability::reachable: ++reachable; break;
        case kds::KdsReachability::unreachable: unreachable << address; break;
        }
    }
    // "Checking" needs both a running check and an address without a result. Once every address
    // has a result, a repeated check leaves the counts on show.
    if (unchecked > 0 && s.kdsChecking)
        return {title, QStringLiteral("Checking\u2026"), {}, Tone::neutral};
    // Holds one fact, unlike the printers' detail: unreachable devices hide the number of
    // unchecked ones.
    QString detail;
    if (unreachable.size() == 1)
        detail = AppString::networkKdsNotReachable(unreachable.front());
    else if (unreachable.size() > 1)
        detail = AppString::networkCountNotReachable(unreachable.size());
    else if (unchecked > 0)
        detail = AppString::networkCountNotChecked(unchecked);
    // Two reachable and one unreachable give warn; one unreachable and one unchecked give bad,
    // because nothing is known to work.
    Tone tone;
    if (unreachable.isEmpty())
        tone = unchecked == 0 ? Tone::good : Tone::neutral;
    else
        tone = reachable > 0 ? Tone::warn : Tone::bad;
    return {title, AppString::networkDevicesReachable(reachable, s.kdsDevices.size()), detail, tone};
}

// Having no master and being the master are answered inside the switch; a slave leaves it and is
// judged by its link to the master below.
MasterBanner masterBanner(const NetworkSnapshot& s)
{
    const QString title = AppString::networkMasterName(masterName(s));
    switch (s.role) {
    case TillRole::none:
        return {QStringLiteral("No Master POS assigned"), {}, Tone::neutral, QStringLiteral("Every till talks to the server itself.")};
    case TillRole::master:
        return {title, QStringLiteral("This till"), Tone::good,
                QStringLiteral("This till is the Master POS. Other tills send their sync through this till.")};
    case TillRole::slave:
        break;
    }
    // Comes before the master's own state, which means little while the master cannot be reached.
    if (!s.masterReachable)
        return {title, QStringLiteral("Unreachable"), Tone::warn, QStringLiteral("The master can't be reached. This till is working on its own.")};
    // A reachable master with no till entry in the snapshot falls through to "Connected ·
    // Offline", just like one that says it is offline.
    if (s.masterTill && tillOnline(*s.masterTill))
        return {title, QStringLiteral("Connected"), Tone::good,
                QStringLiteral("This till sends everything through the master while it can reach it.")};
    return {title, QStringLiteral("Connected \u00b7 Offline"), Tone::warn,
            QStringLiteral("The master is offline (no internet, or its Network mode is Offline). Orders wait on the tills until it "
                           "is back online.")};
}

namespace {

// Without a master id no till has a rank, so each is plainly "Till". With one, every other till is
// a slave.
QString roleOf(const NetworkSnapshot& s, const QString& deviceId)
{
    if (s.masterDeviceId.isEmpty())
        return QStringLiteral("Till");
    return deviceId == s.masterDeviceId ? QStringLiteral("Master") : QStringLiteral("Slave");
}

// Follows the same test as roleOf, so the "Master" label and the good tone go together.
Tone roleTone(const NetworkSnapshot& s, const QString& deviceId)
{
    return !s.masterDeviceId.isEmpty() && deviceId == s.masterDeviceId ? Tone::good : Tone::neutral;
}

}  // namespace

// Order of the rows: this till, then a slave's master if the list of tills lacks it, then the
// other tills in the snapshot's order.
std::vector<DeviceRow> tillRows(const NetworkSnapshot& s)
{
    std::vector<DeviceRow> rows;
    DeviceRow me;
    me.name = s.deviceName.isEmpty() ? QStringLiteral("Till") : s.deviceName;
    me.thisTill = true;
    me.role = roleOf(s, s.serverDeviceId);
    me.roleTone = roleTone(s, s.serverDeviceId);
    me.type = QStringLiteral("Till");
    me.address = s.myAddress;
    me.status = s.allowsDirect ? Toned{QStringLiteral("Online"), Tone::good} : Toned{QStringLiteral("Offline"), Tone::neutral};
    me.connection = connection(s.quality, s.latencyMs);
    rows.push_back(me);

    const bool slave = s.role == TillRole::slave;
    bool masterListed = false;
    std::vector<DeviceRow> others;
    for (const NearbyTill& till : s.tills) {
        // A till without an id cannot be matched to a role, and this till already has the first
        // row.
        if (till.deviceId.isEmpty() || till.deviceId == s.serverDeviceId)
            continue;
        const bool isMaster = !s.masterDeviceId.isEmpty() && till.deviceId == s.masterDeviceId;
        masterListed = masterListed || isMaster;
        const bool online = tillOnline(till);
        DeviceRow row;
        row.name = till.name;
        row.type = QStringLiteral("Till");
        row.address = till.ip;
        row.role = roleOf(s, till.deviceId);
        row.roleTone = roleTone(s, till.deviceId);
        const Toned connected = online ? Toned{QStringLiteral("Connected"), Tone::good} : Toned{QStringLiteral("Connected \u00b7 Offline"), Tone::warn};
        // For the slave's master, this till's own link decides first. Without any master there is
        // nothing to be connected to, so tills read Online or Offline; otherwise they read
        // Connected, with or without "Offline".
        if (isMaster && slave)
            row.status = s.masterReachable ? connected : Toned{QStringLiteral("Unreachable"), Tone::warn};
        else if (s.role == TillRole::none)
            row.status = online ? Toned{QStringLiteral("Online"), Tone::good} : Toned{QStringLiteral("Offline"), Tone::neutral};
        else
            row.status = connected;
        row.connection = connection(till.linkQuality, till.latencyMs);
        // The figures of an unreachable master stay readable, but dimmed and without a tone, so
        // that an old "Good" does not look current.
        if (isMaster && slave && !s.masterReachable) {
            row.dim = true;
            row.connection.tone = Tone::neutral;
        }
        others.push_back(row);
    }
    // A slave always gets a row for its master, even when the master is not among the tills found.
    if (slave && !masterListed) {
        DeviceRow master;
        master.name = s.masterDeviceName.isEmpty() ? QStringLiteral("Another till") : s.masterDeviceName;
        master.type = QStringLiteral("Till");
        master.role = QStringLiteral("Master");
        master.roleTone = Tone::good;
        master.status = {QStringLiteral("Unreachable"), Tone::warn};
        // What was last known of the master fills in its address and connection, dimmed. If it was
        // never seen, the connection is a dash and the address stays empty.
        const auto seen = s.lastSeenById.find(s.masterDeviceId);
        if (seen != s.lastSeenById.end()) {
            master.connection = connection(seen->second.linkQuality, seen->second.latencyMs);
            master.dim = true;
            master.address = seen->second.ip;
        } else {
            master.connection = connection(std::nullopt, std::nullopt);
        }
        // Drops the tone that connection() chose, for the same reason as with a listed master that
        // is unreachable.
        master.connection.tone = Tone::neutral;
        rows.push_back(master);
    }
    // The others were gathered apart because only the full pass shows whether the master's row
    // must come before them.
    rows.insert(rows.end(), others.begin(), others.end());
    return rows;
}

std::vector<DeviceRow> printerRows(const NetworkSnapshot& s)
{
    std::vector<DeviceRow> rows;
    for (const auto& p : s.printers) {
        DeviceRow row;
        row.name = p.name.value_or(QString());
        row.type = QStringLiteral("Printer");
        row.address = printerAddress(p);
        // While a check runs, earlier results are left out, so each printer reads "Checking…" just
        // as the card does.
        if (s.checkingPrinters) {
            row.status = {QStringLiteral("Checking\u2026"), Tone::neutral};
            row.connection = {kDash, Tone::neutral};
        } else {
            const auto health = healthOf(s, p);
            switch (statusKindOf(health)) {
            case PrinterStatusKind::online: row.status = {QStringLiteral("Online"), Tone::good}; break;
            case PrinterStatusKind::busy: row.status = {QStringLiteral("In use"), Tone::warn}; break;
            case PrinterStatusKind::offline: row.status = {QStringLiteral("Offline"), Tone::bad}; break;
            case PrinterStatusKind::unknown: row.status = {QStringLiteral("Unknown"), Tone::neutral}; break;
            }
            row.connection = printerLatency(health);
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<DeviceRow> kdsRows(const NetworkSnapshot& s)
{
    std::vector<DeviceRow> rows;
    for (const QString& address : s.kdsDevices) {
        DeviceRow row;
        // Names the device by the text after the last dot of its address. Without a dot
        // lastIndexOf gives -1, so mid(0) keeps the whole address.
        row.name = QStringLiteral("KDS ") + address.mid(address.lastIndexOf(QLatin1Char('.')) + 1);
        row.type = QStringLiteral("KDS");
        row.address = address;
        const kds::KdsReachability r = reachability(s, address);
        const Tone tone = r == kds::KdsReachability::reachable ? Tone::good
                          : r == kds::KdsReachability::unreachable ? Tone::bad
                                                                   : Tone::neutral;
        row.status = {kds::reachabilityLabel(r), tone};
        // at() cannot throw here: `reachable` is returned only for an address that has a result. A
        // reachable device without a latency gets the dash.
        if (r == kds::KdsReachability::unreachable)
            row.connection = {QStringLiteral("Offline"), Tone::bad};
        else if (r == kds::KdsReachability::reachable && s.kdsResults.at(address).latencyMs)
            row.connection = lanLatency(*s.kdsResults.at(address).latencyMs);
        else
            row.connection = {kDash, Tone::neutral};
        rows.push_back(row);
    }
    return rows;
}

// Empty when the number of tills sent to is unknown, so there is no line to show. A known number
// of 0 still gives the line.
QString sharedLine(const NetworkSnapshot& s)
{
    if (!s.sentToTills)
        return {};
    return QStringLiteral("Shared with tills: ") + AppString::networkStatusTillCounts(*s.sentToTills, s.receivedFromTills, s.lastSender);
}

}  // namespace tabrune::network_info
