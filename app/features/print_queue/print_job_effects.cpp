/*
 * Carries the outcome of a finished print job into the stored order lines and, for bills, on to
 * the back office. Kitchen tickets take one shared route for both outcomes: the mark is written as
 * the text "true" or "false" inside a transaction. A printed bill is counted in the local database
 * first, and the server id that comes back from that step decides whether the back office is told.
 * Both outcome handlers catch standard exceptions themselves and report them as recoverable, so
 * the caller needs no handling of its own.
 */
#include "features/print_queue/print_job_effects.h"

#include "core/errors/app_errors.h"
#include "data/api/back_office_api.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/order_print_marks_repository.h"

#include <QDebug>

namespace tabrune::kitchen {

using namespace records::print;

// Either sign is enough: the action the job was queued with, or remarks that start with the prefix
// the queue manager writes when it makes a reprint. The prefix is spelled out in both places, so
// the two texts must change together. Missing remarks count as an empty text and do not match.
bool PrintJobEffects::isReprint(const PrintJob& job)
{
    const auto action = job.actionType;
    if (action == PrintAction::settlementDuplicateKot || action == PrintAction::historyKot)
        return true;
    return job.remarks.value_or(QString()).startsWith(QLatin1String("reprint of "));
}

QCoro::Task<qint64> PrintJobEffects::setKotPrint(const PrintJob& job, const QString& value)
{
    QStringList ids;
    if (job.itemIds)
        for (const QString& id : *job.itemIds)
            ids << id;
    std::vector<KotItemKey> keys;
    if (job.itemKeys)
        for (const KotItemKey& k : *job.itemKeys)
            keys.push_back(k);
    if (ids.isEmpty() && keys.empty()) {
        qDebug().noquote() << "[WORKER] KOT job " + job.jobId + " has no ItemIds — nothing to mark";
        co_return 0;
    }
    const QString orderId = job.orderId.value_or(QString());
    // Lines stored again from the server's copy have new ids; their item and punch time remain.
    const qint64 builtAt = job.createdAt.millisecondsSinceEpoch();
    // The work holds copies of everything it needs, so it does not reach back into `job` while the
    // coroutine is suspended.
    auto work = [ids, keys, orderId, value, builtAt](SqliteConnection& c) {
        return data::OrderPrintMarksRepository::setKotPrint(c, ids, keys, orderId, value, builtAt);
    };
    const DbResult<data::KotPrintMarks> done = co_await data::runTransaction(helper_, std::move(work));
    if (!done)
        throw std::runtime_error(done.error().message.toStdString());
    if (value == QLatin1String("true")) {
        if (done->byKey)
            qDebug().noquote() << QStringLiteral("[WORKER] isKotPrint set on %1/%2 by localItemId, %3 recovered via ItemKeys, for job %4")
                                      .arg(done->byId).arg(ids.size()).arg(*done->byKey).arg(job.jobId);
        else
            qDebug().noquote() << QStringLiteral("[WORKER] isKotPrint set on %1/%2 item(s) for job %3")
                                      .arg(done->byId).arg(ids.size()).arg(job.jobId);
    } else {
        qDebug().noquote() << QStringLiteral("[WORKER] KOT job %1 failed on %2/\"%3\"@%4 — isKotPrint set back on %5/%6 item(s), "
                                             "so the next kitchen ticket carries them. items=%7")
                                  .arg(job.jobId, job.printerId.value_or(QString()), job.printerName.value_or(QString()),
                                       job.printerIp.value_or(QString()))
                                  .arg(done->total())
                                  .arg(ids.size())
                                  .arg(ids.join(QLatin1Char(',')));
    }
    co_return done->total();
}

QCoro::Task<> PrintJobEffects::onPrinted(const PrintJob& job)
{
    try {
        // A bot job without an order id, such as an account ticket, matches neither branch and
        // changes nothing.
        if (job.printType == PrintType::kot) {
            co_await setKotPrint(job, QStringLiteral("true"));
        } else if (job.printType == PrintType::bot && !job.orderId.value_or(QString()).isEmpty()) {
            const QString orderId = *job.orderId;
            auto work = [orderId](SqliteConnection& c) { return data::OrderPrintMarksRepository::countBillPrinted(c, orderId); };
            auto counting = data::runJob(helper_, std::move(work));
            const DbResult<QString> serverId = co_await std::move(counting);
            if (!serverId)
                throw std::runtime_error(serverId.error().message.toStdString());
            // The back office counts the bill too (its next copy of the order says so); the
            // queue does not wait for it.
            if (!serverId->isEmpty()) {
                // A QCoro task starts running when it is called, so the request is under way
                // although nothing awaits it.
                auto telling = OrderSyncApi::incrementBillPrintCount(nullptr, *serverId);  // not awaited
                Q_UNUSED(telling);
            }
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrintJobEffects.onPrinted(%1)").arg(records::wireText(job.printType)),
                          ErrorSeverity::recoverable);
    }
}

QCoro::Task<> PrintJobEffects::onFailed(const PrintJob& job)
{
    // Only a first kitchen ticket is undone. If a failed duplicate set its lines back to "false",
    // lines the kitchen already has from the first ticket would print once more with the next run.
    if (job.printType != PrintType::kot || isReprint(job))
        co_return;
    try {
        // The kitchen did not get these lines: the next ticket run prints them again.
        co_await setKotPrint(job, QStringLiteral("false"));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrintJobEffects.onFailed"), ErrorSeverity::recoverable);
    }
}

}  // namespace tabrune::kitchen
