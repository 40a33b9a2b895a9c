/*
 * Builds the detail of one log entry as a panel of plain widgets and shows it as a dialog, or
 * turns the same entry into text. The coroutine takes its own copy of the entry, fills a dark
 * header and a scrolling body from top to bottom, opens the route and then stays suspended until
 * the dialog is answered. The header's close button and the coroutine meet in one guarded pointer
 * to the route, which is filled only after the header is built. The widgets are not updated once
 * they have been made.
 */
#include "features/logs/order_sync_log_detail_dialog.h"
#include "shared/ui/scroll_area.h"

#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_value.h"
#include "shared/widgets/log_widgets.h"
#include "features/logs/order_sync_log_badges.h"
#include "shared/ui/assets.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/toasts.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::logs {

using records::logs::OrderSyncFailureLog;
using records::logs::OrderSyncFailureScope;

namespace {

constexpr int kLabelWidth = 130;
constexpr int kPhoneLabelWidth = 96;
constexpr int kPayloadHeight = 260;

// Keeps a row visible when its value is missing; rows that may vanish altogether are tested for
// emptiness instead.
QString textOrDash(const QString& text) { return text.isEmpty() ? QStringLiteral("—") : text; }

void copyToClipboard(const QString& text)
{
    QApplication::clipboard()->setText(text);
    Utils::showToast(QStringLiteral("Order payload copied"));
}

// The button is at least 20 px larger than its icon in both directions, so an 18 px icon gives 38
// px to press and a 24 px one 44. It has no parent until a layout that belongs to a widget takes
// it in.
QToolButton* iconButton(const char* icon, const QString& tip, const QColor& colour, int size)
{
    auto* button = new QToolButton;
    button->setToolTip(tip);
    button->setIcon(QIcon(assets::tinted(assets::icon(icon), QSize(size, size), colour)));
    button->setIconSize(QSize(size, size));
    button->setMinimumSize(size + 20, size + 20);
    button->setAutoRaise(true);
    return button;
}

// The body's rows: a section title, a label column of fixed width and the value.
class DetailBody {
public:
    DetailBody(QVBoxLayout* column, int labelWidth) : column_(column), labelWidth_(labelWidth) {}

    void section(const QString& title)
    {
        auto* label = new QLabel(title);
        label->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 16px; margin-top: 10px;"));
        column_->addWidget(label);
    }

    // Lays out one label and its value. A trailing widget takes the place of value, which is then
    // ignored along with colour, and a stretch fills the rest of the line; otherwise the value is
    // a wrapping label that takes all the space left, which pushes after to the right edge.
    void row(const QString& label, const QString& value, QWidget* trailing = nullptr, std::optional<QColor> colour = {},
             QWidget* after = nullptr)
    {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = new QLabel(label + QStringLiteral(":"));
        name->setFixedWidth(labelWidth_);
        name->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        line->addWidget(name, 0, Qt::AlignVCenter);
        if (trailing) {
            line->addWidget(trailing, 0, Qt::AlignLeft);
            line->addStretch(1);
        } else {
            auto* text = new QLabel(value);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(colour.value_or(QColor(0x21, 0x21, 0x21)).name()));
            line->addWidget(text, 1);
        }
        if (after)
            line->addWidget(after, 0, Qt::AlignVCenter);
        column_->addLayout(line);
    }

    // A row with a copy button, left out altogether when there is nothing to copy. The button
    // keeps its own copy of the value, so it does not depend on the entry passed to the dialog.
    void copyableRow(const QString& label, const QString& value)
    {
        if (value.isEmpty())
            return;
        auto* copy = iconButton("copy", QStringLiteral("Copy"), LogColours::grey(), 18);
        copy->setObjectName(QStringLiteral("copy-") + label);
        QObject::connect(copy, &QToolButton::clicked, copy, [value] { copyToClipboard(value); });
        row(label, value, nullptr, std::nullopt, copy);
    }

private:
    QVBoxLayout* column_;
    int labelWidth_;
};

// Takes close as a callback because the dialog route does not exist yet when the header is built.
QWidget* header(const OrderSyncFailureLog& log, const std::function<void()>& close)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("detail-header"));
    bar->setStyleSheet(QStringLiteral("QFrame#detail-header { background: #263238; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 8, 10);
    auto* titles = new QVBoxLayout;
    const QString kind = records::labelText(log.failureKind);
    // Ends in an ellipsis where the window is too narrow, rather than cut off by the icons beside it.
    QLabel* title = elidedLabel(log.scope == OrderSyncFailureScope::item ? QStringLiteral("Item · ") + kind : kind, Qt::white,
                                true, Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("detail-title"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    titles->addWidget(title);
    // The server's id is preferred; until the order has one, the local id stands in.
    auto* id = new QLabel(log.serverOrderId.isEmpty() ? log.localOrderId : log.serverOrderId);
    id->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    titles->addWidget(id);
    row->addLayout(titles, 1);
    auto* copyAll = iconButton("copy", QStringLiteral("Copy the whole entry"), Qt::white, 24);
    copyAll->setObjectName(QStringLiteral("copy-all"));
    // Made once while building, so the button copies the entry as it was when the dialog opened.
    const QString text = orderSyncLogAsText(log);
    QObject::connect(copyAll, &QToolButton::clicked, copyAll, [text] { copyToClipboard(text); });
    row->addWidget(copyAll);
    auto* closeButton = iconButton("close", QStringLiteral("Close"), Qt::white, 24);
    closeButton->setObjectName(QStringLiteral("close"));
    QObject::connect(closeButton, &QToolButton::clicked, closeButton, close);
    row->addWidget(closeButton);
    return bar;
}

}  // namespace

// A label is written even where its value is empty, so a missing invoice leaves a bare "Invoice: "
// line. The item lines are the exception and appear for item scope only. The payload comes last
// under its own heading, since it may run over many lines.
QString orderSyncLogAsText(const OrderSyncFailureLog& log)
{
    // An absent number becomes empty text, which keeps it apart from a real 0.
    const auto number = [](const std::optional<double>& v) { return v ? records::realText(*v) : QString(); };
    QString out;
    const auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    line(QStringLiteral("=== Order Sync Log ==="));
    line(QStringLiteral("Status: ") + records::labelText(log.status));
    line(QStringLiteral("Scope: ") + records::wireText(log.scope));
    line(QStringLiteral("Failure: ") + records::labelText(log.failureKind) +
         (log.errorCode ? QStringLiteral(" (code %1)").arg(*log.errorCode) : QString()));
    line(QStringLiteral("Reason: ") + log.reason);
    line(QStringLiteral("Attempts: %1").arg(log.attempts));
    line(QStringLiteral("First failed: ") + logTime(log.firstFailedAt));
    line(QStringLiteral("Last tried: ") + logTime(log.lastFailedAt));
    line(QStringLiteral("Synced: ") + (log.resolvedAt ? logTime(*log.resolvedAt) : QStringLiteral("Not yet")));
    line(QStringLiteral("Local order id: ") + log.localOrderId);
    line(QStringLiteral("Order id: ") + log.serverOrderId);
    line(QStringLiteral("Invoice: ") + log.fyInvoiceNumber);
    line(QStringLiteral("Order type: ") + log.orderType);
    line(QStringLiteral("Table: ") + log.tableNumber);
    line(QStringLiteral("Total: ") + number(log.orderTotal));
    if (log.scope == OrderSyncFailureScope::item) {
        line(QStringLiteral("Item: ") + log.itemTitle);
        line(QStringLiteral("Item uuid: ") + log.itemUuid);
        line(QStringLiteral("Qty: ") + number(log.itemQuantity));
    }
    line(QStringLiteral("By: ") + log.employeeName);
    line(QStringLiteral("Device: ") + log.deviceName + QStringLiteral(" (") + log.deviceId + QStringLiteral(")"));
    if (log.orderSnapshot && !log.orderSnapshot->isEmpty()) {
        line(QString());
        line(QStringLiteral("--- payload ---"));
        out += *log.orderSnapshot + QLatin1Char('\n');
    }
    return out;
}

// The entry and the currency are taken by value because the function suspends: a reference could
// point at a row that a reload has replaced by the time it goes on.
QCoro::Task<> showOrderSyncLogDetailDialog(QWidget* context, QString currency, OrderSyncFailureLog log)
{
    if (!context)
        co_return;
    QWidget* window = context->window();
    QVBoxLayout* outer = nullptr;
    QFrame* panel = logDetailPanel(window, QStringLiteral("order-sync-detail"), QColor(Qt::white), &outer);
    // Measured once, when the dialog opens; the label width does not follow a later resize.
    const bool phone = window->width() < kLogPhoneWidth;
    QPointer<DialogRoute> route;
    // The route is still null here, so the lambda holds a reference to the variable and looks at
    // it when clicked; a copy would stay null for good. QPointer also turns null if the route is
    // destroyed first.
    outer->addWidget(header(log, [&route] {
        if (route)
            route->dismiss();
    }));

    auto* scroll = verticalScrollArea();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("detail-body"));
    content->setStyleSheet(QStringLiteral("QWidget#detail-body { background: white; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 6, 18, 18);
    column->setSpacing(6);
    DetailBody body(column, phone ? kPhoneLabelWidth : kLabelWidth);

    body.section(QStringLiteral("Failure"));
    body.row(QStringLiteral("Status"), {}, new OrderStuckBadge(log));
    body.row(QStringLiteral("Failure"), records::labelText(log.failureKind));
    if (log.errorCode)
        body.row(QStringLiteral("Error code"), QString::number(*log.errorCode));
    body.row(QStringLiteral("Reason"), textOrDash(log.reason));
    body.row(QStringLiteral("Attempts"), QString::number(log.attempts));

    body.section(QStringLiteral("Timeline"));
    body.row(QStringLiteral("First failed"), logTime(log.firstFailedAt));
    body.row(QStringLiteral("Last tried"), logTime(log.lastFailedAt));
    // Text and colour follow resolvedAt here, not the status field.
    if (log.resolvedAt)
        body.row(QStringLiteral("Synced"), logTime(*log.resolvedAt), nullptr, LogColours::green());
    else
        body.row(QStringLiteral("Synced"), QStringLiteral("Not yet"), nullptr, LogColours::red());

    body.section(QStringLiteral("Order"));
    body.copyableRow(QStringLiteral("Local ID"), log.localOrderId);
    body.copyableRow(QStringLiteral("Order ID"), log.serverOrderId);
    body.copyableRow(QStringLiteral("Invoice"), log.fyInvoiceNumber);
    if (!log.orderType.isEmpty())
        body.row(QStringLiteral("Type"), log.orderType);
    if (!log.tableNumber.isEmpty())
        body.row(QStringLiteral("Table"), log.tableNumber);
    // Tests whether there is a total, not its size, so a total of 0 is still shown.
    if (log.orderTotal)
        body.row(QStringLiteral("Total"), currency + money::fixed(*log.orderTotal, 2, money::Rounding::decimal));

    if (log.scope == OrderSyncFailureScope::item) {
        body.section(QStringLiteral("Item"));
        body.row(QStringLiteral("Item"), textOrDash(log.itemTitle));
        body.copyableRow(QStringLiteral("Item UUID"), log.itemUuid);
        if (log.itemQuantity)
            body.row(QStringLiteral("Qty"), records::realText(*log.itemQuantity));
    }

    body.section(QStringLiteral("Recorded by"));
    body.row(QStringLiteral("By"), textOrDash(log.employeeName));
    body.row(QStringLiteral("Device"), textOrDash(log.deviceName));

    if (log.orderSnapshot && !log.orderSnapshot->isEmpty()) {
        body.section(QStringLiteral("Order payload"));
        auto* payload = new QPlainTextEdit(*log.orderSnapshot);
        payload->setObjectName(QStringLiteral("payload"));
        payload->setReadOnly(true);
        // A long payload scrolls inside its own box of at most 260 px instead of stretching the
        // body.
        payload->setMaximumHeight(kPayloadHeight);
        payload->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #FAFAFA; border: 1px solid #E0E0E0; font-size: 12px; }"));
        column->addWidget(payload);
    }
    // Takes up the spare height, so a short entry stays at the top rather than spreading its rows.
    column->addStretch(1);
    // The content has its layout before it is handed over, as QScrollArea needs; from then on the
    // scroll area owns it.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    DialogRoute::Options options;
    options.insetHorizontal = 12;
    // From here on the close button has a route to dismiss. Waiting for the answer keeps the
    // variable alive for it.
    route = DialogRoute::open(context, panel, options);
    co_await DialogRoute::answer(route);
}

}  // namespace tabrune::logs
