#pragma once
// The frame the card-terminal dialogs share: a bold title with a red Cancel beside it, and a
// white scrolling area below for what the terminal says; and the fixed-width route they open in.

#include "shared/ui/dialog_route.h"

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tabrune {
class DialogPanel;
}

namespace tabrune::payment {

struct TerminalDialogFrame {
    DialogPanel* panel = nullptr;
    QPushButton* cancel = nullptr;
    QVBoxLayout* content = nullptr;  // the column inside the scrolling area
};

// Object names: `panelName` for the panel, then `<prefix>Title`, `<prefix>Cancel` and
// `<prefix>Content`.
TerminalDialogFrame terminalDialogFrame(QWidget* context, const QString& title, const QString& panelName, const QString& prefix);

// A tall, bold, coloured button of these dialogs.
QPushButton* terminalActionButton(const QString& text, const QString& color, const QString& name);

// A dialog `widthShare` of the screen wide (at least 360, within the screen) that only its own
// buttons close.
DialogRoute::Options terminalDialogOptions(QWidget* context, double widthShare);

}  // namespace tabrune::payment
