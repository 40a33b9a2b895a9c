#pragma once
// The screen helpers every entry file uses: building a screen by its route, the short notice at
// the bottom of the window, the menu-update prompt, and the replacement of the whole stack once
// no screen holds it. The lowest of the entry files: it includes none of the others.

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace tabrune {

// A new screen for `route`: the registered one, or a plain page naming it.
QWidget* createScreen(const QString& route);

// A short notice at the bottom of the till's window.
void showToast(const QString& text);
void showToast(const QString& text, int shownMs);

// The "Sync Device" prompt of a menu update; true when the user chose "Sync".
QCoro::Task<bool> askMenuUpdate();

// Replaces the whole stack with `route`; while a screen that must not be cut short (a payment
// or order screen, marked with the property "tabruneHoldsStack") is open, waits until it closes.
void replaceStackWhenFree(const QString& route);
inline constexpr const char* kHoldsStackProperty = "tabruneHoldsStack";

}  // namespace tabrune
