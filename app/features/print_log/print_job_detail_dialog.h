#pragma once
// The detail dialog of one print job, opened from a row of the print history or of an order's
// print log: the job, its printer, its failure, its timing and its diagnostics.

#include "domain/entities/print/print_job.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace tabrune::printlog {

// "<kind label> · <printer name>" ("Unknown printer" when the job has none).
QString printJobDetailTitle(const records::print::PrintJobSummary& job);

// Opens the dialog over the window of `context`; returns once it is closed.
QCoro::Task<> showPrintJobDetailDialog(QWidget* context, records::print::PrintJobSummary job);

}  // namespace tabrune::printlog
