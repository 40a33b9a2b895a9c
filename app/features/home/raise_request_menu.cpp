#include "features/home/raise_request_menu.h"

#include "core/config/app_string.h"
#include "core/reactive/next_emission.h"
#include "features/home/customer_request_chips.h"
#include "shared/ui/assets.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidgetAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace tabrune::home {

namespace {

// One row of the menu: the type's icon and "Raise: " with its label, faded while a request of
// the type is pending, with the "Complete" pill at its end. The whole row is the choice: a tap
// anywhere on it triggers its action and closes the menu.
class RequestRow : public QWidget {
public:
    RequestRow(QAction* action, QMenu* menu, const QPixmap& icon, const QString& text, bool pending)
        : QWidget(menu), action_(action), menu_(menu)
    {
        setObjectName(QStringLiteral("requestRow"));
        setAttribute(Qt::WA_StyledBackground);
        setAttribute(Qt::WA_Hover);
        setMinimumSize(240, 52);
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("#requestRow { background: white; } #requestRow:hover { background: #F2F2F2; }"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->setSpacing(12);
        auto* picture = new QLabel(this);
        picture->setPixmap(icon);
        picture->setFixedSize(20, 20);
        row->addWidget(picture);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("requestRowText"));
        label->setStyleSheet(QStringLiteral("color: rgba(0,0,0,%1); font-size: 16px; font-weight: 600;")
                                 .arg(pending ? QStringLiteral("0.45") : QStringLiteral("0.87")));
        row->addWidget(label, 1);
        if (pending) {
            row->addSpacing(4);  // 16 from the text with the row's spacing
            auto* pill = new QLabel(QStringLiteral("Complete"), this);
            pill->setObjectName(QStringLiteral("completePill"));
            const QString look = QStringLiteral("background: #157F4F; color: white; font-weight: bold; font-size: 13px; "
                                                "padding: 6px 14px; border-radius: %1px;");
            pill->setStyleSheet(look.arg(16));
            // A radius beyond half the pill's height is not drawn at all: the ends are kept round.
            pill->setStyleSheet(look.arg(std::min(16, pill->sizeHint().height() / 2)));
            row->addWidget(pill, 0, Qt::AlignVCenter);  // its own height, centred in the row
        }
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!rect().contains(event->position().toPoint()))
            return;
        QPointer<QMenu> menu(menu_);
        if (action_)
            action_->trigger();
        if (menu)
            menu->close();
    }

private:
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
};

// Keeps a popup's window shape a rounded rectangle of the given radius as it is sized.
class RoundedCorners : public QObject {
public:
    RoundedCorners(QWidget* popup, int radius) : QObject(popup), radius_(radius) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* popup = static_cast<QWidget*>(watched);
            QPainterPath outline;
            outline.addRoundedRect(QRectF(popup->rect()), radius_, radius_);
            popup->setMask(QRegion(outline.toFillPolygon().toPolygon()));
        }
        return false;
    }

private:
    int radius_;
};

}  // namespace

QAction* RaiseRequestMenu::item(QMenu& menu, const CustomerRequestType& type, const std::optional<CustomerRequest>& pending)
{
    // A pending type is drawn faded; "Complete" stands at the row's right end.
    const QColor ink = QColor::fromRgbF(0, 0, 0, pending ? 0.45 : 0.87);
    const QString icon = requestIconOf(type.icon, type.key);
    auto* action = new QWidgetAction(&menu);
    action->setText(AppString::raiseRequest(type.displayText()));
    action->setObjectName(pending ? QStringLiteral("completeRequest_") + type.key : QStringLiteral("raiseRequest_") + type.key);
    action->setDefaultWidget(new RequestRow(action, &menu, assets::tinted(assets::icon(icon.toUtf8().constData()), {20, 20}, ink),
                                            action->text(), pending.has_value()));
    menu.addAction(action);
    return action;
}

QCoro::Task<std::optional<RaiseMenuChoice>> RaiseRequestMenu::show(QWidget* context, QPoint globalPos,
                                                                   QMap<QString, CustomerRequest> pendingByType,
                                                                   QString tableNumber, QList<CustomerRequestType> types)
{
    QPointer<QMenu> menu = new QMenu(context);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QString::fromLatin1(kObjectName));
    menu->setMinimumWidth(240);
    // Rounded by the window's shape, not by a see-through background: see-through corners need a
    // compositing window manager, which a kiosk till does not run.
    menu->installEventFilter(new RoundedCorners(menu, 10));
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: white; border: none; padding: 4px 0; }"
        "QMenu::item { min-height: 52px; padding: 0 16px 0 12px; font-size: 16px; font-weight: 600; color: rgba(0,0,0,0.87); }"
        "QMenu::item:disabled { color: rgba(0,0,0,0.54); }"
        "QMenu::icon { padding-left: 12px; }"
        "QMenu::separator { height: 1px; background: #E0E0E0; }"));
    auto* heading = menu->addAction(QStringLiteral("Table ") + tableNumber);
    heading->setEnabled(false);
    QFont headingFont = menu->font();
    headingFont.setPixelSize(13);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    if (types.isEmpty()) {
        menu->addSeparator();
        auto* none = menu->addAction(QStringLiteral("No requests set up. Sync the device to load them."));
        none->setEnabled(false);
        QFont noneFont = menu->font();
        noneFont.setPixelSize(14);
        none->setFont(noneFont);
    }
    auto chosen = std::make_shared<std::optional<RaiseMenuChoice>>();
    for (const CustomerRequestType& type : types) {
        menu->addSeparator();
        std::optional<CustomerRequest> pending;
        if (pendingByType.contains(type.key))
            pending = pendingByType.value(type.key);
        QAction* row = item(*menu, type, pending);
        QObject::connect(row, &QAction::triggered, menu, [chosen, type, pending] { *chosen = RaiseMenuChoice{type, pending}; });
    }
    menu->popup(globalPos);
    // Resumed from the event loop: a chosen row, which reports itself right after the menu
    // hides, has been noted by then.
    co_await nextEmission(menu.data(), &QMenu::aboutToHide);
    co_return *chosen;
}

}  // namespace tabrune::home
