#pragma once
// The screen helpers every entry file uses: building a screen by its route, the short notice at
// the bottom of the window, the menu-update prompt, and the replacement of the whole stack once
// no screen holds it. The lowest of the entry files: it includes none of the others.

#include <QCoro/QCoroTask>
#include <QString>

#include "core/navigation/navigator.h"

class QWidget;

namespace tabrune {

class DialogRoute;

// A new screen for `route`: the registered one, or a plain page naming it.
QWidget* createScreen(const QString& route);

// The screen of `route` in the other layout (the home screen's phone twin, ...), or empty when
// the screen has one layout for both.
QString otherLayoutRoute(const QString& route, LayoutKind layout);
// Keeps the top screen in the layout of the window's size: a window resized across the
// handheld size shows the home and lock screens in the layout it now has, also when they were
// under another screen at the resize and show again once it closes.
void followLayout(Navigator& navigator);

// A short notice at the bottom of the till's window.
void showToast(const QString& text);
void showToast(const QString& text, int shownMs);

// The "Sync Device" prompt of a menu update over `context`'s window; "Sync" closes it with true.
DialogRoute* openMenuUpdatePrompt(QWidget* context);
// Opens the prompt and answers true when the user chose "Sync".
QCoro::Task<bool> askMenuUpdate();

// Replaces the whole stack with `route`; while a screen that must not be cut short (a payment
// or order screen, marked with the property "tabruneHoldsStack") is open, waits until it closes.
void replaceStackWhenFree(const QString& route);
inline constexpr const char* kHoldsStackProperty = "tabruneHoldsStack";

}  // namespace tabrune
