/*
 * Builds the keypad, discount and advance widgets over one shared `PaymentState`: key taps write
 * its fields, and listeners registered in the constructors repaint the labels and buttons from
 * them. A discount takes two steps: choosing a preset only stores it with a preview amount, and
 * the discount button then starts a coroutine that reads the amount due again and applies the
 * result. Removal goes through a confirmation dialog instead. Because these flows suspend while
 * the order is read, the discount panel holds `busy_` across the awaits, and its tap handlers
 * return early while it is set.
 */
#include "features/payment/discount_panels.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/settlement/applied_discount_percent_store.h"
#include "features/settlement/discount_controller.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/remaining_amount_service.h"
#include "features/settlement/settlement_store.h"
#include "shared/ui/app_color.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/dialog_route.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabrune::payment {

namespace {

const QString kPanelCouponApplied = QStringLiteral("Coupon already applied for this order!");
const QString kPanelDiscountApplied = QStringLiteral("A discount is already applied. Remove it first to choose another.");

// The text form for labels; `panelRound2` is the number form for amounts written back to the
// state. Both round to two places in the same mode, so a shown amount and a stored one agree.
QString panelFixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }
double panelRound2(double v) { return money::rounded(v, 2, money::Rounding::decimal); }

// "15%" loses its sign and becomes 15.0. Text that is not a number, the empty string included,
// gives 0, so a percentage taken from it comes out as a zero amount.
double presetPercentOf(const QString& preset)
{
    QString p = preset;
    p.remove(QLatin1Char('%'));
    bool ok = false;
    const double v = p.toDouble(&ok);
    return ok ? v : 0.0;
}

// The name goes into an "#name" selector, which keeps the border and background off the child
// widgets, so it must not be empty. The layout makes the box the parent of `content`; the box
// itself has no parent until the caller adds it to a layout.
QWidget* panelWhiteBox(QWidget* content, const QString& name)
{
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground, true);
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }").arg(name));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(12, 12, 12, 12);
    v->addWidget(content);
    return box;
}

// Something of the order counts as paid (a coupon or discount can no longer be removed).
QCoro::Task<bool> panelSomethingPaid(QString orderId, int subdivision)
{
    // An order without an id counts as unpaid and nothing is read; below, an order that could not
    // be loaded also counts as unpaid.
    if (orderId.isEmpty())
        co_return false;
    auto loaded = co_await settlement::SettlementStore::loadOrder(orderId, subdivision);
    co_return loaded && settlement::SettlementStore::paidOf(loaded->settlements) > 0;
}

// The dialog is held through a QPointer because it can be closed while the removal is awaited;
// `dismiss` is then skipped. It stays open until the removal has finished.
QCoro::Task<> removeDiscountAndClose(PaymentState* pc, QPointer<DialogRoute> dialog)
{
    co_await pc->discounts().clearDiscountCoupon();
    if (dialog)
        dialog->dismiss();
}

}  // namespace

bool isCouponApplied(const PaymentState& pc) { return !pc.couponCodeUuid.get().isEmpty(); }
// An amount above zero is enough even when the flag is false. The coupon id is not looked at, so
// this can be true with a coupon applied too; callers that must tell the two apart test
// `isCouponApplied` first.
bool isDiscountApplied(const PaymentState& pc) { return pc.discountApplied.get() || pc.couponDiscountAmount.get() > 0; }

// ---- keypad ----

PaymentKeypad::PaymentKeypad(PaymentState& pc, Mode mode, bool compact, QWidget* parent) : QWidget(parent), pc_(pc), mode_(mode)
{
    setObjectName(mode == Mode::discount ? QStringLiteral("discountKeypad") : QStringLiteral("paymentKeypad"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the dark panel would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#%1 { background: #263238; border-radius: 12px; }").arg(objectName()));
    // The discount form takes the small sizes whatever `compact` says, as it shares its column
    // with the discount button.
    const bool small = mode == Mode::discount || compact;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(small ? 6 : 8);
    display_ = new QLabel;
    display_->setObjectName(QStringLiteral("calcDisplay"));
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setMinimumHeight(small ? 44 : 56);
    display_->setStyleSheet(QStringLiteral("color: white; font-size: %1px; font-weight: bold; padding: 0 8px;").arg(small ? 24 : 30));
    v->addWidget(display_);
    auto* grid = new QGridLayout;
    grid->setSpacing(small ? 6 : 8);
    const int keys[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, -1, -2}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const int key = keys[r][c];
            const QString text = key >= 0 ? QString::number(key) : key == -1 ? QStringLiteral(".") : QStringLiteral("C");
            auto* b = new QPushButton(text);
            b->setObjectName(key >= 0 ? QStringLiteral("calcKey-") + text : key == -1 ? QStringLiteral("calcKey-point")
                                                                                       : QStringLiteral("calcKey-clear"));
            b->setMinimumHeight(small ? 44 : 56);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton { font-size: %1px; font-weight: bold; color: white; background: %2; "
                                            "border-radius: 8px; } QPushButton:pressed { background: #607D8B; }")
                                 .arg(small ? 20 : 24)
                                 .arg(key == -2 ? QStringLiteral("#C62828") : QStringLiteral("#455A64")));
            // `key` is captured by value: the loop variable is gone by the time the button is
            // clicked.
            connect(b, &QPushButton::clicked, this, [this, key] { tapKey(key); });
            grid->addWidget(b, r, c);
        }
    v->addLayout(grid, 1);
    // These are the fields `refresh` reads, directly or through the two applied checks. A further
    // field read there needs its own listener here, or the display goes stale.
    pc_.calcDisplayAmount.listen(this, [this](double) { refresh(); });
    pc_.couponDiscountAmount.listen(this, [this](double) { refresh(); });
    pc_.couponCodeUuid.listen(this, [this](const QString&) { refresh(); });
    pc_.discountApplied.listen(this, [this](bool) { refresh(); });
    refresh();
}

QString PaymentKeypad::displayText() const { return display_->text(); }

// Despite being const it shows a notice when it refuses, so it should be asked once per tap. The
// coupon is tested first so that the message names the coupon and not a plain discount.
bool PaymentKeypad::blockDiscountKeypad() const
{
    if (mode_ != Mode::discount)
        return false;
    if (isCouponApplied(pc_)) {
        pc_.notice.show(kPanelCouponApplied);
        return true;
    }
    if (isDiscountApplied(pc_)) {
        pc_.notice.show(kPanelDiscountApplied);
        return true;
    }
    return false;
}

void PaymentKeypad::tapKey(int key)
{
    if (blockDiscountKeypad())
        return;
    // In the discount form the guard above has already ruled out an applied discount, so what
    // clear does there is drop a chosen preset together with the entered amount.
    if (key == -2) {
        pc_.discountApplied.set(false);
        pc_.discountPreset.set(QString());
        pc_.clearKeypad();
        return;
    }
    pc_.calculations(key);
}

void PaymentKeypad::refresh()
{
    double amount = pc_.calcDisplayAmount.get();
    // Once a plain discount is applied the display shows its amount instead of the entry.
    // `applyFlow` sets the entry to 0, so an applied 4.00 would otherwise read 0.00.
    if (mode_ == Mode::discount && !isCouponApplied(pc_) && isDiscountApplied(pc_))
        amount = pc_.couponDiscountAmount.get();
    display_->setText(pc_.currencySymbol() + panelFixed2(amount));
}

// ---- discount panel ----

const QStringList& DiscountPanel::presetsRow1()
{
    // Built on the first call and kept, so the returned reference stays valid. The same text
    // serves as button caption, as the value stored in `discountPreset` and as input of
    // `presetPercentOf`, so its form must stay a number with a percent sign.
    static const QStringList row{QStringLiteral("5%"), QStringLiteral("10%"), QStringLiteral("15%")};
    return row;
}
const QStringList& DiscountPanel::presetsRow2()
{
    static const QStringList row{QStringLiteral("20%"), QStringLiteral("25%"), QStringLiteral("30%")};
    return row;
}
const QStringList& DiscountPanel::presetsRow3()
{
    static const QStringList row{QStringLiteral("40%"), QStringLiteral("50%")};
    return row;
}

DiscountPanel::DiscountPanel(PaymentState& pc, QString orderId, bool compact, QWidget* parent)
    : QWidget(parent), pc_(pc), orderId_(std::move(orderId))
{
    setObjectName(QStringLiteral("discountPanel"));
    auto* outer = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    auto* presets = new QWidget;
    auto* grid = new QGridLayout(presets);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(compact ? 6 : 10);
    const QList<QStringList> rows{presetsRow1(), presetsRow2(), presetsRow3()};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString preset = rows[r][c];
            auto* key = new QPushButton(preset);
            key->setObjectName(QStringLiteral("preset-") + preset);
            // The preset is kept as a property because `refresh` may append a cross to the
            // caption, which then no longer equals the stored choice.
            key->setProperty("preset", preset);
            key->setMinimumHeight(compact ? 44 : 64);
            key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            key->setCursor(Qt::PointingHandCursor);
            connect(key, &QPushButton::clicked, this, [this, preset] { presetTap(preset); });
            presetKeys_ << key;
            grid->addWidget(key, r, c);
        }
    outer->addWidget(panelWhiteBox(presets, QStringLiteral("discountPresetsBox")), 1);

    auto* right = new QWidget;
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(10);
    // The keypad gets the same state, so the preview that `presetFlow` writes to
    // `calcDisplayAmount` appears on it without a direct connection.
    rv->addWidget(new PaymentKeypad(pc_, PaymentKeypad::Mode::discount, compact), 1);
    discountButton_ = new QPushButton;
    discountButton_->setObjectName(QStringLiteral("discountButton"));
    discountButton_->setMinimumHeight(compact ? 48 : 56);
    discountButton_->setCursor(Qt::PointingHandCursor);
    connect(discountButton_, &QPushButton::clicked, this, [this] { discountButtonTap(); });
    rv->addWidget(discountButton_);
    outer->addWidget(panelWhiteBox(right, QStringLiteral("discountKeypadBox")), 1);

    pc_.discountPreset.listen(this, [this](const QString&) { refresh(); });
    pc_.couponDiscountAmount.listen(this, [this](double) { refresh(); });
    pc_.couponCodeUuid.listen(this, [this](const QString&) { refresh(); });
    pc_.discountApplied.listen(this, [this](bool) { refresh(); });
    refresh();
}

void DiscountPanel::refresh()
{
    const QString chosen = pc_.discountPreset.get();
    // A coupon's amount must not mark a preset as applied. With "10%" chosen, the key reads "10%"
    // until a discount amount is there and gets the cross afterwards.
    const bool carries = pc_.couponDiscountAmount.get() != 0.0 && !isCouponApplied(pc_);
    for (QPushButton* key : presetKeys_) {
        const QString preset = key->property("preset").toString();
        const bool selected = preset == chosen;
        key->setText(selected && carries ? preset + QStringLiteral("  ✕") : preset);
        key->setStyleSheet(selected ? QStringLiteral("QPushButton { font-size: 20px; font-weight: bold; color: white; "
                                                     "background: #263238; border-radius: 10px; }")
                                    : QStringLiteral("QPushButton { font-size: 20px; font-weight: bold; color: #263238; "
                                                     "background: #FFF3E0; border: 1px solid #FFCC80; border-radius: 10px; }"));
    }
    // The same test order as in `discountButtonTap`, so caption and action match: with a coupon
    // applied the button reads "Apply", and a tap only shows the coupon notice.
    const bool remove = !isCouponApplied(pc_) && isDiscountApplied(pc_);
    discountButton_->setText(remove ? QStringLiteral("% Remove Discount") : QStringLiteral("% Apply Discount"));
    discountButton_->setStyleSheet(remove ? QStringLiteral("QPushButton { font-size: 18px; font-weight: bold; color: white; "
                                                           "background: #C62828; border-radius: 10px; }")
                                          : QStringLiteral("QPushButton { font-size: 18px; font-weight: bold; color: #212121; "
                                                           "background: #FFB300; border-radius: 10px; }"));
}

void DiscountPanel::presetTap(const QString& preset)
{
    if (busy_)
        return;
    // QCoro starts the coroutine at the call and lets it run on after the task object is dropped,
    // so the click handler returns at the first suspension.
    auto flow = presetFlow(preset);
    (void)flow;
}

// A second tap on the chosen preset takes it back, a tap on another one is refused while a
// discount is applied, and otherwise the preset is chosen with a preview. `preset` is passed by
// value because a reference could dangle after a suspension.
QCoro::Task<> DiscountPanel::presetFlow(QString preset)
{
    // The panel can be destroyed during an await. State and order id are copied to locals so that
    // the code after it need not go through `this`, and `self` guards each later use of the panel.
    QPointer<DiscountPanel> self(this);
    PaymentState& pc = pc_;
    const QString orderId = orderId_;
    if (isCouponApplied(pc)) {
        pc.notice.show(kPanelCouponApplied);
        co_return;
    }
    if (pc.discountPreset.get() == preset) {
        // Held only while the payments are read; it is released before the dialog opens, so the
        // panel is not left blocked if the user declines.
        busy_ = true;
        const bool paid = co_await panelSomethingPaid(orderId, pc.subdivision());
        if (!self)
            co_return;
        busy_ = false;
        if (paid) {
            pc.notice.show(QStringLiteral("Cannot remove discount after payment has been made"));
            co_return;
        }
        // A nonzero amount means the preset was applied to the order, so taking it back needs the
        // user's confirmation.
        if (pc.couponDiscountAmount.get() != 0.0) {
            confirmRemove();
            co_return;
        }
        // Only chosen, never applied: the choice is dropped.
        pc.discountPreset.set(QString());
        pc.calcDisplayAmount.set(0.0);
        pc.calcAmount.set(0.0);
        busy_ = true;
        co_await pc.remaining().getRemainingAmount(orderId);
        if (self)
            busy_ = false;
        pc.couponDiscountAmount.set(0.0);
        co_return;
    }
    if (isDiscountApplied(pc)) {
        pc.notice.show(kPanelDiscountApplied);
        co_return;
    }
    pc.discountApplied.set(false);
    pc.discountPreset.set(preset);
    // Typed digits and the point are dropped, so a preset replaces a typed amount rather than
    // mixing with it. `calcAmount` stays 0 until `applyFlow` works it out.
    pc.calcInput.clear();
    pc.calcHasPoint = false;
    pc.calcAmount.set(0.0);
    // A preview only: with 42.50 due, "10%" shows 4.25, and nothing is applied to the order yet.
    pc.calcDisplayAmount.set(panelRound2(pc.remainingAmount.get() * presetPercentOf(preset) / 100.0));
}

void DiscountPanel::confirmRemove()
{
    // The callback captures the state and not the panel, so a confirmed removal does not depend on
    // the panel still existing. The state has to outlive the dialog.
    PaymentState* pc = &pc_;
    Utils::showCommonDialog2(this, QStringLiteral("Are you sure you want to remove Discount?"), [pc](DialogRoute& dialog) {
        auto run = removeDiscountAndClose(pc, QPointer<DialogRoute>(&dialog));
        (void)run;
    });
}

void DiscountPanel::discountButtonTap()
{
    if (busy_)
        return;
    // The coupon comes first because `isDiscountApplied` may be true with a coupon as well, and
    // the tap would then offer to remove a discount.
    if (isCouponApplied(pc_)) {
        pc_.notice.show(kPanelCouponApplied);
        return;
    }
    if (isDiscountApplied(pc_)) {
        confirmRemove();
        return;
    }
    auto flow = applyFlow();
    (void)flow;
}

// Checks that there is something to apply and that the stored order has no discount yet, settles
// the amount in `calcAmount`, then applies it. The preset is read once at the start, so a change
// of the choice during the awaits does not affect this run.
QCoro::Task<> DiscountPanel::applyFlow()
{
    QPointer<DiscountPanel> self(this);
    PaymentState& pc = pc_;
    const QString orderId = orderId_;
    const QString preset = pc.discountPreset.get();
    // A preset is enough by itself, since its amount is worked out below; without one the entered
    // amount must be above zero.
    if (preset.isEmpty() && !(pc.calcDisplayAmount.get() > 0)) {
        pc.notice.show(QStringLiteral("Select a percentage or enter a discount amount"));
        co_return;
    }
    busy_ = true;
    // Releases `busy_` on every way out, early returns and exceptions included. A plain assignment
    // at the end would leave the panel blocked after an early return.
    struct Done {
        QPointer<DiscountPanel> p;
        ~Done()
        {
            if (p)
                p->busy_ = false;
        }
    } done{self};
    // Asks about the order itself, since the panel's flags may not know of a discount it already
    // carries. The entry is left as it was.
    if (co_await pc.discounts().hasOrderDiscount(orderId))
        co_return;
    // A percentage is of the amount due, read again from the stored order; a typed amount is
    // the keypad's.
    if (!preset.isEmpty()) {
        co_await pc.getRemainingAmount(orderId);
        if (!self)
            co_return;
        // Replaces the preview's figure: if 50.00 was due when "10%" was tapped but 40.00 is due
        // now, 4.00 is applied and not 5.00.
        pc.calcAmount.set(panelRound2(pc.remainingAmount.get() * presetPercentOf(preset) / 100.0));
    }
    pc.calcHasPoint = false;
    // The amount due once more, the keypad text emptied, and the amount applied as a flat
    // discount against it.
    (void)co_await pc.getRemainingAmount1(orderId);
    pc.calcDisplayAmount.set(0.0);
    // The percentage is remembered only when a discount amount resulted, together with that
    // amount; a typed amount has no percentage to keep.
    if (!preset.isEmpty() && pc.couponDiscountAmount.get() > 0)
        settlement::AppliedDiscountPercentStore::remember(orderId, preset, pc.couponDiscountAmount.get());
}

// ---- advance panel ----

AdvancePanel::AdvancePanel(PaymentState& pc, bool compact, QWidget* parent) : QWidget(parent), pc_(pc)
{
    setObjectName(QStringLiteral("advancePanel"));
    auto* outer = new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    auto* left = new QWidget;
    auto* form = new QGridLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(compact ? 6 : 12);
    // `value` is a reference to the member pointer, so each call also fills `due_`, `advance_` or
    // `total_`. All three must be set before the first `refresh`, which uses them unchecked.
    auto row = [&](int r, const QString& caption, QLabel*& value, const QString& name, bool big) {
        auto* label = new QLabel(caption);
        label->setStyleSheet(QStringLiteral("font-size: %1px; color: #212121; %2").arg(big ? 22 : 18).arg(big ? QStringLiteral("font-weight: bold;") : QString()));
        value = new QLabel;
        value->setObjectName(name);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setStyleSheet(QStringLiteral("font-size: %1px; color: #212121; %2").arg(big ? 22 : 18).arg(big ? QStringLiteral("font-weight: bold;") : QString()));
        form->addWidget(label, r, 0);
        form->addWidget(value, r, 1);
    };
    row(0, QStringLiteral("Balance Due"), due_, QStringLiteral("advanceBalanceDue"), false);
    row(1, QStringLiteral("Advance"), advance_, QStringLiteral("advanceAmount"), false);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    form->addWidget(line, 2, 0, 1, 2);
    row(3, QStringLiteral("Total to Pay"), total_, QStringLiteral("advanceTotal"), true);
    auto* note = new QLabel(QStringLiteral("Enter the extra amount to keep on the account as advance."));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 15px; color: #757575;"));
    form->addWidget(note, 4, 0, 1, 2);
    // The empty fifth row takes the spare height and keeps the rows above together at the top.
    form->setRowStretch(5, 1);
    outer->addWidget(panelWhiteBox(left, QStringLiteral("advanceSummaryBox")), 1);
    auto* pad = new PaymentKeypad(pc_, PaymentKeypad::Mode::normal, compact);
    outer->addWidget(pad, 1);
    // The keypad and this summary meet only in the state: a change of `calcAmount` or of the
    // amount due brings the new total.
    pc_.remainingAmount.listen(this, [this](double) { refresh(); });
    pc_.calcAmount.listen(this, [this](double) { refresh(); });
    refresh();
}

void AdvancePanel::refresh()
{
    const double remaining = pc_.remainingAmount.get();
    // An overpaid account shows 0 due, so a negative balance does not reduce the total. With 30.00
    // due and 20.00 advance the total is 50.00; with -5.00 due it is 20.00.
    const double due = remaining > 0 ? panelRound2(remaining) : 0.0;
    const double advance = pc_.calcAmount.get();
    due_->setText(pc_.moneyText(due));
    advance_->setText(pc_.moneyText(advance));
    total_->setText(pc_.moneyText(due + advance));
}

}  // namespace tabrune::payment
