/*
 * Builds the dialogs that explain one payment of an order or a cancelled order's status.
 * `transactionInfoOf` turns a settlement into plain label and value pairs without touching any
 * widget, and `transactionInfoDialog` lays those pairs out as rows. For card payments the stored
 * terminal answer is decoded on the way, and every level of it may be missing, so the card part
 * can come out short or empty without stopping the dialog. Both dialogs share the text, box and
 * width helpers.
 */
#include "features/history/transaction_info.h"

#include "core/errors/app_errors.h"
#include "domain/entities/payment/card_response_data_model.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::history {
namespace {

using namespace records::payment;
using records::OptionalDateTime;
using records::Text;

// Absent and empty count alike here, so neither gets a line in the dialog.
bool infoPresent(const Text& text) { return text && !text->isEmpty(); }

// Only an absent text becomes "N/A"; one that is present but empty is shown empty.
QString infoOrNa(const Text& text) { return text.value_or(QStringLiteral("N/A")); }

QString infoTimeText(const OptionalDateTime& at) { return at ? at->toString() : QStringLiteral("N/A"); }

// A decimal in its shortest form, always with a decimal: 12.5, 12.0.
QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // The test for "e" leaves exponent forms such as 1e+20 alone, and the one for "n" does the
    // same for "nan" and "inf"; ".0" after any of these would be nonsense.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// The payment part of the terminal's answer, or none when a level on the way is missing.
const PaymentResponse* paymentOf(const CardResponseDataModel& response)
{
    // Each level is tested before the next is read. The result points into `response` and must not
    // be used after it is gone; it can also be null when the last level is empty.
    if (!response.saleToPoiResponse || !response.saleToPoiResponse->transactionStatusResponse)
        return nullptr;
    const TransactionStatusResponse& status = *response.saleToPoiResponse->transactionStatusResponse;
    if (!status.repeatedMessageResponse || !status.repeatedMessageResponse->repeatedResponseMessageBody)
        return nullptr;
    return status.repeatedMessageResponse->repeatedResponseMessageBody->paymentResponse.get();
}

CardResponseDataModel decodedResponse(const Text& stored)
{
    const QString text = stored.value_or(QString());
    // A payment stored without a terminal answer is an ordinary case, so it gives an empty model
    // and no error report.
    if (text.trimmed().isEmpty())
        return {};
    // Only a record that cannot be read is caught; any other exception passes on to the caller.
    try {
        return cardResponseDataModelFromJson(text.toUtf8());
    } catch (const records::RecordReadError& error) {
        // Malformed text or a value of the wrong kind: the dialog goes on without card details.
        AppErrors::report(error.message(), QString(), QStringLiteral("orderhistory.parseCardResponseData"),
                          ErrorSeverity::recoverable);
    }
    return {};
}

std::vector<std::pair<QString, QString>> cardLinesOf(const CardResponseDataModel& response)
{
    std::vector<std::pair<QString, QString>> lines;
    // The lines are copies of the texts, so they stay valid after the decoded answer is destroyed,
    // which the caller relies on when it passes a temporary.
    const PaymentResponse* payment = paymentOf(response);
    if (!payment)
        return lines;
    if (payment->poiData && payment->poiData->poiTransactionId) {
        const TransactionId& id = *payment->poiData->poiTransactionId;
        lines.emplace_back(QStringLiteral("POI Txn ID"), infoOrNa(id.transactionId));
        lines.emplace_back(QStringLiteral("POI Timestamp"), infoTimeText(id.timeStamp));
    }
    if (payment->saleData && payment->saleData->saleTransactionId) {
        const TransactionId& id = *payment->saleData->saleTransactionId;
        lines.emplace_back(QStringLiteral("Sale Txn ID"), infoOrNa(id.transactionId));
        lines.emplace_back(QStringLiteral("Sale Timestamp"), infoTimeText(id.timeStamp));
    }
    // The ids collected so far are kept when the answer holds no result.
    if (!payment->paymentResult)
        return lines;
    const PaymentResult& result = *payment->paymentResult;
    // An absent amount is shown as zero; 12.5 in NZD reads "12.5 NZD".
    if (result.amountsResp)
        lines.emplace_back(QStringLiteral("Amount"), shortestDecimal(result.amountsResp->authorizedAmount.value_or(0)) +
                                                         QLatin1Char(' ') + result.amountsResp->currency.value_or(QString()));
    if (result.paymentInstrumentData && result.paymentInstrumentData->cardData) {
        const CardData& card = *result.paymentInstrumentData->cardData;
        // Unlike the transaction ids above, the card and acquirer fields get no "N/A": an absent
        // one simply has no line.
        if (card.maskedPan)
            lines.emplace_back(QStringLiteral("Card Number"), *card.maskedPan);
        if (card.paymentBrand)
            lines.emplace_back(QStringLiteral("Brand"), *card.paymentBrand);
        if (card.cardCountryCode)
            lines.emplace_back(QStringLiteral("Country"), *card.cardCountryCode);
    }
    if (result.paymentAcquirerData) {
        if (result.paymentAcquirerData->merchantId)
            lines.emplace_back(QStringLiteral("Merchant ID"), *result.paymentAcquirerData->merchantId);
        if (result.paymentAcquirerData->approvalCode)
            lines.emplace_back(QStringLiteral("Approval Code"), *result.paymentAcquirerData->approvalCode);
    }
    return lines;
}

// Wrapping is on by default so that long values do not widen the dialog; labels that must stay on
// one line switch it off afterwards. `name` becomes the object name, null leaves it unset.
QLabel* infoText(const QString& value, const QString& style, const char* name = nullptr)
{
    auto* l = new QLabel(value);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QFrame* infoGreyBox()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("transaction-info-box"));
    // The selector names this one box because QLabel is itself a QFrame: a bare QFrame rule would
    // also give the labels inside a background and round corners. The name must match the object
    // name set above.
    box->setStyleSheet(QStringLiteral("QFrame#transaction-info-box { background: #EEEEEE; border-radius: 8px; }"));
    return box;
}

// At most `share` % of the screen wide; on a narrow screen wide enough to read.
void sizeInfoDialog(AppDialogOptions& options, QWidget* context, int share)
{
    const int width = Dimen::screenOf(context).width();
    // With a share of 40, a screen 1920 wide gives a minimum of 340 and a maximum of 768. One 360
    // wide gives min(324, 340) = 324, and the maximum of 144 is raised to 324, so it cannot fall
    // below the minimum.
    options.minWidth = std::min(width * 90 / 100, 340);
    options.maxWidth = std::max(width * share / 100, *options.minWidth);
}

}  // namespace

TransactionInfo transactionInfoOf(const BillSettlementModel& settlement)
{
    TransactionInfo info;
    const QString type = settlement.settlementType.value_or(QString());
    // The comparison is exact and case-sensitive. This flag decides the id's label, whether the
    // terminal answer is decoded, and whether the dialog has a card part.
    info.card = type == QLatin1String("Card");
    // A payment of type "Other" named Voucher reads "Other (Voucher)", and "Other (N/A)" when it
    // has no name. A settlement without any type reads "N/A" and is not treated as a card.
    if (type == QLatin1String("Other"))
        info.tender = QStringLiteral("Other (") + infoOrNa(settlement.otherSettlementType) + QLatin1Char(')');
    else
        info.tender = infoOrNa(settlement.settlementType);
    if (infoPresent(settlement.settlementSection))
        info.section = *settlement.settlementSection;
    if (infoPresent(settlement.paymentTransactionId))
        info.lines.emplace_back(info.card ? QStringLiteral("Card Txn ID") : QStringLiteral("Payment Txn ID"),
                                *settlement.paymentTransactionId);
    if (infoPresent(settlement.accountId))
        info.lines.emplace_back(QStringLiteral("Account ID"), *settlement.accountId);
    if (infoPresent(settlement.accountTransactionId))
        info.lines.emplace_back(QStringLiteral("Account Txn ID"), *settlement.accountTransactionId);
    // For other tenders the stored answer is not even parsed, so bad text there cannot raise an
    // error report.
    if (info.card)
        info.cardLines = cardLinesOf(decodedResponse(settlement.cardResponseData));
    return info;
}

DialogRoute* transactionInfoDialog(QWidget* context, const BillSettlementModel& settlement)
{
    const TransactionInfo info = transactionInfoOf(settlement);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("transaction-info"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QFrame* box = infoGreyBox();
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 10, 14, 10);
    boxColumn->addWidget(infoText(info.tender, QStringLiteral("font-size: 17px; font-weight: 700; color: #212121;"), "transaction-info-tender"));
    if (!info.section.isEmpty())
        boxColumn->addWidget(infoText(QStringLiteral("Section: ") + info.section, QStringLiteral("font-size: 14px; color: #616161;"),
                                  "transaction-info-section"));
    column->addWidget(box);
    // One line: the label on the left, the value against the right edge.
    const auto infoRow = [column](const QString& label, const QString& value) {
        // The row gets its parent when it is added to `column`, whose layout already belongs to
        // `body`; the labels get theirs through the row's own layout.
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("transaction-info-row"));
        // The label and value are also kept as properties, so a row can be identified without
        // searching its child labels.
        line->setProperty("infoLabel", label);
        line->setProperty("infoValue", value);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* name = infoText(label, QStringLiteral("font-size: 15px; color: #616161;"));
        // The label keeps to one line and its natural width; the value takes the rest through its
        // stretch of 1 and wraps there.
        name->setWordWrap(false);
        row->addWidget(name);
        row->addSpacing(12);
        QLabel* shown = infoText(value, QStringLiteral("font-size: 15px; font-weight: 600; color: #212121;"));
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(shown, 1);
        column->addWidget(line);
    };
    for (const auto& [label, value] : info.lines)
        infoRow(label, value);
    // This follows the card flag, not the number of card lines, so a card payment whose answer
    // could not be decoded still shows the heading, with no rows under it.
    if (info.card) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(divider);
        column->addWidget(infoText(QStringLiteral("Card Details"), QStringLiteral("font-size: 16px; font-weight: 700; color: #212121;"),
                               "transaction-info-card"));
        for (const auto& [label, value] : info.cardLines)
            infoRow(label, value);
    }
    AppDialogOptions options;
    sizeInfoDialog(options, context, 40);
    options.actions = {AppDialogAction::closeWith(QStringLiteral("OK"), true)};
    return AppDialog::open(body, context, QStringLiteral("Transaction Info"), options);
}

DialogRoute* transactionCancelInfoDialog(QWidget* context, const QString& status)
{
    // The box itself is the dialog's content here, with no outer widget, as it is the only thing
    // shown.
    QFrame* box = infoGreyBox();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(0);
    QLabel* label = infoText(QStringLiteral("Order Status:  "), QStringLiteral("font-size: 16px; color: #212121;"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    row->addWidget(label);
    QLabel* shown = infoText(status, QStringLiteral("font-size: 16px; font-weight: 700; color: #212121;"), "transaction-info-status");
    // Plain text makes Qt show the status letter by letter; its automatic detection could
    // otherwise take a status containing tags for rich text.
    shown->setTextFormat(Qt::PlainText);
    row->addWidget(shown, 1);
    AppDialogOptions options;
    // The smaller share suits the single row: a screen 1920 wide allows 672 instead of 768.
    sizeInfoDialog(options, context, 35);
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Ok"), true)};
    return AppDialog::open(box, context, QStringLiteral("Transaction Info"), options);
}

}  // namespace tabrune::history
