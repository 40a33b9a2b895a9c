/*
 * Builds print jobs, stores them as database rows and reads them back, either whole or as a
 * lighter summary. A job starts in create or encodeFailure, which share one copying step; toMap
 * then flattens it into cells, with dates as milliseconds, enums as wire text and lists as JSON
 * text, and fromMap reverses each conversion. Absent values become NULL cells and return as
 * absent, apart from an empty list, which stays a list. Text form, hash and equality all walk the
 * same field list, so a new member must be added there as well as to both row mappings.
 */
#include "domain/entities/print/print_job.h"

#include "core/database/schema/columns.h"
#include "domain/entities/record/row_reading.h"

#include <cmath>

namespace tabrune::records::print {

namespace col = db::PrintJobs;

// ---------------------------------------------------------------------------------------
// KotItemKey

KotItemKey KotItemKey::fromJson(const Json& json)
{
    if (!json.is_object())
        throwTypeError("KotItemKey", "", "map", json);
    // A missing key is treated as JSON null, so it fails the type checks below with the field's
    // name in the error, just like an explicit null. It is static because uv and pv may refer to
    // it.
    static const Json kNull;
    const auto u = json.find("u");
    const auto p = json.find("p");
    const Json& uv = u == json.end() ? kNull : *u;
    const Json& pv = p == json.end() ? kNull : *p;
    if (!uv.is_string())
        throwTypeError("KotItemKey", "u", "text", uv);
    // This check lets fractional JSON numbers through as well; turning the number into a whole one
    // is left to wholeFromNumber.
    if (!pv.is_number())
        throwTypeError("KotItemKey", "p", "whole number", pv);
    return KotItemKey{jsonText(uv), detail::wholeFromNumber(pv)};
}

Json KotItemKey::toJson() const
{
    Json j = Json::object();
    j["u"] = itemUuid.toStdString();
    j["p"] = static_cast<std::int64_t>(punchAt);
    return j;
}

QString KotItemKey::toString() const
{
    return QStringLiteral("KotItemKey(%1 @ %2)").arg(itemUuid).arg(punchAt);
}

// Built from the item id and the punch time, the two parts that are also written to JSON, so the
// same item punched at two times is two different keys.
size_t KotItemKey::hash() const
{
    return detail::hashCombine(detail::hashText(itemUuid), detail::hashOf(punchAt));
}

// Shortens text to at most limit UTF-16 units, passing absent or short text through unchanged. The
// builders use it before storing messages and remarks, and toMap applies it again to whatever was
// set later.
Text cutText(const Text& text, int limit)
{
    if (!text || text->size() <= limit)
        return text;
    int cut = limit;
    // A character outside the basic plane takes two units. If the last unit kept is the first half
    // of such a pair, it is dropped too: with limit 5 and a pair at indexes 4 and 5, the result
    // has 4 units instead of ending in half a character.
    if (cut > 0 && text->at(cut - 1).isHighSurrogate())
        --cut;
    return text->left(cut);
}

// ---------------------------------------------------------------------------------------
// Builders

namespace {

// Statuses after which a job is over. create uses this to decide whether a new job already has a
// completion time.
bool isFinal(PrintJobStatus s)
{
    return s == PrintJobStatus::printed || s == PrintJobStatus::failed || s == PrintJobStatus::skipped
        || s == PrintJobStatus::cancelled;
}

// Copies what both builders take from the request unchanged. Status, store, port, payload, copies
// and the error fields are left out on purpose of the split: each builder sets its own or leaves
// the default, so a field added here reaches both.
PrintJob common(const PrintJob::NewJob& n)
{
    PrintJob j;
    j.jobId = n.jobId;
    j.parentJobId = n.parentJobId;
    j.restaurantId = n.restaurantId;
    j.orderId = n.orderId;
    j.posOrderId = n.posOrderId;
    j.kotId = n.kotId;
    j.tableId = n.tableId;
    j.tokenNo = n.tokenNo;
    j.posId = n.posId;
    j.deviceId = n.deviceId;
    j.deviceName = n.deviceName;
    j.appVersion = n.appVersion;
    j.printerId = n.printerId;
    j.printerName = n.printerName;
    j.printerIp = n.printerIp;
    j.printerType = n.printerType;
    j.printType = n.printType;
    j.encoderName = n.encoderName;
    j.copiesPrinted = 0;
    j.itemIds = n.itemIds;
    j.itemKeys = n.itemKeys;
    j.printedLines = n.printedLines;
    // Creation and update time come from the same now value, so they are equal on a new job.
    j.createdAt = n.now;
    j.updatedAt = n.now;
    j.syncStatus = SyncStatus::pending;
    j.createdBy = n.createdBy;
    j.employeeName = n.employeeName;
    j.actionType = n.action;
    j.backendOrderId = n.backendOrderId;
    return j;
}

}  // namespace

PrintJob PrintJob::create(const NewJob& n)
{
    PrintJob j = common(n);
    j.storeId = n.storeId;
    j.printerPort = n.printerPort;
    j.payload = n.payload;
    j.copies = n.copies;
    j.status = n.status;
    // A job can be created already finished, for example as skipped. It then gets its completion
    // time here, equal to createdAt; for other statuses completedAt stays absent.
    if (isFinal(n.status))
        j.completedAt = n.now;
    j.errorCode = n.errorCode;
    j.failureReason = n.failureReason;
    j.remarks = cutText(n.remarks);
    return j;
}

// Records a job whose ticket could not be encoded. Status, reason, error code, port and copies are
// fixed here, so the request's own values for them are ignored. No payload is set, and the job
// counts as completed at once.
PrintJob PrintJob::encodeFailure(const NewJob& n)
{
    PrintJob j = common(n);
    j.status = PrintJobStatus::failed;
    j.failureReason = FailureReason::encodeFailed;
    j.errorCode = QStringLiteral("E_ENCODE_FAILED");
    j.errorMessage = cutText(n.errorMessage);
    j.completedAt = n.now;
    j.printerPort = 9100;
    j.copies = 1;
    return j;
}

// ---------------------------------------------------------------------------------------
// Row mapping

namespace {

constexpr const char* kRecord = "PrintJob";

// Reduces microseconds to milliseconds, rounding towards the past on both sides of the epoch.
// Plain integer division would round negative values towards zero: for -1500 the second branch
// gives -(2499 / 1000) = -2, where division alone gives -1. Exact multiples are kept, as -1000
// gives -(1999 / 1000) = -1.
qint64 msOf(const MicroDateTime& t)
{
    const qint64 micros = t.microsecondsSinceEpoch();
    return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);  // floor division
}

DbValue msCell(const OptionalDateTime& t) { return t ? DbValue(msOf(*t)) : DbValue(); }

// The result is in local time, which is what QDateTime produces here by default. Anything finer
// than a millisecond was dropped on writing, so a date can differ slightly from the original after
// a round trip.
MicroDateTime localFromMs(qint64 ms) { return MicroDateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(ms)); }

OptionalDateTime asDate(const DbRow& row, const char* column)
{
    const Whole ms = rows::optionalWhole(row, kRecord, column);
    if (!ms)
        return std::nullopt;
    return localFromMs(*ms);
}

MicroDateTime requiredDate(const DbRow& row, const char* column)
{
    return localFromMs(rows::requiredWhole(row, kRecord, column));
}

// Serves the nullable enum columns. An absent value becomes a NULL cell, which nullableWire turns
// back into an absent one.
template <class E>
DbValue wireCell(const std::optional<E>& v)
{
    return v ? DbValue(wireText(*v)) : DbValue();
}

QString textListJson(const List<QString>& list)
{
    Json a = Json::array();
    for (const QString& s : list)
        a.push_back(s.toStdString());
    return QString::fromStdString(a.dump());
}

// Absent and empty lists are kept apart: no list gives a NULL cell, an empty one gives the text
// "[]". decodeIds relies on this to restore the same state.
DbValue textListCell(const std::optional<List<QString>>& list)
{
    return list ? DbValue(textListJson(*list)) : DbValue();
}

DbValue keysCell(const std::optional<List<KotItemKey>>& keys)
{
    if (!keys)
        return DbValue();
    Json a = Json::array();
    for (const KotItemKey& k : *keys)
        a.push_back(k.toJson());
    return DbValue(QString::fromStdString(a.dump()));
}

// Shared first step of the list columns. present tells a NULL cell from a stored document, which
// the returned value can't do, since both a NULL cell and the JSON text "null" would give a null
// value. Stored text that isn't an array, "null" included, raises a type error.
Json decodeJsonColumn(const DbRow& row, const char* column, bool* present)
{
    const Text text = rows::optionalText(row, kRecord, column);
    *present = text.has_value();
    if (!text)
        return Json();
    const Json doc = parseJsonText(text->toUtf8());
    if (!doc.is_array())
        throwTypeError(kRecord, column, "list", doc);
    return doc;
}

std::optional<List<QString>> decodeIds(const DbRow& row, const char* column)
{
    bool present = false;
    const Json doc = decodeJsonColumn(row, column, &present);
    if (!present)
        return std::nullopt;
    std::vector<QString> out;
    for (const Json& e : doc) {
        // One element that isn't text rejects the whole column, so a caller never gets a partly
        // read list.
        if (!e.is_string())
            throwTypeError(kRecord, column, "text", e);
        out.push_back(jsonText(e));
    }
    return List<QString>(std::move(out));
}

std::optional<List<KotItemKey>> decodeKeys(const DbRow& row, const char* column)
{
    bool present = false;
    const Json doc = decodeJsonColumn(row, column, &present);
    if (!present)
        return std::nullopt;
    std::vector<KotItemKey> out;
    long index = 0;
    for (const Json& e : doc) {
        try {
            out.push_back(KotItemKey::fromJson(e));
        } catch (const RecordReadError& err) {
            // Adds the column and the zero-based position to the error, so a bad third key is
            // reported with index 2. The index therefore has to advance only after an element has
            // been read.
            rethrowWithPath(err, kRecord, column, index);
        }
        ++index;
    }
    return List<KotItemKey>(std::move(out));
}

// NULL means no payload. Any other cell must be a blob; text is refused and not converted, because
// the payload is raw bytes.
std::optional<QByteArray> asBytes(const DbRow& row, const char* column)
{
    const DbValue v = row.value(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    if (!v.isBlob())
        throw RecordTypeError(QStringLiteral("PrintJob.%1: expected bytes").arg(QLatin1String(column)));
    return v.blob();
}

// The enum type is deduced from the converter passed in, so one template serves all the required
// enum columns. nullableWire below is the counterpart for columns that may be NULL and skips the
// converter for them.
template <class E>
E requiredWire(const DbRow& row, const char* column, E (*fromWire)(const QString&))
{
    return fromWire(rows::requiredText(row, kRecord, column));
}

template <class E>
std::optional<E> nullableWire(const DbRow& row, const char* column, E (*fromWire)(const QString&))
{
    const Text text = rows::optionalText(row, kRecord, column);
    if (!text)
        return std::nullopt;
    return fromWire(*text);
}

Flag readSocketConnected(const DbRow& row)
{
    const Whole v = rows::optionalWhole(row, kRecord, col::SocketConnected);
    if (!v)
        return std::nullopt;
    // Only 1 counts as connected; 0 or any other number is false. toMap writes 1 or 0, and NULL
    // stays distinct as "not known".
    return *v == 1;
}

}  // namespace

DbRow PrintJob::toMap() const
{
    std::vector<std::pair<QString, DbValue>> c;
    // 48 cells: the 47 fields of the job plus PayloadSize, which is derived from the payload.
    c.reserve(48);
    auto put = [&](const char* column, DbValue v) { c.emplace_back(QLatin1String(column), std::move(v)); };
    put(col::JobId, jobId);
    put(col::ParentJobId, parentJobId);
    put(col::RestaurantId, restaurantId);
    put(col::StoreId, storeId);
    put(col::OrderId, orderId);
    put(col::PosOrderId, posOrderId);
    put(col::KOTId, kotId);
    put(col::TableId, tableId);
    put(col::TokenNo, tokenNo);
    put(col::PosId, posId);
    put(col::DeviceId, deviceId);
    put(col::DeviceName, deviceName);
    put(col::AppVersion, appVersion);
    put(col::PrinterId, printerId);
    put(col::PrinterName, printerName);
    put(col::PrinterIP, printerIp);
    put(col::PrinterPort, printerPort);
    put(col::PrinterType, wireText(printerType));
    put(col::PrintType, wireText(printType));
    put(col::EncoderName, encoderName);
    put(col::Payload, payload ? DbValue(*payload) : DbValue());
    // Stored beside the payload so that a summary can show the size without loading the bytes.
    // fromMap doesn't read it back, as the payload it loads has its own size.
    put(col::PayloadSize, payload ? DbValue(static_cast<qint64>(payload->size())) : DbValue());
    put(col::Copies, copies);
    put(col::CopiesPrinted, copiesPrinted);
    put(col::ItemIds, textListCell(itemIds));
    put(col::ItemKeys, keysCell(itemKeys));
    put(col::PrintedLines, textListCell(printedLines));
    put(col::Status, wireText(status));
    put(col::CreatedAt, msOf(createdAt));
    put(col::ProcessingAt, msCell(processingAt));
    put(col::PrintedAt, msCell(printedAt));
    put(col::CompletedAt, msCell(completedAt));
    put(col::UpdatedAt, msOf(updatedAt));
    put(col::ConnectionTimeMs, connectionTimeMs);
    put(col::SendTimeMs, sendTimeMs);
    put(col::TotalDurationMs, totalDurationMs);
    put(col::SocketConnected, socketConnected ? DbValue(static_cast<qint64>(*socketConnected ? 1 : 0)) : DbValue());
    put(col::BytesSent, bytesSent);
    put(col::ErrorCode, errorCode);
    // Cut on writing, as remarks are below, because both members may have been changed after the
    // builders ran. The object itself keeps the full text, so a reloaded job can hold a shorter
    // message than the one saved.
    put(col::ErrorMessage, cutText(errorMessage));
    put(col::FailureReason, wireCell(failureReason));
    put(col::SyncStatus, wireText(syncStatus));
    put(col::SyncedAt, msCell(syncedAt));
    put(col::Remarks, cutText(remarks));
    put(col::CreatedBy, createdBy);
    put(col::EmployeeName, employeeName);
    put(col::ActionType, wireCell(actionType));
    put(col::BackendOrderId, backendOrderId);
    return DbRow(std::move(c));
}

// Reverses toMap column by column. The required readers cover the columns toMap fills in every
// case, and the optional ones those it may leave NULL. An error in any column ends the read, so no
// half-filled job is returned.
PrintJob PrintJob::fromMap(const DbRow& row)
{
    using namespace rows;
    PrintJob j;
    j.jobId = requiredText(row, kRecord, col::JobId);
    j.parentJobId = optionalText(row, kRecord, col::ParentJobId);
    j.restaurantId = optionalText(row, kRecord, col::RestaurantId);
    j.storeId = optionalText(row, kRecord, col::StoreId);
    j.orderId = optionalText(row, kRecord, col::OrderId);
    j.posOrderId = optionalText(row, kRecord, col::PosOrderId);
    j.kotId = optionalText(row, kRecord, col::KOTId);
    j.tableId = optionalText(row, kRecord, col::TableId);
    j.tokenNo = optionalText(row, kRecord, col::TokenNo);
    j.posId = optionalText(row, kRecord, col::PosId);
    j.deviceId = optionalText(row, kRecord, col::DeviceId);
    j.deviceName = optionalText(row, kRecord, col::DeviceName);
    j.appVersion = optionalText(row, kRecord, col::AppVersion);
    j.printerId = optionalText(row, kRecord, col::PrinterId);
    j.printerName = optionalText(row, kRecord, col::PrinterName);
    j.printerIp = optionalText(row, kRecord, col::PrinterIP);
    j.printerPort = requiredWhole(row, kRecord, col::PrinterPort);
    j.printerType = requiredWire(row, col::PrinterType, printerTypeFromWire);
    j.printType = requiredWire(row, col::PrintType, printTypeFromWire);
    j.encoderName = optionalText(row, kRecord, col::EncoderName);
    j.payload = asBytes(row, col::Payload);
    j.copies = requiredWhole(row, kRecord, col::Copies);
    j.copiesPrinted = requiredWhole(row, kRecord, col::CopiesPrinted);
    j.itemIds = decodeIds(row, col::ItemIds);
    j.itemKeys = decodeKeys(row, col::ItemKeys);
    j.printedLines = decodeIds(row, col::PrintedLines);
    j.status = requiredWire(row, col::Status, printJobStatusFromWire);
    j.createdAt = requiredDate(row, col::CreatedAt);
    j.processingAt = asDate(row, col::ProcessingAt);
    j.printedAt = asDate(row, col::PrintedAt);
    j.completedAt = asDate(row, col::CompletedAt);
    j.updatedAt = requiredDate(row, col::UpdatedAt);
    j.connectionTimeMs = optionalWhole(row, kRecord, col::ConnectionTimeMs);
    j.sendTimeMs = optionalWhole(row, kRecord, col::SendTimeMs);
    j.totalDurationMs = optionalWhole(row, kRecord, col::TotalDurationMs);
    j.socketConnected = readSocketConnected(row);
    j.bytesSent = optionalWhole(row, kRecord, col::BytesSent);
    j.errorCode = optionalText(row, kRecord, col::ErrorCode);
    j.errorMessage = optionalText(row, kRecord, col::ErrorMessage);
    j.failureReason = nullableWire(row, col::FailureReason, failureReasonFromWire);
    j.syncStatus = requiredWire(row, col::SyncStatus, syncStatusFromWire);
    j.syncedAt = asDate(row, col::SyncedAt);
    j.remarks = optionalText(row, kRecord, col::Remarks);
    j.createdBy = optionalText(row, kRecord, col::CreatedBy);
    j.employeeName = optionalText(row, kRecord, col::EmployeeName);
    j.actionType = nullableWire(row, col::ActionType, printActionFromWire);
    j.backendOrderId = optionalText(row, kRecord, col::BackendOrderId);
    return j;
}

PrintJobSummary PrintJobSummary::fromMap(const DbRow& row)
{
    using namespace rows;
    // Some reads below throw their result away: order id, printer type, both copy counts and the
    // update time. The calls still run their checks, so a query for summaries has to select these
    // columns too. The payload and the item lists are not read at all.
    PrintJobSummary s;
    s.jobId = requiredText(row, kRecord, col::JobId);
    s.parentJobId = optionalText(row, kRecord, col::ParentJobId);
    (void)optionalText(row, kRecord, col::OrderId);
    s.posOrderId = optionalText(row, kRecord, col::PosOrderId);
    s.kotId = optionalText(row, kRecord, col::KOTId);
    s.printerId = optionalText(row, kRecord, col::PrinterId);
    s.printerName = optionalText(row, kRecord, col::PrinterName);
    s.printerIp = optionalText(row, kRecord, col::PrinterIP);
    (void)requiredWire(row, col::PrinterType, printerTypeFromWire);
    s.deviceName = optionalText(row, kRecord, col::DeviceName);
    s.printType = requiredWire(row, col::PrintType, printTypeFromWire);
    s.encoderName = optionalText(row, kRecord, col::EncoderName);
    s.payloadSize = optionalWhole(row, kRecord, col::PayloadSize);
    (void)requiredWhole(row, kRecord, col::Copies);
    (void)requiredWhole(row, kRecord, col::CopiesPrinted);
    s.status = requiredWire(row, col::Status, printJobStatusFromWire);
    s.createdAt = requiredDate(row, col::CreatedAt);
    s.processingAt = asDate(row, col::ProcessingAt);
    s.printedAt = asDate(row, col::PrintedAt);
    s.completedAt = asDate(row, col::CompletedAt);
    (void)requiredDate(row, col::UpdatedAt);
    s.connectionTimeMs = optionalWhole(row, kRecord, col::ConnectionTimeMs);
    s.sendTimeMs = optionalWhole(row, kRecord, col::SendTimeMs);
    s.totalDurationMs = optionalWhole(row, kRecord, col::TotalDurationMs);
    s.socketConnected = readSocketConnected(row);
    s.bytesSent = optionalWhole(row, kRecord, col::BytesSent);
    s.errorCode = optionalText(row, kRecord, col::ErrorCode);
    s.errorMessage = optionalText(row, kRecord, col::ErrorMessage);
    s.failureReason = nullableWire(row, col::FailureReason, failureReasonFromWire);
    s.syncStatus = requiredWire(row, col::SyncStatus, syncStatusFromWire);
    s.remarks = optionalText(row, kRecord, col::Remarks);
    s.employeeName = optionalText(row, kRecord, col::EmployeeName);
    s.actionType = nullableWire(row, col::ActionType, printActionFromWire);
    s.backendOrderId = optionalText(row, kRecord, col::BackendOrderId);
    return s;
}

// ---------------------------------------------------------------------------------------
// Value operations

namespace {

// These overloads stand before the list and optional templates because a template body finds, by
// ordinary lookup, only functions declared above it. For Qt and built-in types nothing else would
// bring them in, so a new value type needs its overload up here as well.
void appendValue(QString& out, const QString& v) { out += v; }
void appendValue(QString& out, qint64 v) { out += QString::number(v); }
void appendValue(QString& out, const MicroDateTime& v) { out += v.toString(); }
// Limited to wire enums so that it doesn't compete with the overloads for numbers, text and lists.
// The qualified call picks enumText from the enclosing records namespace.
template <WireEnum E>
void appendValue(QString& out, E v)
{
    out += records::enumText(v);
}
void appendValue(QString& out, const QByteArray& bytes)
{
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i)
            out += QStringLiteral(", ");
        // char may be signed, so without the cast a byte of 255 could print as -1. Bytes 27 and
        // 255 give "[27, 255]".
        out += QString::number(static_cast<unsigned char>(bytes[i]));
    }
    out += QLatin1Char(']');
}
void appendValue(QString& out, bool v) { out += v ? QStringLiteral("true") : QStringLiteral("false"); }
void appendValue(QString& out, const KotItemKey& k) { out += k.toString(); }
template <class T>
void appendValue(QString& out, const List<T>& list)
{
    out += QLatin1Char('[');
    bool first = true;
    for (const T& item : list) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        appendValue(out, item);
    }
    out += QLatin1Char(']');
}
// Unwraps a value and hands it to the matching overload, so an optional list prints just like a
// plain one. An empty text prints as nothing, while an absent one prints as null.
template <class T>
void appendValue(QString& out, const std::optional<T>& v)
{
    if (v)
        appendValue(out, *v);
    else
        out += QStringLiteral("null");
}

// One overload per field type, declared before the templates for the same lookup reason as
// appendValue. Each must give equal results for values that compare equal, or PrintJob::hash would
// break its agreement with operator==.
size_t hashValue(const QString& v) { return detail::hashText(v); }
size_t hashValue(qint64 v) { return detail::hashOf(v); }
size_t hashValue(bool v) { return detail::hashOf(v); }
size_t hashValue(const MicroDateTime& v) { return detail::hashOf(v); }
size_t hashValue(const QByteArray& v) { return qHash(v); }
size_t hashValue(const KotItemKey& v) { return v.hash(); }
template <WireEnum E>
size_t hashValue(E v)
{
    return static_cast<size_t>(v) + 0x3c6e;
}
template <class T>
size_t hashValue(const List<T>& list)
{
    size_t h = 0x51ed;
    for (const T& item : list)
        h = detail::hashCombine(h, hashValue(item));
    // The element count is mixed in last, so the length takes part in the hash as well as the
    // elements.
    return detail::hashCombine(h, static_cast<size_t>(list.size()));
}
template <class T>
size_t hashValue(const std::optional<T>& v)
{
    // A present value is combined with 1 and not passed on bare, so an optional doesn't simply
    // hash like the value inside it.
    return v ? detail::hashCombine(1, hashValue(*v)) : 0x9e37;
}

// Applies `f(name, member)` to every field in declaration order.
template <class J, class F>
void forEachField(J& j, F&& f)
{
    // The single field list behind toString, hash and operator==. A member left out here would be
    // missing from the text and ignored by equality. Moving an entry changes the text, and every
    // entry must pass the member itself, not a temporary, since operator== keeps the addresses.
    // PayloadSize has no entry because it isn't a member.
    f("jobId", j.jobId);
    f("parentJobId", j.parentJobId);
    f("restaurantId", j.restaurantId);
    f("storeId", j.storeId);
    f("orderId", j.orderId);
    f("posOrderId", j.posOrderId);
    f("kotId", j.kotId);
    f("tableId", j.tableId);
    f("tokenNo", j.tokenNo);
    f("posId", j.posId);
    f("deviceId", j.deviceId);
    f("deviceName", j.deviceName);
    f("appVersion", j.appVersion);
    f("printerId", j.printerId);
    f("printerName", j.printerName);
    f("printerIp", j.printerIp);
    f("printerPort", j.printerPort);
    f("printerType", j.printerType);
    f("printType", j.printType);
    f("encoderName", j.encoderName);
    f("payload", j.payload);
    f("copies", j.copies);
    f("copiesPrinted", j.copiesPrinted);
    f("itemIds", j.itemIds);
    f("itemKeys", j.itemKeys);
    f("printedLines", j.printedLines);
    f("status", j.status);
    f("createdAt", j.createdAt);
    f("processingAt", j.processingAt);
    f("printedAt", j.printedAt);
    f("completedAt", j.completedAt);
    f("updatedAt", j.updatedAt);
    f("connectionTimeMs", j.connectionTimeMs);
    f("sendTimeMs", j.sendTimeMs);
    f("totalDurationMs", j.totalDurationMs);
    f("socketConnected", j.socketConnected);
    f("bytesSent", j.bytesSent);
    f("errorCode", j.errorCode);
    f("errorMessage", j.errorMessage);
    f("failureReason", j.failureReason);
    f("syncStatus", j.syncStatus);
    f("syncedAt", j.syncedAt);
    f("remarks", j.remarks);
    f("createdBy", j.createdBy);
    f("employeeName", j.employeeName);
    f("actionType", j.actionType);
    f("backendOrderId", j.backendOrderId);
}

}  // namespace

QString PrintJob::toString() const
{
    QString out = QStringLiteral("PrintJob(");
    bool first = true;
    // The lambda is generic, so each field reaches appendValue with its own type and the overload
    // is chosen at compile time.
    forEachField(*this, [&](const char* name, const auto& value) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += QLatin1String(name);
        out += QStringLiteral(": ");
        appendValue(out, value);
    });
    out += QLatin1Char(')');
    return out;
}

size_t PrintJob::hash() const
{
    // Starts from the type's name, then folds in the fields in list order. The payload's bytes are
    // hashed too, so the cost grows with its size.
    size_t h = std::hash<std::string_view>()("PrintJob");
    forEachField(*this, [&](const char*, const auto& value) { h = detail::hashCombine(h, hashValue(value)); });
    return h;
}

bool operator==(const PrintJob& a, const PrintJob& b)
{
    if (&a == &b)
        return true;
    // Walk both in step: collect b's fields as pointers in order, then compare.
    std::vector<const void*> others;
    // One slot for each of the 47 fields. The pointers lead into b itself, which outlives this
    // call, so nothing is copied.
    others.reserve(47);
    forEachField(b, [&](const char*, const auto& value) { others.push_back(&value); });
    size_t i = 0;
    bool equal = true;
    forEachField(a, [&](const char*, const auto& value) {
        using T = std::decay_t<decltype(value)>;
        // The cast back from void is valid because both walks visit the same members in the same
        // order, so slot i holds b's field of exactly type T. After the first difference the
        // comparisons are skipped, but the walk can't stop early and goes on to the last field.
        if (equal && !(value == *static_cast<const T*>(others[i])))
            equal = false;
        ++i;
    });
    return equal;
}

}  // namespace tabrune::records::print
