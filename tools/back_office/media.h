#pragma once
// The pictures the local back office serves under "/media/": the lock picture cards (a coloured
// shape on white, with its name) and the brand's pictures (a tile in the brand's colour with its
// initials). Drawn on request as PNG; text is drawn only when a GUI application object exists.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

namespace tabrune::back_office {

// A lock card {"name", "colour": "#rrggbb", "shape": "circle" | "square" | "triangle" | "diamond"
// | "star" | "hexagon" | "heart" | "ring"} as a 256 x 256 PNG.
QByteArray lockCardPicture(const nlohmann::ordered_json& card);
// A `width` x `height` PNG tile in `colour` with `caption` centred.
QByteArray brandPicture(const QString& caption, const QString& colour, int width, int height);

}  // namespace tabrune::back_office
