#pragma once
// Where a confirmed card tender of the payment screen meets the Sektor flow: the tender
// dispatch's "Card" slot. It finds the till's card terminal (exactly one device of the first
// gateway of the till's device map) and, for a "Sektor" terminal, opens the "Sektor Payment"
// dialog and starts the flow without waiting for it (the dispatch is free again at once, so the
// flow's recording is not refused as a second tender).

#include "domain/entities/payment/card_details_model.h"
#include "features/payment/sektor_card_flow.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tabrune::payment {

class PaymentController;

struct CardTerminalChoice {
    QString gateway;  // "Sektor", "WindCave", "Adyen", ...
    QString ip;       // the Sektor terminal's "Ip" ("" when missing)
    QString port;     // its "Port" ("" when missing)
    QString serialNumber;
};

// The terminal a card payment uses, from the device map's JSON text (the session's); none when
// the map is missing or unreadable, or its first gateway does not hold exactly one device.
std::optional<CardTerminalChoice> chooseCardTerminal(const QString& deviceMapJson);
// The terminal of `gateway` (the gateway in use) among its listed `devices`; none unless exactly
// one is listed. The device's own gateway name decides the flow, else `gateway`.
std::optional<CardTerminalChoice> chooseCardTerminal(const QString& gateway, const std::vector<records::payment::DeviceItem>& devices);

// Opens the dialog over `context` and starts the flow; the flow, or none when it could not start.
std::shared_ptr<SektorCardFlow> startSektorPayment(QWidget* context, PaymentController& payments, SektorPaymentRequest request);

// "Payment successful!" with one "OK" that leads the till on; nothing in account mode.
void showCardPaymentSuccess(QWidget* context, PaymentController& payments);

// The ports of the real screen: recording through the payment controller, the signature dialog,
// toasts and the success dialog over `context`.
SektorFlowPorts screenPorts(QWidget* context, PaymentController& payments);

// Sets the dispatch's "Card" slot for the payment screen `screen`, unless another card flow has
// set it already; the payments are `payments`, the screen's controller.
void installSektorCardSlot(QWidget* screen, PaymentController& payments);

}  // namespace tabrune::payment
