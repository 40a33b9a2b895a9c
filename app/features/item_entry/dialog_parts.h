#pragma once
// Small pieces the item-entry dialogs share: the header band with its close icon, section
// labels, selectable chips, a wrapping row of widgets, and the sizes of a dialog on the till
// and on the phone.

#include "shared/ui/dialog_route.h"

#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;

namespace tabrune::item_entry {

// True on the phone layout (the window's shortest side below 600).
bool isPhoneWindow(QWidget* context);

// The route options of an item-entry dialog: on the till `tabletWidth` × `tabletHeight` of
// the window (fractions), on the phone the window less 10 at the sides and `phoneHeight` of it.
DialogRoute::Options dialogOptions(QWidget* context, double tabletWidth, double tabletHeight, double phoneHeight,
                                   bool barrierDismissible);

// Opens `panel` at the full height the options allow (not only its content's).
DialogRoute* openSizedDialog(QWidget* context, QWidget* panel, const DialogRoute::Options& options);

// The panel every dialog of this folder sits on: white, rounded.
QWidget* dialogSurface();

// The header: a centred title and a close icon (48 × 48) at the right.
QWidget* dialogHeader(QLabel* title, std::function<void()> onClose);

QLabel* sectionLabel(const QString& text, int pointSize = 14);

// A chip: a title and an optional second line, highlighted in the main colour when checked.
QPushButton* chip(const QString& title, const QString& subtitle, bool checked);
void setChipChecked(QPushButton* chip, bool checked);

// A button in the main colour with white text, at least 48 high.
QPushButton* primaryButton(const QString& label);
QPushButton* secondaryButton(const QString& label);

// Places `widgets` in rows of `columns`.
QWidget* chipGrid(const QList<QWidget*>& widgets, int columns);

}  // namespace tabrune::item_entry
