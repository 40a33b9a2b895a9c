#pragma once
// The restaurant's logo on the bills: kept as "bot_logo.png" in the documents folder, already
// scaled to at most 384 x 160 dots and turned gray when it is stored, read once per process
// and printed as a raster image at the top of every bill.

#include "features/kitchen_ticket/print_text.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QImage>
#include <QString>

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

    // Stores a prepared logo as the file and the cache (what a download ends with).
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
