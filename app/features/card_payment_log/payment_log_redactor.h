#pragma once
// Makes a terminal or gateway payload fit for the payment log: credentials masked, images and
// signatures replaced by their size, card numbers masked but for their last four digits, and
// the whole cut to 8000 characters. Every payload passes through here before it is stored, so
// none of these ever lands in the table or leaves the till.

#include <QString>

namespace tabrune::paymentlog {

class PaymentLogRedactor {
public:
    static constexpr int kMaxLength = 8000;

    // An empty text comes back unchanged.
    static QString redact(const QString& text);
};

}  // namespace tabrune::paymentlog
