#pragma once
// The ESC/POS bytes of one kitchen order ticket for one printer. The carrier of one ticket from
// the ticket builder to the print queue, and what the encoder reads, are the queue's
// (features/print_queue/kot_ticket.h): the builder hands this encoder to the queue with its batch.

#include "features/kitchen_ticket/kot_style.h"
#include "features/print_queue/kot_ticket.h"
#include "shared/print/receipt_widget.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>


namespace tabrune::kitchen {

class KotEncodeException : public std::runtime_error {
public:
    explicit KotEncodeException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The encoder itself is KOTBuilder::printKOTFunction (kot_builder.h).

// The job-id footer: ESC d 1 and the id centred in font B; nothing for an empty id.
QByteArray jobIdFooter(const QString& jobId);

// "14 Dec 2026, 07:45PM" in local time.
QString kotDateText(const QDateTime& at);

}  // namespace tabrune::kitchen
