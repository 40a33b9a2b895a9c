#pragma once
// The payment screen's Coupon section: every stored coupon as a card, the ones usable on the
// open order first (with the saving) and the others with the reason, the applied coupon's banner
// with its saving and "Remove". It decides nothing: the cards come from the discount controller,
// Apply and Remove are the screen's callbacks (`applyCouponCard`, `confirmRemoveCoupon`).

#include "features/settlement/coupon_card.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tabrune::payment {

class PaymentState;

class CouponPanel : public QWidget {
    Q_OBJECT
public:
    CouponPanel(PaymentState& controller, QString currencySymbol, std::function<void(const settlement::CouponCard&)> onApply,
                std::function<void()> onRemove, bool compact = false, QWidget* parent = nullptr);

    void rebuild();

private:
    QWidget* appliedBanner(const QString& appliedUuid);
    QWidget* grid(const QList<settlement::CouponCard>& cards, const QString& appliedUuid);
    QWidget* card(const settlement::CouponCard& card, bool applied);

    PaymentState& pc_;
    QString symbol_;
    std::function<void(const settlement::CouponCard&)> onApply_;
    std::function<void()> onRemove_;
    bool compact_;
    QVBoxLayout* content_ = nullptr;
    bool rebuildQueued_ = false;
};

// The screen's Apply of a card: refused when the stored order already carries a discount;
// against the amount due when it differs from the bill (a tip, a round-off), else the plain
// application; then the cards are refreshed.
QCoro::Task<> applyCouponCard(PaymentState& pc, QString orderId, DbRow coupon);
// "Are you sure you want to remove Coupon?": Yes removes it and refreshes the cards.
void confirmRemoveCoupon(QWidget* context, PaymentState& pc);

}  // namespace tabrune::payment
