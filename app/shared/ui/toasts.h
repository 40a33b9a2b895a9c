#pragma once
// Short outcomes for the user: toasts, snack bars and the top banner. All are
// fire-and-forget: they return at once and never fail the caller.
//
// The desktop has no platform toast facility, so toasts are drawn inside the till's window,
// above the screens and dialogs, for their display time on the till's clock; several toasts
// shown at once stack at their position. A toast that answers a tap (a refusal of what was
// tapped, most often) stays until the next tap, so that it is read before it goes. A snack bar belongs to the screen that shows it
// (beneath any open dialog); the top banner lies above everything and lets taps through.

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace tabrune {

enum class ToastGravity { top, center, bottom };
enum class ToastLength { lengthShort, lengthLong };

// What a toast asks to be shown as.
struct ToastRequest {
    QString message;
    ToastLength length = ToastLength::lengthShort;
    int timeInSeconds = 1;
    ToastGravity gravity = ToastGravity::bottom;
    QColor background;
    QColor textColor = Qt::white;
    double fontSize = 16;
};

struct ShowToastOptions {
    int timeInSecForIosWeb = 1;
};

struct ErrorToastOptions {
    ToastGravity toastGravity = ToastGravity::center;
};

struct SnackBarOptions {
    std::optional<QColor> backgroundColor;  // the main colour when not given
    int snackBarDuration = 4000;             // milliseconds
};

namespace Utils {

// True for the two texts the back-office client puts into a result it did not send
// ("Offline - request not sent", "Session ended - request not sent"): whole text,
// case-sensitive, untrimmed.
bool isSilentOffline(const QString& message);

// At the bottom, main colour, for `timeInSecForIosWeb` seconds.
void showToast(const QString& message, ShowToastOptions options = {});
// In the centre, main colour, for 1 second.
void showToast1(const QString& message);
// At the given position (centre by default), red 0xFFC62828, long, for 4 seconds.
void showErrorToast(const QString& message, ErrorToastOptions options = {});

// A snack bar at the bottom of the screen that holds `context`: the message in white at 14
// and a white close icon, on the given colour, for `snackBarDuration` milliseconds (the
// close icon ends it sooner); bars of one screen show one after another.
void showSnackBar(QWidget* context, const QString& message, SnackBarOptions options = {});
// Ends the snack bar showing on the screen that holds `context` (the next one waiting follows).
void hideCurrentSnackBar(QWidget* context);
// A banner at the top of the window for 4 seconds, above dialogs, letting taps through;
// shown for every text, the two silent ones included.
void showSnackBar1(QWidget* context, const QString& message);

}  // namespace Utils

// Where toasts go and what is showing (the till's window unless told otherwise).
class ToastHost {
public:
    // The window toasts are drawn in when none is set: the navigator's window, else the
    // active window, else the first visible top-level widget.
    static QWidget* window();
    // Shows a toast request in the window (nothing when there is no window) for its time; a
    // toast that answers a tap (shown within 1.5 s of it) stays past its time until the next tap.
    static void show(const ToastRequest& request);
    // Starts following the taps on the till (the start calls it): from then on a toast that
    // answers a tap stays until the next one.
    static void followTaps();
    // The messages showing now in `window`, oldest first (tests and the screen gallery).
    static QStringList visibleToasts(QWidget* window);
    static QStringList visibleSnackBars(QWidget* screen);
    static QStringList visibleBanners(QWidget* window);
};

}  // namespace tabrune
