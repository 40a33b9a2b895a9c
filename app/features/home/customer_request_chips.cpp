/*
 * Reduces a table's requests to one per type and paints them as a centred row of pills. The
 * constructor fixes the shown requests. labelsFit and paint then share labelFont and styleOf, so
 * the text measured is the text drawn. paint first decides for the whole strip whether labels
 * appear, then measures every chip, and only then draws, because centring and shrinking need the
 * total width. requestIconOf stands apart and takes no part in the painting.
 */
#include "features/home/customer_request_chips.h"

#include "shared/ui/assets.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tabrune::home {

namespace {

constexpr double kGap = 4;
constexpr double kIcon = 15;

}  // namespace

// A known icon name wins over the key: "bx-brush" with the key "CallCaptain" still gives the
// cleaning icon. An unknown icon name is no error, it just leaves the decision to the key.
QString requestIconOf(const QString& iconName, const QString& key)
{
    if (iconName == QLatin1String("bx-brush"))
        return QStringLiteral("request_clean");
    if (iconName == QLatin1String("bx-user-voice"))
        return QStringLiteral("request_voice");
    if (key == QLatin1String("CleanTable"))
        return QStringLiteral("request_clean");
    if (key == QLatin1String("CallCaptain"))
        return QStringLiteral("request_voice");
    return QStringLiteral("request_bell");
}

CustomerRequestChips::CustomerRequestChips(const QList<CustomerRequest>& requests, QList<CustomerRequestType> types)
    : types_(std::move(types))
{
    QStringList seen;
    // CleanTable, CallCaptain, CleanTable gives two chips; the later CleanTable is dropped
    // together with its own label.
    for (const CustomerRequest& request : requests)
        if (!seen.contains(request.requestType)) {
            seen << request.requestType;
            shown_ << request;
        }
}

CustomerRequestChips::ChipStyle CustomerRequestChips::styleOf(const CustomerRequest& request,
                                                              const QList<CustomerRequestType>& types)
{
    QString label;
    // The loop does not stop at a match, so with a duplicate key the last non-empty label wins.
    for (const CustomerRequestType& type : types)
        if (type.key == request.requestType && !type.label.isEmpty())
            label = type.label;
    if (request.requestType == QLatin1String("CleanTable"))
        return {QStringLiteral("request_clean"), label.isEmpty() ? QStringLiteral("Clean Table") : label,
                QColor::fromRgba(0xFFA7F0D2), QColor::fromRgba(0xFF0F3D2E)};
    if (request.requestType == QLatin1String("CallCaptain"))
        return {QStringLiteral("request_voice"), label.isEmpty() ? QStringLiteral("Call Captain") : label,
                QColor::fromRgba(0xFFFFF0B3), QColor::fromRgba(0xFFB45309)};
    // For other types the label falls back from the configured one to the request's own, then to
    // the raw type key.
    if (label.isEmpty())
        label = request.requestTypeLabel.isEmpty() ? request.requestType : request.requestTypeLabel;
    return {QStringLiteral("request_bell"), label, QColor::fromRgba(0xFFE5E7EB), QColor::fromRgba(0xFF374151)};
}

QFont CustomerRequestChips::labelFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}

bool CustomerRequestChips::labelsFit(double width) const
{
    if (shown_.isEmpty())
        return true;
    const QFontMetricsF metrics(labelFont());
    // The 35 added per label must equal what paint puts around it: 2 × 8 side, 15 icon and 4
    // before the text. Labels 60 and 70 wide need 4 + 95 + 105 = 204.
    double needed = kGap * (shown_.size() - 1);
    for (const CustomerRequest& request : shown_)
        needed += metrics.horizontalAdvance(styleOf(request, types_).label) + 27 + 8;
    return needed <= width;
}

void CustomerRequestChips::paint(QPainter& painter, const QRectF& strip) const
{
    if (shown_.isEmpty())
        return;
    const bool labels = labelsFit(strip.width());
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    // Without its label a chip is 5 + 15 + 5 = 25 wide.
    const double side = labels ? 8 : 5;
    QList<ChipStyle> styles;
    QList<double> widths;
    double total = kGap * (shown_.size() - 1);
    for (const CustomerRequest& request : shown_) {
        styles << styleOf(request, types_);
        const double w = side * 2 + kIcon + (labels ? 4 + metrics.horizontalAdvance(styles.back().label) : 0);
        widths << w;
        total += w;
    }
    // Shrunk to the strip when still too wide, never enlarged.
    const double scale = total > strip.width() && total > 0 ? strip.width() / total : 1.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scaling, so its offsets are in strip units and use the shrunk
    // size. Ten icon chips are 36 + 250 = 286 wide; in a strip of 143 the scale is 0.5, and the
    // row starts 71.5 left of the centre and 6 above it.
    painter.translate(strip.center().x() - total * scale / 2, strip.center().y() - kHeight * scale / 2);
    painter.scale(scale, scale);
    painter.setFont(font);
    double x = 0;
    for (qsizetype i = 0; i < styles.size(); ++i) {
        const ChipStyle& style = styles[i];
        QPainterPath chip;
        chip.addRoundedRect(QRectF(x, 0, widths[i], kHeight), kHeight / 2, kHeight / 2);
        painter.fillPath(chip, style.background);
        const QPixmap icon = assets::tinted(assets::icon(style.icon.toUtf8().constData()), QSize(int(kIcon), int(kIcon)),
                                            style.foreground);
        painter.drawPixmap(QPointF(x + side, (kHeight - kIcon) / 2), icon);
        if (labels) {
            painter.setPen(style.foreground);
            painter.drawText(QRectF(x + side + kIcon + 4, 0, metrics.horizontalAdvance(style.label) + 1, kHeight),
                             Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, style.label);
        }
        x += widths[i] + kGap;
    }
    painter.restore();
}

}  // namespace tabrune::home
