#pragma once
// The till's standard dialog: a title band in the main colour, a body and a row of equal
// action buttons, drawn over the window as a DialogRoute.

#include "shared/ui/dialog_route.h"

#include <QCoro/QCoroTask>
#include <QColor>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

namespace tabrune {

// One button of the standard dialog. `onPressed` closes the dialog itself, usually with a
// result (`dialog.closeWith(value)`).
struct AppDialogAction {
    QString label;
    std::function<void(DialogRoute& dialog)> onPressed;
    std::optional<QColor> color;  // the main colour when not given
    int maxLines = 1;             // above 1: a label too long for its button breaks onto more lines

    // A button that closes the dialog with `result`.
    static AppDialogAction closeWith(const QString& label, const QVariant& result,
                                     std::optional<QColor> color = std::nullopt);
};

struct AppDialogOptions {
    QList<AppDialogAction> actions;
    bool barrierDismissible = true;
    QMargins bodyPadding{20, 20, 20, 20};
    bool canPop = true;
    std::optional<int> maxHeight;  // 85 % of the screen height when not given
    std::optional<int> maxWidth;   // 45 % of the screen width when not given (up to 360 on a phone)
    std::optional<int> minWidth;   // none: fits its content
    bool showCloseIcon = true;
};

// The band at the top of a dialog: the title centred in white on the main colour and,
// when `closeAction` is given, a white close icon at its right.
QWidget* dialogTitleBand(const QString& title, std::function<void()> closeAction);

class AppDialog {
public:
    // Opens the dialog over the window of `context` and returns its route at once. The body
    // is owned by the dialog. The screen size is read once, here.
    static DialogRoute* open(QWidget* body, QWidget* context, const QString& title, AppDialogOptions options = {});
    // Opens it and answers what it was closed with: none after the close icon or a tap
    // outside (never false).
    static QCoro::Task<DialogResult> show(QWidget* body, QWidget* context, QString title, AppDialogOptions options = {});
};

}  // namespace tabrune
