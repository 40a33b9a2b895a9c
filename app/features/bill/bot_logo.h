#pragma once
// The restaurant's logo on the bills: kept as "bot_logo.png" in the documents folder, already
// scaled to at most 384 x 160 dots and turned gray when it is stored, read once per process
// and printed as a raster image at the top of every bill. The address it came from is kept
// under "bot_logo_url", so an unchanged address is not downloaded again.

#include "shared/print/print_text.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune::bill {

class BotLogo {
public:
    // The logo address in a restaurant detail: printerSetup.restaurantLogo trimmed; "" when none.
    static QString urlFrom(const nlohmann::ordered_json& detail);
    // The image as it is stored: transparent parts white, scaled to a width that is a multiple
    // of 8 (8..384) and a height of 1..160 with an averaging filter, gray.
    static QImage printReady(const QImage& decoded);
    // The raster bytes of the stored logo, centred, followed by one empty line; nothing when
    // there is no logo. Never fails: a fault is reported and the bill prints without it.
    static QByteArray rasterFor(const kitchen::EscPosGenerator& gen);

    // Downloads the logo at `url` (a fresh restaurant detail calls this, not awaiting it),
    // prepares it and stores it, then the address; an empty address removes the file and the
    // address, so bills print without a logo. Nothing is fetched when the stored address is
    // `url` and the file is there, or when the direct link is down. A call while one runs joins
    // it (its own address is not fetched). Never fails: a fault is reported and the stored
    // logo stays as it was.
    // `directLink` answers whether the direct internet link is up (the till passes the network
    // gate's answer).
    using DirectLink = std::function<QCoro::Task<bool>()>;
    static QCoro::Task<> refresh(QString url, DirectLink directLink);

    // Stores a prepared logo as the file and the cache.
    static bool store(const QImage& prepared);
    // The stored logo (read from the file once per process), or none.
    static std::optional<QImage> saved();
    static QString file();

    // The folder of the file; the documents folder unless a test chose another.
    static void setFolder(const QString& folder);
    // Forgets the cache, so the next read goes to the file again (tests).
    static void resetForTests();
};

}  // namespace tabrune::bill
