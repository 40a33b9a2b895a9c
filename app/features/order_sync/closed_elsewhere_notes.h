#pragma once
// The orders this till holds that were closed on another till or in the back office, so that a
// screen still showing one can be stopped with the closed-elsewhere dialog. At most 200 notes,
// the oldest dropped first; an order this till closed itself is never noted.
//
// One for the process, built by the start with what it asks of the screens and handed to what
// notes and checks: the order down-sync, the other tills' order store, the cart's order sync and
// the order screens' wiring.

#include "core/reactive/observable.h"
#include "features/order_sync/order_closed_elsewhere_dialog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune::order_sync {

class ClosedElsewhereNotes {
public:
    using OpenOrderIds = std::function<QSet<QString>()>;
    using ShowDialog = std::function<void(const RemotelyClosedOrder&)>;
    // `openOrderIds`: the orders the screens show at this moment (none while unset); `showDialog`
    // opens the dialog for a note, not awaited (nothing while unset).
    explicit ClosedElsewhereNotes(OpenOrderIds openOrderIds = {}, ShowDialog showDialog = {});

    // The rule: notes the order when the server status is closed and the local one is not; when a
    // screen shows the order, `notice` carries the note.
    void note(const QString& localOrderId, const QString& backendOrderId, const QString& localStatus,
              const QString& serverStatus);
    // Notes every listed order (server id, server status) this till holds.
    QCoro::Task<> noteRemoteCloseByBackendIds(QList<QPair<QString, QString>> idsAndStatuses);
    // Notes one order by its local id (nothing when the till does not hold it).
    QCoro::Task<> noteRemoteCloseByLocalId(QString localOrderId, QString serverStatus);
    // True when a screen must not go on with the order: it is noted, shown on a screen and its
    // row is gone (the dialog is shown). A row that exists again drops the note.
    QCoro::Task<bool> blockIfClosedElsewhere(QString localOrderId);

    std::optional<RemotelyClosedOrder> noteFor(const QString& localOrderId) const;
    int size() const { return static_cast<int>(notes_.size()); }
    void clear() { notes_.clear(); }

    // The note the screens must show now (set back to none by whoever shows it).
    Observable<std::optional<RemotelyClosedOrder>> notice;
    // The orders the screens show at this moment.
    QSet<QString> shown() const { return openOrderIds_ ? openOrderIds_() : QSet<QString>(); }
    // Opens the dialog for `note` (nothing without the screens' dialog).
    void showDialog(const RemotelyClosedOrder& note) const
    {
        if (showDialog_)
            showDialog_(note);
    }

    static constexpr int kLimit = 200;

private:
    OpenOrderIds openOrderIds_;
    ShowDialog showDialog_;
    QList<RemotelyClosedOrder> notes_;  // oldest first
};

}  // namespace tabrune::order_sync
