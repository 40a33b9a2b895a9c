/*
 * Shows the payment log: a filtered, paged list of terminal transactions, a detail dialog for one
 * of them, and a plain-text report that the dialog can copy. The screen takes its entries and
 * filter state from the controller: user actions call the controller, its changed signal runs
 * redraw(), and redraw() rebuilds the rows and sets the chips, counts and empty text to match. A
 * click on a row passes a copy of its entry and the currency symbol to the dialog coroutine, which
 * builds the whole panel before it opens the route. List and dialog both take a status from
 * paymentStatusLook(), so the same entry reads alike in both.
 */
#include "features/logs/payment_log_widgets.h"
#include "shared/ui/assets.h"
#include "shared/ui/scroll_area.h"

#include "core/network/link_quality.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"
#include "shared/widgets/log_widgets.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/layouts.h"
#include "shared/ui/toasts.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::logs {

using records::labelText;
using records::logs::PaymentBackendUpdateStatus;
using records::logs::PaymentGateway;
using records::logs::PaymentLogEvent;
using records::logs::PaymentLogStatusFilter;
using records::logs::PaymentLogSyncStatus;
using records::logs::PaymentTxnStatus;

namespace {

const QColor kPayDark(0x21, 0x21, 0x21);

// The numbers are shares of the row's width, not pixels: row() passes each as the stretch factor
// of its cell. They add up to 21, so of 1050 free pixels the transaction ID gets about 200 and the
// gateway about 100. header() uses the same table, and row() picks its widths by index, so a
// column added or moved here needs the same change in row().
constexpr LogColumn kPayColumns[] = {{"Gateway", 2}, {"Transaction ID", 4}, {"Order", 3}, {"Amount", 2},
                               {"Status", 3},  {"Started", 3},        {"Duration", 2}, {"Sync", 2}};

// An empty string counts as missing, just like no value, so a row shows the dash and not a blank.
QString payDash(const std::optional<QString>& v) { return v && !v->isEmpty() ? *v : QStringLiteral("—"); }
// The test behind each optional line and row in the dialog and the report; as it rules out the
// empty optional, callers may dereference the value straight after it.
bool payPresent(const std::optional<QString>& v) { return v && !v->isEmpty(); }

QLabel* payCell(const QString& text, const QColor& colour = kPayDark, bool bold = false)
{
    return elidedLabel(text, colour, bold, Qt::AlignCenter);
}

// Wraps to at most two lines and ends in "…" beyond them.
QLabel* payTwoLineCell(const QString& text, int pixelSize = 14, const QColor& colour = kPayDark)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    // The height below is capped at two lines of text, so the tooltip is where a longer ID can be
    // read in full.
    l->setToolTip(text);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(colour.name()).arg(pixelSize));
    l->setMaximumHeight(l->fontMetrics().lineSpacing() * 2 + 4);
    return l;
}

// No value, zero and negative times all give the dash, so an unset time never shows as a date in
// 1970.
QString payTime(std::optional<qint64> ms) { return ms && *ms > 0 ? logTime(*ms) : QStringLiteral("—"); }
QString payHms(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm:ss")); }

// An entry with no completion time is measured up to its last update, so a transaction that is
// still running or was broken off has a duration as well.
qint64 payEndOf(const PaymentTransactionLog& log) { return log.completedAt.value_or(log.updatedAt); }

// The server's order ID wins over the local one. An ID that is present but empty is passed over
// like a missing one, so "N/A" means that neither has any text.
QString payOrderText(const PaymentTransactionLog& log)
{
    if (payPresent(log.serverOrderId))
        return *log.serverOrderId;
    if (payPresent(log.orderId))
        return *log.orderId;
    return QStringLiteral("N/A");
}

void payCopy(const QString& text)
{
    if (QClipboard* board = QGuiApplication::clipboard())
        board->setText(text);
    Utils::showToast(QStringLiteral("Copied to clipboard"));
}

// A copy icon: a worded button made each copyable row too wide for a phone, cutting its button
// at the dialog's edge.
QToolButton* payCopyButton(const QString& tooltip, std::function<QString()> text, const QColor& colour = QColor(0x61, 0x61, 0x61))
{
    // The text comes from a function that runs on each click, not when the button is built. The
    // button is also the context of the connection, so the handler goes away with it.
    auto* b = new QToolButton;
    b->setObjectName(QStringLiteral("payment-copy"));
    b->setToolTip(tooltip);
    b->setIcon(QIcon(assets::tinted(assets::icon("copy"), QSize(20, 20), colour)));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(40, 40);
    b->setAutoRaise(true);
    QObject::connect(b, &QToolButton::clicked, b, [text] { payCopy(text()); });
    return b;
}

// The step's detail line: its failure reason, else its status text, else its result code.
std::pair<QString, bool> payStepDetail(const PaymentLogStep& s)
{
    // The flag in the pair is true only for a failure reason; payStepTile() then draws the line in
    // red and not in grey. With none of the three texts the result is an empty string, which
    // callers take as no detail line.
    if (payPresent(s.failureReason))
        return {*s.failureReason, true};
    if (payPresent(s.statusText))
        return {*s.statusText, false};
    return {s.resultCode.value_or(QString()), false};
}

// The stopwatch is a picture of the till's own ("assets/icons/timer.svg"): the fonts of a till
// may lack its glyph.
constexpr const char* kPayTimeoutIcon = "timer";
// The icon is either the glyph to draw or, for a timeout, the name of a picture. payStepTile()
// tells them apart by comparing with kPayTimeoutIcon, so another event that needs a picture must
// be handled there too.
struct PayStepLook {
    QString icon;
    QColor colour;
};
PayStepLook payStepLook(PaymentLogEvent e)
{
    switch (e) {
    case PaymentLogEvent::initiated: return {QStringLiteral("▶"), QColor(0x60, 0x7D, 0x8B)};
    case PaymentLogEvent::request: return {QStringLiteral("⬆"), QColor(0xEF, 0x6C, 0x00)};
    case PaymentLogEvent::response: return {QStringLiteral("⬇"), QColor(0x00, 0x89, 0x7B)};
    case PaymentLogEvent::approved: return {QStringLiteral("✔"), LogColours::green()};
    case PaymentLogEvent::declined: return {QStringLiteral("✖"), LogColours::red()};
    case PaymentLogEvent::cancelled: return {QStringLiteral("⊗"), LogColours::grey()};
    case PaymentLogEvent::timeout: return {QString::fromLatin1(kPayTimeoutIcon), QColor(0xE6, 0x4A, 0x19)};
    case PaymentLogEvent::error: return {QStringLiteral("⚠"), LogColours::red()};
    }
    // An event that the switch does not name still gets a mark, a plain grey bullet.
    return {QStringLiteral("•"), LogColours::grey()};
}

QString payStepTitle(const PaymentLogStep& s)
{
    QString t = labelText(s.operation) + QStringLiteral(" · ") + labelText(s.event);
    // The count appears from the second occurrence on: a step seen once has no suffix, one seen
    // three times ends in " ×3".
    if (s.repeatCount >= 2)
        t += QStringLiteral(" ×") + QString::number(s.repeatCount);
    return t;
}

QWidget* payPayloadBlock(const QString& title, const QString& payload)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(28, 4, 0, 4);
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    auto* name = new QLabel(title);
    name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 13px; color: #212121;"));
    head->addWidget(name, 1);
    // The handler holds its own copy of the payload, so it copies the full text whatever part of
    // the box is scrolled into view.
    head->addWidget(payCopyButton(QStringLiteral("Copy"), [payload] { return payload; }));
    column->addLayout(head);
    auto* box = new QPlainTextEdit(payload);
    box->setObjectName(QStringLiteral("payment-payload"));
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The box is sized from the line breaks plus two: the last line has no break of its own, and
    // one line is spare for wrapping. A payload with 3 breaks gets 5 lines, and from 10 breaks on
    // the count stays at 12. Long lines that wrap further are not counted and scroll inside the
    // box.
    const int lines = std::min<int>(static_cast<int>(payload.count(QLatin1Char('\n'))) + 2, 12);
    // The second cap is in pixels, for large fonts. With a line spacing of 15, 5 lines give 91
    // pixels; with 18, 12 lines would give 232 and are cut to 220.
    box->setFixedHeight(std::min(220, lines * box->fontMetrics().lineSpacing() + 16));
    box->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F5F5F5; border: 1px solid #BDBDBD; border-radius: 6px;"
                                      " font-family: monospace; font-size: 12px; }"));
    column->addWidget(box);
    return block;
}

// Builds one step of the conversation: a head line with icon, title, time and facts, then the
// detail text, then the payloads, folded away at first. startedAt is the start of the whole
// transaction, from which the step's offset is counted.
QWidget* payStepTile(const PaymentLogStep& s, qint64 startedAt)
{
    auto* tile = new QWidget;
    tile->setObjectName(QStringLiteral("payment-step"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* head = new QPushButton;
    head->setObjectName(QStringLiteral("payment-step-head"));
    head->setFlat(true);
    head->setMinimumHeight(44);
    head->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    // The head's labels are laid out inside the button, so the whole line works as the switch for
    // the payloads and not just the arrow.
    auto* line = new QHBoxLayout(head);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const PayStepLook look = payStepLook(s.event);
    auto* icon = new QLabel(look.icon);
    icon->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(look.colour.name()));
    // For a timeout the label was first given the picture's name as its text; setting the pixmap
    // replaces that text, so the name is never seen.
    if (look.icon == QLatin1String(kPayTimeoutIcon))
        icon->setPixmap(assets::tinted(assets::icon(kPayTimeoutIcon), {16, 16}, look.colour));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = elidedLabel(payStepTitle(s), kPayDark, true, Qt::AlignLeft);
    texts->addWidget(title);
    QString stamp = payHms(s.at);
    // A repeated step shows the span from first to last occurrence, such as "10:00:05 → 10:00:20".
    // A single one, or a repeated one with no last time, shows its time and the offset from the
    // start of the transaction in brackets.
    if (s.repeatCount > 1 && s.lastAt)
        stamp += QStringLiteral(" → ") + payHms(*s.lastAt);
    else
        stamp += QStringLiteral("  (+") + link_quality::formatLatency(s.at - startedAt) + QStringLiteral(")");
    auto* stampLabel = new QLabel(stamp);
    stampLabel->setObjectName(QStringLiteral("payment-step-stamp"));
    stampLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: grey;"));
    texts->addWidget(stampLabel);
    line->addLayout(texts, 1);
    // Both facts are optional and joined by two spaces, such as "HTTP 200  350 ms"; with neither,
    // no label is added.
    QStringList right;
    if (s.httpStatus)
        right << QStringLiteral("HTTP ") + QString::number(*s.httpStatus);
    if (s.durationMs)
        right << QString::number(*s.durationMs) + QStringLiteral(" ms");
    if (!right.isEmpty()) {
        auto* facts = new QLabel(right.join(QStringLiteral("  ")));
        facts->setStyleSheet(QStringLiteral("font-size: 12px; color: grey;"));
        line->addWidget(facts);
    }
    // Decides both the arrow and the payload block, so the click handler below can count on the
    // arrow being there. A step without payloads gets no handler, and its head does nothing when
    // pressed.
    const bool expandable = s.hasPayload();
    QLabel* chevron = nullptr;
    if (expandable) {
        chevron = new QLabel(QStringLiteral("▾"));
        chevron->setStyleSheet(QStringLiteral("font-size: 16px; color: grey;"));
        line->addWidget(chevron);
    }
    column->addWidget(head);
    const auto [detail, failure] = payStepDetail(s);
    if (!detail.isEmpty()) {
        auto* d = new QLabel(detail);
        d->setObjectName(QStringLiteral("payment-step-detail"));
        d->setWordWrap(true);
        // The indent of 28 matches the left margin of the payload blocks, so detail and payloads
        // line up under the title and not under the icon.
        d->setContentsMargins(28, 0, 0, 0);
        d->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg((failure ? LogColours::red() : LogColours::grey()).name()));
        column->addWidget(d);
    }
    if (expandable) {
        auto* payloads = new QWidget;
        payloads->setObjectName(QStringLiteral("payment-step-payloads"));
        auto* p = new QVBoxLayout(payloads);
        p->setContentsMargins(0, 0, 0, 0);
        if (payPresent(s.requestPayload))
            p->addWidget(payPayloadBlock(QStringLiteral("Request"), *s.requestPayload));
        if (payPresent(s.responsePayload))
            p->addWidget(payPayloadBlock(QStringLiteral("Response"), *s.responsePayload));
        // Hidden before it joins the column, so a long conversation opens as a short list of
        // steps.
        payloads->hide();
        column->addWidget(payloads);
        // The arrow is set from the visibility after the switch, so it shows the new state: up
        // while open, down while folded.
        QObject::connect(head, &QPushButton::clicked, payloads, [payloads, chevron] {
            payloads->setVisible(!payloads->isVisible());
            chevron->setText(payloads->isVisible() ? QStringLiteral("▴") : QStringLiteral("▾"));
        });
    }
    return tile;
}

// The detail's rows: a grey label in a column of 170, then the value in bold dark selectable text.
class PayRows {
public:
    explicit PayRows(QVBoxLayout* column) : column_(column) {}
    void section(const QString& title)
    {
        // The gap goes before each section except the first, which would otherwise start 18 pixels
        // too low.
        if (!first_)
            column_->addSpacing(18);
        first_ = false;
        auto* label = new QLabel(title);
        label->setObjectName(QStringLiteral("payment-section"));
        label->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 16px;"));
        column_->addWidget(label);
    }
    // Adds one labelled line to the column. With a widget in instead, that widget takes the place
    // of the text, value, colour and copyable are not used, and the result is null; otherwise the
    // result is the value's label, named after the row's label. The widget passes to the column's
    // parent through the layout.
    QLabel* row(const QString& label, const QString& value, std::optional<QColor> colour = {}, QWidget* instead = nullptr,
                bool copyable = false)
    {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* name = new QLabel(label + QLatin1Char(':'));
        name->setWordWrap(true);
        // Read as each row is built, so phone_ must be set before the first row; a later change
        // would leave the earlier rows at their old width.
        name->setFixedWidth(phone_ ? 120 : 170);
        name->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        line->addWidget(name, 0, Qt::AlignTop);
        QLabel* text = nullptr;
        if (instead) {
            line->addWidget(instead, 0, Qt::AlignLeft);
            line->addStretch(1);
        } else {
            text = new QLabel(value);
            text->setObjectName(QStringLiteral("payment-value-") + label);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(colour.value_or(kPayDark).name()));
            line->addWidget(text, 1, Qt::AlignTop);
            if (copyable)
                line->addWidget(payCopyButton(QStringLiteral("Copy"), [value] { return value; }), 0, Qt::AlignTop);
        }
        column_->addLayout(line);
        return text;
    }
    // Leaves the whole row out when there is no text, unlike the rows filled through payDash(),
    // which stay and show a dash.
    void copyableRow(const QString& label, const std::optional<QString>& value)
    {
        if (payPresent(value))
            row(label, *value, std::nullopt, nullptr, true);
    }
    // Set by the owner straight after construction; it narrows the label column so that the values
    // have room on a phone.
    bool phone_ = false;

private:
    QVBoxLayout* column_;
    bool first_ = true;
};

QString payAmountOf(const PaymentTransactionLog& log, const QString& symbol) { return log.amountLabel(symbol).value_or(QStringLiteral("—")); }

// Uses the same end time as paymentListDuration() but another format, and it does not turn zero or
// negative spans into a dash itself.
QString payDetailDuration(const PaymentTransactionLog& log) { return link_quality::formatLatency(payEndOf(log) - log.startedAt); }

}  // namespace

// The one place that turns an entry into its mark, colour and wording. The result depends on two
// fields: how the terminal ended and whether the backend took the result.
PaymentStatusLook paymentStatusLook(const PaymentTransactionLog& log)
{
    // Must come before the switch, which would show this case as a plain green "Approved". Here
    // the terminal approved the payment, but passing it on to the backend failed, so it gets a
    // warning colour and its own text.
    if (log.status == PaymentTxnStatus::approved && log.backendUpdate == PaymentBackendUpdateStatus::failed)
        return {QStringLiteral("🟠"), LogColours::orange(), QStringLiteral("Not Saved")};
    switch (log.status) {
    case PaymentTxnStatus::inProgress: return {QStringLiteral("🔵"), QColor(0x15, 0x65, 0xC0), QStringLiteral("Running")};
    case PaymentTxnStatus::approved: return {QStringLiteral("🟢"), LogColours::green(), QStringLiteral("Approved")};
    case PaymentTxnStatus::declined: return {QStringLiteral("🔴"), LogColours::red(), QStringLiteral("Declined")};
    case PaymentTxnStatus::cancelled: return {QStringLiteral("⚪"), LogColours::grey(), QStringLiteral("Cancelled")};
    case PaymentTxnStatus::timeout: return {QStringLiteral("🔴"), LogColours::red(), QStringLiteral("Timeout")};
    case PaymentTxnStatus::error: return {QStringLiteral("🔴"), LogColours::red(), QStringLiteral("Error")};
    }
    // A status that the switch does not name is shown like one in progress.
    return {QStringLiteral("🔵"), QColor(0x15, 0x65, 0xC0), QStringLiteral("Running")};
}

// Draws the look as a dot and a text, centred by a stretch on either side. The emoji mark is not
// drawn itself: it only picks the shape, a hollow ring for the white mark of a cancelled payment
// and a filled dot for the others, and the colour does the rest.
PaymentStatusBadge::PaymentStatusBadge(const PaymentTransactionLog& log, int size, QWidget* parent) : QWidget(parent)
{
    const PaymentStatusLook look = paymentStatusLook(log);
    setObjectName(QStringLiteral("payment-status-badge"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    // The mark is drawn as a dot of the colour: the emoji font is not on every till.
    auto* mark = new QLabel(look.mark == QLatin1String("⚪") ? QStringLiteral("○") : QStringLiteral("●"));
    mark->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;").arg(size).arg(look.colour.name()));
    row->addWidget(mark);
    auto* label = elidedLabel(look.text, look.colour, true, Qt::AlignLeft);
    label->setObjectName(QStringLiteral("payment-status-text"));
    QFont f = label->font();
    f.setPixelSize(size);
    label->setFont(f);
    row->addWidget(label);
    row->addStretch(1);
}

QString paymentListDuration(const PaymentTransactionLog& log)
{
    // Example: started at 1000 and completed at 3300 gives 2300 ms and the text "2.3 s". An entry
    // whose end is not later than its start, such as one just begun, gives the dash.
    const qint64 ms = payEndOf(log) - log.startedAt;
    if (ms <= 0)
        return QStringLiteral("—");
    return money::fixed(static_cast<double>(ms) / 1000.0, 1, money::Rounding::decimal) + QStringLiteral(" s");
}

// Builds the text behind the dialog's "Copy transaction" button. Lines for optional values are
// left out when there is nothing to say, while the transaction ID, the times, the employee line
// and the conversation's heading are always there, so an entry without steps ends with that
// heading.
QString paymentLogReport(const PaymentTransactionLog& log, const QString& symbol)
{
    QString out;
    const auto line = [&out](const QString& text) { out += text + QLatin1Char('\n'); };
    // Writes the prefix and the value together or nothing at all, so the report has no labels
    // without a value.
    const auto optional = [&line](const QString& prefix, const std::optional<QString>& value) {
        if (payPresent(value))
            line(prefix + *value);
    };
    line(labelText(log.gateway) + QStringLiteral(" · ") + labelText(log.operation) + QStringLiteral(" · ") + labelText(log.status));
    line(QStringLiteral("Transaction ID: ") + log.txnId);
    optional(QStringLiteral("Terminal Reference: "), log.gatewayTxnId);
    optional(QStringLiteral("Auth Code: "), log.authCode);
    optional(QStringLiteral("STAN: "), log.stan);
    optional(QStringLiteral("Order: "), log.orderId);
    optional(QStringLiteral("Backend Order: "), log.serverOrderId);
    // The amount is optional in the entry; the report drops the line where the list and the dialog
    // show a dash.
    if (const auto amount = log.amountLabel(symbol))
        line(QStringLiteral("Amount: ") + *amount);
    optional(QStringLiteral("Terminal: "), log.terminalId);
    optional(QStringLiteral("Code: "), log.resultCode);
    optional(QStringLiteral("Text: "), log.resultText);
    optional(QStringLiteral("Failure: "), log.failureReason);
    // With the backend status none, the report has no line about saving. The dialog differs: its
    // "Saved To Server" row is always there.
    if (log.backendUpdate != PaymentBackendUpdateStatus::none) {
        QString saved = QStringLiteral("Saved To Server: ") + labelText(log.backendUpdate);
        if (payPresent(log.backendFailureReason))
            saved += QStringLiteral(" — ") + *log.backendFailureReason;
        line(saved);
    }
    line(QStringLiteral("Started: ") + payTime(log.startedAt));
    // An entry that has not completed reads "—" here but still has a duration in the brackets,
    // counted up to its last update.
    line(QStringLiteral("Completed: ") + payTime(log.completedAt) + QStringLiteral(" (") + payDetailDuration(log) + QStringLiteral(")"));
    line(QStringLiteral("Employee: ") + log.employeeName + QStringLiteral(" · Till: ") + log.deviceName);
    line(QStringLiteral("--- Terminal Conversation ---"));
    for (const PaymentLogStep& s : log.steps) {
        // A step's line looks like "[10:00:05] operation/event ×3 — detail", where the count
        // appears from two on and the detail only if there is one.
        QString head = QStringLiteral("[") + payHms(s.at) + QStringLiteral("] ") + labelText(s.operation) + QLatin1Char('/') + labelText(s.event);
        if (s.repeatCount >= 2)
            head += QStringLiteral(" ×") + QString::number(s.repeatCount);
        const QString detail = payStepDetail(s).first;
        if (!detail.isEmpty())
            head += QStringLiteral(" — ") + detail;
        line(head);
        // Payloads go in whole, line breaks included, under a heading line of their own; the
        // report does not shorten them.
        if (payPresent(s.requestPayload)) {
            line(QStringLiteral("  request:"));
            line(*s.requestPayload);
        }
        if (payPresent(s.responsePayload)) {
            line(QStringLiteral("  response:"));
            line(*s.responsePayload);
        }
    }
    return out;
}

// A coroutine that takes the symbol and the entry by value: both then live in its frame for as
// long as the dialog is open, even if the list behind it is rebuilt or reloaded meanwhile. The
// context is needed only until the route is opened.
QCoro::Task<> showPaymentLogDetailDialog(QWidget* context, QString symbol, PaymentTransactionLog log)
{
    if (!context)
        co_return;
    QWidget* window = context->window();
    QVBoxLayout* outer = nullptr;
    QFrame* panel = logDetailPanel(window, QStringLiteral("payment-log-detail"), Qt::white, &outer);
    // Measured once, on opening; the margins and the label width keep this choice while the dialog
    // is up, even if the window is resized.
    const bool phone = window->width() < kLogPhoneWidth;
    QPointer<DialogRoute> route;

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("detail-header"));
    bar->setStyleSheet(QStringLiteral("QFrame#detail-header { background: #263238; }"));
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 8, 8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = elidedLabel(labelText(log.gateway) + QStringLiteral(" · ") + labelText(log.operation), Qt::white, true,
                              Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("detail-title"));
    QFont tf = title->font();
    tf.setPixelSize(18);
    title->setFont(tf);
    titles->addWidget(title);
    auto* id = elidedLabel(log.txnId, QColor(0xCF, 0xD8, 0xDC), false, Qt::AlignLeft | Qt::AlignVCenter);
    titles->addWidget(id);
    barRow->addLayout(titles, 1);
    // The report is made once, from the entry as it was on opening, and the button copies that
    // same text on each press.
    const QString report = paymentLogReport(log, symbol);
    auto* copyAll = payCopyButton(QStringLiteral("Copy transaction"), [report] { return report; }, Qt::white);
    copyAll->setObjectName(QStringLiteral("copy-transaction"));
    copyAll->setMinimumSize(44, 44);
    // On the dark bar a pressed or hovered button stays dark, so its white mark stays in sight.
    copyAll->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; }"
                                          " QToolButton:hover, QToolButton:pressed { background: rgba(255, 255, 255, 40); }"));
    barRow->addWidget(copyAll);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setMinimumSize(44, 44);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; color: white; font-size: 22px; }"));
    // The route is captured by reference because it is still null here and is filled only once the
    // panel is complete. It lives in the coroutine's frame, which stays suspended at the co_await
    // below until the dialog is answered. The test covers a route that is already gone.
    QObject::connect(close, &QToolButton::clicked, close, [&route] {
        if (route)
            route->dismiss();
    });
    barRow->addWidget(close);
    outer->addWidget(bar);

    auto* scroll = verticalScrollArea();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("detail-body"));
    content->setStyleSheet(QStringLiteral("QWidget#detail-body { background: white; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(phone ? 12 : 18, 12, phone ? 12 : 18, 18);
    column->setSpacing(6);
    PayRows rows(column);
    rows.phone_ = phone;

    // The same condition that gives the "Not Saved" status: the customer's payment went through,
    // but the server does not have it. The banner says so in words above the details.
    const bool orphan = log.status == PaymentTxnStatus::approved && log.backendUpdate == PaymentBackendUpdateStatus::failed;
    if (orphan) {
        auto* banner = new QLabel(QStringLiteral("⚠  Charged on the terminal but not saved to the server."));
        banner->setObjectName(QStringLiteral("orphan-banner"));
        banner->setWordWrap(true);
        banner->setStyleSheet(QStringLiteral("background: #FFEBEE; border: 1px solid #C62828; border-radius: 6px; color: #C62828;"
                                             " font-weight: 700; font-size: 14px; padding: 10px;"));
        column->addWidget(banner);
        column->addSpacing(8);
    }
    rows.section(QStringLiteral("Transaction"));
    // The value and the colour stay empty because the badge takes the place of the text; it brings
    // its own wording and colour.
    rows.row(QStringLiteral("Status"), {}, {}, new PaymentStatusBadge(log, 13));
    rows.row(QStringLiteral("Gateway"), labelText(log.gateway));
    rows.row(QStringLiteral("Type"), labelText(log.operation));
    rows.row(QStringLiteral("Amount"), payAmountOf(log, symbol));
    // A surcharge of zero is treated like none, so the row appears only when something was added
    // or taken off.
    if (log.surchargeAmount && *log.surchargeAmount != 0)
        rows.row(QStringLiteral("Surcharge"), symbol + money::fixed(*log.surchargeAmount, 2, money::Rounding::decimal));
    rows.row(QStringLiteral("Terminal"), payDash(log.terminalId));
    if (payPresent(log.merchantId))
        rows.row(QStringLiteral("Merchant"), *log.merchantId);
    rows.row(QStringLiteral("Employee"), log.employeeName.isEmpty() ? QStringLiteral("—") : log.employeeName);
    rows.row(QStringLiteral("Till"), log.deviceName.isEmpty() ? QStringLiteral("—") : log.deviceName);

    // These are the values someone may need to look up or pass on, so each has its own copy
    // button, and those that are missing take no room.
    rows.section(QStringLiteral("References"));
    rows.copyableRow(QStringLiteral("Transaction ID"), log.txnId);
    rows.copyableRow(QStringLiteral("Terminal Reference"), log.gatewayTxnId);
    rows.copyableRow(QStringLiteral("Auth Code"), log.authCode);
    rows.copyableRow(QStringLiteral("STAN"), log.stan);
    rows.copyableRow(QStringLiteral("Order Id"), log.orderId);
    rows.copyableRow(QStringLiteral("Backend Order Id"), log.serverOrderId);

    rows.section(QStringLiteral("Outcome"));
    rows.row(QStringLiteral("Result Code"), payDash(log.resultCode));
    rows.row(QStringLiteral("Result Text"), payDash(log.resultText));
    if (payPresent(log.failureReason))
        rows.row(QStringLiteral("Failure Reason"), *log.failureReason, LogColours::red());
    // Red only when saving failed; without a colour the row falls back to its usual dark text.
    rows.row(QStringLiteral("Saved To Server"), labelText(log.backendUpdate),
             log.backendUpdate == PaymentBackendUpdateStatus::failed ? std::optional<QColor>(LogColours::red()) : std::nullopt);
    // This second "Failure Reason" belongs to the saving on the server, the one above to the
    // terminal. Both can appear, and only their order tells them apart.
    if (payPresent(log.backendFailureReason))
        rows.row(QStringLiteral("Failure Reason"), *log.backendFailureReason, LogColours::red());
    rows.row(QStringLiteral("Started"), payTime(log.startedAt));
    rows.row(QStringLiteral("Completed"), payTime(log.completedAt));
    rows.row(QStringLiteral("Duration"), payDetailDuration(log));
    rows.row(QStringLiteral("Sync Status"), log.syncStatus == PaymentLogSyncStatus::synced ? QStringLiteral("Synced") : QStringLiteral("Not synced"));

    rows.section(QStringLiteral("Terminal Conversation (%1)").arg(log.steps.size()));
    if (log.steps.empty()) {
        auto* none = new QLabel(QStringLiteral("No steps recorded."));
        none->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
        column->addWidget(none);
    }
    for (const PaymentLogStep& s : log.steps)
        column->addWidget(payStepTile(s, log.startedAt));
    // Takes up the spare height, so a short entry keeps its rows together at the top.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    DialogRoute::Options options;
    options.insetHorizontal = 12;
    // Opened only now that the panel is complete; from here on the close button has a route to
    // dismiss.
    route = DialogRoute::open(context, panel, options);
    // Keeps the frame, and with it the route variable that the close button refers to, until the
    // dialog has its answer.
    co_await DialogRoute::answer(route);
}

// ---- the screen ----

PaymentLogScreen::PaymentLogScreen(paymentlog::PaymentLogService& service, std::function<QString()> currencySymbol, QWidget* parent)
    : QWidget(parent), currencySymbol_(std::move(currencySymbol))
{
    setObjectName(QStringLiteral("payment-log"));
    if (!currencySymbol_)
        currencySymbol_ = [] { return QString(); };
    controller_ = new paymentlog::PaymentLogController(service, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->addStretch(1);
    unsynced_ = new QLabel;
    unsynced_->setObjectName(QStringLiteral("payment-log-unsynced"));
    unsynced_->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
    top->addWidget(unsynced_);
    reload_ = reloadButton(QStringLiteral("payment-log-reload"));
    connect(reload_, &QToolButton::clicked, this, [this] { auto loading = controller_->load(); Q_UNUSED(loading); });
    top->addWidget(reload_);
    column->addLayout(top);

    buildFilters(column);

    header_ = header();
    column->addWidget(header_);
    scroll_ = verticalScrollArea();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("payment-log-list"));
    listColumn_ = new QVBoxLayout(body);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    scroll_->setWidget(body);
    column->addWidget(scroll_, 1);
    empty_ = new QLabel;
    empty_->setObjectName(QStringLiteral("empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    column->addWidget(empty_, 1);
    // Scrolling near the end asks for the next page, as does the button that redraw() may put
    // under the last row.
    logs::loadMoreNearTheEnd(scroll_, this, [this] {
        auto more = controller_->loadMore();
        Q_UNUSED(more);
    });
    // The only path from new data to the widgets: the handlers start a request on the controller
    // and leave the drawing to this signal.
    connect(controller_, &paymentlog::PaymentLogController::changed, this, [this] { redraw(); });
    // Puts the labels, chips and empty text into a proper state before anything has loaded. It
    // needs the widgets made above, so it must stay below them.
    redraw();
    QPointer<PaymentLogScreen> self(this);
    // The first load is posted to the event loop, so it starts after the constructor has returned
    // and not in the middle of building the screen. The guarded pointer is tested again when the
    // call runs.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                auto loading = self->controller_->load();
                Q_UNUSED(loading);
            }
        },
        Qt::QueuedConnection);
}

PaymentLogScreen::~PaymentLogScreen() = default;

void PaymentLogScreen::buildFilters(QVBoxLayout* column)
{
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("payment-log-search"));
    searchField_->setPlaceholderText(QStringLiteral("Search Transaction ID / Terminal Ref / Auth Code / Order"));
    searchField_->setToolTip(searchField_->placeholderText());
    searchField_->setMinimumHeight(44);
    searchField_->setMinimumWidth(120);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 15px; padding: 4px 8px; border: 1px solid #BDBDBD; border-radius: 6px; background: white; }"));
    searchField_->addAction(QIcon(assets::tinted(assets::icon("search"), QSize(20, 20), LogColours::grey())), QLineEdit::LeadingPosition);
    // textEdited reports only what the user types, not changes made by code. So clear() in the two
    // handlers below empties the field without starting a new pause.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) { typeSearch(text); });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        // Enter searches at once. Dropping the pause first keeps the same text from being searched
        // a second time when the pause would have run out.
        searchPause_.reset();
        auto s = controller_->setSearch(searchField_->text());
        Q_UNUSED(s);
    });
    searchRow->addWidget(searchField_, 1);
    clearSearch_ = new QToolButton;
    clearSearch_->setObjectName(QStringLiteral("payment-log-clear-search"));
    clearSearch_->setText(QStringLiteral("✕"));
    clearSearch_->setToolTip(QStringLiteral("Clear search"));
    clearSearch_->setMinimumSize(44, 44);
    clearSearch_->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 18px; color: #616161; }"));
    connect(clearSearch_, &QToolButton::clicked, this, [this] {
        // Without this, text typed just before the press would still be searched after the pause,
        // and the cleared filter would come back.
        searchPause_.reset();
        searchField_->clear();
        auto s = controller_->setSearch(QString());
        Q_UNUSED(s);
    });
    searchRow->addWidget(clearSearch_);
    column->addLayout(searchRow);

    // One row of chips that wraps on a narrow screen: the gateways, a thin rule, the statuses.
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("payment-log-chips"));
    auto* gatewayRow = new WrapLayout(chips, 8);
    gatewayRow->setContentsMargins(0, 4, 0, 4);
    // Both names stand for the same layout, so gateways, rule, statuses and the clear button flow
    // as one row, in the order they are added.
    WrapLayout* statusRow = gatewayRow;
    column->addWidget(chips);
    // The order matters: redraw() marks the chosen chip by its position, 0 for all, 1 for Windcave
    // and 2 for Sektor. A new gateway needs an entry here and a case there.
    const std::optional<PaymentGateway> gateways[] = {std::nullopt, PaymentGateway::windcave, PaymentGateway::sektor};
    for (const auto& g : gateways)
        gatewayRow->addWidget(gatewayChips_.add(g ? labelText(*g) : QStringLiteral("All Gateways"),
                                                QStringLiteral("payment-gateway-chip-") + (g ? labelText(*g) : QStringLiteral("all")), this,
                                                [this, g] { auto s = controller_->setGateway(g); Q_UNUSED(s); }));
    auto* rule = new QFrame;
    rule->setObjectName(QStringLiteral("payment-chip-rule"));
    rule->setFixedSize(1, 28);
    rule->setStyleSheet(QStringLiteral("background: #BDBDBD;"));
    gatewayRow->addWidget(rule);
    // redraw() finds the chip as the filter's numeric value plus one, with 0 for no filter, so the
    // entries must follow the order of the enum. The labels below are matched by index and must
    // keep the same order and length, as must the bound of the loop.
    const std::optional<PaymentLogStatusFilter> statuses[] = {std::nullopt, PaymentLogStatusFilter::failure, PaymentLogStatusFilter::success,
                                                              PaymentLogStatusFilter::cancelled};
    const char* const statusLabels[] = {"All Statuses", "Failure", "Success", "Cancelled"};
    for (int i = 0; i < 4; ++i) {
        const auto st = statuses[i];
        statusRow->addWidget(statusChips_.add(QString::fromLatin1(statusLabels[i]), QStringLiteral("payment-status-chip-%1").arg(i), this,
                                              [this, st] { auto s = controller_->setStatus(st); Q_UNUSED(s); }));
    }
    clear_ = new QPushButton(QStringLiteral("✕ Clear"));
    clear_->setObjectName(QStringLiteral("payment-log-clear"));
    clear_->setMinimumHeight(40);
    clear_->setFlat(true);
    clear_->setStyleSheet(QStringLiteral("QPushButton { color: #263238; font-weight: 600; font-size: 14px; }"));
    connect(clear_, &QPushButton::clicked, this, [this] {
        // The pause goes first for the same reason as in the search's own clear button; then one
        // call drops the search and both chip filters together.
        searchPause_.reset();
        searchField_->clear();
        auto s = controller_->clearFilters();
        Q_UNUSED(s);
    });
    statusRow->addWidget(clear_);
}

// Each keystroke replaces the timer and so starts the pause again. Typing "1", "12", "123" without
// a longer stop leads to one search, for "123", not three.
void PaymentLogScreen::typeSearch(const QString& text)
{
    pendingSearch_ = text;
    QPointer<PaymentLogScreen> self(this);
    // The timer's callback may come when the screen is gone, so it goes through a guarded pointer
    // and does nothing in that case.
    searchPause_ = Clock::instance().startTimer(kSearchPauseMs, [self] {
        if (!self)
            return;
        auto s = self->controller_->setSearch(self->pendingSearch_);
        Q_UNUSED(s);
    });
}

QWidget* PaymentLogScreen::header() { return columnTitles(QStringLiteral("payment-log-header"), kPayColumns, {.radius = 6}); }

void PaymentLogScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A redraw rebuilds every row, so it runs only when layout_ reports a change and not at each
    // step of a drag. It is needed then because row() and the visibility of the header depend on
    // the phone layout.
    if (layout_.changed(this))
        redraw();
}

// Builds one entry as a button, either as a card for a phone or as a line of columns. The layout
// is chosen while building, so a row does not adapt later; a redraw replaces it.
QWidget* PaymentLogScreen::row(const PaymentTransactionLog& log)
{
    // The prefix is also how rows() tells the entries from the footer, so the two must be changed
    // together.
    QPushButton* rowWidget = listRow(QStringLiteral("payment-log-row-") + log.txnId);
    QPointer<PaymentLogScreen> self(this);
    const QString symbol = currencySymbol_();
    // The handler keeps copies of the entry and the symbol, so the dialog shows what this row
    // showed and does not depend on the controller's list, which may change before the click.
    connect(rowWidget, &QPushButton::clicked, this, [self, log, symbol] {
        if (self) {
            auto shown = showPaymentLogDetailDialog(self, symbol, log);
            Q_UNUSED(shown);
        }
    });
    const QString amount = log.amountLabel(symbol).value_or(QStringLiteral("—"));
    // The terminal's reference gets a second line only if it adds something; when it equals the
    // transaction ID, the same text would stand there twice. Only the column layout uses this.
    const bool showRef = payPresent(log.gatewayTxnId) && *log.gatewayTxnId != log.txnId;
    const bool synced = log.syncStatus == PaymentLogSyncStatus::synced;
    if (laidOutForPhone(this)) {
        // A phone has no room for the columns: each transaction is a card of three lines.
        QVBoxLayout* card = rowCard(rowWidget);
        auto* top = new QHBoxLayout;
        top->addWidget(elidedLabel(labelText(log.gateway) + QStringLiteral(" · ") + labelText(log.operation), kPayDark, true, Qt::AlignLeft), 1);
        top->addWidget(new PaymentStatusBadge(log, 13), 0);
        card->addLayout(top);
        auto* middle = new QHBoxLayout;
        middle->addWidget(elidedLabel(log.txnId, kPayDark, false, Qt::AlignLeft), 1);
        middle->addWidget(elidedLabel(amount, kPayDark, true, Qt::AlignRight), 0);
        card->addLayout(middle);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(elidedLabel(payOrderText(log) + QStringLiteral(" · ") + logTime(log.startedAt) + QStringLiteral(" · ") +
                                          paymentListDuration(log),
                                      LogColours::grey(), false, Qt::AlignLeft),
                          1);
        bottom->addWidget(new PaymentSyncBadge(synced), 0);
        card->addLayout(bottom);
        return rowWidget;
    }
    QHBoxLayout* line = rowColumns(rowWidget);
    auto* gateway = new QWidget;
    auto* g = new QVBoxLayout(gateway);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(0);
    g->addWidget(elidedLabel(labelText(log.gateway), kPayDark, true, Qt::AlignLeft));
    auto* op = elidedLabel(labelText(log.operation), LogColours::grey(), false, Qt::AlignLeft);
    QFont small = op->font();
    small.setPixelSize(12);
    op->setFont(small);
    g->addWidget(op);
    line->addWidget(gateway, kPayColumns[0].width);
    auto* id = new QWidget;
    auto* i = new QVBoxLayout(id);
    i->setContentsMargins(0, 0, 0, 0);
    i->setSpacing(0);
    i->addWidget(payTwoLineCell(log.txnId));
    if (showRef)
        i->addWidget(payTwoLineCell(*log.gatewayTxnId, 12, LogColours::grey()));
    line->addWidget(id, kPayColumns[1].width);
    line->addWidget(payTwoLineCell(payOrderText(log)), kPayColumns[2].width);
    line->addWidget(payCell(amount, kPayDark, true), kPayColumns[3].width);
    line->addWidget(new PaymentStatusBadge(log, 13), kPayColumns[4].width);
    line->addWidget(payCell(logTime(log.startedAt)), kPayColumns[5].width);
    line->addWidget(payCell(paymentListDuration(log)), kPayColumns[6].width);
    line->addWidget(new PaymentSyncBadge(synced), kPayColumns[7].width);
    return rowWidget;
}

// Makes the whole screen match the controller. It rebuilds the list from nothing and does not
// compare old with new, so it can be called at any time after the constructor has made the
// widgets.
void PaymentLogScreen::redraw()
{
    const auto& logs = controller_->logs();
    const bool loading = controller_->isLoading();
    reload_->setEnabled(!loading);
    reload_->setText(loading ? QStringLiteral("…") : QStringLiteral("⟳"));
    const qint64 unsynced = controller_->unsyncedCount();
    // With nothing waiting, the label is both emptied and hidden; otherwise it reads, for example,
    // "3 Not synced".
    unsynced_->setText(unsynced > 0 ? QString::number(unsynced) + QStringLiteral(" Not synced") : QString());
    unsynced_->setVisible(unsynced > 0);
    clearSearch_->setVisible(!controller_->searchText().isEmpty());
    const auto gateway = controller_->gatewayFilter();
    // The positions follow the order in which buildFilters() adds the chips. A gateway that has no
    // chip gives -1, which stands for none of them.
    gatewayChips_.choose(!gateway ? 0 : gateway == PaymentGateway::windcave ? 1 : gateway == PaymentGateway::sektor ? 2 : -1);
    const auto status = controller_->statusFilter();
    // No filter is chip 0, "All Statuses"; the filter whose value is 0 is chip 1, and so on.
    statusChips_.choose(status ? static_cast<int>(*status) + 1 : 0);
    clear_->setVisible(controller_->isFiltered());

    QString emptyText;
    // Loading comes before the other two texts, so an empty list is not called empty while the
    // answer is still on its way. After that, the text tells a filter without matches from a log
    // without entries.
    if (logs.empty())
        emptyText = loading ? QStringLiteral("Loading…")
                            : controller_->isFiltered() ? QStringLiteral("No transactions match these filters.")
                                                        : QStringLiteral("No payment activity recorded yet");
    empty_->setText(emptyText);
    empty_->setVisible(logs.empty());
    // The list and the empty text share the same place in the column and have opposite conditions,
    // so just one of them is shown.
    scroll_->setVisible(!logs.empty());
    // The titles belong to the column layout; above phone cards, or above no rows at all, they
    // would have nothing to label.
    header_->setVisible(!logs.empty() && !laidOutForPhone(this));

    // The old rows, footer and button must leave the column first, or each redraw would add the
    // list once more below the last one.
    clearListColumn(listColumn_);
    for (const PaymentTransactionLog& log : logs)
        listColumn_->addWidget(row(log));
    PagedListEnd end;
    if (!logs.empty())
        end = addPagedListEnd(listColumn_, controller_->isLoadingMore(), controller_->hasMore(), QStringLiteral("%1 transaction(s)").arg(logs.size()),
                              {QStringLiteral("payment-log-load-more"), QStringLiteral("payment-log-footer"), QStringLiteral("QPushButton { border: 1px solid #263238; border-radius: 8px; padding: 0 16px; font-size: 14px; }")}, this,
                              [this] { auto m = controller_->loadMore(); Q_UNUSED(m); });
    // Both pointers are replaced on every redraw, as the widgets they named went with the old
    // list. For an empty list they take the defaults of PagedListEnd.
    footer_ = end.footer;
    more_ = end.more;
    listColumn_->addStretch(1);
}

// Goes by the layout's order, so the rows come as they are shown. Items without a widget, such as
// the closing stretch, and widgets with another name, such as the footer, are passed over.
QList<QWidget*> PaymentLogScreen::rows() const
{
    QList<QWidget*> out;
    for (int i = 0; i < listColumn_->count(); ++i)
        if (QWidget* w = listColumn_->itemAt(i)->widget(); w && w->objectName().startsWith(QLatin1String("payment-log-row-")))
            out << w;
    return out;
}

// Asks isHidden() and not isVisible(): the first tells what redraw() decided for this label, while
// the second is also false whenever the screen itself is not on show.
QString PaymentLogScreen::emptyText() const { return !empty_->isHidden() ? empty_->text() : QString(); }

QString PaymentLogScreen::footerText() const
{
    // The button comes first: while there is one, its text counts as the footer's. With neither
    // widget the result is an empty string, as for an empty list.
    if (more_)
        return more_->text();
    return footer_ ? footer_->text() : QString();
}

QString PaymentLogScreen::unsyncedText() const { return !unsynced_->isHidden() ? unsynced_->text() : QString(); }

}  // namespace tabrune::logs
