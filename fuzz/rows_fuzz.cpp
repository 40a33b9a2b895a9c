// Feeds every reader of a local database row (the records' fromMap, fromJson1 and
// fromCashUpRow over a DbRow) with one row. The input is a JSON object, read into a row cell
// by cell with the storage class SQLite would give: a whole number as an integer (one beyond
// 64 bits as a real, as SQLite stores it), a real as a real, a text as a text, a flag as 0 or 1,
// a list or map as a blob of its text. A reader may refuse a row with RecordReadError; any
// other exception, or a crash, is a finding. The seeds are one row per table of the real
// schema, every column holding a value of its declared type.

#include "driver/fuzz_target.h"

#include "core/database/db_value.h"
#include "core/database/schema/tables.h"
#include "core/json/bounded_json.h"
#include "domain/entities/record/record_report.h"
#include "domain/entities/catalog/surcharge_model.h"
#include "domain/entities/catalog/tax_model.h"
#include "domain/entities/customer/address_model.h"
#include "domain/entities/customer/customer_model.h"
#include "domain/entities/history/order_history_model.h"
#include "domain/entities/logs/account_log.h"
#include "domain/entities/logs/cash_up_log.h"
#include "domain/entities/logs/order_sync_failure_log.h"
#include "domain/entities/logs/payment_transaction_log.h"
#include "domain/entities/print/print_history.h"
#include "domain/entities/print/print_job.h"
#include "domain/entities/print/printer_health.h"
#include "domain/entities/print/printer_model.h"
#include "domain/entities/staff/employee_detail.h"
#include "domain/entities/staff/lock_char_details.h"

#include <QCoreApplication>

#include <limits>
#include <optional>

namespace {

using tabrune::DbRow;
using tabrune::DbValue;
using tabrune::records::Json;
using tabrune::records::RecordReadError;
namespace r = tabrune::records;

DbValue cell(const Json& v)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return DbValue(static_cast<double>(u));
        return DbValue(static_cast<qint64>(u));
    }
    if (v.is_number_integer())
        return DbValue(v.get<qint64>());
    if (v.is_number_float())
        return DbValue(v.get<double>());
    if (v.is_boolean())
        return DbValue(v.get<bool>());
    if (v.is_string())
        return DbValue(QString::fromStdString(v.get<std::string>()));
    if (v.is_null())
        return DbValue();
    return DbValue(QByteArray::fromStdString(v.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

template <class R, R (*Read)(const DbRow&)>
void readRow(const DbRow& row)
{
    std::optional<R> read;
    try {
        read = Read(row);
    } catch (const RecordReadError&) {
        return;
    }
    if constexpr (requires(const R& x) { x.toString(); })
        (void)read->toString();
    if constexpr (requires(const R& x) { x.hash(); })
        (void)read->hash();
    if constexpr (requires(const R& x) { x.toJson(); })
        (void)read->toJson();
}

struct RowReader {
    const char* name;
    void (*read)(const DbRow&);
};

#define TABRUNE_FUZZ_ROW(Cls, fn) RowReader{#Cls "::" #fn, &readRow<r::Cls, static_cast<r::Cls (*)(const DbRow&)>(&r::Cls::fn)>}

const RowReader kReaders[] = {
    TABRUNE_FUZZ_ROW(catalog::TaxModel, fromMap),
    TABRUNE_FUZZ_ROW(catalog::SurchargeModel, fromMap),
    TABRUNE_FUZZ_ROW(customer::CustomerModel, fromJson1),
    TABRUNE_FUZZ_ROW(customer::AddressModel, fromJson1),
    TABRUNE_FUZZ_ROW(history::Datum, fromMap),
    TABRUNE_FUZZ_ROW(staff::EmployeeDetail, fromCashUpRow),
    TABRUNE_FUZZ_ROW(staff::LockCharDetails, fromMap),
    TABRUNE_FUZZ_ROW(logs::PaymentTransactionLog, fromMap),
    TABRUNE_FUZZ_ROW(logs::OrderSyncFailureLog, fromMap),
    TABRUNE_FUZZ_ROW(logs::AccountLog, fromMap),
    TABRUNE_FUZZ_ROW(logs::CashUpLog, fromMap),
    TABRUNE_FUZZ_ROW(print::PrinterModel, fromMap),
    TABRUNE_FUZZ_ROW(print::PrintJob, fromMap),
    TABRUNE_FUZZ_ROW(print::PrintJobSummary, fromMap),
    TABRUNE_FUZZ_ROW(print::PrinterHealth, fromMap),
    TABRUNE_FUZZ_ROW(print::HistoryPrinter, fromMap),
    TABRUNE_FUZZ_ROW(print::PrintFailureEntry, fromMap),
};

// A typical value of a column declared as `decl` ("INTEGER NOT NULL DEFAULT 0", "REAL", ...).
Json sampleOf(const QString& decl)
{
    const QString d = decl.toUpper();
    if (d.contains(QLatin1String("INT")))
        return 1;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("DOUBLE")) || d.contains(QLatin1String("NUM")))
        return 12.5;
    if (d.contains(QLatin1String("BLOB")))
        return Json::array({1});
    return "1";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    tabrune::records::setRecordReportSink([](const QString&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parsed = tabrune::readBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed || !parsed->is_object())
        return 0;
    std::vector<std::pair<QString, DbValue>> cells;
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        cells.emplace_back(QString::fromStdString(it.key()), cell(it.value()));
    const DbRow row(std::move(cells));
    for (const RowReader& reader : kReaders)
        reader.read(row);
    return 0;
}

std::vector<std::string> tabrune::fuzz::builtInSeeds()
{
    namespace s = tabrune::schema;
    const s::TableDef* tables[] = {
        &s::orderTable(), &s::orderItemTable(), &s::itemCustomizationTable(), &s::itemTaxTable(),
        &s::orderTaxTable(), &s::orderStatusLogTable(), &s::orderAuditLogTable(), &s::orderBillSettlement(),
        &s::orderDeliveryAddress(), &s::recordTable(), &s::tableList(), &s::restaurentList(),
        &s::restaurentDetail(), &s::menuUpdateTimestamp(), &s::isdCode(), &s::tokenPrefix(),
        &s::menuBuilderTable(), &s::loginUser(), &s::lockTable(), &s::currencyTable(), &s::dietaryTable(),
        &s::timingGroup(), &s::timingDetails(), &s::taxDetails(), &s::printerTable(), &s::paymentTypeTable(),
        &s::surchargeTable(), &s::complementaryHead(), &s::menuStructure(), &s::customerRequestTypes(),
        &s::deliveryProviderTable(), &s::deliveryProviderMenuItemTable(), &s::categoryTable(), &s::itemTable(),
        &s::customizationTable(), &s::customizationOptionsTable(), &s::couponTable(), &s::printJobs(),
        &s::printerHealth(), &s::cashUpLogs(), &s::accountLogs(), &s::paymentTransactionLogs(),
        &s::paymentGatewayLogs(), &s::orderSyncFailureLogs(), &s::firebaseEventLogs(), &s::kdsLogs(),
        &s::accountOrderCache(), &s::customerRequests(), &s::customerDetails(), &s::customerAddress(),
        &s::accountTable(), &s::accountOrderTable(), &s::accountTransactionTable(), &s::cashUpTable(),
        &s::cashUpPaymentMode(),
    };
    std::vector<std::string> seeds;
    for (const s::TableDef* table : tables) {
        Json row = Json::object();
        for (const s::ColumnDef& column : table->columns)
            row[column.name.toStdString()] = sampleOf(column.decl);
        seeds.push_back(row.dump());
    }
    return seeds;
}
