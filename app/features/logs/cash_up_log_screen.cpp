/*
 * Shows the cash-up events as a scrolling list of cards under a row of type chips, and fills that
 * list page by page. The controller holds the rows, the chosen type and the loading flags; when
 * they change it emits `changed`, and the screen redraws its list, chips and header from that
 * state. Taps and scrolling go the other way: they call the controller and leave the drawing to
 * the signal. The reads are coroutines, so after a wait they check that the controller still
 * exists and that no newer load has started, and drop their result otherwise.
 */
#include "features/logs/cash_up_log_screen.h"

#include "domain/entities/money/decimal_rounding.h"
#include "features/cashup/cash_up_log.h"
#include "shared/widgets/log_widgets.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::logs {

namespace {

using records::logs::CashUpLog;
using records::logs::CashUpLogType;


QLabel* cashUpLogText(const QString& content, const QString& style, QWidget* parent = nullptr)
{
    auto* l = new QLabel(content, parent);
    l->setStyleSheet(style);
    return l;
}

QWidget* cashUpLogSpinner(QWidget* parent)
{
    auto* ring = new QProgressBar(parent);
    // A range of 0 to 0 makes the bar a busy indicator with no percentage, since the length of a
    // read is not known.
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedSize(120, 6);
    ring->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #e0e0e0; border-radius: 3px; }"
                                       " QProgressBar::chunk { background: %1; border-radius: 3px; }")
                            .arg(AppColor::mainColor().name()));
    return ring;
}

}  // namespace

// ---- controller -------------------------------------------------------------------------

QCoro::Task<> CashUpLogController::load()
{
    // The controller may be deleted while a read is waiting. `self` is null then, so it is tested
    // before `generation_` or any other member is touched.
    const QPointer<CashUpLogController> self(this);
    // Each load takes a new number and keeps its own copy. If load 1 is still reading when a chip
    // starts load 2, load 1 comes back, finds 1 against 2 and leaves without overwriting the newer
    // rows.
    const int generation = ++generation_;
    loading = true;
    hasMore = true;
    // Announced before the first wait, so that the spinner replaces the old cards while the read
    // runs.
    Q_EMIT changed();
    cashup::CashUpLogService log = log_;  // a copy in this frame: the read may outlive the owner
    std::vector<CashUpLog> page = co_await log.recent(type, 0);
    if (!self || generation != generation_)
        co_return;
    logs = std::move(page);
    // A full page means that more may follow. With 37 rows the list is complete; with exactly 100
    // in all, one further read brings an empty page and ends it.
    hasMore = int(logs.size()) == kPage;
    // The count is a second wait, so the same check has to follow it: the controller can be
    // deleted, or the type changed, here as well.
    auto pending = co_await log.pendingCount();
    if (!self || generation != generation_)
        co_return;
    // When the count gives no value, the last known number stays in the header.
    pendingCount = pending ? *pending : pendingCount;
    loading = false;
    Q_EMIT changed();
}

// Appends the next page after the rows already held. It does nothing while a first page or another
// further page is being read, or when the last page came back short, so the scroll handler may
// call it repeatedly.
QCoro::Task<> CashUpLogController::loadMore()
{
    if (!hasMore || loading || loadingMore)
        co_return;
    const QPointer<CashUpLogController> self(this);
    // The number is read here and not raised: a further page belongs to the running load, and a
    // newer load makes it stale.
    const int generation = generation_;
    loadingMore = true;
    Q_EMIT changed();
    cashup::CashUpLogService log = log_;  // a copy in this frame: the read may outlive the owner
    // The rows already held are the offset: with 200 rows in the list, the read starts at entry
    // 200.
    std::vector<CashUpLog> page = co_await log.recent(type, int(logs.size()));
    if (!self || generation != generation_)
        co_return;
    hasMore = int(page.size()) == kPage;
    for (auto& entry : page)
        logs.push_back(std::move(entry));
    loadingMore = false;
    Q_EMIT changed();
}

// Changes the event type and reads the list again from its first page. Choosing the type already
// shown does nothing, so a second tap on the same chip causes no read.
QCoro::Task<> CashUpLogController::setType(std::optional<CashUpLogType> next)
{
    if (next == type)
        co_return;
    type = next;
    // A further page still on its way for the old type is dropped by its generation check and
    // leaves without clearing this flag. It is cleared here, or the new list could load no second
    // page.
    loadingMore = false;
    const QPointer<CashUpLogController> self(this);
    auto loading = load();
    co_await std::move(loading);
    Q_UNUSED(self);
}

// ---- screen -----------------------------------------------------------------------------

QString CashUpLogScreen::shortId(const QString& id)
{
    // An entry can lack an employee or device id; the dash shows that the value is absent. An id
    // of exactly 8 characters is returned whole.
    if (id.isEmpty())
        return QStringLiteral("—");
    return id.size() > 8 ? id.left(8) : id;
}

// Builds the header, the chips and the list once, draws the first state and leaves the first read
// to the event loop. The controller works on its own copy of the given log service.
CashUpLogScreen::CashUpLogScreen(cashup::CashUpLogService* log, std::function<QString()> currencySymbol, QWidget* parent)
    : QWidget(parent), controller_(log ? *log : cashup::CashUpLogService(DatabaseHelper::instance())),
      currencySymbol_(std::move(currencySymbol))
{
    setObjectName(QStringLiteral("cashUpLog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);

    // Header: the count waiting for upload and the reload button, right-aligned.
    auto* header = new QHBoxLayout;
    header->addStretch(1);
    pending_ = cashUpLogText(QString(), QStringLiteral("color: #757575; font-size: 15px;"), this);
    pending_->setObjectName(QStringLiteral("cashUpLogPending"));
    header->addWidget(pending_);
    reload_ = logs::reloadButton(QStringLiteral("cashUpLogReload"));
    reload_->setParent(this);
    const QPointer<CashUpLogScreen> self(this);
    // The task handle goes out of scope at once, but the coroutine runs on by itself; its result
    // arrives through `changed`.
    connect(reload_, &QToolButton::clicked, this, [self] {
        if (self) {
            auto loading = self->controller_.load();
            Q_UNUSED(loading);
        }
    });
    header->addWidget(reload_);
    column->addLayout(header);

    // Filter chips: "All Events" and the six types.
    chipBox_ = new QWidget(this);
    chipGrid_ = new QGridLayout(chipBox_);
    chipGrid_->setContentsMargins(0, 0, 0, 0);
    chipGrid_->setSpacing(8);
    // The position in this list is also the chip's position in `chips_`, because the loop below
    // adds the chips in this order. restyleChips depends on the match.
    chipKinds_ = {std::nullopt,
                  CashUpLogType::autoOpenDay,
                  CashUpLogType::autoCloseDay,
                  CashUpLogType::manualOpenDay,
                  CashUpLogType::manualCloseDay,
                  CashUpLogType::editDayOpening,
                  CashUpLogType::editDayClosing};
    for (const auto& kind : chipKinds_)
        chips_.add(kind ? records::labelText(*kind) : QStringLiteral("All Events"),
                   QStringLiteral("cashUpLogChip-") + (kind ? records::wireText(*kind) : QStringLiteral("ALL")), this, [self, kind] {
                       if (self) {
                           auto filtering = self->controller_.setType(kind);
                           Q_UNUSED(filtering);
                       }
                   });
    column->addWidget(chipBox_);
    // One chip a row until the screen has its width (see resizeEvent).
    for (int i = 0; i < int(chips_.chips().size()); ++i)
        chipGrid_->addWidget(chips_.chips()[i], i, 0);
    chipColumns_ = 1;

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll_);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    scroll_->setWidget(content);
    // Lets the list be dragged with the left button or a finger, as well as moved by its scroll
    // bar.
    QScroller::grabGesture(scroll_->viewport(), QScroller::LeftMouseButtonGesture);
    column->addWidget(scroll_, 1);
    logs::loadMoreNearTheEnd(scroll_, this, [this] {
        auto more = controller_.loadMore();
        Q_UNUSED(more);
    });

    connect(&controller_, &CashUpLogController::changed, this, [this] { rebuild(); });
    // The controller starts with `loading` set, so this first draw shows the spinner and not the
    // text for an empty log.
    rebuild();
    // The read starts once control is back in the event loop, after the constructor has finished.
    // The timer is bound to this screen and does not fire if the screen is deleted before.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            auto loading = self->controller_.load();
            Q_UNUSED(loading);
        }
    });
}

CashUpLogScreen::~CashUpLogScreen() = default;

void CashUpLogScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChips();
}

void CashUpLogScreen::layoutChips()
{
    // The chips wrap: as many to a row as the width takes.
    const QList<QPushButton*>& chips = chips_.chips();
    // The 24 are the column's left and right margins of 12, and each chip is given about 170
    // pixels. A width of 800 gives 776 / 170 = 4 columns; 150 gives 0, raised to 1; 1400 gives 8,
    // cut to the seven chips there are.
    const int columns = std::clamp((width() - 24) / 170, 1, int(chips.size()));
    // A resize sends many events; the grid is touched when the number of columns changes and not
    // at each pixel.
    if (columns == chipColumns_)
        return;
    chipColumns_ = columns;
    // Taking a chip out of the grid does not delete it: it stays a child of `chipBox_` and is
    // placed again below. With 4 columns, chip 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
    for (QPushButton* chip : chips)
        chipGrid_->removeWidget(chip);
    for (int i = 0; i < int(chips.size()); ++i)
        chipGrid_->addWidget(chips[i], i / columns, i % columns);
}

void CashUpLogScreen::restyleChips()
{
    // With no type chosen the search finds the empty first element, so position 0, "All Events",
    // is marked.
    chips_.choose(std::find(chipKinds_.begin(), chipKinds_.end(), controller_.type) - chipKinds_.begin());
}

// Draws everything that depends on the controller. The list is emptied and then takes one of three
// forms: a spinner, a note that nothing is recorded, or the cards with an optional spinner below
// them.
void CashUpLogScreen::rebuild()
{
    restyleChips();
    const CashUpLogController& c = controller_;
    pending_->setText(c.pendingCount > 0 ? QStringLiteral("%1 Not synced").arg(c.pendingCount) : QString());
    pending_->setVisible(c.pendingCount > 0);
    logs::showReloading(reload_, c.loading);
    // takeAt hands over the layout item but not the widget in it, so the two are disposed of
    // separately. The widget is hidden at once because deleteLater keeps it alive until the event
    // loop runs. A stretch has no widget.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
    // Tested before the rows, because the controller still holds the earlier ones while a reload
    // runs.
    if (c.loading) {
        list_->addStretch(1);
        list_->addWidget(cashUpLogSpinner(nullptr), 0, Qt::AlignCenter);
        list_->addStretch(1);
        return;
    }
    if (c.logs.empty()) {
        auto* none = cashUpLogText(QStringLiteral("No cash up activity recorded yet"), QStringLiteral("color: #757575; font-size: 16px;"));
        none->setObjectName(QStringLiteral("cashUpLogEmpty"));
        list_->addStretch(1);
        list_->addWidget(none, 0, Qt::AlignCenter);
        list_->addStretch(1);
        return;
    }
    for (const CashUpLog& entry : c.logs)
        list_->addWidget(card(entry));
    if (c.loadingMore)
        list_->addWidget(cashUpLogSpinner(nullptr), 0, Qt::AlignCenter);
    list_->addStretch(1);
}

QWidget* CashUpLogScreen::card(const CashUpLog& entry)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("cashUpLogCard"));
    // The selector names this one frame. QLabel derives from QFrame, so a plain "QFrame" rule
    // would draw the border around the labels inside as well.
    frame->setStyleSheet(QStringLiteral("QFrame#cashUpLogCard { background: white; border: 1px solid #e0e0e0; border-radius: 10px; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    // Openings and closings made by the system get a grey badge, the four events made by staff the
    // main colour.
    const bool system = entry.logType == CashUpLogType::autoOpenDay || entry.logType == CashUpLogType::autoCloseDay;
    auto* badge = cashUpLogText(records::labelText(entry.logType),
                       QStringLiteral("color: white; font-weight: bold; font-size: 13px; background: %1; border-radius: 6px;"
                                      " padding: 3px 8px;")
                           .arg(system ? QStringLiteral("#37474f") : AppColor::mainColor().name()));
    badge->setObjectName(QStringLiteral("cashUpLogBadge"));
    first->addWidget(badge);
    auto* when = cashUpLogText(logTime(entry.createdAt), QStringLiteral("color: #757575; font-size: 13px;"));
    when->setWordWrap(true);
    // Lets the time shrink and wrap in a narrow card, so that it does not force the row wider.
    when->setMinimumWidth(1);
    first->addWidget(when, 1);
    const bool synced = entry.syncStatus == records::logs::CashUpLogSyncStatus::synced;
    first->addWidget(cashUpLogText(synced ? QStringLiteral("Synced") : QStringLiteral("Not synced"),
                          QStringLiteral("color: %1; font-size: 13px; font-weight: bold;")
                              .arg(synced ? QStringLiteral("#757575") : AppColor::mainColor().name())));
    column->addLayout(first);

    const auto field = [](const QString& label, const QString& value) {
        // The fields are shown as rich text. Escaping makes a name such as "A<B" appear as written
        // instead of being read as markup.
        return QStringLiteral("<span style='color:#757575'>%1: </span><b>%2</b>").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    QStringList fields;
    fields << field(QStringLiteral("Employee"), (entry.employeeName.isEmpty() ? QStringLiteral("—") : entry.employeeName) +
                                                    QStringLiteral(" (") + shortId(entry.employeeUuid) + QStringLiteral(")"));
    fields << field(QStringLiteral("Device"), entry.deviceName.isEmpty()
                                                  ? shortId(entry.deviceId)
                                                  : entry.deviceName + QStringLiteral(" (") + shortId(entry.deviceId) + QStringLiteral(")"));
    // One balance is enough for the line; the missing side counts as zero. With no old balance, a
    // new one of 150 and the symbol "$", it reads "$0.00 → $150.00". A stored 0.0 is a value and
    // still shows the line.
    if (entry.oldBalance || entry.newBalance) {
        const QString symbol = currencySymbol_ ? currencySymbol_() : QString();
        fields << field(QStringLiteral("Balance"),
                        symbol + money::fixed(entry.oldBalance.value_or(0.0), 2, money::Rounding::decimal) + QStringLiteral(" → ") +
                            symbol + money::fixed(entry.newBalance.value_or(0.0), 2, money::Rounding::decimal));
    }
    auto* second = new QLabel(fields.join(QStringLiteral("&nbsp;&nbsp;&nbsp; ")));
    second->setObjectName(QStringLiteral("cashUpLogFields"));
    second->setTextFormat(Qt::RichText);
    second->setWordWrap(true);
    second->setStyleSheet(QStringLiteral("font-size: 14px; color: #212121;"));
    column->addWidget(second);
    // An absent text and an empty one are treated alike, so no blank line is left in the card.
    if (entry.detail && !entry.detail->isEmpty()) {
        auto* detail = cashUpLogText(*entry.detail, QStringLiteral("color: #757575; font-size: 12px;"));
        detail->setWordWrap(true);
        detail->setObjectName(QStringLiteral("cashUpLogDetail"));
        column->addWidget(detail);
    }
    if (entry.remark && !entry.remark->isEmpty()) {
        auto* remark = cashUpLogText(*entry.remark, QStringLiteral("color: #757575; font-size: 12px;"));
        remark->setWordWrap(true);
        remark->setObjectName(QStringLiteral("cashUpLogRemark"));
        column->addWidget(remark);
    }
    return frame;
}

}  // namespace tabrune::logs
