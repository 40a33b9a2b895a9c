#pragma once
// The carrier of one kitchen ticket from the ticket builder to the print queue, and what the
// kitchen ticket's encoder reads besides the receipt. The encoder itself is the kitchen ticket's
// (features/kitchen_ticket/kot_encoder.h); the builder hands it to the queue with its batch.

#include "domain/entities/print/print_job.h"
#include "shared/print/receipt_widget.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tabrune::kitchen {

using Json = nlohmann::ordered_json;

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

// What the encoder needs besides the receipt.
struct KotEncodeInput {
    const ReceiptWidget* receipt = nullptr;
    Json kotStyle;          // the restaurant's per-element styles (null: defaults)
    Json showPaymentStamp;  // the restaurant's stamp switch (null: on)
    QString tillName;
    QString jobId;          // printed centred in small type at the foot; none when empty
    QDateTime printedAt;    // the "Printed" row
};

// The ESC/POS bytes of one ticket, ending with the paper cut; throws (std::exception) when it
// cannot be encoded.
using KotEncoder = QByteArray (*)(const KotEncodeInput& input);

}  // namespace tabrune::kitchen
