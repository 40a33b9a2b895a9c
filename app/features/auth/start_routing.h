#pragma once
// Where the till starts: the step of the set-up it has reached, read from the stored sign-in
// state. The start shows `firstScreen`; the splash screen then goes to `afterSplash`.

#include <QString>

class QWidget;

namespace tabrune {

class Session;

namespace StartRouting {

// The splash screen when a brand code was accepted, else the brand-code screen. The flag alone
// decides: a till whose device was found inactive keeps its brand and signs in again.
QString firstScreen(const Session& session);
// Login when the account is not logged in, the device choice when the till has no device in
// the account, the employee sign-in when the store's details are present, the data sync
// otherwise.
QString afterSplash(const Session& session);

// A new screen for `route`: the registered one, or a plain page naming it.
QWidget* createScreen(const QString& route);
// Replaces every screen of the till's navigator with the screen registered as `route` (a
// plain page naming it when none is registered). Nothing happens without a navigator.
void replaceStackWith(const QString& route);
// The same with the phone or till twin of a screen, as the navigator's size calls for.
void replaceStackWithLayout(const QString& tabletRoute, const QString& phoneRoute);

}  // namespace StartRouting

}  // namespace tabrune
