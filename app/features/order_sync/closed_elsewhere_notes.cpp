/*
 * Takes reports that the server holds an order as closed, compares them with the status stored on
 * this till and keeps a list of the orders closed elsewhere. The two lookups by id fetch the local
 * row from the database and pass it to note(), the one place that adds to the list, tells the
 * finished-orders memo and sets the notice. blockIfClosedElsewhere() later reads that list to
 * decide whether a screen may go on with its order.
 */
#include "features/order_sync/closed_elsewhere_notes.h"

#include "core/errors/app_errors.h"
#include "data/repositories/order_deletion_repository.h"
#include "data/repositories/order_merge_repository.h"
#include "data/repositories/order_outbox_repository.h"
#include "features/order_sync/finished_orders_memo_link.h"

#include <QDebug>

namespace tabrune::order_sync {

namespace {

bool isClosedStatus(const QString& status) { return data::OrderOutboxRepository::finishedStatuses().contains(status); }

}  // namespace

ClosedElsewhereNotes::ClosedElsewhereNotes(OpenOrderIds openOrderIds, ShowDialog showDialog)
    : openOrderIds_(std::move(openOrderIds)), showDialog_(std::move(showDialog))
{
}

void ClosedElsewhereNotes::note(const QString& localOrderId, const QString& backendOrderId, const QString& localStatus,
                                const QString& serverStatus)
{
    if (localOrderId.isEmpty() || !isClosedStatus(serverStatus))
        return;
    // Changes other tills send later do not reopen it.
    rememberFinishedOrder(localOrderId, serverStatus);
    // The memo above is told even when this till closed the order itself; just the note and the
    // notice are skipped then.
    if (isClosedStatus(localStatus)) {
        qDebug().noquote() << "[ORDER-FLOW]" << localOrderId << "is" << serverStatus
                           << "on the server but this till closed it itself (" + localStatus + ") — no notice";
        return;
    }
    const RemotelyClosedOrder entry{localOrderId, backendOrderId.trimmed(), serverStatus};
    // An older note for the same order goes first, so an order has at most one note, and a
    // repeated report moves it to the newest end with the latest status.
    notes_.removeIf([&](const RemotelyClosedOrder& n) { return n.localOrderId == localOrderId; });
    notes_.append(entry);
    while (notes_.size() > kLimit)
        notes_.removeFirst();
    // An order that is not on a screen now keeps its note without a notice;
    // blockIfClosedElsewhere() finds it if a screen shows it later.
    if (shown().contains(localOrderId)) {
        qDebug().noquote() << "[ORDER-FLOW] ⚠ open order" << localOrderId << "(" + entry.backendOrderId + ") was"
                           << serverStatus << "on another till";
        notice.set(entry);
    }
}

QCoro::Task<> ClosedElsewhereNotes::noteRemoteCloseByBackendIds(QList<QPair<QString, QString>> idsAndStatuses)
{
    QStringList ids;
    QHash<QString, QString> statusOf;
    for (const auto& [id, status] : idsAndStatuses) {
        const QString trimmed = id.trimmed();
        if (trimmed.isEmpty())
            continue;
        ids << trimmed;
        // When an id is listed twice, the later status replaces the earlier one.
        statusOf.insert(trimmed, status);
    }
    if (ids.isEmpty())
        co_return;
    auto found = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).orderIdentitiesByBackendIds(ids);
    if (!found) {
        AppErrors::report(found.error().message, QString(), QStringLiteral("AppController.noteRemoteCloseByBackendIds"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    // The key is the local order id. The server status is found through the row's backend id,
    // which therefore has to match the trimmed id used as key above.
    for (auto it = found->cbegin(); it != found->cend(); ++it)
        note(it.key(), it->backendOrderId, it->orderStatus, statusOf.value(it->backendOrderId));
}

QCoro::Task<> ClosedElsewhereNotes::noteRemoteCloseByLocalId(QString localOrderId, QString serverStatus)
{
    auto found = co_await data::OrderDeletionRepository(DatabaseHelper::instance()).orderIdentityAndStatus(localOrderId);
    if (!found) {
        AppErrors::report(found.error().message, QString(), QStringLiteral("AppController.noteRemoteCloseByLocalId"),
                          ErrorSeverity::recoverable);
        co_return;
    }
    if (*found)
        note(localOrderId, (*found)->backendOrderId, (*found)->orderStatus, serverStatus);
}

std::optional<RemotelyClosedOrder> ClosedElsewhereNotes::noteFor(const QString& localOrderId) const
{
    for (const RemotelyClosedOrder& n : notes_)
        if (n.localOrderId == localOrderId)
            return n;
    return std::nullopt;
}

QCoro::Task<bool> ClosedElsewhereNotes::blockIfClosedElsewhere(QString localOrderId)
{
    // Holds a copy of the note, because the list may change while the database is awaited below.
    const std::optional<RemotelyClosedOrder> entry = noteFor(localOrderId);
    if (!entry || !shown().contains(localOrderId))
        co_return false;
    auto exists = co_await data::OrderMergeRepository(DatabaseHelper::instance()).orderRowExists(localOrderId);
    // A confirmed row is needed to lift the block: a failed lookup counts like a missing row and
    // the dialog opens.
    if (exists && *exists) {
        // The order lives on this till again: an old note does not stop it.
        notes_.removeIf([&](const RemotelyClosedOrder& n) { return n.localOrderId == localOrderId; });
        co_return false;
    }
    qDebug().noquote() << "[ORDER-FLOW]" << localOrderId << "blocked — it was" << entry->status << "on another till";
    showDialog(*entry);
    co_return true;
}

}  // namespace tabrune::order_sync
