/*
 * Runs a modal choice in up to two steps: a provider, then one of its order types.
 * DeliveryProviderDialog::open creates the body, hands it its route and starts the counting; show
 * waits for the route's result and choiceFrom turns that back into a typed choice. The body's
 * content follows from loading_, counts_ and selected_: whatever changes them calls rebuild, which
 * recreates the widgets and ends in refit to size the panel again. answer closes the route with a
 * map whose keys choiceFrom must find.
 */
#include "features/home/delivery_provider_dialog.h"

#include "core/config/app_string.h"
#include "core/json/bounded_json.h"
#include "data/repositories/delivery_provider_repository.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabrune {

namespace {

// A missing key and an empty value both come back as empty text, so callers test only for
// emptiness.
QString value(const QVariantMap& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

QPushButton* pill(const QString& label, bool enabled, QWidget* parent)
{
    // A long name is cut with an ellipsis inside the dialog's width.
    const QWidget* window = parent->window();
    // The 45 % matches the dialog's maximum width in open, less 90 for what surrounds the text: a
    // window 1280 wide leaves 576 - 90 = 486. A parent that is its own window is not placed yet,
    // so 1280 is assumed.
    const int room = std::max(140, (window && window != parent ? window->width() : 1280) * 45 / 100 - 90);
    QFont f = parent->font();
    // Size and weight must agree with the style sheet below, or the name is cut for a different
    // font than the one drawn.
    f.setPixelSize(16);
    f.setBold(true);
    auto* b = new QPushButton(QFontMetrics(f).elidedText(label, Qt::ElideRight, room), parent);
    b->setToolTip(label);
    b->setObjectName(QStringLiteral("providerPill"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumHeight(52);
    // Greyed by style only: the button stays enabled, because a tap on an unusable provider must
    // still arrive to be explained by a toast.
    b->setProperty("usable", enabled);
    b->setStyleSheet(enabled ? QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #212121; "
                                              "border-radius: 8px; font-weight: bold; font-size: 16px; padding: 14px 12px; }"
                                              "QPushButton:pressed { background: #EEEEEE; }")
                             : QStringLiteral("QPushButton { background: #F5F5F5; color: #9E9E9E; border: 1px solid #E0E0E0; "
                                              "border-radius: 8px; font-weight: bold; font-size: 16px; padding: 14px 12px; }"));
    return b;
}

}  // namespace

DeliveryProviderDialogBody::DeliveryProviderDialogBody(QList<QVariantMap> rows, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("deliveryProviderDialog"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(10);
    // loading_ is still true here, so this first build shows the progress line; the provider
    // buttons come with setCounts.
    rebuild();
}

QCoro::Task<> DeliveryProviderDialogBody::loadCounts()
{
    // The dialog can be closed while a count is awaited, which may destroy this widget. After each
    // co_await, self has to be checked before any member is touched.
    QPointer<DeliveryProviderDialogBody> self(this);
    // The ids are copied to a local list first, so the loop that suspends does not walk the member
    // rows_. A row without a uuid is not counted and stays greyed.
    QStringList uuids;
    for (const QVariantMap& row : rows_)
        if (!value(row, "uuid").isEmpty())
            uuids << value(row, "uuid");
    QMap<QString, qint64> counts;
    for (const QString& uuid : uuids) {
        auto count = co_await data::DeliveryProviderRepository(DatabaseHelper::instance()).providerItemCount(uuid);
        if (!self)
            co_return;  // closed meanwhile: the counts are dropped
        if (!count) {
            // The store could not be read: the list shows at once, the providers not counted
            // greyed, instead of a progress line that never ends.
            qDebug().noquote() << QStringLiteral("🛵 could not count the items of provider %1: %2").arg(uuid, count.error().message);
            Utils::showErrorToast(QStringLiteral("Could not read the delivery providers' menus."));
            // Counts read before the failure are kept: if the second of three providers fails, the
            // first can still be usable.
            break;
        }
        counts.insert(uuid, *count);
    }
    setCounts(std::move(counts));
}

void DeliveryProviderDialogBody::setCounts(QMap<QString, qint64> counts)
{
    counts_ = std::move(counts);
    loading_ = false;
    rebuild();
}

// False for every row until the counts are in, since a uuid without an entry counts as 0.
bool DeliveryProviderDialogBody::isUsable(const QVariantMap& row) const
{
    const QString uuid = value(row, "uuid");
    return !uuid.isEmpty() && counts_.value(uuid, 0) > 0;
}

void DeliveryProviderDialogBody::rebuild()
{
    // takeAt gives up the layout item but not its widget, so both are disposed of here. The widget
    // goes through deleteLater because rebuild can run inside the click of one of these very
    // buttons; hiding it keeps the old row from showing until then.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    if (selected_) {
        const QVariantMap row = *selected_;
        auto* head = new QWidget(this);
        auto* h = new QHBoxLayout(head);
        h->setContentsMargins(0, 0, 0, 0);
        auto* backButton = new QPushButton(QStringLiteral("←"), head);
        backButton->setObjectName(QStringLiteral("providerBack"));
        backButton->setAccessibleName(QStringLiteral("Back"));
        backButton->setFixedSize(48, 48);
        backButton->setFocusPolicy(Qt::NoFocus);
        backButton->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 26px; color: #212121; }"));
        connect(backButton, &QPushButton::clicked, this, [this] { back(); });
        auto* title = new QLabel(value(row, "title"), head);
        title->setObjectName(QStringLiteral("providerTitle"));
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: #212121;"));
        h->addWidget(title, 1);
        h->addWidget(backButton);
        layout_->addWidget(head);
        for (const QString& type : DeliveryProviderDialog::orderTypesFor(row)) {
            auto* b = pill(DeliveryProviderDialog::orderTypeLabel(type), true, this);
            connect(b, &QPushButton::clicked, this, [this, type] { onOrderTypeTap(type); });
            layout_->addWidget(b);
        }
        refit();
        return;
    }
    if (loading_) {
        auto* wait = new QLabel(QStringLiteral("Loading…"), this);
        wait->setObjectName(QStringLiteral("providerLoading"));
        wait->setAlignment(Qt::AlignCenter);
        wait->setContentsMargins(0, 20, 0, 20);
        wait->setStyleSheet(QStringLiteral("font-size: 16px; color: #616161;"));
        layout_->addWidget(wait);
        refit();
        return;
    }
    for (const QVariantMap& row : rows_) {
        const bool usable = isUsable(row);
        auto* b = pill(value(row, "title"), usable, this);
        b->setProperty("title", value(row, "title"));
        // row and usable are captured by value, as the loop's variables are gone when the click
        // comes. The stored usable cannot go stale, because new counts rebuild the buttons.
        connect(b, &QPushButton::clicked, this, [this, row, usable] {
            if (usable)
                onProviderTap(row);
            else
                onDisabledProviderTap(row);
        });
        layout_->addWidget(b);
    }
    refit();
}

void DeliveryProviderDialogBody::refit()
{
    // The panel was sized for the content it opened with: place it again for the new one
    // (the new rows are shown now, so that they count).
    for (int i = 0; i < layout_->count(); ++i)
        if (QWidget* w = layout_->itemAt(i)->widget())
            w->show();
    layout_->activate();
    // Each layout from the body up to the route may hold a cached size hint of the old content.
    // All are invalidated before the panel is placed, otherwise it would be measured with the
    // former size.
    for (QWidget* w = this; w; w = w->parentWidget()) {
        if (qobject_cast<DialogRoute*>(w))
            break;
        if (w->layout())
            w->layout()->invalidate();
        w->updateGeometry();
    }
    // route_ is not set yet when the constructor builds the content, and becomes null when the
    // route is destroyed; then the route is looked up from the widget, and without one nothing is
    // placed.
    DialogRoute* route = route_ ? route_.data() : DialogRoute::of(this);
    if (route)
        route->relayoutPanel();
}

// The number of order types decides: none shows a toast and leaves the list open, one answers at
// once, several open the second step. ["DineIn"] closes the dialog with DineIn, while
// ["DineIn","HomeDelivery"] shows two buttons.
void DeliveryProviderDialogBody::onProviderTap(const QVariantMap& row)
{
    const QStringList types = DeliveryProviderDialog::orderTypesFor(row);
    if (types.isEmpty()) {
        qDebug().noquote() << QStringLiteral("🛵 provider \"%1\" has items but an empty availabilityList").arg(value(row, "title"));
        Utils::showToast(QStringLiteral("This section is currently not available."));
        return;
    }
    if (types.size() == 1) {
        answer({value(row, "uuid"), value(row, "title"), types.front()});
        return;
    }
    selected_ = row;
    rebuild();
}

void DeliveryProviderDialogBody::onDisabledProviderTap(const QVariantMap& row)
{
    qDebug().noquote() << QStringLiteral("🛵 provider \"%1\" has no sellable items — disabled").arg(value(row, "title"));
    Utils::showToast(DeliveryProviderDialog::noMenuMessage(value(row, "title")));
}

void DeliveryProviderDialogBody::onOrderTypeTap(const QString& orderType)
{
    const QVariantMap row = selected_.value_or(QVariantMap{});
    answer({value(row, "uuid"), value(row, "title"), orderType});
}

// counts_ is kept, so the list returns without reading the store again.
void DeliveryProviderDialogBody::back()
{
    selected_.reset();
    rebuild();
}

void DeliveryProviderDialogBody::answer(const DeliveryProviderChoice& choice)
{
    DialogRoute* route = route_ ? route_.data() : DialogRoute::of(this);
    // With no route there is nothing to close, and the tap has no effect.
    if (!route)
        return;
    route->closeWith(QVariantMap{{QStringLiteral("uuid"), choice.uuid},
                                 {QStringLiteral("title"), choice.title},
                                 {QStringLiteral("orderType"), choice.orderType}});
}

DialogRoute* DeliveryProviderDialog::open(QWidget* context, const QList<QVariantMap>& rows, bool loadCounts)
{
    if (rows.isEmpty()) {
        Utils::showToast(QStringLiteral("No delivery provider is set up for this restaurant."));
        return nullptr;
    }
    auto* body = new DeliveryProviderDialogBody(rows);
    AppDialogOptions options;
    options.barrierDismissible = false;  // only the close icon closes it without a choice
    const int screenWidth = context && context->window() ? context->window()->width() : 1280;
    // At 1280 the panel is between 358 and 576 wide. At 600 the shares are 168 and 270, so the
    // minimum becomes 300 and the maximum is lifted to it, never falling below the minimum.
    options.minWidth = std::max(300, screenWidth * 28 / 100);
    options.maxWidth = std::max(options.minWidth.value_or(300), screenWidth * 45 / 100);
    DialogRoute* route = AppDialog::open(body, context, QStringLiteral("Delivery Provider"), options);
    // Set before the counting starts: a QCoro task runs at once up to its first suspension, and
    // the rebuild after it needs the route.
    body->setRoute(route);
    if (loadCounts) {
        // Not awaited, so that the dialog appears at once. The coroutine goes on after this task
        // object is gone.
        auto counting = body->loadCounts();
        Q_UNUSED(counting);
    }
    return route;
}

QCoro::Task<std::optional<DeliveryProviderChoice>> DeliveryProviderDialog::show(QWidget* context, QList<QVariantMap> rows)
{
    QPointer<DialogRoute> route = open(context, rows);
    if (!route)
        co_return std::nullopt;
    auto answered = DialogRoute::answer(route);
    const DialogResult result = co_await std::move(answered);
    co_return choiceFrom(result);
}

std::optional<DeliveryProviderChoice> DeliveryProviderDialog::choiceFrom(const std::optional<QVariant>& result)
{
    if (!result || !result->canConvert<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = result->toMap();
    // The presence of "orderType" marks a real choice; a result without it, or one that is no map,
    // means the dialog closed unanswered.
    if (!map.contains(QStringLiteral("orderType")))
        return std::nullopt;
    return DeliveryProviderChoice{map.value(QStringLiteral("uuid")).toString(), map.value(QStringLiteral("title")).toString(),
                                  map.value(QStringLiteral("orderType")).toString()};
}

// Keeps the stored order and any duplicates. Empty text returns before parsing and so is not
// logged as unreadable; valid JSON that is no array gives no types either.
QStringList DeliveryProviderDialog::orderTypesFor(const QVariantMap& row)
{
    const QString text = value(row, "availabilityList");
    if (text.isEmpty())
        return {};
    const JsonReadResult json = readBoundedJson(text.toUtf8());
    if (!json) {
        qDebug().noquote() << QStringLiteral("🛵 could not parse availabilityList \"%1\": %2").arg(text, json.error().message);
        return {};
    }
    if (!json->is_array())
        return {};
    QStringList types;
    for (const auto& element : *json) {
        QString type;
        if (element.is_string())
            type = QString::fromStdString(element.get<std::string>());
        else if (!element.is_null())
            type = QString::fromStdString(element.dump());
        if (!type.isEmpty())
            types << type;
    }
    return types;
}

// For display only: the buttons answer with the stored type, not with this label.
QString DeliveryProviderDialog::orderTypeLabel(const QString& orderType)
{
    if (orderType == QLatin1String("DineIn"))
        return QStringLiteral("Dine In");
    if (orderType == QLatin1String("HomeDelivery"))
        return QStringLiteral("Delivery");
    return QStringLiteral("Take Away");
}

QString DeliveryProviderDialog::noMenuMessage(const QString& title)
{
    return AppString::noMenuAssignedToProvider(title);
}

}  // namespace tabrune
