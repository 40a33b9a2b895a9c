#include "shared/ui/app_dialog.h"

#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dimen.h"
#include "shared/ui/text_builders.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune {

namespace {

// The title band, its top corners rounded like the panel's.
class TitleBand : public QWidget {
public:
    TitleBand() { setObjectName(QStringLiteral("dialogTitleBand")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        auto* panel = qobject_cast<DialogPanel*>(parentWidget());
        const qreal radius = panel ? panel->radius() : DialogPanel::kRadius;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + radius);
        path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
        path.lineTo(r.right() + 1 - radius, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        painter.fillPath(path, AppColor::mainColor());
    }
};

}  // namespace

AppDialogAction AppDialogAction::closeWith(const QString& label, const QVariant& result, std::optional<QColor> color)
{
    return {label, [result](DialogRoute& dialog) { dialog.closeWith(result); }, std::move(color)};
}

QWidget* dialogTitleBand(const QString& title, std::function<void()> closeAction)
{
    auto* band = new TitleBand;
    band->setMinimumHeight(56);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(4, 4, 4, 4);
    // A spacer as wide as the close icon keeps the title centred whether the icon shows or not.
    row->addSpacing(48);
    auto* text = Utils::addBoldText(title, Qt::white, 18, {.maxLine = 2, .overflow = TextOverflow::ellipsis,
                                                           .startPadding = 0, .textAlign = Qt::AlignCenter});
    text->setObjectName(QStringLiteral("dialogTitle"));
    QFont f = text->font();
    f.setWeight(QFont::DemiBold);
    text->setFont(f);
    row->addWidget(text, 1, Qt::AlignVCenter);
    if (closeAction) {
        auto* close = new QToolButton(band);
        close->setObjectName(QStringLiteral("dialogClose"));
        close->setAutoRaise(true);
        close->setFixedSize(48, 48);
        close->setIconSize({24, 24});
        close->setIcon(QIcon(assets::tinted(assets::icon("close"), {24, 24}, Qt::white)));
        close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        close->setCursor(Qt::PointingHandCursor);
        QObject::connect(close, &QToolButton::clicked, close, [closeAction = std::move(closeAction)] { closeAction(); });
        row->addWidget(close, 0, Qt::AlignVCenter);
    } else {
        row->addSpacing(48);
    }
    return band;
}

DialogRoute* AppDialog::open(QWidget* body, QWidget* context, const QString& title, AppDialogOptions options)
{
    const QSize screen = Dimen::screenOf(context);
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("appDialog"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The close icon needs the route, which exists only once the panel is opened.
    auto routeHolder = std::make_shared<QPointer<DialogRoute>>();
    std::function<void()> onClose;
    if (options.showCloseIcon)
        onClose = [routeHolder] {
            if (*routeHolder)
                (*routeHolder)->dismiss();
        };
    column->addWidget(dialogTitleBand(title, std::move(onClose)));

    auto* bodyBox = new ShrinkingScrollArea(body);
    bodyBox->setObjectName(QStringLiteral("dialogBody"));
    bodyBox->setBodyPadding(options.bodyPadding);
    column->addWidget(bodyBox, 1);

    if (!options.actions.isEmpty()) {
        auto* actionsRow = new QWidget;
        actionsRow->setObjectName(QStringLiteral("dialogActions"));
        auto* row = new QHBoxLayout(actionsRow);
        row->setContentsMargins(16, 4, 16, 16);
        row->setSpacing(12);
        for (const AppDialogAction& action : options.actions) {
            const QColor color = action.color.value_or(AppColor::mainColor());
            auto* button = Utils::customElevatedButton(
                [routeHolder, onPressed = action.onPressed] {
                    if (*routeHolder && onPressed)
                        onPressed(**routeHolder);
                },
                action.label, Qt::white, 0, {.borderColor = color, .buttonColor = color, .maxLines = action.maxLines});
            row->addWidget(button, 1);
        }
        column->addWidget(actionsRow);
    }

    DialogRoute::Options routeOptions;
    routeOptions.barrierDismissible = options.barrierDismissible;
    routeOptions.canPop = options.canPop;
    // 45 % of a phone's width cannot hold a title or a row of buttons: there the standard
    // dialog may take up to 360 pixels, less a margin at each side of the window.
    const int defaultWidth = std::max(screen.width() * 45 / 100, std::min(360, screen.width() - 40));
    routeOptions.maxWidth = options.maxWidth.value_or(defaultWidth);
    routeOptions.maxHeight = options.maxHeight.value_or(screen.height() * 85 / 100);
    routeOptions.minWidth = options.minWidth.value_or(0);
    DialogRoute* route = DialogRoute::open(context, panel, routeOptions);
    *routeHolder = route;
    return route;
}

QCoro::Task<DialogResult> AppDialog::show(QWidget* body, QWidget* context, QString title, AppDialogOptions options)
{
    QPointer<DialogRoute> route = open(body, context, title, std::move(options));
    if (!route)
        co_return std::nullopt;
    DialogResult result = co_await DialogRoute::answer(route);
    co_return result;
}

}  // namespace tabrune
