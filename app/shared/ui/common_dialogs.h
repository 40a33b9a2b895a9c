#pragma once
// The fixed dialogs: the progress dialog, the message and question boxes, the order-deletion
// box, the logout question and the network guard. Each opens over the window of its
// context and returns its route at once; the awaitable forms answer when it closes.
//
// The boxes take the Part sizes as fractions of the window, and never less than a finger-
// friendly minimum (a box grows to fit its text and buttons on a phone-sized window).

#include "shared/ui/dialog_route.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune {

class TextController;

using DialogCallback = std::function<void(DialogRoute& dialog)>;

namespace Utils {

// A progress indicator and "Loading..."; a tap outside does not close it. The caller
// closes it (`route->dismiss()` or DialogRoute::popTop).
DialogRoute* showLoaderDialog(QWidget* context);
// "TabRune" / "Please contact administrator" / "Ok".
DialogRoute* showCommonDialog(QWidget* context);
// "Local Network Access Required"; "OK" runs `callback`, which closes the box itself.
DialogRoute* showCommonDialog1(QWidget* context, DialogCallback callback);
// A yes/no question titled `title`: "No" closes it, "Yes" runs `onYes`, which closes it.
DialogRoute* showCommonDialog2(QWidget* context, const QString& title, DialogCallback onYes);
// The deletion box titled `title` ("Delete Order" unless the screen asks its own question), with
// the optional cancellation note bound to `cancelNote`; "Cancel" and "OK" run their callbacks,
// which close the box.
DialogRoute* showCommonPOSDialog(QWidget* context, TextController* cancelNote, DialogCallback onCancel,
                                 DialogCallback onOk, const QString& title = QStringLiteral("Delete Order"));
// "Logout" / "Are you sure you want to log out and sync all data?"; closes with true (OK)
// or false (Cancel), and without a result after a tap outside.
DialogRoute* openLogoutDialog(QWidget* context);
// The same, answered: true, false, or none for a tap outside.
QCoro::Task<std::optional<bool>> showLogoutDialogAsync(QWidget* context);

}  // namespace Utils

class NoInternetDialog {
public:
    // True when the till may call the back office directly now (also when no network gate
    // exists). Otherwise shows why not ("Offline Mode" when switched Offline, else "No
    // Internet") and answers false once the dialog is closed in whatever way; false without
    // a dialog when the context's screen closed meanwhile.
    static QCoro::Task<bool> ensure(QWidget* context);
    // The dialog alone.
    static DialogRoute* open(QWidget* context, bool switchedOffline);
};

}  // namespace tabrune
