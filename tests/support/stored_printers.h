#pragma once
// Puts a printer list in the till's database as the data sync stores a downloaded one.

#include "data/repositories/db_jobs.h"
#include "data/repositories/master_data_store.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace tabrune::test {

inline DbResult<data::StoreOutcome> storePrintersAsSynced(DatabaseHelper& helper,
                                                          std::vector<records::print::PrinterModel> printers)
{
    auto job = [printers = std::move(printers)](SqliteConnection& c) {
        return data::MenuLocalStore::storePrinterInLocalDB(c, printers);
    };
    return QCoro::waitFor(data::runTransaction(helper, std::move(job)));
}

}  // namespace tabrune::test
