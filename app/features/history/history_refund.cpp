/*
 * Decides whether a refund may be offered, sorts an order's settlements into payments and refunds,
 * shows them in a dialog and builds the request for the chosen payment. JSON settlements become
 * models in `parseSettlements`, and `showSettlements` passes models on to `RefundChoices::of`. The
 * dialog draws itself from `choices_` and `processing_`: a change to either is followed by
 * `rebuild`, which replaces the rows. It does not carry out the refund but emits `refundRequested`
 * with an index into the payments and a reason, from which `refundRequestFor` can build the
 * request. After that it stays locked until `showSettlements` is called again.
 */
#include "features/history/history_refund.h"

#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_value.h"
#include "domain/entities/record/converters.h"
#include "features/item_entry/dialog_parts.h"
#include "features/refund/refund_service.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tabrune::history {

namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kRefundHourMs = 3'600'000;

QString settlementText(const Json& entry, const char* key)
{
    // The JSON library throws when `value` is asked of something that is not an object, so other
    // kinds of entry give an empty text. A missing key is read as JSON null.
    return entry.is_object() ? records::jsonText(entry.value(key, Json())) : QString();
}

// The label is created without a parent; the layout it is added to gives it one, and with that an
// owner.
QLabel* refundText(const QString& value, const QString& style)
{
    auto* l = new QLabel(value);
    l->setStyleSheet(style);
    return l;
}

QFrame* refundRule(bool vertical)
{
    auto* line = new QFrame;
    line->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

// Empties the box by taking its first item until none is left, stretches included. Taking an item
// hands over the layout item but does not delete its widget, so the two are disposed of
// separately.
void clearRefundBox(QVBoxLayout* box)
{
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop because a rebuild can run inside the click signal
            // of the very row being removed. Hiding it first keeps the old row from showing until
            // then.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Cents of `minor` history units (the history's units divided by `divisor`, times 100).
qint64 refundCents(double minor, int divisor)
{
    // The sign is dropped, so a refund stored as a negative amount is counted like a positive one.
    // With a divisor of 100, 1250 gives 12.50 and so 1250 cents; with 1000, 12500 gives the same.
    // A divisor of 0 or less counts as 1.
    return money::scaled(std::abs(minor) / static_cast<double>(divisor > 0 ? divisor : 1), 100, money::Rounding::decimal);
}

}  // namespace

// Exact names, case included; an empty or unknown type cannot be refunded.
bool isRefundableType(const QString& type)
{
    return type == QLatin1String("Cash") || type == QLatin1String("Card") || type == QLatin1String("Other");
}

// The store, the employee and the kind of order are checked before the age and the settlements.
// The current time is passed in, so the same arguments give the same answer.
bool canShowRefundButton(const RefundOffer& offer, qint64 nowMs)
{
    if (!offer.storeAllowsRefunds || !offer.employeeMayRefund || !offer.onlineOrder)
        return false;
    // An order is offered until it is 24 hours old; a creation time that is unknown (missing, not
    // a number, 0 or less) sets no age limit.
    const std::optional<double> created = records::convert::realOrNone(offer.createdAt);
    if (created && *created > 0) {
        // Whole hours, with the rest cut off: an order 23 hours and 59 minutes old counts as 23
        // and is still offered, one of exactly 24 hours is not. A creation time ahead of `nowMs`
        // gives no positive age and passes.
        const qint64 ageHours = (nowMs - static_cast<qint64>(*created)) / kRefundHourMs;
        if (ageHours > 23)
            return false;
    }
    if (!offer.settlements.is_array() || offer.settlements.empty())
        return false;
    // One payment of a refundable type is enough. Whether it has been refunded already is not
    // looked at here; `RefundChoices` works that out for the dialog.
    for (const Json& entry : offer.settlements) {
        const QString section = settlementText(entry, "settlementSection");
        if (section.compare(QLatin1String("refund"), Qt::CaseInsensitive) != 0 && isRefundableType(settlementText(entry, "settlementType")))
            return true;
    }
    return false;
}

// Anything but an array gives an empty list. Entries that are no objects or cannot be read are
// skipped, so a position in the result may differ from the position in the JSON.
std::vector<BillSettlementModel> parseSettlements(const Json& list)
{
    std::vector<BillSettlementModel> out;
    if (!list.is_array())
        return out;
    for (const Json& entry : list) {
        if (!entry.is_object())
            continue;
        if (auto read = BillSettlementModel::tryFromJson(entry))
            out.push_back(std::move(*read));
    }
    return out;
}

// Takes two passes because a refund may stand before or after its payment in the list: the
// refunded ids must be complete before a payment can be judged.
RefundChoices RefundChoices::of(const std::vector<BillSettlementModel>& settlements)
{
    RefundChoices c;
    for (const BillSettlementModel& s : settlements) {
        if (isRefund(s)) {
            c.refunds.push_back(s);
            // A refund that does not name its payment is still listed among the refunds but marks
            // no payment as refunded.
            if (s.refundOfSeqId)
                c.refundedSeqIds.insert(*s.refundOfSeqId);
        } else {
            c.payments.push_back(s);
        }
    }
    // Example: payments 1 (Cash) and 2 (Card) with a refund of 1 leave payment 2 open, so
    // `allRefunded` becomes false and `selected` becomes index 1.
    for (int i = 0; i < static_cast<int>(c.payments.size()); ++i) {
        const BillSettlementModel& p = c.payments[static_cast<size_t>(i)];
        // The same condition as in `isRefundable`; the two must change together, or the button and
        // the rows would disagree. A payment without a sequence id cannot be matched to a refund
        // and therefore stays open.
        if (isRefundableType(p.settlementType.value_or(QString())) && !(p.seqId && c.refundedSeqIds.contains(*p.seqId)))
            c.allRefunded = false;
        // Preselects the first open payment. The index counts within `payments`, not within the
        // list passed in, and a negative one means that nothing is selected.
        if (c.selected < 0 && c.isRefundable(i))
            c.selected = i;
    }
    return c;
}

// An index outside the payments, such as the negative one for no selection, gives false. The
// answer relies on `refundedSeqIds`, which `of` fills before it calls this.
bool RefundChoices::isRefundable(int index) const
{
    if (index < 0 || index >= static_cast<int>(payments.size()))
        return false;
    const BillSettlementModel& p = payments[static_cast<size_t>(index)];
    return isRefundableType(p.settlementType.value_or(QString())) && !(p.seqId && refundedSeqIds.contains(*p.seqId));
}

// `index` must come from the same `choices`, as it is a position in their payments. The result
// carries amounts in cents whatever the history's own divisor is.
refund::RefundRequest refundRequestFor(const QString& orderId, const RefundChoices& choices, int index, const QString& reason,
                                       int divisor)
{
    refund::RefundRequest r;
    r.orderId = orderId;
    r.reason = reason.trimmed();
    r.minorUnitFactor = 100;
    // With an index out of range the request holds just the order id, the reason and the factor;
    // the payment's fields keep their initial values.
    if (index < 0 || index >= static_cast<int>(choices.payments.size()))
        return r;
    const BillSettlementModel& p = choices.payments[static_cast<size_t>(index)];
    // A payment without a sequence id is sent with 0.
    r.settlementSeqId = p.seqId.value_or(0);
    r.settlementType = p.settlementType.value_or(QString());
    // A missing type and an empty one both become "Cash".
    if (r.settlementType.isEmpty())
        r.settlementType = QStringLiteral("Cash");
    r.originalTxnRef = p.paymentTransactionId.value_or(QString());
    r.amountMinor = refundCents(p.amount.value_or(0.0), divisor);
    // The whole payment is requested, so the requested and the paid amount are equal.
    r.paidMinor = r.amountMinor;
    // Adds up the earlier refunds that name this payment; with a divisor of 100, refunds of -300
    // and 200 give 500. A payment or refund without an id matches nothing, since two missing ids
    // must not count as equal.
    for (const BillSettlementModel& done : choices.refunds)
        if (p.seqId && done.refundOfSeqId && *done.refundOfSeqId == *p.seqId)
            r.alreadyRefundedMinor += refundCents(done.amount.value_or(0.0), divisor);
    return r;
}

// Builds the fixed frame once and leaves the two lists and the button's state to `rebuild`.
// `total` is printed as it is, so it has to be in major units, while the settlements' amounts are
// divided by `divisor_`. A divisor of 0 or less is stored as 1, which keeps later divisions
// defined.
RefundDialog::RefundDialog(QString orderId, double total, QString currencySymbol, int divisor, bool phone, QWidget* parent)
    : DialogPanel(parent), orderId_(std::move(orderId)), total_(total), symbol_(std::move(currencySymbol)),
      divisor_(divisor > 0 ? divisor : 1), phone_(phone)
{
    setObjectName(QStringLiteral("history-refund-dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(10);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("refund-title-bar"));
    // The selector names the bar, so its background and corners do not spread to the labels and
    // the button inside it.
    bar->setStyleSheet(QStringLiteral("#refund-title-bar { background: #263238; border-top-left-radius: 12px; border-top-right-radius: 12px; }"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 10, 8, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(refundText(QStringLiteral("Refund Transactions"), QStringLiteral("font-size: 18px; font-weight: 700; color: white;")));
    auto* sub = refundText(orderId_ + QStringLiteral(" • Total: ") + symbol_ + money::fixed(total_, 2, money::Rounding::decimal),
                     QStringLiteral("font-size: 14px; color: #CFD8DC;"));
    sub->setObjectName(QStringLiteral("refund-subtitle"));
    sub->setWordWrap(true);
    titles->addWidget(sub);
    barRow->addLayout(titles, 1);
    auto* closeIcon = new QPushButton(QStringLiteral("✕"));
    closeIcon->setObjectName(QStringLiteral("refund-close-icon"));
    closeIcon->setFixedSize(44, 44);
    closeIcon->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: white; border: none; font-size: 20px; }"));
    // Only announces the wish to close; the connection made in `openOver` does the closing. The
    // button in the footer works the same way.
    connect(closeIcon, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    barRow->addWidget(closeIcon);
    column->addWidget(bar);

    // Payments (three fifths) beside the refunds (two fifths); one above the other on a phone.
    auto* panes = phone_ ? static_cast<QBoxLayout*>(new QVBoxLayout) : static_cast<QBoxLayout*>(new QHBoxLayout);
    panes->setContentsMargins(16, 0, 16, 0);
    panes->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(refundText(QStringLiteral("Payment Transactions"), QStringLiteral("font-size: 16px; font-weight: 700; color: #212121;")));
    auto* head = new QHBoxLayout;
    head->setContentsMargins(4, 0, 4, 0);
    const QString headStyle = QStringLiteral("font-size: 13px; font-weight: 700; color: #616161;");
    head->addSpacing(28);
    // The stretch factors 1, 3, 2 and 2 match those of the cells in `rebuild`; changing one side
    // alone moves the headings away from their columns. The spacing before them stands over the
    // column of radio buttons.
    head->addWidget(refundText(QStringLiteral("#"), headStyle), 1);
    head->addWidget(refundText(QStringLiteral("Type"), headStyle), 3);
    head->addWidget(refundText(QStringLiteral("Amount"), headStyle), 2);
    head->addWidget(refundText(QStringLiteral("Status"), headStyle), 2);
    left->addLayout(head);
    auto* paymentsArea = new QScrollArea;
    paymentsArea->setObjectName(QStringLiteral("refund-payments"));
    paymentsArea->setWidgetResizable(true);
    paymentsArea->setFrameShape(QFrame::NoFrame);
    auto* paymentsBody = new QWidget;
    paymentsBody->setObjectName(QStringLiteral("refund-payments-body"));
    paymentsBody->setStyleSheet(QStringLiteral("#refund-payments-body { background: white; }"));
    // Kept as a member because `rebuild` empties and refills it, while the scroll area and the
    // body around it stay.
    paymentsBox_ = new QVBoxLayout(paymentsBody);
    paymentsBox_->setContentsMargins(0, 0, 0, 0);
    paymentsBox_->setSpacing(0);
    paymentsArea->setWidget(paymentsBody);
    paymentsArea->setMinimumHeight(phone_ ? 160 : 150);
    left->addWidget(paymentsArea, 1);
    left->addWidget(refundText(QStringLiteral("Refund Reason *"), QStringLiteral("font-size: 14px; font-weight: 600; color: #212121;")));
    // Lies outside the rebuilt boxes, so a reason already typed survives the choice of another
    // payment.
    reason_ = new QPlainTextEdit;
    reason_->setObjectName(QStringLiteral("refund-reason"));
    reason_->setPlaceholderText(QStringLiteral("e.g. Customer request, Wrong order..."));
    reason_->setFixedHeight(64);
    reason_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #BDBDBD; border-radius: 8px; font-size: 15px; padding: 4px; }"));
    left->addWidget(reason_);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(refundText(QStringLiteral("Refund History"), QStringLiteral("font-size: 16px; font-weight: 700; color: #212121;")));
    auto* refundsArea = new QScrollArea;
    refundsArea->setObjectName(QStringLiteral("refund-history"));
    refundsArea->setWidgetResizable(true);
    refundsArea->setFrameShape(QFrame::NoFrame);
    auto* refundsBody = new QWidget;
    refundsBody->setObjectName(QStringLiteral("refund-history-body"));
    refundsBody->setStyleSheet(QStringLiteral("#refund-history-body { background: white; }"));
    refundsBox_ = new QVBoxLayout(refundsBody);
    refundsBox_->setContentsMargins(0, 0, 0, 0);
    refundsBox_->setSpacing(0);
    refundsArea->setWidget(refundsBody);
    // The minimum height is lower on a phone, where the history sits below the payments instead of
    // beside them.
    refundsArea->setMinimumHeight(phone_ ? 60 : 150);
    right->addWidget(refundsArea, 1);

    panes->addLayout(left, 3);
    // The dividing line is needed only when the panes stand side by side.
    if (!phone_)
        panes->addWidget(refundRule(true));
    panes->addLayout(right, 2);
    column->addLayout(panes, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 0, 16, 0);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("refund-close"));
    close->setMinimumHeight(48);
    close->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #9E9E9E; border-radius: 8px;"
                                        " font-size: 15px; font-weight: 600; padding: 0 14px; }"));
    connect(close, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    process_ = new QPushButton(QStringLiteral("Process Refund"));
    process_->setObjectName(QStringLiteral("refund-process"));
    process_->setMinimumHeight(48);
    process_->setStyleSheet(QStringLiteral("QPushButton { background: #D32F2F; color: white; border: none; border-radius: 8px;"
                                           " font-size: 15px; font-weight: 700; padding: 0 14px; }"
                                           "QPushButton:disabled { background: #E0E0E0; color: #757575; }"));
    connect(process_, &QPushButton::clicked, this, [this] { processTapped(); });
    footer->addWidget(close, 1);
    footer->addWidget(process_, 2);
    if (!phone_)
        footer->addStretch(1);  // the two buttons take three fifths of the width
    column->addLayout(footer);
    // Must come last: it uses both boxes and the process button, which have to exist by then. It
    // draws the dialog from the initial `choices_` until settlements are passed in.
    rebuild();
}

// Starts the dialog afresh with a new list: the first open payment is selected again, the lock
// from a running refund is lifted and the typed reason is dropped. It therefore also serves to
// show the outcome after a refund.
void RefundDialog::showSettlements(const std::vector<BillSettlementModel>& settlements)
{
    choices_ = RefundChoices::of(settlements);
    processing_ = false;
    reason_->clear();
    rebuild();
}

// Checks the reason before the selection, so one message appears at a time. When a check fails the
// dialog stays as it is and can be corrected.
void RefundDialog::processTapped()
{
    // The button is disabled in both of these states; the test also stops a second request if the
    // method is reached in another way.
    if (processing_ || choices_.allRefunded)
        return;
    // Trimmed before the test, so a reason made of spaces is refused.
    const QString reason = reason_->toPlainText().trimmed();
    if (reason.isEmpty()) {
        Utils::showToast(QStringLiteral("Please enter refund reason"));
        return;
    }
    if (choices_.selected < 0 || choices_.selected >= static_cast<int>(choices_.payments.size())) {
        Utils::showToast(QStringLiteral("Please select a transaction"));
        return;
    }
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The lock is set before the signal because a directly connected receiver may call
    // `showSettlements` while the signal is still being handled. Set afterwards, it would undo
    // that reset and leave the dialog locked.
    processing_ = true;
    rebuild();
    // The index has a meaning only together with choices made from the same settlements.
    Q_EMIT refundRequested(choices_.selected, reason);
}

// Draws both lists and the button from `choices_` and `processing_` alone. The old rows are thrown
// away, so no pointer to a row may be kept across a call.
void RefundDialog::rebuild()
{
    clearRefundBox(paymentsBox_);
    clearRefundBox(refundsBox_);
    const double D = static_cast<double>(divisor_);
    // Turns history units into the shown text: 1250 with a divisor of 100 gives the symbol
    // followed by 12.50. A missing amount is shown as zero.
    const auto amount = [this, D](const std::optional<double>& minor) {
        return symbol_ + money::fixed(minor.value_or(0.0) / D, 2, money::Rounding::decimal);
    };
    if (choices_.payments.empty()) {
        auto* none = refundText(QStringLiteral("All transactions refunded"), QStringLiteral("font-size: 14px; color: #757575; padding: 12px;"));
        none->setAlignment(Qt::AlignCenter);
        paymentsBox_->addWidget(none);
    }
    for (int k = 0; k < static_cast<int>(choices_.payments.size()); ++k) {
        const BillSettlementModel& p = choices_.payments[static_cast<size_t>(k)];
        // The two flags are not opposites: a payment of another type can be neither refundable nor
        // refunded, and its row is then faded but still marked "Paid".
        const bool refundable = choices_.isRefundable(k);
        const bool refunded = p.seqId && choices_.refundedSeqIds.contains(*p.seqId);
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("refund-payment"));
        row->setProperty("index", k);
        row->setFlat(true);
        row->setMinimumHeight(48);
        row->setEnabled(refundable);
        const bool chosen = k == choices_.selected && refundable;
        row->setStyleSheet(QStringLiteral("QPushButton#refund-payment { text-align: left; border: none; border-bottom: 1px solid #EEEEEE;"
                                          " background: %1; }")
                               .arg(chosen ? QStringLiteral("#FFEBEE") : QStringLiteral("transparent")));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(4, 2, 4, 2);
        auto* choice = new QRadioButton;
        choice->setObjectName(QStringLiteral("refund-choice"));
        // The radio buttons sit in different rows and so have different parents, which means Qt
        // does not make them exclusive. That only one is checked comes from drawing all of them
        // from `selected`.
        choice->setChecked(k == choices_.selected);
        choice->setEnabled(refundable);
        cells->addWidget(choice);
        const QString type = p.settlementType.value_or(QString());
        // A payment of type "Other" shows its own name, or "Other" when that is blank; a payment
        // without a type shows "-".
        QString name = type == QLatin1String("Other") ? p.otherSettlementType.value_or(QString()) : type;
        if (type == QLatin1String("Other") && name.trimmed().isEmpty())
            name = QStringLiteral("Other");
        if (name.isEmpty())
            name = QStringLiteral("-");
        const QString faded = refundable ? QStringLiteral("color: #212121;") : QStringLiteral("color: rgba(33,33,33,115);");
        // Without a sequence id the row shows its place in the list, counted from 1.
        cells->addWidget(refundText(p.seqId ? QString::number(*p.seqId) : QString::number(k + 1), QStringLiteral("font-size: 14px; ") + faded), 1);
        auto* typeLabel = refundText(QString(), faded);
        QFont typeFont = typeLabel->font();
        // The size is set on the font and not in the style sheet, because the same font object is
        // used below to measure where the name is cut.
        typeFont.setPixelSize(14);
        typeLabel->setFont(typeFont);
        typeLabel->setMinimumWidth(40);
        // A long name is cut to 100 or 170 pixels so that it cannot push the other columns aside;
        // the tooltip holds it in full.
        typeLabel->setText(QFontMetrics(typeFont).elidedText(name, Qt::ElideRight, phone_ ? 100 : 170));
        typeLabel->setToolTip(name);
        cells->addWidget(typeLabel, 3);
        cells->addWidget(refundText(amount(p.amount), QStringLiteral("font-size: 14px; font-weight: 600; ") + faded), 2);
        auto* chip = refundText(refunded ? QStringLiteral("Refunded") : QStringLiteral("Paid"),
                          refunded ? QStringLiteral("background: #FFE0B2; color: #E65100; border-radius: 10px; padding: 2px 8px; font-size: 12px;"
                                                    " font-weight: 700;")
                                   : QStringLiteral("background: #C8E6C9; color: #1B5E20; border-radius: 10px; padding: 2px 8px; font-size: 12px;"
                                                    " font-weight: 700;"));
        chip->setObjectName(QStringLiteral("refund-status"));
        auto* chipCell = new QHBoxLayout;
        chipCell->addWidget(chip, 0, Qt::AlignVCenter);
        chipCell->addStretch();
        cells->addLayout(chipCell, 2);
        // Rows that cannot be refunded get no handler, so `selected` can only move to an open
        // payment.
        if (refundable) {
            // `k` is captured by value, as the loop variable is gone when the click arrives. The
            // rebuild inside replaces the row that sent the signal, which works because
            // `clearRefundBox` delays the deletion.
            const auto choose = [this, k] {
                choices_.selected = k;
                rebuild();
            };
            connect(row, &QPushButton::clicked, this, choose);
            // The radio button takes its own clicks and does not pass them on to the row, so both
            // are connected.
            connect(choice, &QRadioButton::clicked, this, choose);
        }
        paymentsBox_->addWidget(row);
    }
    // Keeps the rows at the top when there are few. It is an item of the box and is removed with
    // the rows on the next rebuild, so stretches do not pile up.
    paymentsBox_->addStretch();

    if (choices_.refunds.empty()) {
        auto* none = refundText(QStringLiteral("No refunds yet"), QStringLiteral("font-size: 14px; color: #9E9E9E; padding: 12px;"));
        none->setObjectName(QStringLiteral("refund-none"));
        none->setAlignment(Qt::AlignCenter);
        refundsBox_->addWidget(none);
    }
    // Refunds appear in the order of the settlements passed in and cannot be selected.
    for (const BillSettlementModel& r : choices_.refunds) {
        auto* row = new QFrame;
        row->setObjectName(QStringLiteral("refund-row"));
        row->setStyleSheet(QStringLiteral("#refund-row { background: #FFF3E0; border-bottom: 1px solid #FFE0B2; }"));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(8, 8, 8, 8);
        cells->addWidget(refundText(QStringLiteral("↩"), QStringLiteral("font-size: 16px; color: #E65100;")));
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        const QString type = r.settlementType.value_or(QString());
        // A refund without a type reads "-(Refund)", and one without a sequence id gets "#-"
        // below.
        auto* refundType = refundText((type.isEmpty() ? QStringLiteral("-") : type) + QStringLiteral("(Refund)"),
                                      QStringLiteral("font-size: 14px; font-weight: 600; color: #212121;"));
        refundType->setObjectName(QStringLiteral("refund-history-type"));
        names->addWidget(refundType);
        names->addWidget(refundText(QStringLiteral("#") + (r.seqId ? QString::number(*r.seqId) : QStringLiteral("-")),
                              QStringLiteral("font-size: 12px; color: #757575;")));
        cells->addLayout(names, 1);
        cells->addWidget(refundText(amount(r.amount), QStringLiteral("font-size: 14px; font-weight: 700; color: #E65100;")));
        refundsBox_->addWidget(row);
    }
    refundsBox_->addStretch();

    // "All Refunded" takes precedence over the text for a running refund.
    process_->setText(choices_.allRefunded ? QStringLiteral("All Refunded")
                                           : processing_ ? QStringLiteral("Processing…") : QStringLiteral("↩ Process Refund"));
    // Enabled even without a reason; `processTapped` then asks for it with a message.
    process_->setEnabled(!choices_.allRefunded && !processing_);
}

// Shows the dialog in a route and returns that route to the caller.
DialogRoute* RefundDialog::openOver(QWidget* context)
{
    DialogRoute::Options options = item_entry::dialogOptions(context, 0.65, 0.8, 0.9, false);
    DialogRoute* route = DialogRoute::open(context, this, options);
    // The guarded pointer turns null when the route is destroyed, so a late close request does
    // nothing. The route is also the context of the connection, which therefore ends with it.
    QPointer<DialogRoute> held(route);
    connect(this, &RefundDialog::closeRequested, route, [held] {
        if (held)
            held->dismiss();
    });
    return route;
}

}  // namespace tabrune::history
