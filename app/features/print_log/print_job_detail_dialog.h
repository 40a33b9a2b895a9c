#pragma once
// The detail dialog of one print job, opened from a row of the print history or of an order's
// print log: the job, its printer, its failure, its timing and its diagnostics, and for a
// kitchen ticket that did not print, its reprint.

#include "domain/entities/print/print_job.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tabrune::kitchen {
class PrintQueueManager;
}  // namespace tabrune::kitchen

namespace tabrune::printlog {

// "<kind label> · <printer name>" ("Unknown printer" when the job has none).
QString printJobDetailTitle(const records::print::PrintJobSummary& job);

// Opens the dialog over the window of `context`; returns once it is closed. With `reprintOn`
// (the till's print queue) a failed kitchen ticket offers "Reprint": the stored ticket is queued
// again with its duplicate banner, staff read the outcome and the dialog closes; the answer says
// whether a reprint was queued.
QCoro::Task<bool> showPrintJobDetailDialog(QWidget* context, records::print::PrintJobSummary job,
                                           kitchen::PrintQueueManager* reprintOn = nullptr);

}  // namespace tabrune::printlog
