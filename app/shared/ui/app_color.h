#pragma once
// The till's colours. The main colour is the edition's: start-up replaces the built-in red
// with the client configuration's colour before the first screen shows.

#include <QColor>
#include <QString>

namespace tabrune {

class ClientConfig;

class AppColor {
public:
    // Buttons, title bands, toasts, snack bars, progress indicators, cursors.
    static QColor mainColor() { return main_; }
    // The sub-page bar and a few add/remove icons; always equal to the main colour.
    static QColor pink() { return main_; }
    // Sets the main colour (and with it pink).
    static void setMainColor(const QColor& color) { main_ = color; }
    // Takes the edition's main colour from its configuration.
    static void applyEdition(const ClientConfig& config);

    static constexpr QRgb startupMainColor = 0xFFC1251C;
    static constexpr QRgb errorRed = 0xFFC62828;      // the error toast
    static constexpr QRgb fieldBorder = 0xFF363636;   // input boxes
    static constexpr QRgb fieldHint = 0xFF4F4F4F;
    static constexpr QRgb fieldText = 0xFF3F3D3D;
    static constexpr QRgb iconTint = 0xFF7B7979;
    static constexpr QRgb darkText = 0xFF212121;
    static constexpr QRgb lightGrey = 0xFFE0E0E0;

    // The colour as a style-sheet value ("rgba(r, g, b, a)").
    static QString css(const QColor& color);

private:
    static inline QColor main_ = QColor::fromRgba(startupMainColor);
};

}  // namespace tabrune
