/*
 * Turns the size of a window into the shape of a dialog and builds the styled widgets that go
 * inside it. The context's window decides between phone and till, dialogOptions turns that into
 * insets and limits, and openSizedDialog stretches the panel to the height limit before the route
 * opens. The widget builders keep no state and return widgets without a parent, so the caller must
 * place each one in a layout or give it a parent. A chip's colours do not follow its checked state
 * by themselves.
 */
#include "features/item_entry/dialog_parts.h"

#include "core/navigation/navigator.h"
#include "shared/ui/app_color.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tabrune::item_entry {

namespace {

QSize windowSize(QWidget* context)
{
    // Without a context the size falls back to 1280 by 720, whose shortest side of 720 makes it a
    // till window.
    QWidget* window = context ? context->window() : nullptr;
    return window ? window->size() : QSize(1280, 720);
}

QString chipStyle(bool checked)
{
    const QString main = AppColor::mainColor().name();
    return checked ? QStringLiteral("QPushButton{background:%1;color:white;border:1px solid %1;border-radius:10px;"
                                    "padding:6px 10px;font-size:14px;}")
                         .arg(main)
                   : QStringLiteral("QPushButton{background:white;color:#212121;border:1px solid #BDBDBD;"
                                    "border-radius:10px;padding:6px 10px;font-size:14px;}");
}

}  // namespace

bool isPhoneWindow(QWidget* context)
{
    return layoutForSize(windowSize(context)) == LayoutKind::Phone;
}

DialogRoute::Options dialogOptions(QWidget* context, double tabletWidth, double tabletHeight, double phoneHeight,
                                   bool barrierDismissible)
{
    const QSize size = windowSize(context);
    DialogRoute::Options options;
    options.barrierDismissible = barrierDismissible;
    options.canPop = true;
    if (isPhoneWindow(context)) {
        options.insetHorizontal = 10;
        // The height left over is split between top and bottom, with at least 10 kept free on each
        // side. Equal minimum and maximum widths fix the width: a window 390 wide gives a dialog
        // of 370.
        options.insetVertical = std::max(10, static_cast<int>(size.height() * (1.0 - phoneHeight) / 2));
        options.minWidth = size.width() - 20;
        options.maxWidth = size.width() - 20;
        options.maxHeight = static_cast<int>(size.height() * phoneHeight);
    } else {
        // A window of 1280 by 720 with fractions 0.6 and 0.85 gives a width of 768, a height limit
        // of 612 and 54 free above and below.
        options.minWidth = static_cast<int>(size.width() * tabletWidth);
        options.maxWidth = options.minWidth;
        options.maxHeight = static_cast<int>(size.height() * tabletHeight);
        options.insetVertical = std::max(8, static_cast<int>(size.height() * (1.0 - tabletHeight) / 2));
    }
    return options;
}

DialogRoute* openSizedDialog(QWidget* context, QWidget* panel, const DialogRoute::Options& options)
{
    if (options.maxHeight > 0)
        panel->setMinimumHeight(options.maxHeight);
    return DialogRoute::open(context, panel, options);
}

QWidget* dialogSurface()
{
    auto* surface = new QWidget;
    surface->setObjectName(QStringLiteral("itemEntrySurface"));
    surface->setAttribute(Qt::WA_StyledBackground, true);
    // Selecting by object name keeps the white, rounded background off the widgets placed inside.
    surface->setStyleSheet(QStringLiteral("#itemEntrySurface{background:white;border-radius:12px;}"));
    return surface;
}

QWidget* dialogHeader(QLabel* title, std::function<void()> onClose)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 4, 8);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size:20px;font-weight:600;color:#212121;"));
    // The empty 48 by 48 square matches the close button on the other side; without it the title
    // would sit left of the middle.
    auto* spacer = new QWidget;
    spacer->setFixedSize(48, 48);
    row->addWidget(spacer);
    row->addWidget(title, 1);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("closeIcon"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFixedSize(48, 48);
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton{font-size:22px;color:#616161;border:none;}"));
    // onClose must hold a callable, since calling an empty std::function throws. The header is the
    // connection's context, so the callback goes away with it.
    QObject::connect(close, &QPushButton::clicked, header, [onClose = std::move(onClose)] { onClose(); });
    row->addWidget(close);
    return header;
}

QLabel* sectionLabel(const QString& text, int pointSize)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size:%1px;font-weight:600;color:#212121;").arg(pointSize + 2));
    return label;
}

QPushButton* chip(const QString& title, const QString& subtitle, bool checked)
{
    auto* button = new QPushButton(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setMinimumHeight(subtitle.isEmpty() ? 48 : 56);
    button->setAccessibleName(title);
    button->setStyleSheet(chipStyle(checked));
    return button;
}

// A click on a checkable button flips its checked state but leaves its stylesheet alone; this sets
// both to the value given.
void setChipChecked(QPushButton* button, bool checked)
{
    button->setChecked(checked);
    button->setStyleSheet(chipStyle(checked));
}

QPushButton* primaryButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setAccessibleName(label);
    button->setMinimumHeight(52);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                         "font-size:18px;font-weight:600;padding:0 24px;}"
                                         "QPushButton:disabled{background:#BDBDBD;}")
                              .arg(AppColor::mainColor().name()));
    return button;
}

QPushButton* secondaryButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setAccessibleName(label);
    button->setMinimumHeight(52);
    // A one-character label such as "+" gets no side padding, so it still fits a narrow button;
    // longer labels get 24 pixels on each side.
    const int padding = label.size() <= 1 ? 0 : 24;
    button->setStyleSheet(QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %1;border-radius:8px;"
                                         "font-size:22px;font-weight:600;padding:0 %2px;}")
                              .arg(AppColor::mainColor().name())
                              .arg(padding));
    return button;
}

QWidget* chipGrid(const QList<QWidget*>& widgets, int columns)
{
    auto* holder = new QWidget;
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Zero or negative columns count as one, which keeps the division below valid. With 2 columns,
    // the fifth widget (index 4) lands in row 2, column 0.
    const int perRow = std::max(1, columns);
    for (int i = 0; i < widgets.size(); ++i)
        grid->addWidget(widgets[i], i / perRow, i % perRow);
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c, 1);
    return holder;
}

}  // namespace tabrune::item_entry
