#pragma once
// The ESC/POS bytes of one kitchen order ticket for one printer, and the carrier of one ticket
// from the ticket builder to the print queue.

#include "domain/entities/print/print_job.h"
#include "features/kitchen_ticket/kot_style.h"
#include "shared/print/receipt_widget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>


namespace tabrune::kitchen {

// One kitchen ticket for one printer.
struct PreparedTicket {
    std::shared_ptr<const ReceiptWidget> receipt;
    QStringList localItemIds;
    std::vector<records::print::KotItemKey> itemKeys;
    QString printerId;
    std::optional<QString> name;
    std::optional<QString> ipAddress;
    int port = 9100;
    std::optional<records::print::FailureReason> failureReason;
    bool excludedByAdmin = false;
};

// A ticket shows either a table or a token, never both: a non-blank token wins.
struct TicketIdentity {
    QString tableLabel;
    QString token;
    static TicketIdentity resolve(const QString& tableNumber, const QString& token);
};

class KotEncodeException : public std::runtime_error {
public:
    explicit KotEncodeException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// What the encoder needs besides the receipt.
struct KotEncodeInput {
    const ReceiptWidget* receipt = nullptr;
    Json kotStyle;          // the restaurant's per-element styles (null: defaults)
    Json showPaymentStamp;  // the restaurant's stamp switch (null: on)
    QString tillName;
    QString jobId;          // printed centred in small type at the foot; none when empty
    QDateTime printedAt;    // the "Printed" row
};

// The ticket's bytes, ending with the paper cut. Throws KotEncodeException after reporting.
QByteArray encodeKot(const KotEncodeInput& input);

// The values of a receipt the printer cannot show exactly, for the failure message.
QString kotUnprintableFields(const ReceiptWidget& receipt, const QString& tillName);

// The job-id footer: ESC d 1 and the id centred in font B; nothing for an empty id.
QByteArray jobIdFooter(const QString& jobId);

// "14 Dec 2026, 07:45PM" in local time.
QString kotDateText(const QDateTime& at);

}  // namespace tabrune::kitchen
