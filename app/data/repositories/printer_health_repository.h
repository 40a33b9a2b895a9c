#pragma once
// What the till keeps about its printers: the configured printer list ("PrinterTable", as the
// back office sends it) and one health row per printer ("PrinterHealth"), with the questions
// the health worker and the printer screens ask about a printer's print jobs.

#include "core/database/database_helper.h"
#include "domain/entities/print/print_history.h"
#include "domain/entities/print/printer_health.h"
#include "domain/entities/print/printer_model.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace tabrune::data {

class PrinterRepository {
public:
    explicit PrinterRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Every configured printer, in the table's order.
    QCoro::Task<DbResult<std::vector<records::print::PrinterModel>>> getPrinters();
    // The data sync's pair, inside its transaction: empty the table, then store the downloaded
    // list, so a printer left out of the new list is gone and a failed download or a list that
    // cannot be stored (a printer without a name) keeps the old one whole.
    // Inserts the printers, each replacing a stored one with the same id; the number written.
    static DbResult<qint64> storePrinters(SqliteConnection& connection,
                                          const std::vector<records::print::PrinterModel>& printers);
    static DbStatus clearPrinters(SqliteConnection& connection);
    // The "PrinterTable" row of a printer: id, name, defaultPrinter (1 or 0) and ipAddress.
    static DbValues printerRow(const records::print::PrinterModel& printer);

private:
    DatabaseHelper& helper_;
};

// One page of a printer's failed jobs: at most 10, newest first.
struct FailurePage {
    std::vector<records::print::PrintFailureEntry> entries;
    bool hasMore = false;
};

class PrinterHealthRepository {
public:
    static constexpr int kFailurePageSize = 10;

    explicit PrinterHealthRepository(DatabaseHelper& helper) : helper_(helper) {}

    // Writes one health cycle in one transaction (each record replaces its printer's row);
    // the number of records written.
    QCoro::Task<DbResult<qint64>> upsertAll(std::vector<records::print::PrinterHealth> records);
    // Every health row, by printer id.
    QCoro::Task<DbResult<std::vector<records::print::PrinterHealth>>> all();
    QCoro::Task<DbResult<QHash<QString, records::print::PrinterHealth>>> allById();
    // Printers with a job in flight.
    QCoro::Task<DbResult<QSet<QString>>> busyPrinterIds();
    // The latest print time of each printer that printed.
    QCoro::Task<DbResult<QHash<QString, qint64>>> lastPrintTimes();
    // Deletes the rows of printers not in `keep`; an empty set deletes nothing.
    QCoro::Task<DbResult<qint64>> pruneExcept(QSet<QString> keep);
    QCoro::Task<DbResult<FailurePage>> failuresPage(QString printerId);
    QCoro::Task<DbResult<records::print::PrinterStats>> statsFor(QString printerId);

private:
    DatabaseHelper& helper_;
};

}  // namespace tabrune::data
