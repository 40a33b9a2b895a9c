/*
 * Shows the order's coupons as cards, split into usable and unusable ones, with a banner for the
 * applied coupon, and runs the steps that apply or remove one. The panel draws from the payment
 * state and does not change it: taps go out through `onApply_` and `onRemove_`. The free functions
 * at the end change the discount and then refresh the cards. Changes to the state values the panel
 * listens to queue a full rebuild, so no card is updated in place. The payment state must outlive
 * the panel and any apply or remove still running.
 */
#include "features/payment/coupon_panel.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/settlement/discount_controller.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/remaining_amount_service.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/dialog_route.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include <cmath>

namespace tabrune::payment {

using settlement::CouponCard;

namespace {

const QColor kCouponGreen(0x2E, 0x7D, 0x32);
const QColor kCouponGrey(0x9E, 0x9E, 0x9E);

QString cardFixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }

QLabel* couponText(const QString& t, int size, const QColor& color, bool bold = false, const QString& name = {})
{
    auto* l = new QLabel(t);
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; %3 background: transparent; border: none;")
                         .arg(size)
                         .arg(color.name())
                         .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    return l;
}

// One line, cut with an ellipsis when the label is narrower than the text.
class CouponElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Callers must use this and not `setText`: the next resize replaces the shown text with a cut
    // of `full_`. The tooltip keeps the whole text within reach when the label is cut.
    void setFullText(const QString& t)
    {
        full_ = t;
        setToolTip(t);
        updateText();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        updateText();
    }

private:
    // Cuts from the stored text, not from the shown one, so a label that grows gets its letters
    // back.
    void updateText() { QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width()))); }
    QString full_;
};

CouponElidedLabel* couponElided(const QString& t, int size, const QColor& color, bool bold = false, const QString& name = {})
{
    auto* l = new CouponElidedLabel;
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; %3 background: transparent; border: none;")
                         .arg(size)
                         .arg(color.name())
                         .arg(bold ? QStringLiteral("font-weight: bold;") : QString()));
    // The shown text depends on the width, so its size hint must not steer the width in turn. With
    // `Ignored` the layout hands the label whatever room there is, down to the 10 px minimum.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setMinimumWidth(10);
    // The label has not been laid out yet, so this first cut uses a provisional width; the resize
    // event repeats it with the real one.
    l->setFullText(t);
    return l;
}

QCoro::Task<> removeCouponAndRefresh(PaymentState* pc, QPointer<DialogRoute> dialog)
{
    // The dialog closes before the first await, so it does not stay open while the removal runs.
    // The pointer is guarded because the dialog can be gone already.
    if (dialog)
        dialog->dismiss();
    // The removal has to finish before the refresh, or the cards would be worked out with the
    // coupon still in place.
    co_await pc->discounts().removeCoupon1();
    co_await pc->discounts().refreshCouponCards();
}

}  // namespace

CouponPanel::CouponPanel(PaymentState& controller, QString currencySymbol, std::function<void(const CouponCard&)> onApply,
                         std::function<void()> onRemove, bool compact, QWidget* parent)
    : QWidget(parent), pc_(controller), symbol_(std::move(currencySymbol)), onApply_(std::move(onApply)),
      onRemove_(std::move(onRemove)), compact_(compact)
{
    setObjectName(QStringLiteral("couponPanel"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("couponScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget;
    content_ = new QVBoxLayout(holder);
    content_->setContentsMargins(0, 0, 4, 0);
    content_->setSpacing(10);
    scroll->setWidget(holder);
    root->addWidget(scroll);
    // Several of these values often change in one go, for instance when the title, uuid and amount
    // are cleared together. The first change sets the flag and a zero timer, and the others find
    // the flag set, so three changes give one rebuild, which sees the final values. The flag is
    // cleared before `rebuild`, so a change made from then on queues a new one. With the panel as
    // context, the timer does nothing once the panel is destroyed.
    auto queue = [this] {
        if (rebuildQueued_)
            return;
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildQueued_ = false;
            rebuild();
        });
    };
    pc_.couponCards.listen(this, [queue](const QList<CouponCard>&) { queue(); });
    pc_.couponCodeUuid.listen(this, [queue](const QString&) { queue(); });
    pc_.couponDiscountAmount.listen(this, [queue](double) { queue(); });
    pc_.couponTitle.listen(this, [queue](const QString&) { queue(); });
    // The first fill is direct, so the panel has its content before it is shown; `content_` must
    // exist by this point.
    rebuild();
}

void CouponPanel::rebuild()
{
    // `takeAt` hands the item over, so it is deleted here, while its widget goes through
    // `deleteLater` because a click handler of one of its buttons may still be running. Just
    // widgets and stretches are added straight to `content_`. A layout added there would need its
    // own clearing, as its item has no widget to delete.
    while (QLayoutItem* item = content_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const QList<CouponCard>& cards = pc_.couponCards.get();
    // With no cards the panel ends here, so the banner is left out even if a coupon uuid is set.
    if (cards.isEmpty()) {
        content_->addStretch(1);
        auto* icon = new QLabel;
        icon->setPixmap(assets::tinted(assets::icon("tag"), {40, 40}, kCouponGrey));
        icon->setAlignment(Qt::AlignCenter);
        content_->addWidget(icon);
        auto* none = couponText(QStringLiteral("No coupons available for this order"), 18, QColor(0x61, 0x61, 0x61), false,
                          QStringLiteral("couponNone"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        content_->addWidget(none);
        content_->addStretch(1);
        return;
    }
    const QString appliedUuid = pc_.couponCodeUuid.get();
    if (!appliedUuid.isEmpty())
        content_->addWidget(appliedBanner(appliedUuid));
    QList<CouponCard> available;
    QList<CouponCard> unavailable;
    // Both groups keep the order of the source list: with A and C usable and B not, they become A,
    // C and B, and the headings read (2) and (1).
    for (const CouponCard& c : cards)
        (c.available() ? available : unavailable) << c;
    content_->addWidget(couponText(QStringLiteral("Available for this order (%1)").arg(available.size()), 18, QColor(0x21, 0x21, 0x21),
                             true, QStringLiteral("couponAvailableHeading")));
    // The first heading stays even at (0), with this sentence in place of the grid, whereas the
    // second group vanishes altogether when it is empty.
    if (available.isEmpty())
        content_->addWidget(couponText(QStringLiteral("None of the coupons can be used on this order."), 16, QColor(0x75, 0x75, 0x75)));
    else
        content_->addWidget(grid(available, appliedUuid));
    if (!unavailable.isEmpty()) {
        content_->addWidget(couponText(QStringLiteral("Not available for this order (%1)").arg(unavailable.size()), 18,
                                 QColor(0x21, 0x21, 0x21), true, QStringLiteral("couponUnavailableHeading")));
        content_->addWidget(grid(unavailable, appliedUuid));
    }
    content_->addStretch(1);
}

QWidget* CouponPanel::appliedBanner(const QString& appliedUuid)
{
    // The title held in the payment state is the fallback; a card with the applied uuid overrides
    // it. The banner thus still has a title to show when the applied coupon is not among the
    // cards.
    QString title = pc_.couponTitle.get();
    for (const CouponCard& c : pc_.couponCards.get())
        if (c.uuid() == appliedUuid) {
            title = c.title();
            break;
        }
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("couponAppliedBanner"));
    banner->setAttribute(Qt::WA_StyledBackground, true);
    banner->setStyleSheet(QStringLiteral("#couponAppliedBanner { background: #E8F5E9; border: 2px solid %1; border-radius: 10px; }")
                              .arg(kCouponGreen.name()));
    auto* h = new QHBoxLayout(banner);
    h->setContentsMargins(12, 8, 8, 8);
    h->addWidget(couponText(QStringLiteral("✔"), 22, kCouponGreen, true));
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(couponElided(QStringLiteral("APPLIED  ") + title, 17, kCouponGreen, true, QStringLiteral("couponAppliedTitle")));
    v->addWidget(couponText(QStringLiteral("You save ") + symbol_ + cardFixed2(pc_.couponDiscountAmount.get()), 15, kCouponGreen, false,
                      QStringLiteral("couponYouSave")));
    h->addLayout(v, 1);
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    remove->setObjectName(QStringLiteral("couponRemove"));
    remove->setMinimumHeight(44);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; font-size: 17px; font-weight: bold; background: transparent; "
                                         "border: none; padding: 0 12px; }"));
    connect(remove, &QPushButton::clicked, this, [this] {
        if (onRemove_)
            onRemove_();
    });
    h->addWidget(remove);
    return banner;
}

QWidget* CouponPanel::grid(const QList<CouponCard>& cards, const QString& appliedUuid)
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(10);
    // Three cards a row; one on a phone, where three would not be legible.
    const int perRow = compact_ ? 1 : 3;
    // With three a row, index 4 lands in row 1, column 1; in the compact form it lands in row 4,
    // column 0. The test for an empty uuid keeps a card that has no uuid from being marked as
    // applied when nothing is.
    for (int i = 0; i < cards.size(); ++i)
        g->addWidget(card(cards[i], !appliedUuid.isEmpty() && cards[i].uuid() == appliedUuid), i / perRow, i % perRow);
    // Equal stretch also covers columns without a card, so a single card keeps to about a third of
    // the width and does not fill the row.
    for (int c = 0; c < perRow; ++c)
        g->setColumnStretch(c, 1);
    return w;
}

QWidget* CouponPanel::card(const CouponCard& c, bool applied)
{
    // Availability and the applied mark are independent: availability picks the colours and the
    // footer, `applied` the border. A card that is applied but not available has the green border
    // with a reason below it, and its coupon is then removed through the banner.
    const bool available = c.available();
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("couponCard"));
    frame->setProperty("couponUuid", c.uuid());
    // Makes a plain QWidget paint the background and border of its style sheet. The `#couponCard`
    // selector keeps that frame off the widgets inside.
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setFixedHeight(150);
    frame->setStyleSheet(QStringLiteral("#couponCard { background: %1; border: %2px solid %3; border-radius: 10px; }")
                             .arg(available ? QStringLiteral("white") : QStringLiteral("#F5F5F5"))
                             .arg(applied ? 2 : 1)
                             .arg(applied ? kCouponGreen.name() : QStringLiteral("#E0E0E0")));
    auto* h = new QHBoxLayout(frame);
    h->setContentsMargins(0, 0, 8, 0);
    h->setSpacing(8);

    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("couponBand"));
    band->setAttribute(Qt::WA_StyledBackground, true);
    band->setFixedWidth(92);
    band->setStyleSheet(QStringLiteral("#couponBand { background: %1; border-top-left-radius: 10px; border-bottom-left-radius: 10px; }")
                            .arg(available ? AppColor::mainColor().name() : kCouponGrey.name()));
    auto* bv = new QVBoxLayout(band);
    bv->setContentsMargins(4, 6, 4, 6);
    bv->addStretch(1);
    auto* headline = couponText(c.headline, 18, Qt::white, true, QStringLiteral("couponHeadline"));
    headline->setAlignment(Qt::AlignCenter);
    headline->setWordWrap(true);
    bv->addWidget(headline);
    if (c.cap) {
        auto* cap = couponText(*c.cap, 12, Qt::white);
        cap->setAlignment(Qt::AlignCenter);
        cap->setWordWrap(true);
        bv->addWidget(cap);
    }
    bv->addStretch(1);
    h->addWidget(band);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 8, 0, 8);
    body->setSpacing(3);
    const QColor dark = available ? QColor(0x21, 0x21, 0x21) : kCouponGrey;
    body->addWidget(couponElided(c.title(), 16, dark, true, QStringLiteral("couponTitle")));
    body->addWidget(couponElided(QStringLiteral("On: ") + c.scopeText, 14, dark));
    if (!c.conditions.isEmpty())
        body->addWidget(couponElided(c.conditions.join(QStringLiteral(" · ")), 13, QColor(0x75, 0x75, 0x75)));
    body->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    if (available) {
        // An applied card shows the discount the payment holds, the same figure as the banner; any
        // other card shows the amount worked out for it.
        const QString saving = applied ? QStringLiteral("Saved ") + symbol_ + cardFixed2(pc_.couponDiscountAmount.get())
                                       : QStringLiteral("Save ") + symbol_ + cardFixed2(c.amount);
        footer->addWidget(couponElided(saving, 15, kCouponGreen, true, QStringLiteral("couponSaving")), 1);
        if (applied) {
            // "Applied" in green and its close mark in red, one tap target.
            auto* remove = new QPushButton;
            remove->setObjectName(QStringLiteral("couponAppliedMark"));
            remove->setAccessibleName(QStringLiteral("Applied"));
            remove->setMinimumHeight(40);
            remove->setCursor(Qt::PointingHandCursor);
            remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
            auto* markRow = new QHBoxLayout(remove);
            markRow->setContentsMargins(4, 0, 4, 0);
            markRow->setSpacing(4);
            for (const auto& [text, colour] : {std::pair{QStringLiteral("Applied"), kCouponGreen},
                                               std::pair{QStringLiteral("✕"), QColor(0xD3, 0x2F, 0x2F)}}) {
                auto* part = new QLabel(text);
                // The labels cover the button, so they must let mouse events through, or a tap on
                // the word or the cross would not reach it.
                part->setAttribute(Qt::WA_TransparentForMouseEvents);
                part->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: bold; background: transparent;").arg(colour.name()));
                part->ensurePolished();  // its size below is that of the bold 15 px text
                markRow->addWidget(part);
            }
            // A button measures only its own text: the mark's width is that of the row it holds,
            // so the saving beside it cannot squeeze "Applied" to its first letter.
            remove->setMinimumWidth(markRow->sizeHint().width());
            connect(remove, &QPushButton::clicked, this, [this] {
                if (onRemove_)
                    onRemove_();
            });
            footer->addWidget(remove);
        } else {
            auto* apply = new QPushButton(QStringLiteral("Apply"));
            apply->setObjectName(QStringLiteral("couponApply"));
            apply->setMinimumSize(80, 40);
            apply->setCursor(Qt::PointingHandCursor);
            apply->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 15px; font-weight: bold; background: #EF6C00; "
                                                "border-radius: 8px; padding: 0 12px; } QPushButton:pressed { background: #BF360C; }"));
            // `c` refers to an entry of a list that is local to `rebuild` and gone by the time of
            // a click, so the handler keeps its own copy.
            const CouponCard copy = c;
            connect(apply, &QPushButton::clicked, this, [this, copy] {
                if (onApply_)
                    onApply_(copy);
            });
            footer->addWidget(apply);
        }
    } else {
        auto* mark = new QLabel;
        mark->setObjectName(QStringLiteral("couponReasonMark"));
        mark->setPixmap(assets::tinted(assets::icon("info"), {16, 16}, AppColor::mainColor()));
        mark->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        footer->addWidget(mark, 0, Qt::AlignTop);
        // The reason is optional, and a card without one shows the mark beside an empty label.
        // Longer reasons wrap within 40 px, because the card's height is fixed.
        auto* reason = couponText(c.reason.value_or(QString()), 13, AppColor::mainColor(), false,
                            QStringLiteral("couponReason"));
        reason->setWordWrap(true);
        reason->setMaximumHeight(40);
        footer->addWidget(reason, 1);
    }
    body->addLayout(footer);
    h->addLayout(body, 1);
    return frame;
}

QCoro::Task<> applyCouponCard(PaymentState& pc, QString orderId, DbRow coupon)
{
    // Nothing is applied or refreshed when the order already has a discount. The totals below are
    // read after this await, so they include changes made while it ran.
    if (co_await pc.discounts().hasOrderDiscount(orderId))
        co_return;
    const double bill = pc.paymentSummary.get().orderTotal;
    // Tells an order still due in full from one whose remaining amount differs from its bill. With
    // a bill of 50.00, 30.00 remaining differs by 20.00 and takes the first branch, while 49.995
    // differs by 0.005 and counts as the full bill. The tolerance keeps floating-point noise from
    // choosing the branch.
    if (std::abs(pc.remainingAmount.get() - bill) >= 0.01) {
        // The remaining amount is read again first, and awaited, so that the coupon is not applied
        // against an outdated figure.
        co_await pc.remaining().getRemainingAmount(orderId);
        co_await pc.discounts().applyCoupon11(coupon);
    } else {
        // Reset before the call, so a flag left from an earlier discount is not still set when
        // `applyCoupon` starts.
        pc.discountApplied.set(false);
        co_await pc.discounts().applyCoupon(coupon);
    }
    // Reached from both branches, once the coupon call has finished, so the cards are worked out
    // against the state it left.
    co_await pc.discounts().refreshCouponCards();
}

void confirmRemoveCoupon(QWidget* context, PaymentState& pc)
{
    // The callback runs after this function has returned, so it captures a pointer to the payment
    // state, which must still exist then.
    PaymentState* state = &pc;
    Utils::showCommonDialog2(context, QStringLiteral("Are you sure you want to remove Coupon?"), [state](DialogRoute& dialog) {
        // The handle can be dropped because a QCoro task runs on without it. The coroutine closes
        // the dialog itself, and it takes its arguments by value, so nothing in it depends on this
        // callback's frame.
        auto run = removeCouponAndRefresh(state, QPointer<DialogRoute>(&dialog));
        (void)run;
    });
}

}  // namespace tabrune::payment
