/*
 * Draws a bill's payment summary as a card, with the totals on top, a row for each tender in the
 * middle and the paid and due amounts with a status chip below. setSummary builds the whole card
 * anew from the summary it is given and keeps a copy, from which setFill can redraw it. The live
 * panel listens to the controller's summary and account mode, and either change runs refresh,
 * which hides the panel or passes the current summary to setSummary. A tap on a print link travels
 * through onPrint to printTender, which awaits the receipt builder and shows a notice when nothing
 * was printed or another receipt is under way.
 */
#include "features/payment/payment_summary_panel.h"
#include "shared/ui/scroll_area.h"

#include "features/settlement/payment_receipt_builder.h"

#include <QPointer>

#include "domain/entities/money/decimal_rounding.h"
#include "features/payment/payment_controller.h"
#include "features/settlement/notice.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/text_builders.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QResizeEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tabrune::payment {

using settlement::PaymentPaidState;
using settlement::PaymentSummary;
using settlement::PaymentTenderLine;

namespace {

const char* kGreen = "#2E7D32";
const char* kAmber = "#EF6C00";
const char* kGrey = "#757575";
const char* kBlue = "#1565C0";
const char* kPurple = "#6A1B9A";
const char* kRed = "#C62828";

QString summaryFixed2(double v) { return money::fixed(v, 2, money::Rounding::decimal); }

QLabel* text(const QString& t, int size, const QString& color = QStringLiteral("#212121"), bool bold = false)
{
    auto* l = new QLabel(t);
    // The size fills %1 first. The arg call with two strings then fills the lowest markers left,
    // %2 with the colour and %3 with the weight, so the order of the calls matters.
    l->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; %3 background: transparent;")
                         .arg(size)
                         .arg(color, bold ? QStringLiteral("font-weight: bold;") : QString()));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// A text of one line that is cut with an ellipsis when its row is too narrow for it, so that a
// long label never pushes the amounts and the print link out of the card.
QLabel* oneLine(const QString& t, int size, const QString& color = QStringLiteral("#212121"), bool bold = false)
{
    auto* l = new ElidedLine(t);
    l->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; %3 background: transparent;")
                         .arg(size)
                         .arg(color, bold ? QStringLiteral("font-weight: bold;") : QString()));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QWidget* amountRow(const QString& label, const QString& value, int size, const QString& color, bool bold,
                   const QString& name = {})
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    // The label has all the stretch and is the part that gets cut, while the value keeps the width
    // of its text. A long label therefore never hides an amount.
    layout->addWidget(oneLine(label, size, QStringLiteral("#424242"), bold), 1);
    QLabel* v = text(value, size, color, bold);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!name.isEmpty())
        v->setObjectName(name);
    layout->addWidget(v);
    return row;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return line;
}

// Types without a colour of their own fall through to amber: "Complementary" has its own gift icon
// below but an amber badge.
QString tenderColor(const QString& type)
{
    if (type == QLatin1String("Cash"))
        return QLatin1String(kGreen);
    if (type == QLatin1String("Card"))
        return QLatin1String(kBlue);
    if (type == QLatin1String("Account"))
        return QLatin1String(kPurple);
    return QLatin1String(kAmber);
}

// The tender's icon: banknotes, a card, a wallet, a gift card or a receipt.
const char* tenderIcon(const QString& type)
{
    if (type == QLatin1String("Cash"))
        return "drawer_cash";
    if (type == QLatin1String("Card"))
        return "card";
    if (type == QLatin1String("Account"))
        return "wallet";
    if (type == QLatin1String("Complementary"))
        return "gift";
    return "receipt";
}

// A tender row: its print link is the icon and "Print Receipt" from 320 logical pixels wide,
// the icon alone on a narrower row.
class TenderRow : public QWidget {
public:
    // Stays null on a row whose tender is not paid, since setSummary makes no print link there;
    // resizeEvent checks for that.
    QPushButton* print = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The text is chosen again on each resize, so the button's first label lasts only until
        // the row gets its width: 320 shows the words, 319 the icon alone.
        QWidget::resizeEvent(event);
        if (print)
            print->setText(width() >= 320 ? QStringLiteral("Print Receipt") : QString());
    }
};

}  // namespace

PaymentSummaryPanel::PaymentSummaryPanel(bool compact, QWidget* parent) : QWidget(parent), compact_(compact)
{
    setObjectName(QStringLiteral("paymentSummaryPanel"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(10, 10, 10, 10);
}

void PaymentSummaryPanel::setCardMargin(int margin) { layout_->setContentsMargins(margin, margin, margin, margin); }

void PaymentSummaryPanel::setFill(bool fill)
{
    // An unchanged value does not rebuild the card. Before the first setSummary there is nothing
    // to redraw, so only the flag is stored and the first card is built with it.
    if (fill_ == fill)
        return;
    fill_ = fill;
    if (shown_)
        setSummary(shown_->first, shown_->second);
}

void PaymentSummaryPanel::setSummary(const PaymentSummary& summary, const QString& symbol)
{
    // When setFill calls in, both arguments refer into shown_ itself. make_pair copies them before
    // the assignment, and the value is then assigned in place, so the references stay valid and
    // read the same data for the rest of the method.
    shown_ = std::make_pair(summary, symbol);
    // The old card is deleted once control is back in the event loop. A rebuild set off by a click
    // inside that card thus does not destroy the button whose signal is still being handled.
    if (content_)
        content_->deleteLater();
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("summaryCard"));
    content_->setStyleSheet(QStringLiteral("#summaryCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto* card = new QVBoxLayout(content_);
    card->setContentsMargins(14, 10, 14, 10);
    const int base = compact_ ? 14 : 16;
    const int big = compact_ ? 16 : 19;
    // Holds the symbol by reference, so it may be used only during this call and must not be
    // captured by a slot. It puts the symbol in front of the number, which is why the rows below
    // add their sign before the result.
    auto money = [&symbol](double v) { return symbol + summaryFixed2(v); };

    card->addWidget(amountRow(QStringLiteral("Order Total"), money(summary.orderTotal), base, QStringLiteral("#212121"), true));
    if (summary.discount != 0.0)
        card->addWidget(amountRow(QStringLiteral("Discount"), QStringLiteral("-") + money(summary.discount), base, QLatin1String(kAmber), false));
    if (summary.tip > 0)
        card->addWidget(amountRow(QStringLiteral("Voluntary Tip"), QStringLiteral("+") + money(summary.tip), base, QStringLiteral("#212121"), false));
    // The sign is written separately and the amount made positive. With "$" a round-off of -0.02
    // reads "-$0.02"; without std::abs it would read "-$-0.02". A round-off of zero has no row.
    if (summary.roundOff != 0.0)
        card->addWidget(amountRow(QStringLiteral("Round Off"),
                                  (summary.roundOff >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + money(std::abs(summary.roundOff)),
                                  base, QLatin1String(kGrey), false, QStringLiteral("summaryRoundOff")));
    card->addWidget(divider());

    auto* tenders = new QWidget;
    auto* tenderLayout = new QVBoxLayout(tenders);
    tenderLayout->setContentsMargins(0, 0, 0, 0);
    if (summary.lines.isEmpty()) {
        QLabel* none = text(QStringLiteral("No payments yet"), base, QLatin1String(kGrey));
        none->setAlignment(Qt::AlignCenter);
        tenderLayout->addWidget(none);
    }
    for (const PaymentTenderLine& line : summary.lines) {
        auto* row = new TenderRow;
        row->setObjectName(QStringLiteral("tenderRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        const QColor tint(tenderColor(line.settlementType));
        // The icon takes two thirds of the badge in whole pixels: 20 of 30 when compact, 24 of 36
        // otherwise.
        const int side = compact_ ? 30 : 36;
        auto* badge = new QLabel;
        badge->setObjectName(QStringLiteral("tenderBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(side, side);
        badge->setPixmap(assets::tinted(assets::icon(tenderIcon(line.settlementType)), {side * 2 / 3, side * 2 / 3}, tint));
        // The badge's background is the icon's colour at an alpha of 31 out of 255, about 12
        // percent. For cash, #2E7D32 becomes rgba(46,125,50,31).
        badge->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,31); border-radius: 6px;").arg(tint.red()).arg(tint.green()).arg(tint.blue()));
        h->addWidget(badge);
        auto* middle = new QVBoxLayout;
        middle->addWidget(oneLine(line.label, base, QStringLiteral("#212121"), true));
        // Section and time are each left out when missing, and with neither the small line is not
        // added, so the label stands alone. With both, the separator falls between them.
        QStringList info;
        if (!line.settlementSection.isEmpty())
            info << line.settlementSection;
        if (line.createdAt)
            info << line.createdAt->toString(QStringLiteral("dd MMM, hh:mm AP"));
        if (!info.isEmpty())
            middle->addWidget(oneLine(info.join(QStringLiteral(" · ")), base - 3, QLatin1String(kGrey)));
        h->addLayout(middle, 1);
        auto* right = new QVBoxLayout;
        // A tender that is not paid stays in the list, in red and struck through, and gets no
        // print link.
        QLabel* amount = text(money(line.amount), base, line.paid ? QLatin1String(kGreen) : QLatin1String(kRed), true);
        // Setting a style sheet replaces the old one, so the line-through is appended to what
        // text() set; otherwise size, colour and weight would be lost.
        if (!line.paid)
            amount->setStyleSheet(amount->styleSheet() + QStringLiteral(" text-decoration: line-through;"));
        amount->setAlignment(Qt::AlignRight);
        right->addWidget(amount);
        if (line.cashOut > 0) {
            QLabel* change = text(QStringLiteral("Change: ") + money(line.cashOut), base - 3, QLatin1String(kGrey));
            change->setAlignment(Qt::AlignRight);
            right->addWidget(change);
        }
        h->addLayout(right);
        if (line.paid) {
            auto* print = new QPushButton(QStringLiteral("Print Receipt"));
            print->setObjectName(QStringLiteral("printReceipt"));
            // On a narrow row the button loses its words, and the tooltip still says what the icon
            // does.
            print->setToolTip(QStringLiteral("Print Receipt"));
            print->setMinimumHeight(40);
            print->setCursor(Qt::PointingHandCursor);
            print->setIcon(QIcon(assets::tinted(assets::icon("drawer_printer"), {20, 20}, AppColor::mainColor())));
            print->setIconSize({20, 20});
            print->setStyleSheet(QStringLiteral("QPushButton { border: none; font-weight: bold; color: %1; background: transparent; }")
                                     .arg(AppColor::mainColor().name()));
            // Gives the row its button so that resizeEvent can shorten it.
            row->print = print;
            // The slot runs long after this loop, when the summary the line belongs to may have
            // been replaced, so it keeps a copy of its own.
            const PaymentTenderLine copy = line;
            connect(print, &QPushButton::clicked, this, [this, copy] {
                // onPrint is looked up at the moment of the click. It may be set after the card
                // was built, and while it is empty a tap does nothing.
                if (onPrint)
                    onPrint(copy);
            });
            h->addWidget(print);
        }
        tenderLayout->addWidget(row);
    }
    if (fill_) {
        // The tenders take the room the card is given and scroll in it.
        tenderLayout->addStretch(1);
        // The stretch added above keeps a few tenders at the top of the scroll area, and the
        // scroll area's own stretch of 1 gives it the card's spare height. The totals and the chip
        // stay outside it and remain in view.
        auto* scroll = verticalScrollArea();
        scroll->setWidget(tenders);
        scroll->setStyleSheet(QStringLiteral("background: transparent;"));
        card->addWidget(scroll, 1);
    } else {
        card->addWidget(tenders);
    }
    card->addWidget(divider());

    // Amber means something is still due. A balance of zero or below, as after an overpayment, is
    // green.
    const QString balanceColor = summary.balanceDueCents() > 0 ? QLatin1String(kAmber) : QLatin1String(kGreen);
    card->addWidget(amountRow(QStringLiteral("Total Paid"), money(summary.totalPaid), big, QLatin1String(kGreen), true,
                              QStringLiteral("summaryTotalPaid")));
    card->addWidget(amountRow(QStringLiteral("Balance Due"), money(summary.balanceDue), big, balanceColor, true,
                              QStringLiteral("summaryBalanceDue")));
    // Grey stands for every state other than paid and partially paid.
    QString chipColor = QLatin1String(kGrey);
    if (summary.state() == PaymentPaidState::paid)
        chipColor = QLatin1String(kGreen);
    else if (summary.state() == PaymentPaidState::partiallyPaid)
        chipColor = QLatin1String(kAmber);
    QLabel* chip = text(summary.statusLabel(), base, chipColor, true);
    chip->setObjectName(QStringLiteral("summaryStatus"));
    chip->setAlignment(Qt::AlignCenter);
    chip->setMinimumHeight(compact_ ? 30 : 36);
    // This replaces the style text() gave the label, so size and weight are stated again. The
    // state's colour moves from the text to the background, with the text in white.
    chip->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; border-radius: 6px; font-size: %2px;")
                            .arg(chipColor)
                            .arg(base));
    card->addWidget(chip);
    // With no alignment the card fills the whole cell, which the scrolling list needs. Otherwise
    // it keeps its natural height at the top of the panel.
    layout_->addWidget(content_, 0, fill_ ? Qt::Alignment() : Qt::AlignTop);
}

LivePaymentSummaryPanel::LivePaymentSummaryPanel(PaymentController& controller, bool compact, QWidget* parent)
    : PaymentSummaryPanel(compact, parent), pc_(controller)
{
    PaymentController& pc = pc_;
    pc.paymentSummary.listen(this, [this](const PaymentSummary&) { refresh(); });
    pc.accountMode.listen(this, [this](bool) { refresh(); });
    // The order id is read when the link is tapped, not when the card is drawn, and the tender is
    // identified by its seqId alone.
    onPrint = [this](const PaymentTenderLine& line) {
        auto printing = printTender(pc_.orderId.get(), line.seqId);  // not awaited: it tells staff itself
        Q_UNUSED(printing);
    };
    // Shows what the controller already holds, so the panel is right before the first change
    // arrives.
    refresh();
}

// The order id is passed by value because the coroutine outlives the tap. Without a receipt
// builder it gives the same notice as when the builder finds nothing to print.
QCoro::Task<> LivePaymentSummaryPanel::printTender(QString orderId, qint64 seqId)
{
    QPointer<LivePaymentSummaryPanel> self(this);
    settlement::PaymentReceiptBuilder* receipts = pc_.receipts();
    if (!receipts) {
        pc_.notice.show(QStringLiteral("Nothing to print on this order yet"));
        co_return;
    }
    auto printing = receipts->printReceipt(orderId, seqId, pc_.paymentSummary.get());
    const settlement::ReceiptPrint printed = co_await std::move(printing);
    // pc_ is reached through this panel, so after the await no notice may be shown unless the
    // panel still exists. Results other than nothing and busy pass without a notice from here.
    if (!self)
        co_return;
    if (printed == settlement::ReceiptPrint::nothing)
        pc_.notice.show(QStringLiteral("Nothing to print on this order yet"));
    else if (printed == settlement::ReceiptPrint::busy)
        pc_.notice.show(QStringLiteral("Another receipt is being printed, try again in a moment"));
}

void LivePaymentSummaryPanel::refresh()
{
    PaymentController& pc = pc_;
    // The summary and the order id are separate values in the controller. belongsTo keeps the
    // payments of one order from being shown while another is current, and account mode has no
    // order summary to show.
    const bool show = !pc.accountMode.get() && pc.paymentSummary.get().belongsTo(pc.orderId.get());
    setVisible(show);
    // A hidden panel keeps its last card unchanged; it is rebuilt by the refresh that shows the
    // panel again.
    if (show)
        setSummary(pc.paymentSummary.get(), pc.currencySymbol());
}

}  // namespace tabrune::payment
