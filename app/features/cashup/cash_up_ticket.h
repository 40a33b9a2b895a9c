#pragma once
// The cash-up ticket: the printed summary of one trading day (who ran it, when it opened and
// closed, what the till expected and what was counted, the cash movements and the
// differences). One job on the default printer through the print queue (encoder
// "printCashUpFunction", print type and action cash-up); no currency symbol is printed.
//
// A day whose record names no employee, or a restaurant without a title, makes no ticket: the
// encoder reports it and records nothing, so the queue keeps the job as an encode failure.

#include "domain/entities/cashup/cash_up_list_model.h"
#include "features/bill/bill_ticket_builder.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tabrune::kitchen {
class PrintQueueManager;
}

namespace tabrune::cashup {

class CashUpTicketBuilder {
public:
    static constexpr const char* kEncoder = "printCashUpFunction";

    // `restaurantTitle` is read when a ticket is queued.
    CashUpTicketBuilder(kitchen::PrintQueueManager& queue, std::function<QString()> restaurantTitle);

    // Queues the day's ticket. Never throws: a failure is reported and comes back in the result.
    QCoro::Task<bill::BillPrintResult> printCashUp(records::cashup::CashUpListModel day);

    // The ticket's bytes (with the job-id footer when `jobId` is not empty). Throws on a day
    // without an employee or an empty restaurant title.
    static QByteArray printCashUpFunction(const records::cashup::CashUpListModel& day, const QString& restaurantTitle,
                             const QString& jobId);

private:
    kitchen::PrintQueueManager& queue_;
    std::function<QString()> restaurantTitle_;
};

}  // namespace tabrune::cashup
