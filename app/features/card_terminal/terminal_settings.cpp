/*
 * Reads the device map from the session's stored JSON setting, looks up one terminal in it, and
 * copies a terminal's settings into the card-flow state. find goes through deviceMap, which parses
 * the setting anew at each call, so a changed setting takes effect at the next lookup. fill does
 * not read the map: its caller hands it the device.
 */
#include "features/card_terminal/terminal_settings.h"

#include "core/errors/app_errors.h"
#include "core/json/bounded_json.h"
#include "core/session/session.h"
#include "features/card_terminal/card_flow_state.h"

namespace tabrune::card_terminal {

using records::payment::DeviceItem;

std::vector<std::pair<QString, TerminalSettings::Devices>> TerminalSettings::deviceMap()
{
    const QString stored = Session::instance().posPaymentDeviceIds.trimmed();
    if (stored.isEmpty())
        return {};
    const JsonReadResult read = readBoundedJson(stored.toUtf8());
    // The order matters: the value may be looked at only after a successful read. Valid JSON such
    // as [1,2] passes the first test and fails the second.
    if (!read.ok() || !read->is_object()) {
        AppErrors::report(read.ok() ? QStringLiteral("The payment device setting is not an object")
                                    : read.error().message,
                          {}, QStringLiteral("TerminalSettings.deviceMap"), ErrorSeverity::recoverable);
        return {};
    }
    // Well-formed JSON can still have the wrong shape for a device map; the exception ends here,
    // and callers see an empty map.
    try {
        return records::payment::deviceMapFromJson(*read);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("TerminalSettings.deviceMap"), ErrorSeverity::recoverable);
        return {};
    }
}

std::optional<DeviceItem> TerminalSettings::find(const QString& gateway, const QString& terminalId)
{
    // A device without an id compares as an empty string below, so an empty terminalId would match
    // it and return an arbitrary terminal.
    if (terminalId.isEmpty())
        return std::nullopt;
    const auto map = deviceMap();
    for (const auto& [name, devices] : map) {
        if (name != gateway)
            continue;
        for (const DeviceItem& d : devices) {
            // Windcave devices are compared by id first; the serial number gets its turn only
            // after no id of that gateway matched, so an id match wins over a serial match.
            const QString id = gateway == kWindcaveGateway ? d.id.value_or(QString()) : d.serialNumber;
            if (id == terminalId)
                return d;
        }
    }
    // A Windcave payment's log row names its terminal by the id its posts carried or by the
    // serial number its reservation and the payment screen's own steps carried, whichever
    // step came last: both name the same terminal.
    if (gateway == kWindcaveGateway)
        for (const auto& [name, devices] : map)
            if (name == gateway)
                for (const DeviceItem& d : devices)
                    if (d.serialNumber == terminalId)
                        return d;
    return std::nullopt;
}

void TerminalSettings::fill(CardFlowState& state, const DeviceItem& device, const QString& storeCurrencyCode)
{
    const auto& o = device.otherPaymentOptionMap;
    auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    state.terminalSerial.set(device.serialNumber);
    // One option map feeds both gateways' fields: Url and user go to the Windcave and the Adyen
    // settings alike.
    if (o) {
        state.windcaveUser.set(text(o->user));
        state.windcaveKey.set(o->windcaveRequestKey());
        state.windcaveUrl.set(text(o->Url));
        state.windcaveStation.set(text(o->station));
        state.windcaveCookie.set(o->cookieHeaderValue());
        state.adyenUrl.set(text(o->Url));
        state.adyenUser.set(text(o->user));
        state.adyenPassword.set(text(o->Password));
        state.adyenCurrency.set(text(o->CurrencyCode));
    }
    // A terminal configured without a currency charges in the store's currency.
    if (!o || state.adyenCurrency.get().isEmpty())
        state.adyenCurrency.set(storeCurrencyCode);
    // Secrets never reach a report in the clear.
    SecretRedactor::instance().remember(QStringLiteral("terminal.key"), state.windcaveKey.get());
    SecretRedactor::instance().remember(QStringLiteral("terminal.password"), state.adyenPassword.get());
    state.clearForTransaction();
}

}  // namespace tabrune::card_terminal
