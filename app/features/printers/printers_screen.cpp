/*
 * Builds the printers page and swaps it with the kitchen displays page, one page existing at a
 * time. `callApi` puts the stored printers into `printers` and `refreshHealth` has the worker
 * check them; listeners on `printers` and on the worker's `healthById` then call `showTable`,
 * which rebuilds the rows from both. While the KDS page is up `list_` is null, so those calls do
 * nothing, and switching back fills the page from data already held. The coroutines keep their own
 * copy of `alive_` and test it after waiting, because the screen can be destroyed meanwhile.
 */
#include "features/printers/printers_screen.h"
#include "shared/ui/scroll_area.h"

#include "core/database/database_helper.h"
#include "core/navigation/navigator.h"
#include "data/repositories/printer_health_repository.h"
#include "features/print_log/print_badges.h"
#include "features/print_log/printer_detail_dialog.h"
#include "features/print_queue/printer_health.h"
#include "features/printers/kds_devices_tab.h"
#include "shared/widgets/log_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tabrune::printers {

using records::print::PrinterHealth;
using records::print::PrinterModel;

namespace {

// The header and the wide rows share these widths; the rows use them as layout stretch factors, so
// of 14 parts the second column gets 2. `row` addresses the entries by index 0 to 4, so reordering
// or adding a column needs the same change there.
constexpr logs::LogColumn kPrinterColumns[] = {{"Printer Name", 3}, {"Default Printer", 2}, {"IP Address", 3}, {"Status", 3}, {"Latency", 3}};

// The stored address is a JSON value of no fixed type: null or a blank string gives "N/A", a
// string is trimmed, and anything else is shown as its JSON text, such as 12 as "12".
QString ipText(const PrinterModel& p)
{
    if (p.ipAddress.is_string()) {
        const QString text = QString::fromStdString(p.ipAddress.get<std::string>()).trimmed();
        return text.isEmpty() ? QStringLiteral("N/A") : text;
    }
    return p.ipAddress.is_null() ? QStringLiteral("N/A") : QString::fromStdString(p.ipAddress.dump());
}

// A shorter name, drawn as it is, centred.
class PlainName : public QLabel {
public:
    explicit PlainName(const QString& text) : QLabel(text) { setAlignment(Qt::AlignCenter); }
    // A label without word wrap asks for its whole text as minimum width, which would keep the
    // column from shrinking; 24 pixels lets it.
    QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }
};

// A name of 31 characters or more: on one line, centred while it fits, otherwise drawn from the
// cell's start and fading out at its end.
class FadingName : public QWidget {
public:
    // The bold font is set on the widget itself because the size hints and `paintEvent` measure
    // with `fontMetrics()`. The Ignored policy makes the layout disregard the text's width, so a
    // long name cannot widen its column; the tooltip still gives it in full.
    explicit FadingName(const QString& text) : text_(text)
    {
        setObjectName(QStringLiteral("fading-name"));
        setToolTip(text);
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QString text() const { return text_; }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text_), fontMetrics().height() + 4}; }
    QSize minimumSizeHint() const override { return {24, fontMetrics().height() + 4}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int textWidth = fontMetrics().horizontalAdvance(text_);
        const qreal ratio = devicePixelRatioF();
        // The text goes to a transparent image first, since the fade below erases by alpha and
        // would cut into the background if painted straight onto the widget. The image is in
        // device pixels: a 200 by 30 cell at ratio 1.5 gets 300 by 45.
        QImage drawn(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        {
            // This painter lives in its own block so that it has finished with the image before
            // the image is drawn onto the widget.
            QPainter p(&drawn);
            p.setFont(font());
            p.setPen(QColor(0x21, 0x21, 0x21));
            const bool fits = textWidth <= width();
            p.drawText(rect(), (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, text_);
            if (!fits) {
                // The fade takes a third of the cell but at most 36 pixels: 30 in a cell 90 wide,
                // 36 in one 300 wide.
                const int fade = std::min(width() / 3, 36);
                QLinearGradient out(width() - fade, 0, width(), 0);
                out.setColorAt(0, Qt::black);
                out.setColorAt(1, Qt::transparent);
                // DestinationIn keeps the text already drawn in proportion to the gradient's
                // alpha, so only the gradient's opacity counts and not its colour.
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.fillRect(QRect(width() - fade, 0, fade, height()), out);
            }
        }
        QPainter(this).drawImage(0, 0, drawn);
    }

private:
    QString text_;
};

}  // namespace

PrintersScreen::PrintersScreen(kds::KdsHealth& kdsHealth, std::function<void(QWidget*)> openMenu, DatabaseHelper* helper,
                               QWidget* parent, kitchen::PrinterHealthWorker* printerHealth)
    : QWidget(parent), helper_(helper ? helper : &DatabaseHelper::instance()), kdsHealth_(kdsHealth), printerHealth_(printerHealth)
{
    setObjectName(QStringLiteral("printers"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget;
    bar->setStyleSheet(QStringLiteral("background: white;"));
    bar->setMinimumHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(4, 4, 8, 4);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("printers-menu"));
    menu->setText(QStringLiteral("☰"));
    menu->setToolTip(QStringLiteral("Menu"));
    menu->setMinimumSize(48, 48);
    menu->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 24px; }"));
    menu->setEnabled(static_cast<bool>(openMenu));
    connect(menu, &QToolButton::clicked, this, [this, openMenu] {
        if (openMenu)
            openMenu(this);
    });
    barRow->addWidget(menu);
    auto* title = new QLabel(QStringLiteral("Printers & KDS"));
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px; color: #212121;"));
    barRow->addWidget(title);
    barRow->addStretch(1);
    refresh_ = new QToolButton;
    refresh_->setObjectName(QStringLiteral("printers-refresh"));
    refresh_->setToolTip(QStringLiteral("Refresh printer status"));
    refresh_->setMinimumSize(48, 48);
    refresh_->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 24px; }"));
    // The task is not awaited; a QCoro coroutine starts at once and runs on after its task object
    // is dropped.
    connect(refresh_, &QToolButton::clicked, this, [this] { auto r = refreshHealth(); Q_UNUSED(r); });
    barRow->addWidget(refresh_);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("printers-close"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setMinimumSize(48, 48);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 22px; }"));
    connect(close, &QToolButton::clicked, this, [] {
        if (Navigator* nav = Navigator::instance())
            nav->pop();
    });
    barRow->addWidget(close);
    column->addWidget(bar);

    auto* tabs = new QWidget;
    tabs->setStyleSheet(QStringLiteral("background: white;"));
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(8, 0, 8, 0);
    printersTab_ = new QPushButton(QStringLiteral("Printers"));
    printersTab_->setObjectName(QStringLiteral("printer-tab-printers"));
    kdsTab_ = new QPushButton(QStringLiteral("KDS"));
    kdsTab_->setObjectName(QStringLiteral("printer-tab-kds"));
    for (QPushButton* tab : {printersTab_, kdsTab_}) {
        tab->setMinimumHeight(48);
        tabRow->addWidget(tab);
    }
    tabRow->addStretch(1);
    connect(printersTab_, &QPushButton::clicked, this, [this] { selectKds(false); });
    connect(kdsTab_, &QPushButton::clicked, this, [this] { selectKds(true); });
    column->addWidget(tabs);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(body_, 1);

    // The worker is remembered so that the destructor ends the watching on the same object that
    // began it here.
    watched_ = health();
    if (watched_)
        watched_->beginWatching();
    printers.listen(this, [this](const auto&) { showTable(); });
    if (watched_)
        watched_->healthById.listen(this, [this](const auto&) { showTable(); });
    refreshing.listen(this, [this](const auto&) { restyleTabs(); });
    // `showKds_` is already false here, but `page_` is still null, so the early return in
    // `selectKds` does not apply and the first page is built.
    selectKds(false);
    restyleTabs();
    QPointer<PrintersScreen> self(this);
    // The first read waits for the event loop, so it starts after the constructor has returned.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // The screen is passed as a parameter and not captured: parameters are copied into the
        // coroutine's frame, while captures belong to the lambda object, which is gone once the
        // timer's callback returns.
        auto start = [](QPointer<PrintersScreen> screen) -> QCoro::Task<> {
            try {
                co_await screen->callApi();
                // The screen may have been closed during the read. A failed read throws past this
                // check, so the health check is then skipped too.
                if (screen)
                    co_await screen->refreshHealth();
            } catch (const std::exception&) {
                // The list keeps its content; the health check waits for the next tap.
            }
        };
        auto started = start(self);
        Q_UNUSED(started);
    });
}

PrintersScreen::~PrintersScreen()
{
    *alive_ = false;
    if (watched_)
        watched_->endWatching();
}

kitchen::PrinterHealthWorker* PrintersScreen::health() const { return printerHealth_; }

QCoro::Task<> PrintersScreen::callApi()
{
    // This copy lives in the coroutine's frame, so the flag can still be read when the screen
    // itself no longer exists.
    const std::shared_ptr<bool> alive = alive_;
    auto read = co_await data::PrinterRepository(*helper_).getPrinters();
    // Throwing before `printers` is touched leaves the previous list on view.
    if (!read)
        throw std::runtime_error(read.error().message.toStdString());
    if (*alive)
        printers.set(std::move(*read));
}

QCoro::Task<> PrintersScreen::refreshHealth()
{
    kitchen::PrinterHealthWorker* worker = health();
    // `refreshing` doubles as the guard against overlapping checks: it is set before the first
    // wait, so a second tap returns here.
    if (!worker || refreshing.get())
        co_return;
    const std::shared_ptr<bool> alive = alive_;
    refreshing.set(true);
    // The flag must be cleared on failure as well, or each later refresh would return at the guard
    // above and the button would keep its reloading look.
    try {
        co_await worker->checkForScreen();
    } catch (...) {
        if (*alive)
            refreshing.set(false);
        throw;
    }
    if (*alive)
        refreshing.set(false);
}

void PrintersScreen::selectKds(bool kds)
{
    if (page_ && kds == showKds_)
        return;  // the selected tab has no tap action
    showKds_ = kds;
    if (page_) {
        // `deleteLater` leaves the old page alive until the event loop runs again, so it is hidden
        // and taken out of the layout first; otherwise both pages could show for a moment.
        page_->hide();
        body_->removeWidget(page_);
        page_->deleteLater();
    }
    // Both point into the page being deleted. The listeners can call `showTable` at any time, and
    // null is how it knows that there is no table.
    list_ = nullptr;
    header_ = nullptr;
    if (kds) {
        // The callback captures the address of the health object and not the screen, so it does
        // not depend on this screen's lifetime.
        page_ = new KdsDevicesTab(kdsHealth_, kdslog::KdsSendLog(*helper_, [health = &kdsHealth_] { return &health->cart(); }));
    } else {
        page_ = new QWidget;
        auto* v = new QVBoxLayout(page_);
        v->setContentsMargins(12, 8, 12, 8);
        v->setSpacing(0);
        header_ = logs::columnTitles(QStringLiteral("printers-header"), kPrinterColumns, {.spacing = -1});
        v->addWidget(header_);
        auto* scroll = verticalScrollArea();
        auto* listBody = new QWidget;
        list_ = new QVBoxLayout(listBody);
        list_->setContentsMargins(0, 0, 0, 0);
        list_->setSpacing(0);
        scroll->setWidget(listBody);
        v->addWidget(scroll, 1);
        showTable();
    }
    body_->addWidget(page_);
    restyleTabs();
}

void PrintersScreen::restyleTabs()
{
    for (QPushButton* tab : {printersTab_, kdsTab_}) {
        // True for the KDS button when the KDS page shows and for the printers button when it does
        // not: with `showKds_` false, the printers button compares false with false and is on.
        const bool on = (tab == kdsTab_) == showKds_;
        tab->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 18px; font-weight: bold; font-size: 15px; color: %1;"
                                          " border-bottom: 3px solid %2; background: white; }")
                               .arg(on ? QStringLiteral("#212121") : QStringLiteral("#9E9E9E"),
                                    on ? QStringLiteral("#212121") : QStringLiteral("transparent")));
    }
    // The refresh button checks printers, so it is hidden on the KDS page and when there is no
    // worker to do the checking.
    const bool offered = health() && !showKds_;
    refresh_->setVisible(offered);
    logs::showReloading(refresh_, refreshing.get());
}

QWidget* PrintersScreen::row(const PrinterModel& printer)
{
    const QString id = printer.id.value_or(QString());
    QPushButton* rowWidget = logs::listRow(QStringLiteral("printer-row-") + id, 56);
    const QString name = printer.name.value_or(QString());
    // Stays empty without a worker or without an entry for this id; both indicators are given it
    // in that state too.
    std::optional<PrinterHealth> record;
    if (kitchen::PrinterHealthWorker* worker = health()) {
        const auto& all = worker->healthById.get();
        if (const auto it = all.find(id); it != all.end())
            record = it.value();
    }
    if (!id.isEmpty()) {  // a printer without an id has no tap action
        QPointer<PrintersScreen> self(this);
        // The printer is captured by value because `printer` refers into the list in `printers`,
        // which a later read replaces.
        connect(rowWidget, &QPushButton::clicked, this, [self, printer] {
            if (self) {
                auto shown = printlog::showPrinterDetailDialog(self, printer, data::PrinterHealthRepository(*self->helper_), self->health());
                Q_UNUSED(shown);
            }
        });
    }
    if (logs::laidOutForPhone(this)) {
        // A phone has no room for five columns: each printer is a card of two lines.
        QVBoxLayout* card = logs::rowCard(rowWidget);
        auto* top = new QHBoxLayout;
        top->addWidget(logs::elidedLabel(name, QColor(0x21, 0x21, 0x21), true, Qt::AlignLeft), 1);
        top->addWidget(new printlog::PrinterStatusIndicator(record, 14), 0);
        card->addLayout(top);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(logs::elidedLabel((printer.defaultPrinter.value_or(false) ? QStringLiteral("Default · ") : QString()) + ipText(printer),
                                            logs::LogColours::grey(), false, Qt::AlignLeft), 1);
        bottom->addWidget(new printlog::PrinterLatencyIndicator(record, 14), 0);
        card->addLayout(bottom);
        return rowWidget;
    }
    QHBoxLayout* line = logs::rowColumns(rowWidget);
    QWidget* nameCell = nullptr;
    // The choice goes by character count and not by measured width: 30 characters get the plain
    // label, 31 the fading one, which still centres a name that fits.
    if (name.size() >= 31) {
        nameCell = new FadingName(name);
    } else {
        nameCell = new PlainName(name);
        nameCell->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700;"));
    }
    line->addWidget(nameCell, kPrinterColumns[0].width);
    line->addWidget(logs::elidedLabel(printer.defaultPrinter.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No"), QColor(0x21, 0x21, 0x21)),
                    kPrinterColumns[1].width);
    line->addWidget(logs::elidedLabel(ipText(printer), QColor(0x21, 0x21, 0x21)), kPrinterColumns[2].width);
    line->addWidget(new printlog::PrinterStatusIndicator(record, 14), kPrinterColumns[3].width);
    line->addWidget(new printlog::PrinterLatencyIndicator(record, 14), kPrinterColumns[4].width);
    return rowWidget;
}

void PrintersScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Rows are rebuilt only when the switch reports a change of layout, not at each step of a
    // resize.
    if (layout_.changed(this))
        showTable();
}

void PrintersScreen::showTable()
{
    if (!list_)
        return;
    if (header_)
        header_->setVisible(!logs::laidOutForPhone(this));
    // `takeAt` hands the layout item over, so it is deleted here, while its widget goes by
    // `deleteLater` because a row's own click may still be running. The closing stretch has no
    // widget.
    while (list_->count() > 0) {
        QLayoutItem* item = list_->takeAt(0);
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const PrinterModel& p : printers.get())
        list_->addWidget(row(p));
    // Pushes the rows to the top. It counts as a layout item, so three printers make four items;
    // the loop above clears it with the rows.
    list_->addStretch(1);
}

QList<QWidget*> PrintersScreen::rows() const
{
    QList<QWidget*> out;
    if (!list_)
        return out;
    // The name test leaves out whatever is not a printer row, and the stretch has no widget to
    // test.
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget(); w && w->objectName().startsWith(QLatin1String("printer-row-")))
            out << w;
    return out;
}

}  // namespace tabrune::printers
