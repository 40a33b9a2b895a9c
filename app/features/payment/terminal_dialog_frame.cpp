/*
 * Builds the widgets and route options of a terminal dialog, which the caller then fills and
 * opens. The returned panel has no parent yet but owns the cancel button and the content column,
 * so those two pointers last only as long as the panel. No click is connected here, and the
 * options turn off both the barrier and popping, so the caller must make the cancel button close
 * the dialog.
 */
#include "features/payment/terminal_dialog_frame.h"

#include "shared/ui/dialog_panel.h"
#include "shared/ui/dimen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::payment {

QPushButton* terminalActionButton(const QString& text, const QString& color, const QString& name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setMinimumHeight(48);
    b->setMinimumWidth(120);
    b->setCursor(Qt::PointingHandCursor);
    // setStyleSheet replaces the whole sheet, so a caller that wants one more rule must append it
    // to styleSheet(), as the frame does for its disabled cancel button.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; font-weight: bold; "
                                    "border-radius: 8px; padding: 0 16px; } QPushButton:pressed { background: #424242; }")
                         .arg(color));
    return b;
}

DialogRoute::Options terminalDialogOptions(QWidget* context, double widthShare)
{
    DialogRoute::Options options;
    options.barrierDismissible = false;
    options.canPop = false;
    const QSize screen = Dimen::screenOf(context);
    // The screen limit wins over the 360 minimum: at a share of 0.5, a 1280 wide screen gives 640,
    // while a 380 wide one gives 340.
    options.minWidth = std::min(screen.width() - 40, std::max(360, static_cast<int>(screen.width() * widthShare)));
    options.maxWidth = options.minWidth;
    return options;
}

TerminalDialogFrame terminalDialogFrame(QWidget* context, const QString& title, const QString& panelName, const QString& prefix)
{
    const QSize screen = Dimen::screenOf(context);
    TerminalDialogFrame frame;
    frame.panel = new DialogPanel;
    frame.panel->setObjectName(panelName);
    auto* v = new QVBoxLayout(frame.panel);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(prefix + QStringLiteral("Title"));
    titleLabel->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: bold; color: #212121;")
                                  .arg(std::clamp(static_cast<int>(screen.height() * 0.03), 18, 24)));
    titleLabel->setWordWrap(true);
    titleRow->addWidget(titleLabel, 1);
    frame.cancel = terminalActionButton(QStringLiteral("✕  Cancel"), QStringLiteral("#C62828"), prefix + QStringLiteral("Cancel"));
    // Lifts the 120 minimum set by terminalActionButton, so the title keeps more of the row.
    frame.cancel->setMinimumWidth(0);
    // Greyed out while a cancel already runs.
    frame.cancel->setStyleSheet(frame.cancel->styleSheet() + QStringLiteral(" QPushButton:disabled { background: #E57373; }"));
    titleRow->addWidget(frame.cancel);
    v->addLayout(titleRow);

    auto* content = new QWidget;
    const QString contentName = prefix + QStringLiteral("Content");
    content->setObjectName(contentName);
    // The selector names this one widget, so the white background does not cascade to what is
    // added inside it.
    content->setStyleSheet(QStringLiteral("#%1 { background: white; }").arg(contentName));
    frame.content = new QVBoxLayout(content);
    frame.content->setContentsMargins(0, 8, 0, 8);
    frame.content->setSpacing(12);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    // The layout has to be on the content before this call; QScrollArea does not show a widget
    // whose layout comes later.
    scroll->setWidget(content);
    scroll->setMinimumHeight(std::max(200, static_cast<int>(screen.height() * 0.32)));
    v->addWidget(scroll, 1);
    return frame;
}

}  // namespace tabrune::payment
