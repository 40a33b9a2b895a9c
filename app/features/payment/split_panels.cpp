/*
 * Builds the payment screen's split, items and remainder panels, and holds the rules for moving
 * from one section to another. The panels keep almost nothing themselves: amounts, ticks and
 * counts live in the PaymentController, a tap changes the controller, and its observables make the
 * panel rebuild or refresh its widgets. A section change first passes the refusal rules, then
 * loads what the new section shows, and only then moves the index. Rows are thrown away and made
 * anew on a change, so a handler may hold values captured when its row was built.
 */
#include "features/payment/split_panels.h"
#include "features/settlement/discount_controller.h"
#include "shared/order_json/cart_line.h"
#include "core/database/db_value.h"

#include "core/config/app_string.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/payment/payment_controller.h"
#include "features/payment/payment_summary_panel.h"
#include "features/settlement/notice.h"
#include "features/settlement/tender_line.h"
#include "shared/ui/app_color.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tabrune::payment {

namespace {

// Two decimals as text. The checks against "0.00" further down go through it too, so an amount
// that would be shown as zero also counts as zero, for example a tip of 0.003.
QString panelFixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }
QString panelMoney(const PaymentState& pc, double v) { return pc.currencySymbol() + panelFixed2(v); }

QLabel* panelLabel(const QString& t, int size, const QString& color = QStringLiteral("#212121"), bool bold = false)
{
    auto* l = new QLabel(t);
    // The size is put in first; the second call then fills the two lowest places left, the colour
    // and the weight. The style is a bare list of declarations without a selector, which lets
    // callers append more of them.
    l->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; %3 background: transparent;")
                         .arg(size)
                         .arg(color, bold ? QStringLiteral("font-weight: bold;") : QString()));
    return l;
}

void clearPanelLayout(QLayout* layout)
{
    // takeAt hands over the item and returns null once the layout is empty, which ends the loop.
    // Taking from the front means no index has to be kept while the layout shrinks.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Out of the panel at once (a search finds only the new rows); deleted once the tap
            // that rebuilt the panel has returned.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        else if (QLayout* inner = item->layout())
            clearPanelLayout(inner);
        // For a nested layout the item is the layout itself, so this deletes it. It has to be
        // emptied first, because deleting a layout does not delete the widgets it arranged, and
        // they would stay visible in the panel.
        delete item;
    }
}

// The radius of 24 is half of the fixed size of 48, which makes the button a circle. The colour is
// read when the button is made.
QPushButton* panelRoundButton(const QString& text, const QString& name, bool enabled)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setFixedSize(48, 48);
    b->setEnabled(enabled);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { font-size: 24px; font-weight: bold; border-radius: 24px; background: %1; color: white; }"
                                    "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }")
                         .arg(AppColor::mainColor().name()));
    return b;
}

}  // namespace

// One line with the label on the left, taking the spare width, and the value in bold on the right.
// `light` means white, slightly smaller text for a dark ground such as the items footer.
QWidget* buildRow(const QString& labelText, const QString& value, bool light)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    const int size = light ? 16 : 18;
    const QString color = light ? QStringLiteral("white") : QStringLiteral("#212121");
    QLabel* l = panelLabel(labelText, size, color);
    QLabel* v = panelLabel(value, size, color, true);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The name is made from the label without its spaces, so "Item Total" is found as
    // "row-ItemTotal". Changing a label therefore changes the name as well.
    v->setObjectName(QStringLiteral("row-") + QString(labelText).remove(QLatin1Char(' ')));
    h->addWidget(l, 1);
    h->addWidget(v);
    return row;
}

// The tax row: buildRow with a fixed label, so it is found as "row-GST".
QWidget* buildRowWithInfo(const QString& value, bool light) { return buildRow(QStringLiteral("GST"), value, light); }

QWidget* dottedRule()
{
    auto* l = new QLabel(QString(40, QChar(0x00B7)));
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 16px; letter-spacing: 2px; background: transparent;"));
    // The width of the dots is ignored by the layout. Otherwise the 40 characters would set a
    // minimum width and push a narrow panel wider.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return l;
}

// ---- choosing a section ------------------------------------------------------------------------

QString sectionChangeRefusal(int target, const std::optional<QString>& firstPaidSection, double tip, bool undoSettlement)
{
    // Gives the text of the first rule that forbids the change, or an empty string when it is
    // allowed. The order matters for the message: what was already paid is told before the tip,
    // and the tip before the undo rule.
    const bool discount = target == Section::discount || target == Section::coupon;
    // A section that is present but empty means that something was paid without a known section.
    // That still forbids discount and coupon, but none of the pairings below applies. A section
    // name not listed here restricts nothing further either.
    if (firstPaidSection) {
        if (discount)
            return QStringLiteral("Discount cannot be applied after partial payment");
        // The way the first part was paid fixes how the rest may be paid: split goes on as split,
        // item as items, partial as partial, and Remainder is open to each of them. An order begun
        // with Remainder may go on as partial too. The comparison is in lower case, so "Split" and
        // "split" are the same.
        const QString section = firstPaidSection->toLower();
        if (section == QLatin1String("split") && target != Section::split && target != Section::remainder)
            return QStringLiteral("Only Split or Remainder payment is allowed");
        if (section == QLatin1String("item") && target != Section::items && target != Section::remainder)
            return QStringLiteral("Only Item or Remainder payment is allowed");
        if ((section == QLatin1String("partial") || section == QLatin1String("remainder")) && target != Section::partial &&
            target != Section::remainder)
            return QStringLiteral("Only Partial or Remainder payment is allowed");
    }
    // The tip is compared as shown text: 2.50 stops a discount or coupon, while a leftover of
    // 0.003 reads "0.00" and does not.
    if (discount && panelFixed2(tip) != QLatin1String("0.00"))
        return QStringLiteral("Please remove the tip first");
    // Undoing a settlement leaves only Remainder open, even when the rules above have let the
    // target through.
    if (undoSettlement && target != Section::remainder)
        return QStringLiteral("Settlement change is not allowed in Undo Settlement Order");
    return {};
}

// Answers true when the section was changed. A refusal shows its notice and returns before
// anything in the controller has been touched, so the old section stays as it was. The order id is
// taken by value because the coroutine needs it again after its first wait.
QCoro::Task<bool> chooseSection(PaymentController& pc, int target, bool isAccountPayment, bool undoSettlement, QString orderId)
{
    PaymentController& c = pc;
    std::optional<QString> paidSection;
    const bool discount = target == Section::discount || target == Section::coupon;
    // For an account payment only discount and coupon depend on earlier payments, so the lookup is
    // left out for other targets. Without an order id there is nothing to ask about.
    if ((!isAccountPayment || discount) && !orderId.isEmpty()) {
        const auto paid = co_await c.isSomeAmountPaid(orderId);
        // A payment without a section is kept as an empty string and not as "nothing paid", since
        // sectionChangeRefusal tells the two apart.
        if (paid && paid->isPaid)
            paidSection = paid->section.value_or(QString());
    }
    if (isAccountPayment && !discount)
        paidSection.reset();
    if (const QString refused = sectionChangeRefusal(target, paidSection, c.tipAmount.get(), undoSettlement); !refused.isEmpty()) {
        c.notice.show(refused);
        co_return false;
    }
    // The lines and the paid ids are fetched before the index moves, so that the items section
    // opens on this order's data. If the paid ids cannot be loaded, a notice is shown and the
    // change still goes ahead.
    if (target == Section::items && !orderId.isEmpty()) {
        (void)co_await c.loadPaymentCart(orderId);
        const DbStatus loaded = co_await c.loadPaidItemIds(orderId);
        if (!loaded.ok())
            c.notice.show(loaded.error().message);
    }
    if (target == Section::coupon)
        co_await c.discounts().refreshCouponCards();
    // Set only after all the waiting above, so listeners of the index find the new section's data
    // in place.
    c.paymentIndex.set(target);
    // Outside the split section a selection of several shares has no meaning, so it goes back to
    // one before selectAmount runs.
    if (target != Section::split) {
        c.splitSelectedCount.set(1);
        c.selectAmount();
    }
    // These sections start with an empty keypad, so that digits typed in an earlier section are
    // not taken over as an amount here.
    if (target == Section::partial || target == Section::discount || target == Section::advance)
        c.clearKeypad();
    co_return true;
}

// ---- split -------------------------------------------------------------------------------------

SplitPanel::SplitPanel(PaymentController& controller, QString orderId, bool phone, QWidget* parent)
    : QWidget(parent), pc_(controller), orderId_(std::move(orderId)), phone_(phone)
{
    setObjectName(QStringLiteral("splitPanel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // On a phone the panel leaves out the live summary, and with it the stretch that shares the
    // height between summary and card.
    if (!phone_)
        v->addWidget(new LivePaymentSummaryPanel(pc_, true), 1);

    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("splitCard"));
    card->setStyleSheet(QStringLiteral("#splitCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* cv = new QVBoxLayout(card);
    cv->setContentsMargins(16, 12, 16, 12);
    cv->setSpacing(10);
    auto* first = new QHBoxLayout;
    first->addWidget(panelLabel(QStringLiteral("Split by :"), 18, QStringLiteral("#424242"), true));
    count_ = panelLabel(QString(), 22, QStringLiteral("#212121"), true);
    count_->setObjectName(QStringLiteral("splitCount"));
    first->addWidget(count_);
    first->addStretch(1);
    auto* pillBox = new QWidget;
    pillBox->setObjectName(QStringLiteral("splitPill"));
    pillBox->setStyleSheet(QStringLiteral("#splitPill { background: #ECEFF1; border-radius: 28px; }"));
    auto* pill = new QHBoxLayout(pillBox);
    pill->setContentsMargins(4, 4, 4, 4);
    QPushButton* minus = panelRoundButton(QStringLiteral("−"), QStringLiteral("splitMinus"), true);
    QPushButton* plus = panelRoundButton(QStringLiteral("+"), QStringLiteral("splitPlus"), true);
    connect(minus, &QPushButton::clicked, this, [this] { minusTap(); });
    connect(plus, &QPushButton::clicked, this, [this] { plusTap(); });
    pill->addWidget(minus);
    pill->addSpacing(8);
    pill->addWidget(plus);
    first->addWidget(pillBox);
    cv->addLayout(first);

    auto* second = new QHBoxLayout;
    second->addWidget(panelLabel(QStringLiteral("Pay for :"), 18, QStringLiteral("#424242"), true));
    auto* scroll = new QScrollArea;
    // The chips are in one row that scrolls sideways. With the vertical bar off and the height
    // fixed, many shares cannot make the card grow.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(phone_ ? 80 : 64);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("splitChips"));
    // rebuild casts the layout of chips_ to QHBoxLayout without a check, so this layout must be
    // set before the first rebuild and must remain a horizontal box.
    auto* chipRow = new QHBoxLayout(chips_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    scroll->setWidget(chips_);
    second->addWidget(scroll, 1);
    cv->addLayout(second);
    v->addWidget(card);
    v->addStretch(phone_ ? 0 : 1);

    // These three values decide which chips there are, what they cost and which are ticked. The
    // listeners belong to the panel, and the call after them draws the first state.
    pc_.splitSharesLeft.listen(this, [this](int) { rebuild(); });
    pc_.splitShareChecks.listen(this, [this](const QList<bool>&) { rebuild(); });
    pc_.remainingAmount.listen(this, [this](double) { rebuild(); });
    rebuild();
}

// Makes the count and all chips anew from the controller. It also writes splitShareAmount back to
// the controller; the panel must not listen to that value, or a rebuild could set off another one.
void SplitPanel::rebuild()
{
    PaymentController& pc = pc_;
    // The cast comes before the division, so the fraction is kept: 1250 with a subdivision of 100
    // gives 12.5.
    pc.splitShareAmount.set(static_cast<double>(pc.splitPerShareCents()) / pc.subdivision());
    count_->setText(QString::number(pc.splitSharesLeft.get()));
    auto* row = static_cast<QHBoxLayout*>(chips_->layout());
    clearPanelLayout(row);
    const QList<bool>& checks = pc.splitShareChecks.get();
    // The controller's chip count is capped at the largest number of shares allowed, which also
    // bounds the number of widgets made here.
    const int n = std::min(pc.splitChipCount(), static_cast<int>(PaymentController::kMaxSplitShares));
    for (int i = 0; i < n; ++i) {
        // The list of ticks may be shorter than the row of chips; a chip beyond its end is drawn
        // unticked.
        const bool on = i < checks.size() && checks[i];
        auto* chip = new QPushButton(panelMoney(pc_, pc.splitChipAmount(i)));
        chip->setObjectName(QStringLiteral("splitChip-%1").arg(i));
        chip->setCheckable(true);
        chip->setChecked(on);
        chip->setMinimumHeight(52);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { font-size: 18px; font-weight: bold; border-radius: 26px; padding: 0 18px; "
                                           "background: %1; color: %2; }")
                                .arg(on ? QStringLiteral("#263238") : QStringLiteral("#E0E0E0"),
                                     on ? QStringLiteral("white") : QStringLiteral("#212121")));
        // The tap changes the controller, whose listeners may rebuild the row while this chip's
        // click is still being handled. That works because clearPanelLayout only marks the old
        // chip for later deletion.
        connect(chip, &QPushButton::clicked, this, [this, i] { chipTap(i); });
        row->addWidget(chip);
    }
    row->addStretch(1);
}

void SplitPanel::plusTap()
{
    PaymentController& pc = pc_;
    // Written as "not greater than 0", so a zero or negative balance and a value that is not a
    // number all stop here.
    if (pc.splitSharesLeft.get() >= PaymentController::kMaxSplitShares || !(pc.remainingAmount.get() > 0)) {
        pc.notice.show(QStringLiteral("Total bill should be greater than 0"));
        return;
    }
    // Comes before the new count, because setting the count runs rebuild, which reads the amount
    // per share.
    pc.unlockSplitBasis();
    pc.splitSharesLeft.set(pc.splitSharesLeft.get() + 1);
    // persistSplitCount is given only the order id, so the new count has to be in the controller
    // before the call.
    auto stored = pc.persistSplitCount(orderId_);
    (void)stored;
}

// Takes one share away and keeps the ticks in step with it. With four shares left and the first
// two ticked, the second tick goes, the selected count falls from 2 to 1 and three shares are
// left. One share is the least, so a tap at 1 does nothing.
void SplitPanel::minusTap()
{
    PaymentController& pc = pc_;
    if (pc.splitSharesLeft.get() <= 1)
        return;
    QList<bool> checks = pc.splitShareChecks.get();
    // Goes from the end, so the last ticked share is given up first and the earlier ones stay. The
    // selected count is never lowered below 1 here.
    for (int i = static_cast<int>(checks.size()) - 1; i >= 0; --i) {
        if (checks[i]) {
            checks[i] = false;
            if (pc.splitSelectedCount.get() > 1)
                pc.splitSelectedCount.set(pc.splitSelectedCount.get() - 1);
            break;
        }
    }
    // At least one share stays ticked. If the only tick was on the first chip, the loop has just
    // removed it and it is put back here, with a selected count of 1.
    if (!checks.contains(true)) {
        checks[0] = true;
        pc.splitSelectedCount.set(1);
    }
    // Same order as in plusTap: the basis is unlocked before the two set calls, since each of them
    // runs rebuild. The ticks go in before the count, so the rebuild for the smaller count already
    // sees the shortened selection.
    pc.unlockSplitBasis();
    pc.splitShareChecks.set(checks);
    pc.splitSharesLeft.set(pc.splitSharesLeft.get() - 1);
    auto stored = pc.persistSplitCount(orderId_);
    (void)stored;
}

void SplitPanel::chipTap(int index) { pc_.toggleSplitShare(index); }

// ---- items -------------------------------------------------------------------------------------

ItemsPanel::ItemsPanel(PaymentController& controller, bool phone, QWidget* parent)
    : QWidget(parent), pc_(controller), phone_(phone)
{
    setObjectName(QStringLiteral("itemsPanel"));
    // One box layout serves both forms: on a phone the lines stand above the selection, otherwise
    // the two are side by side.
    auto* outer = new QBoxLayout(phone_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    auto* leftBox = new QWidget;
    auto* left = new QVBoxLayout(leftBox);
    left->setContentsMargins(0, 0, 4, 0);
    // The summary is part of the scrolled left column, so it gets a minimum height of its own
    // beside the lines.
    if (!phone_) {
        auto* summary = new LivePaymentSummaryPanel(pc_, true);
        summary->setMinimumHeight(160);
        left->addWidget(summary);
    }
    auto* linesBox = new QWidget;
    lines_ = new QVBoxLayout(linesBox);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(8);
    left->addWidget(linesBox);
    left->addStretch(1);
    if (phone_) {
        // The screen scrolls the whole panel on a phone.
        outer->addWidget(leftBox);
    } else {
        auto* scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(leftBox);
        outer->addWidget(scroll, 1);
    }

    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("itemsRight"));
    // 38 percent of the screen width, but at least 260: a width of 1024 gives 389, while 640 would
    // give 243 and is raised to 260. The lines take what is left.
    if (!phone_)
        right->setFixedWidth(std::max(260, Dimen::screenOf(this).width() * 38 / 100));
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(8);
    auto* selectAll = new QPushButton;
    selectAll->setObjectName(QStringLiteral("itemsSelectAll"));
    selectAll->setMinimumHeight(48);
    selectAll->setCursor(Qt::PointingHandCursor);
    selectAll->setStyleSheet(QStringLiteral("QPushButton { font-size: 16px; font-weight: bold; border-radius: 10px; "
                                            "background: %1; color: white; }")
                                 .arg(AppColor::mainColor().name()));
    connect(selectAll, &QPushButton::clicked, this, [this] { selectAllTap(); });
    // Kept so that rebuildLines can change its text. It is cast back to QPushButton there, so it
    // must remain one.
    selectAll_ = selectAll;
    rv->addWidget(selectAll);
    auto* selectionBox = new QWidget;
    selectionBox->setObjectName(QStringLiteral("itemsSelection"));
    selectionBox->setStyleSheet(QStringLiteral("#itemsSelection { background: #FAFAFA; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    selection_ = new QVBoxLayout(selectionBox);
    selection_->setContentsMargins(10, 8, 10, 8);
    rv->addWidget(selectionBox, 1);
    auto* footerBox = new QWidget;
    footerBox->setObjectName(QStringLiteral("itemsFooter"));
    footerBox->setStyleSheet(QStringLiteral("#itemsFooter { background: #263238; border-radius: 10px; }"));
    footer_ = new QVBoxLayout(footerBox);
    footer_->setContentsMargins(12, 8, 12, 8);
    footer_->setSpacing(2);
    rv->addWidget(footerBox);
    outer->addWidget(right, phone_ ? 0 : 0);

    // A change of the cart, the ticks, the paid ids or the units alters the tiles and the
    // selection alike; rebuildLines covers both, as it ends with rebuildSelection. Tax and
    // surcharge appear only in the footer, so for them the tiles are left standing.
    auto lines = [this] { rebuildLines(); };
    pc_.paymentCartList.listen(this, [lines](const RowMaps&) { lines(); });
    pc_.checkedItemIds.listen(this, [lines](const QStringList&) { lines(); });
    pc_.paidItemIds.listen(this, [lines](const QStringList&) { lines(); });
    pc_.selectedUnits.listen(this, [lines](const QMap<QString, int>&) { lines(); });
    pc_.paidUnits.listen(this, [lines](const QMap<QString, int>&) { lines(); });
    pc_.selectedTaxAmount.listen(this, [this](double) { rebuildSelection(); });
    pc_.selectedSurchargeAmount.listen(this, [this](double) { rebuildSelection(); });
    rebuildLines();
}

void ItemsPanel::setShowPaidItems(bool show)
{
    // Nothing is rebuilt for an unchanged value. This is also called from the check box that the
    // rebuild itself replaces, which is possible because the old box is deleted only later.
    if (showPaidItems_ == show)
        return;
    showPaidItems_ = show;
    rebuildLines();
}

// Makes the button for one cart line, with its layout placed inside the button. A line is either
// paid, ticked or open, and the mark, the colours and the amount follow from that, with paid
// taking precedence. Units of a line can also be paid one by one, so an open line may have paid
// units in it.
QWidget* ItemsPanel::lineTile(const QVariantMap& line)
{
    PaymentController& pc = pc_;
    const QString id = order_json::lineLocalId(line);
    const bool paid = pc.paidItemIds.get().contains(id);
    const bool checked = pc.checkedItemIds.get().contains(id);
    const int quantity = pc.lineQuantity(id);
    const int paidUnits = pc.paidUnitsOf(id);
    const int unpaid = quantity - paidUnits;
    const int selected = pc.selectedUnitsOf(id);
    const double total = lenientNumber(line.value(QStringLiteral("itemTotalPrice")));
    // A paid line shows its full price, a ticked one the share of the selected units, and an open
    // one the part not yet paid. For a quantity of 3 with 1 unit paid, the portion is asked for 2
    // units after the first 1, out of 3.
    double shown = total;
    if (!paid)
        shown = checked ? pc.selectedShareOf(line, total)
                        : settlement::ItemQuantityShare::portion(paidUnits, unpaid, quantity, total);

    auto* tile = new QPushButton;
    tile->setObjectName(QStringLiteral("itemTile-") + id);
    tile->setCheckable(true);
    tile->setChecked(checked);
    tile->setEnabled(true);
    tile->setCursor(paid ? Qt::ArrowCursor : Qt::PointingHandCursor);
    const QString background = paid ? QStringLiteral("#E8F5E9") : checked ? QStringLiteral("#E3F2FD") : QStringLiteral("white");
    const QString border = checked ? QStringLiteral("1.5px solid %1").arg(AppColor::mainColor().name()) : QStringLiteral("1px solid #E0E0E0");
    // The selector names this one tile. A rule for QPushButton in general would also reach the
    // plus and minus buttons inside it and give them the tile's border.
    tile->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; border: %3; border-radius: 10px; text-align: left; }")
                            .arg(tile->objectName(), background, border));
    auto* v = new QVBoxLayout(tile);
    v->setContentsMargins(10, 8, 10, 8);
    v->setSpacing(4);
    auto* top = new QHBoxLayout;
    QLabel* mark = paid ? panelLabel(QStringLiteral("Paid"), 13, QStringLiteral("white"), true)
                        : panelLabel(checked ? QStringLiteral("✓") : QString(), 16, QStringLiteral("white"), true);
    mark->setAlignment(Qt::AlignCenter);
    mark->setFixedSize(paid ? QSize(44, 26) : QSize(26, 26));
    // The added declarations come after those of panelLabel, and in a style sheet the later one
    // wins, so the fill replaces the transparent background. The open mark gets only a border and
    // stays see-through.
    mark->setStyleSheet(mark->styleSheet() +
                        (paid ? QStringLiteral("background: #2E7D32; border-radius: 6px;")
                              : checked ? QStringLiteral("background: %1; border-radius: 6px;").arg(AppColor::mainColor().name())
                                        : QStringLiteral("border: 2px solid #9E9E9E; border-radius: 6px;")));
    top->addWidget(mark);
    // The badge shows the quantity as the line stores it, with 1 for a missing or empty value. The
    // unit counts above come from the controller instead.
    const QVariant q = line.value(QStringLiteral("quantity"));
    QLabel* qty = panelLabel(QStringLiteral("x") + (q.isNull() || q.toString().isEmpty() ? QStringLiteral("1") : q.toString()), 14,
                        QStringLiteral("#424242"), true);
    qty->setStyleSheet(qty->styleSheet() + QStringLiteral("background: #EEEEEE; border-radius: 4px; padding: 2px 6px;"));
    top->addWidget(qty);
    const QString textColor = paid ? QStringLiteral("#9E9E9E") : QStringLiteral("#212121");
    QString title = line.value(QStringLiteral("itemTitle")).toString();
    // Only a missing title becomes "Unknown"; a title that is present but empty stays empty.
    if (line.value(QStringLiteral("itemTitle")).isNull())
        title = QStringLiteral("Unknown");
    QLabel* titleLabel = panelLabel(title, 16, textColor, true);
    titleLabel->setWordWrap(true);
    top->addWidget(titleLabel, 1);
    QLabel* amount = panelLabel(panelMoney(pc_, shown), 16, textColor, true);
    amount->setObjectName(QStringLiteral("itemAmount-") + id);
    top->addWidget(amount);
    v->addLayout(top);

    // The row of units appears only when it has something to say: some units are paid, or the line
    // is ticked and there is a choice of how many to pay. With one unpaid unit left there is no
    // choice, so no stepper is made.
    if (!paid && (paidUnits > 0 || (checked && unpaid >= 2))) {
        auto* units = new QHBoxLayout;
        if (paidUnits > 0) {
            QLabel* paidText = panelLabel(AppString::itemUnitsPaid(paidUnits, quantity), 14, QStringLiteral("#2E7D32"), true);
            paidText->setObjectName(QStringLiteral("itemPaidUnits-") + id);
            units->addWidget(paidText);
        }
        units->addStretch(1);
        if (checked && unpaid >= 2) {
            auto* stepper = new QWidget;
            stepper->setObjectName(QStringLiteral("itemStepper-") + id);
            auto* s = new QHBoxLayout(stepper);
            s->setContentsMargins(0, 0, 0, 0);
            s->addWidget(panelLabel(QStringLiteral("Pay"), 14, QStringLiteral("#424242"), true));
            // The buttons are disabled at the ends, so the selection stays between 1 and the
            // unpaid units. With a quantity of 3, 1 paid and 2 selected, the text is "2 / 2",
            // minus works and plus does not.
            QPushButton* minus = panelRoundButton(QStringLiteral("−"), QStringLiteral("unitsMinus-") + id, selected > 1);
            QPushButton* plus = panelRoundButton(QStringLiteral("+"), QStringLiteral("unitsPlus-") + id, selected < unpaid);
            minus->setFixedSize(40, 40);
            plus->setFixedSize(40, 40);
            QLabel* value = panelLabel(QStringLiteral("%1 / %2").arg(selected).arg(unpaid), 16, QStringLiteral("#212121"), true);
            value->setObjectName(QStringLiteral("itemUnits-") + id);
            // The number is captured when the tile is built. It stays right because a change of
            // selectedUnits rebuilds the tiles, so the next tap meets a new button with the new
            // number.
            connect(minus, &QPushButton::clicked, this, [this, id, selected] {
                auto set = pc_.setSelectedItemUnits(id, selected - 1);
                (void)set;
            });
            connect(plus, &QPushButton::clicked, this, [this, id, selected] {
                auto set = pc_.setSelectedItemUnits(id, selected + 1);
                (void)set;
            });
            s->addWidget(minus);
            s->addWidget(value);
            s->addWidget(plus);
            units->addWidget(stepper);
        }
        v->addLayout(units);
    }
    // Only the text "false" means eating in; a line with another value, or with none, is labelled
    // as takeaway. A stored boolean false also reads as "false" here.
    v->addWidget(panelLabel(line.value(QStringLiteral("pack")).toString() == QLatin1String("false") ? QStringLiteral("Have Here")
                                                                                                : QStringLiteral("Takeaway"),
                       13, QStringLiteral("#757575")));
    for (const QVariant& c : line.value(QStringLiteral("customizations")).toList()) {
        const QVariantMap m = c.toMap();
        auto* row = new QHBoxLayout;
        // The price of a customization is shown as stored, without the rounding to two decimals
        // that panelMoney gives the other amounts.
        row->addWidget(panelLabel(QStringLiteral("• ") + m.value(QStringLiteral("title")).toString(), 13, QStringLiteral("#616161")), 1);
        row->addWidget(panelLabel(pc_.currencySymbol() + m.value(QStringLiteral("price")).toString(), 13, QStringLiteral("#616161")));
        v->addLayout(row);
    }
    const double discount = lenientNumber(line.value(QStringLiteral("itemDiscount")));
    if (discount > 0)
        v->addWidget(panelLabel(QStringLiteral("% Discount: -") + panelMoney(pc_, discount), 13, QStringLiteral("#EF6C00"), true));
    const QString instruction = line.value(QStringLiteral("itemSpecialInstruction")).toString();
    if (!instruction.isEmpty())
        v->addWidget(panelLabel(instruction, 13, QStringLiteral("#757575")));
    // A button takes its size from its text: the tile is as high as its rows.
    tile->setMinimumHeight(v->sizeHint().height());
    // A checkable button changes its own tick on a tap. For an open line the controller is told
    // and the tiles are redrawn from its ids; a paid line has nothing to toggle, so its tile just
    // takes the tick back.
    if (!paid)
        connect(tile, &QPushButton::clicked, this, [this, id] {
            auto toggled = pc_.toggleItemChecked(id, id);
            (void)toggled;
        });
    else
        connect(tile, &QPushButton::clicked, tile, [tile] { tile->setChecked(false); });
    return tile;
}

// Draws the tiles, the switch for paid lines and the caption of the select-all button from the
// controller's present state. Voided lines are dropped at the start, so they are neither shown nor
// counted.
void ItemsPanel::rebuildLines()
{
    clearPanelLayout(lines_);
    PaymentController& pc = pc_;
    RowMaps live;
    for (const QVariantMap& line : pc.paymentCartList.get())
        if (!order_json::isVoidedLine(line))
            live << line;
    int paidCount = 0;
    for (const QVariantMap& line : live)
        if (pc.paidItemIds.get().contains(order_json::lineLocalId(line)))
            ++paidCount;
    // The switch is offered only when there are paid lines to show or hide. The count covers lines
    // paid in full; lines with only some units paid are not in it.
    if (paidCount > 0) {
        auto* header = new QHBoxLayout;
        header->addWidget(panelLabel(QStringLiteral("Show paid items (%1)").arg(paidCount), 15, QStringLiteral("#424242"), true), 1);
        auto* toggle = new QCheckBox;
        toggle->setObjectName(QStringLiteral("showPaidItems"));
        // Set before the signal is connected, so that building the box does not itself call
        // setShowPaidItems.
        toggle->setChecked(showPaidItems_);
        toggle->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 28px; height: 28px; }"));
        connect(toggle, &QCheckBox::toggled, this, [this](bool on) { setShowPaidItems(on); });
        header->addWidget(toggle);
        lines_->addLayout(header);
    }
    int shown = 0;
    for (const QVariantMap& line : live) {
        if (!showPaidItems_ && pc.paidItemIds.get().contains(order_json::lineLocalId(line)))
            continue;
        lines_->addWidget(lineTile(line));
        ++shown;
    }
    if (shown == 0) {
        QLabel* none = panelLabel(QStringLiteral("All items have been paid"), 16, QStringLiteral("#757575"), true);
        none->setObjectName(QStringLiteral("allItemsPaid"));
        none->setAlignment(Qt::AlignCenter);
        lines_->addWidget(none);
    }

    // The select-all button.
    bool allChecked = false;
    int candidates = 0;
    int checked = 0;
    for (const QVariantMap& line : live) {
        const QString id = order_json::lineLocalId(line);
        if (pc.paidItemIds.get().contains(id))
            continue;
        ++candidates;
        if (pc.checkedItemIds.get().contains(id))
            ++checked;
    }
    // The test for at least one candidate is needed because with none both counts are 0 and equal,
    // and the button would offer to deselect nothing. With three open lines and two ticked the
    // caption is "Select All".
    allChecked = candidates > 0 && checked == candidates;
    static_cast<QPushButton*>(selectAll_)->setText(allChecked ? QStringLiteral("☐  Deselect All") : QStringLiteral("☑  Select All"));
    // Keeps the right side in step with the tiles, so the listeners for the cart, the ticks and
    // the units need only one call.
    rebuildSelection();
}

// Redraws the list of ticked lines and the footer with their totals. It can run by itself when
// only tax or surcharge has changed, so it reads the cart again and passes over voided lines on
// its own.
void ItemsPanel::rebuildSelection()
{
    PaymentController& pc = pc_;
    clearPanelLayout(selection_);
    int rows = 0;
    for (const QVariantMap& line : pc.paymentCartList.get()) {
        const QString id = order_json::lineLocalId(line);
        if (order_json::isVoidedLine(line) || !pc.checkedItemIds.get().contains(id))
            continue;
        ++rows;
        auto* row = new QHBoxLayout;
        QString title = line.value(QStringLiteral("itemTitle")).toString();
        if (line.value(QStringLiteral("itemTitle")).isNull())
            title = QStringLiteral("Unknown");
        QLabel* name = panelLabel(QStringLiteral("%1 x %2").arg(pc.selectedUnitsOf(id)).arg(title), 15, QStringLiteral("#212121"));
        name->setWordWrap(true);
        row->addWidget(name, 1);
        // Price and discount of a row are both the share of the selected units, so they match the
        // number in front of the title and not the whole line.
        row->addWidget(panelLabel(panelMoney(pc_, pc.selectedShareOf(line, lenientNumber(line.value(QStringLiteral("itemTotalPrice"))))), 15,
                             QStringLiteral("#212121"), true));
        selection_->addLayout(row);
        const double discount = pc.selectedShareOf(line, lenientNumber(line.value(QStringLiteral("itemDiscount"))));
        if (discount > 0) {
            QLabel* d = panelLabel(QStringLiteral("Discount: -") + panelMoney(pc_, discount), 13, QStringLiteral("#EF6C00"));
            d->setAlignment(Qt::AlignRight);
            selection_->addWidget(d);
        }
    }
    if (rows == 0) {
        QLabel* none = panelLabel(QStringLiteral("Select items to pay"), 15, QStringLiteral("#757575"));
        none->setAlignment(Qt::AlignCenter);
        selection_->addWidget(none, 1);
    } else {
        // Pushes the rows to the top; without it the layout would spread them over the height of
        // the box.
        selection_->addStretch(1);
    }

    clearPanelLayout(footer_);
    const double itemTotal = pc.getItemTotalCartAmount();
    footer_->addWidget(buildRow(QStringLiteral("Item Total"), panelMoney(pc_, itemTotal), true));
    // Rounded before the comparison, so a remnant such as 0.003 does not bring up a surcharge row
    // that reads zero.
    const double surcharge = money::rounded(pc.selectedSurchargeAmount.get(), 2, money::Rounding::decimal);
    if (surcharge != 0.0)
        footer_->addWidget(buildRow(QStringLiteral("Surcharge"), panelMoney(pc_, surcharge), true));
    footer_->addWidget(buildRowWithInfo(panelMoney(pc_, pc.selectedTaxAmount.get()), true));
    const double discount = pc.getSelectedItemDiscount();
    if (discount > 0)
        footer_->addWidget(buildRow(QStringLiteral("Discount"), QStringLiteral("-") + panelMoney(pc_, discount), true));
    footer_->addWidget(dottedRule());
    footer_->addWidget(buildRow(QStringLiteral("Total Bill"), panelMoney(pc_, pc.selectedItemsTotal()), true));
}

// Ticks all open lines, or unticks them when all are ticked already. It decides from the
// controller's ids and not from the button's caption; voided and paid lines take no part.
void ItemsPanel::selectAllTap()
{
    PaymentController& pc = pc_;
    QStringList candidates;
    for (const QVariantMap& line : pc.paymentCartList.get())
        if (!order_json::isVoidedLine(line) && !pc.paidItemIds.get().contains(order_json::lineLocalId(line)))
            candidates << order_json::lineLocalId(line);
    // Without candidates this stays false and the list below stays empty, so the tap has no
    // effect.
    bool all = !candidates.isEmpty();
    for (const QString& id : candidates)
        all = all && pc.checkedItemIds.get().contains(id);
    QStringList toggle;
    // One comparison serves both directions. With A ticked and B and C not, `all` is false and
    // only B and C are toggled; with all three ticked it is true and all three are toggled off.
    // Toggling each line regardless would untick A in the first case.
    for (const QString& id : candidates)
        if (all == pc.checkedItemIds.get().contains(id))
            toggle << id;
    // The lambda has no captures on purpose: it is a coroutine that can outlive the lambda object,
    // and captures would go with that object. Parameters live in the coroutine's frame, so the ids
    // are passed by value; the controller is only referred to and must outlive the run. Each
    // toggle is awaited before the next begins.
    auto run = [](PaymentController& c, QStringList ids) -> QCoro::Task<> {
        for (const QString& id : ids)
            co_await c.toggleItemChecked(id, id);
    };
    // A QCoro task starts at once and runs on when its Task object is destroyed, so the tap
    // returns without waiting for the toggles.
    auto started = run(pc, toggle);
    (void)started;
}

// ---- remainder ---------------------------------------------------------------------------------

RemainderPanel::RemainderPanel(PaymentController& controller, QWidget* parent) : QWidget(parent), pc_(controller)
{
    setObjectName(QStringLiteral("remainderPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("remainderCard"));
    card->setStyleSheet(QStringLiteral("#remainderCard { background: white; border: 1px solid #E0E0E0; border-radius: 16px; }"));
    // The card takes four parts of the width against one on each side, up to this limit, so it
    // stays a centred card on a wide screen.
    card->setMaximumWidth(520);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(24, 20, 24, 20);
    v->setSpacing(8);
    QLabel* caption = panelLabel(QStringLiteral("Balance to pay"), 18, QStringLiteral("#424242"), true);
    caption->setAlignment(Qt::AlignCenter);
    v->addWidget(caption);
    balance_ = panelLabel(QString(), 40, QStringLiteral("#212121"), true);
    balance_->setObjectName(QStringLiteral("remainderBalance"));
    balance_->setAlignment(Qt::AlignCenter);
    v->addWidget(balance_);
    // Text and button share one widget, so refresh can show or hide them together.
    discountRow_ = new QWidget;
    auto* d = new QHBoxLayout(discountRow_);
    d->setContentsMargins(0, 0, 0, 0);
    d->addStretch(1);
    discountText_ = panelLabel(QString(), 16, QStringLiteral("#2E7D32"), true);
    discountText_->setObjectName(QStringLiteral("remainderDiscount"));
    d->addWidget(discountText_);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("remainderRemoveDiscount"));
    close->setFixedSize(40, 40);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; font-size: 20px; font-weight: bold; border: none; background: transparent; }"));
    connect(close, &QPushButton::clicked, this, [this] { removeDiscountTap(); });
    d->addWidget(close);
    d->addStretch(1);
    v->addWidget(discountRow_);
    tip_ = panelLabel(QString(), 15, QStringLiteral("#2E7D32"), true);
    tip_->setObjectName(QStringLiteral("remainderTip"));
    tip_->setAlignment(Qt::AlignCenter);
    tip_->setWordWrap(true);
    v->addWidget(tip_);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card, 4);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
    // Each of these values appears on the card, and each change redraws all of it. The call after
    // them draws the first state.
    pc_.remainingAmount.listen(this, [this](double) { refresh(); });
    pc_.couponDiscountAmount.listen(this, [this](double) { refresh(); });
    pc_.tipAmount.listen(this, [this](double) { refresh(); });
    pc_.couponCodeUuid.listen(this, [this](const QString&) { refresh(); });
    refresh();
}

void RemainderPanel::refresh()
{
    PaymentController& pc = pc_;
    const double balance = pc.remainingAmount.get();
    // A balance within half a cent of zero is shown as plain zero, so a rounding remnant such as
    // -0.003 cannot appear with a minus sign.
    balance_->setText(panelMoney(pc_, std::abs(balance) < 0.005 ? 0.0 : balance));
    // Judged by the two decimals that would be shown, as for the tip below, so a remnant does not
    // bring up the row.
    const bool discount = panelFixed2(pc.couponDiscountAmount.get()) != QLatin1String("0.00");
    discountRow_->setVisible(discount);
    // A coupon is told by its code (set by the coupon panel); a plain discount has none.
    discountText_->setText(pc.couponCodeUuid.get().isEmpty() ? QStringLiteral("Discount Applied!") : QStringLiteral("Coupon Applied!"));
    const bool tip = panelFixed2(pc.tipAmount.get()) != QLatin1String("0.00");
    tip_->setVisible(tip);
    tip_->setText(QStringLiteral("Including Voluntary Tip Amount: ") + panelMoney(pc_, pc.tipAmount.get()));
}

// Checks for payments, asks the user, and then only emits removeDiscountConfirmed; the discount
// itself is not changed here. The check comes first, so the question is not put when the answer
// could not be carried out.
void RemainderPanel::removeDiscountTap()
{
    QPointer<RemainderPanel> self(this);
    // Free of captures for the same reason as in selectAllTap. The panel comes in as a QPointer,
    // which turns null if the screen goes away during the lookup; the check after the wait then
    // ends the run before a dialog is opened over a deleted panel.
    auto run = [](QPointer<RemainderPanel> panel, PaymentController& pc, QString orderId) -> QCoro::Task<> {
        const auto paid = co_await pc.isSomeAmountPaid(orderId);
        if (!panel)
            co_return;
        if (paid && paid->isPaid) {
            pc.notice.show(QStringLiteral("Cannot remove discount after payment has been made"));
            co_return;
        }
        // The coupon code tells the two cases apart, as it does in refresh, so the question
        // matches the text on the card.
        const QString question = pc.couponCodeUuid.get().isEmpty() ? QStringLiteral("Are you sure you want to remove Discount?")
                                                                    : QStringLiteral("Are you sure you want to remove Coupon?");
        Utils::showCommonDialog2(panel, question, [panel](DialogRoute& dialog) {
            // The dialog is closed before the signal goes out, so whatever answers the signal no
            // longer finds the question open. The panel is checked again because it may have gone
            // while the question was waiting.
            dialog.closeWith(true);
            if (panel)
                Q_EMIT panel->removeDiscountConfirmed();
        });
    };
    // The order id is copied at the tap, so the lookup stays with that order even if the
    // controller moves to another one meanwhile.
    auto started = run(self, pc_, pc_.orderId.get());
    (void)started;
}

}  // namespace tabrune::payment
