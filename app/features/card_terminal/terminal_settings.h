#pragma once
// The till's card terminals as the back office configured them (the stored device map), and
// how a chosen terminal's settings enter the card-flow state. The device map holds terminal
// keys and passwords, so it is kept in the secure store (see the settings keys).

#include "domain/entities/payment/card_details_model.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tabrune::card_terminal {

struct CardFlowState;

// Gateway names as the device map spells them.
inline const QString kWindcaveGateway = QStringLiteral("WindCave");
inline const QString kAdyenGateway = QStringLiteral("Adyen");
inline const QString kSektorGateway = QStringLiteral("Sektor");

class TerminalSettings {
public:
    using Devices = std::vector<records::payment::DeviceItem>;

    // The session's device map read through the bounded reader; empty when blank or unreadable
    // (an unreadable map is reported).
    static std::vector<std::pair<QString, Devices>> deviceMap();
    // The terminal of `gateway` whose id (Windcave; else its serial number) or serial number
    // (Adyen, Sektor) is `terminalId`; none when there is no such terminal. Never the first of
    // its kind instead.
    static std::optional<records::payment::DeviceItem> find(const QString& gateway, const QString& terminalId);

    // Fills the terminal settings of the card-flow state from `device` (the first device of the
    // chosen gateway) and clears the status of the last transaction. A terminal that names no
    // currency charges in `storeCurrencyCode`, the store's.
    static void fill(CardFlowState& state, const records::payment::DeviceItem& device, const QString& storeCurrencyCode);
};

}  // namespace tabrune::card_terminal
