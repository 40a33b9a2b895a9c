#include "features/print_queue/print_job_effects.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "data/repositories/db_jobs.h"

#include <QDebug>

namespace tabrune::kitchen {

using namespace records::print;
namespace I = db::OrderItemTable;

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
    auto work = [ids, keys, orderId, value](SqliteConnection& c) -> DbResult<qint64> {
        qint64 byId = 0;
        if (!ids.isEmpty()) {
            QStringList marks;
            DbArgs args{value};
            for (const QString& id : ids) {
                marks << QStringLiteral("?");
                args.emplace_back(id);
            }
            auto changed = c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 IN (%4)")
                                         .arg(QLatin1String(I::table), QLatin1String(I::isKotPrint),
                                              QLatin1String(I::localItemId), marks.join(QStringLiteral(", "))),
                                     args);
            if (!changed)
                return changed.error();
            byId = *changed;
        }
        // Lines stored again from the server's copy have new ids; their item and punch time remain.
        if (byId < ids.size() && !keys.empty() && !orderId.isEmpty()) {
            for (const KotItemKey& k : keys) {
                auto changed = c.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ? AND %4 = ? AND CAST(%5 AS INTEGER) = ? "
                                                        "AND (%2 IS NULL OR %2 <> ?)")
                                             .arg(QLatin1String(I::table), QLatin1String(I::isKotPrint),
                                                  QLatin1String(I::orderId), QLatin1String(I::itemUuid),
                                                  QLatin1String(I::punchAt)),
                                         {value, orderId, k.itemUuid, k.punchAt, value});
                if (!changed)
                    return changed.error();
                byId += *changed;
            }
        }
        return byId;
    };
    const DbResult<qint64> done = co_await data::runTransaction(helper_, std::move(work));
    if (!done)
        throw std::runtime_error(done.error().message.toStdString());
    qDebug().noquote() << QStringLiteral("[WORKER] isKotPrint=%1 set on %2/%3 item(s) for job %4")
                              .arg(value).arg(*done).arg(ids.size()).arg(job.jobId);
    co_return *done;
}

QCoro::Task<> PrintJobEffects::onPrinted(const PrintJob& job)
{
    try {
        if (job.printType == PrintType::kot) {
            co_await setKotPrint(job, QStringLiteral("true"));
        } else if (job.printType == PrintType::bot && !job.orderId.value_or(QString()).isEmpty()) {
            namespace O = db::OrderTable;
            const QString orderId = *job.orderId;
            auto work = [orderId](SqliteConnection& c) {
                return c.execute(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3 = ?")
                                     .arg(QLatin1String(O::table), QLatin1String(O::orderBillPrintCount),
                                          QLatin1String(O::orderId)),
                                 {orderId});
            };
            co_await data::runJob(helper_, std::move(work));
        }
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("PrintJobEffects.onPrinted(%1)").arg(records::wireText(job.printType)),
                          ErrorSeverity::recoverable);
    }
}

QCoro::Task<> PrintJobEffects::onFailed(const PrintJob& job)
{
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
