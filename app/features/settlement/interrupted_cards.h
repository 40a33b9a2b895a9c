#pragma once
// What the settlement asks of the recovery of interrupted card payments before it takes a
// tender on an order: whether a card payment of that order was cut short (the till stopped, the
// terminal's answer never came) with an outcome still unknown here. The terminal is asked at
// once; a tender goes on only when nothing was charged meanwhile. The recovery lies above the
// settlement, so the settlement never names it; an empty check lets every tender through.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace tabrune::settlement {

enum class InterruptedCards {
    none,       // no card payment of the order is left unknown
    recovered,  // the terminal confirmed one just now: it is recorded and the balance changed
    unknown,    // the terminal has not told yet (no answer, or still working on it)
};

struct InterruptedCardCheck {
    std::function<QCoro::Task<InterruptedCards>(QString orderId)> ask;

    static inline const QString kUnknownMessage = QStringLiteral(
        "A card payment on this order was interrupted and the terminal has not confirmed its result yet. "
        "Check the terminal, then try again.");
    static inline const QString kRecoveredMessage =
        QStringLiteral("A card payment on this order was just recovered. Check the balance, then try again.");
};

}  // namespace tabrune::settlement
