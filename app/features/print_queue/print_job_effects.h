#pragma once
// What a finished print job means for its order: the lines of a printed kitchen ticket count
// as printed; the lines of a kitchen ticket that failed count as not printed again, so the
// next ticket run picks them up; a printed bill counts one more bill print, here and at the
// back office.

#include "core/database/database_helper.h"
#include "domain/entities/print/print_job.h"

#include <QCoro/QCoroTask>

namespace tabrune::kitchen {

class PrintJobEffects {
public:
    explicit PrintJobEffects(DatabaseHelper& helper) : helper_(helper) {}

    // Never throws; failures are reported.
    QCoro::Task<> onPrinted(const records::print::PrintJob& job);
    QCoro::Task<> onFailed(const records::print::PrintJob& job);

    // True for a job that reprints lines (a duplicate): its outcome never changes the lines.
    static bool isReprint(const records::print::PrintJob& job);

private:
    QCoro::Task<qint64> setKotPrint(const records::print::PrintJob& job, const QString& value);
    DatabaseHelper& helper_;
};

}  // namespace tabrune::kitchen
