/*
 * Shows account activity over a period as filter chips, six tiles and a sortable table, and prints
 * a chosen part of it. Chips, dates, search and title taps change a field and rebuild the widgets
 * from it; a date change also starts reload() when loading is on. reload() passes its rows to
 * setRows(), and shown() derives from them the filtered, sorted summary that tiles, table and
 * print chooser share. print() waits for the chooser's answer and sends the ticked rows to the
 * ticket builder. Both coroutines can outlive the screen, so they test a QPointer before using its
 * members after a wait.
 */
#include "features/account_screens/accounts_report_screen.h"

#include "core/config/app_string.h"
#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/account_screens/account_statement_dialog.h"
#include "features/account_screens/ticket_preview_kit.h"
#include "features/bill/account_ticket_builder.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/layouts.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <memory>

// Lets a QVariant carry this pointer type: the chooser closes with one and print() takes it out
// again. The macro has to stand at global scope and ahead of the first such use.
Q_DECLARE_METATYPE(std::shared_ptr<tabrune::data::AccountsSummaryData>)

namespace tabrune::account_screens {

using data::AccountActivityFilter;
using data::AccountsSummaryData;
using data::AccountsSummaryRow;

namespace accounts_report_impl {

// Stretch factors of the eight columns, used alike by the titles, the rows and the totals; that is
// what keeps them aligned without a shared grid. They add up to 113, so at the table's 820 px
// minimum, less 24 px of margins and 56 px of gaps, the name column gets about 740 × 26 / 113 =
// 170 px.
const int kColumnWeights[] = {26, 11, 11, 14, 14, 12, 12, 13};
// Below this width the table stops shrinking and scrolls sideways. rebuildResults() also measures
// the table's height at this width.
constexpr int kTableMinWidth = 820;

// `on` is only a style fixed at creation; the button isn't checkable. A new choice therefore shows
// when rebuildFilters() makes the chips again.
QPushButton* reportChip(const QString& text, bool on)
{
    auto* chip = new QPushButton(text);
    chip->setMinimumHeight(38);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(on ? QStringLiteral("QPushButton { background: #212121; color: white; border: none; border-radius: 17px; font-size: 13px; padding: 0 12px; }")
                           : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #BDBDBD; border-radius: 17px; font-size: 13px; padding: 0 12px; }"));
    return chip;
}

QLabel* groupTitle(const QString& text)
{
    auto* l = new QLabel(text.toUpper());
    l->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: #9E9E9E; letter-spacing: 0.6px;"));
    return l;
}

QLabel* cell(const QString& text, bool right, const QString& style = QStringLiteral("font-size: 14px; color: #212121;"))
{
    auto* l = new QLabel(text);
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    l->setStyleSheet(style);
    // A label normally refuses to be narrower than its text. With a minimum of 1 px the column
    // weights decide the width, so a long amount in one row can't push that row out of line with
    // the titles.
    l->setMinimumWidth(1);
    return l;
}

// A widget that runs its action when tapped (released inside it); without an action it is plain.
template <class Base>
class Tappable : public Base {
public:
    // Takes a callback instead of offering a signal, because Qt's moc doesn't support class
    // templates. An empty function is allowed and leaves the widget without action or hand cursor.
    explicit Tappable(std::function<void()> onTap) : onTap_(std::move(onTap))
    {
        if (onTap_)
            this->setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that slides off the widget before it is released does nothing, as with a button.
        if (event->button() == Qt::LeftButton && this->rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

using ReportRow = Tappable<QFrame>;

// A column title in capitals, broken onto a second line when its column is narrow; a sortable
// title sorts when tapped.
class ColumnTitle : public Tappable<QLabel> {
public:
    // The callback goes straight to Tappable, so a column that can't be sorted passes an empty
    // function and its title stays inert.
    ColumnTitle(const QString& text, bool right, std::function<void()> onTap) : Tappable<QLabel>(std::move(onTap))
    {
        setText(text);
        setWordWrap(true);
        setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 700; color: #546E7A;"));
        setMinimumWidth(1);
    }
};

// A tile's value: drawn smaller when its tile is too narrow for it at its own size.
class FittedValue : public QLabel {
public:
    using QLabel::QLabel;

    // The pixel size the value is drawn at in the current width.
    int fittedPixelSize() const
    {
        QFont f = font();
        // pixelSize() is -1 for a font sized in points; QFontInfo then tells the size in use, so
        // the loop below has a pixel size to start from in both cases.
        int size = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
        f.setPixelSize(size);
        // Steps down one pixel at a time until the text fits, and stops at 8 px even if it still
        // doesn't. A 20 px value that needs 110 px in a 100 px wide tile is tried at 19 and
        // settles at 18, where it needs about 99 px.
        while (size > 8 && QFontMetrics(f).horizontalAdvance(text()) > contentsRect().width())
            f.setPixelSize(--size);
        return size;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Replaces QLabel's own painting, which would draw at the unreduced size. The size is
        // worked out at each paint, so the value follows its tile when the window is resized
        // without a rebuild.
        QPainter painter(this);
        QFont f = font();
        f.setPixelSize(fittedPixelSize());
        painter.setFont(f);
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(contentsRect(), int(alignment()), text());
    }
};

struct Badge {
    QString text;
    QColor colour;
};

// Any other status, an empty one included, has no badge, and the table puts a grey dash in the
// Status column instead.
std::optional<Badge> badgeFor(const QString& status)
{
    if (status == QLatin1String("PENDING"))
        return Badge{QStringLiteral("Pending"), QColor(0xFF, 0xA0, 0x00)};
    if (status == QLatin1String("ACTIVE"))
        return Badge{QStringLiteral("Active"), QColor(0x2E, 0x7D, 0x32)};
    if (status == QLatin1String("HOLD"))
        return Badge{QStringLiteral("Hold"), QColor(0xE6, 0x4A, 0x19)};
    if (status == QLatin1String("SUSPENDED"))
        return Badge{QStringLiteral("Suspended"), QColor(0xC6, 0x28, 0x28)};
    return std::nullopt;
}

}  // namespace accounts_report_impl

using namespace accounts_report_impl;

// The day comes from the app's Clock, the same source as the print time, and not from
// QDate::currentDate().
QDate AccountsReportScreen::today() { return Clock::instance().now().date(); }

QString AccountsReportScreen::money(double v) const
{
    // The symbol is asked for at each call, so a changed one appears at the next rebuild. Without
    // a callback the amount stands alone.
    return (currencySymbol_ ? currencySymbol_() : QString()) + money::fixed(v, 2, money::Rounding::decimal);
}

// Builds the lasting frame once; rebuildFilters() and rebuildResults() later refill only their own
// hosts. With `load` false nothing is fetched here or on a later date change, and the rows have to
// come through setRows().
AccountsReportScreen::AccountsReportScreen(std::shared_ptr<bill::AccountTicketBuilder> tickets, std::function<void(QString)> picked, bool load,
                                           QWidget* parent, std::function<QString()> currencySymbol)
    : QWidget(parent), tickets_(std::move(tickets)), currencySymbol_(std::move(currencySymbol)), picked_(std::move(picked)),
      loadOnChange_(load)
{
    setObjectName(QStringLiteral("AccountsReport"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#AccountsReport { background: #F5F6F7; }"));
    // Set before the first rebuild(), which prints both dates on their buttons, and before
    // reload(), which asks for this range.
    from_ = to_ = today();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("reportBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#reportBar { background: white; border-bottom: 1px solid #E0E0E0; }"));
    bar->setFixedHeight(60);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 8, 16, 8);
    auto* back = new QPushButton(QStringLiteral("‹  Accounts"));
    back->setObjectName(QStringLiteral("reportBack"));
    back->setMinimumHeight(44);
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 16px; color: #212121; padding: 0 8px; }"));
    connect(back, &QPushButton::clicked, this, [this] {
        // Pops only while this screen is on top, so a second tap or a tap with another route above
        // it can't close something else.
        if (Navigator* nav = Navigator::instance(); nav && nav->top() == this)
            nav->pop();
    });
    barRow->addWidget(back);
    auto* title = new QLabel(QStringLiteral("Accounts Report"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #212121;"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);
    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("reportSearch"));
    searchField_->setPlaceholderText(QStringLiteral("Search accounts"));
    searchField_->setMinimumHeight(40);
    searchField_->setMinimumWidth(180);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #D0D0D0; border-radius: 8px; padding: 0 10px; font-size: 14px; }"));
    // The field lives outside the two rebuilt hosts, so typing never replaces the widget that has
    // the focus. Only the results are rebuilt, as no chip depends on the search text.
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& t) {
        search_ = t;
        rebuildResults();
    });
    printButton_ = new QPushButton(QStringLiteral("Print Report"));
    printButton_->setObjectName(QStringLiteral("reportPrint"));
    printButton_->setMinimumHeight(40);
    printButton_->setCursor(Qt::PointingHandCursor);
    printButton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; font-size: 14px;"
                                               " font-weight: 600; padding: 0 14px; } QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }")
                                    .arg(AppColor::pink().name()));
    connect(printButton_, &QPushButton::clicked, this, [this] { printTap(); });
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The outer area scrolls only up and down; the table has its own scroll area for the other
    // direction.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the table scrolls sideways by itself
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportContent"));
    body_ = new QVBoxLayout(content);
    body_->setContentsMargins(16, 12, 16, 16);
    body_->setSpacing(12);
    filtersHost_ = new QWidget;
    filtersLayout_ = new QVBoxLayout(filtersHost_);
    filtersLayout_->setContentsMargins(0, 0, 0, 0);
    body_->addWidget(filtersHost_);
    searchRow_ = new QWidget;
    auto* searchLine = new QHBoxLayout(searchRow_);
    searchLine->setContentsMargins(0, 0, 0, 0);
    searchLine->addWidget(searchField_, 1);
    searchLine->addWidget(printButton_);
    body_->addWidget(searchRow_);
    resultsHost_ = new QWidget;
    resultsLayout_ = new QVBoxLayout(resultsHost_);
    resultsLayout_->setContentsMargins(0, 0, 0, 0);
    resultsLayout_->setSpacing(12);
    body_->addWidget(resultsHost_, 1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    // Comes after every widget above is made, because the rebuild shows, hides and enables the
    // filter host, the search row and the Print button.
    rebuild();
    if (loadOnChange_) {
        // A QCoro task starts at once and keeps running after its Task object is dropped, so the
        // constructor returns without waiting for the rows.
        auto loading = reload();
        Q_UNUSED(loading);
    }
}

// Unlike setDates(), this doesn't return early when nothing changes: pressing the lit chip loads
// again, and after midnight it moves the period on to the new day.
void AccountsReportScreen::setPeriod(Period period)
{
    const QDate now = today();
    const QDateTime midnight(now, QTime(0, 0));
    period_ = period;
    to_ = now;
    switch (period) {
    case Period::today:
        from_ = now;
        break;
    case Period::days7:
        // 604,800 seconds are 7 × 86,400, counted back from today's midnight: on 15 June the dates
        // become 8 June and 15 June. The 30 and 90 day cases work the same way with 2,592,000 and
        // 7,776,000 seconds.
        from_ = midnight.addSecs(-604'800).date();
        break;
    case Period::days30:
        from_ = midnight.addSecs(-2'592'000).date();
        break;
    case Period::thisMonth:
        // On the first of a month this equals to_, so the period is a single day.
        from_ = QDate(now.year(), now.month(), 1);
        break;
    case Period::days90:
        from_ = midnight.addSecs(-7'776'000).date();
        break;
    case Period::custom:
        break;
    }
    // The new dates and the lit chip show at once, while the rows stay those of the earlier load
    // until reload() delivers.
    rebuild();
    if (loadOnChange_) {
        auto loading = reload();
        Q_UNUSED(loading);
    }
}

void AccountsReportScreen::setDates(const QDate& from, const QDate& to)
{
    // Picking the dates already set changes nothing: there is no second load, and a lit chip such
    // as "Last 7 days" stays lit instead of giving way to a custom period.
    if (from == from_ && to == to_)
        return;
    from_ = from;
    to_ = to;
    // No chip stands for the custom period, so after the rebuild none of the period chips is lit.
    period_ = Period::custom;
    rebuild();
    if (loadOnChange_) {
        auto loading = reload();
        Q_UNUSED(loading);
    }
}

void AccountsReportScreen::setFilter(AccountActivityFilter filter)
{
    // Filter, account type, search and sorting work on the rows already held, so none of them
    // starts a load.
    filter_ = filter;
    rebuild();
}

void AccountsReportScreen::setAccountType(const QString& type)
{
    // An empty type means all types; the "All" chip passes it.
    accountType_ = type;
    rebuild();
}

// Goes through the field so that its textChanged handler stores the text and rebuilds the results.
// Setting the text it already has emits no signal and so does nothing.
void AccountsReportScreen::setSearch(const QString& text) { searchField_->setText(text); }

void AccountsReportScreen::sortBy(Sort column)
{
    // A second tap on the same title turns the order round. A newly chosen column starts with its
    // largest amounts on top, while names start from A.
    if (column == sort_) {
        descending_ = !descending_;
    } else {
        sort_ = column;
        descending_ = column != Sort::name;
    }
    rebuild();
}

void AccountsReportScreen::setRows(std::vector<AccountsSummaryRow> rows)
{
    // Both reload() and callers that supply their own rows end here. Clearing loading_ before the
    // rebuild is what brings the filters, the search row and the table on screen and enables
    // printing.
    rows_ = std::move(rows);
    loading_ = false;
    rebuild();
}

QCoro::Task<> AccountsReportScreen::reload()
{
    // Taken before the wait, since the screen may be closed and deleted while the rows are being
    // fetched.
    QPointer<AccountsReportScreen> self(this);
    // Numbers the loads so that only the latest one counts. If "Last 90 days" is load 4 and
    // "Today" is load 5, a late answer to load 4 finds loadSeq_ at 5 and is dropped, whichever
    // finishes first.
    const int seq = ++loadSeq_;
    auto loading = AccountsSummaryData::load(DatabaseHelper::instance(), from_, to_);
    auto rows = co_await std::move(loading);
    // Stands before the check of `self` because this branch touches no member. A failure is
    // therefore reported even when the screen is gone or a newer load has started.
    if (!rows) {
        // Not handled here: the previous rows (or the progress indicator) stay, and the failure
        // goes where the till's unhandled errors go.
        AppErrors::report(rows.error().message, {}, QStringLiteral("uncaught-zone"), ErrorSeverity::critical);
        co_return;
    }
    if (!self || seq != loadSeq_)
        co_return;  // gone, or replaced by a later load
    setRows(std::move(*rows));
}

AccountsSummaryData AccountsReportScreen::shown() const
{
    // The activity filter and the period are applied by build(); account type, search and sorting
    // are applied here on its result. The screen's own rows_ stay untouched, so loosening a filter
    // brings rows back without a load.
    AccountsSummaryData d = AccountsSummaryData::build(rows_, filter_, from_, to_);
    // Trimmed and lower-cased, so a search of only spaces matches everything.
    const QString needle = search_.trimmed().toLower();
    std::vector<AccountsSummaryRow> kept;
    for (auto& r : d.rows) {
        if (!accountType_.isEmpty() && r.accountType != accountType_)
            continue;
        // A row stays when either name contains the text, so an account listed under its business
        // is also found by the person's name.
        if (!needle.isEmpty() && !r.displayName().toLower().contains(needle) && !r.name.toLower().contains(needle))
            continue;
        kept.push_back(r);
    }
    // The sort key for the amount columns. Names are compared as text below, so the final 0 is
    // never used for ordering.
    const auto value = [this](const AccountsSummaryRow& r) -> double {
        switch (sort_) {
        case Sort::charged:
            return r.chargedTotal;
        case Sort::paid:
            return r.paidTotal;
        case Sort::available:
            return r.available();
        case Sort::due:
            // The Due column is ordered by the balance itself, while its cell shows due() with the
            // advance beneath.
            return r.balance;
        case Sort::name:
            break;
        }
        return 0;
    };
    std::stable_sort(kept.begin(), kept.end(), [&](const AccountsSummaryRow& a, const AccountsSummaryRow& b) {
        int c = 0;
        // c is negative when `a` belongs first in ascending order. With charges of 100 and 40, c
        // is 1; descending turns it into -1 and the 100 comes first.
        if (sort_ == Sort::name)
            c = QString::compare(a.displayName().toLower(), b.displayName().toLower());
        else
            c = value(a) < value(b) ? -1 : value(a) > value(b) ? 1 : 0;
        if (descending_)
            c = -c;
        // Equal amounts fall back to the name from A to Z, in either direction, because this comes
        // after the sign was turned. Two accounts with 50 due stay "Anna", "Ben" both ways. Rows
        // whose names are equal too keep the order build() gave them, thanks to the stable sort.
        if (c == 0)
            return a.displayName().toLower() < b.displayName().toLower();
        return c < 0;
    });
    d.rows = std::move(kept);
    return d;
}

void AccountsReportScreen::tapRow(const QString& localAccountId)
{
    // Copied to a local first, because pop() may destroy this screen and picked_ with it. The
    // screen leaves before the callback runs, so the callback starts with the report out of the
    // way.
    const auto picked = picked_;
    if (Navigator* nav = Navigator::instance(); nav && nav->top() == this)
        nav->pop();
    if (picked)
        picked(localAccountId);
}

void AccountsReportScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // 32 is the content's left and right margin of 16 each, so the wide layout starts at a window
    // width of 932. Rebuilding only when that limit is crossed spares a full rebuild at each step
    // of a resize.
    const bool wide = width() - 32 >= 900;
    if (wide != wideTiles_) {
        wideTiles_ = wide;
        rebuild();
    }
}

void AccountsReportScreen::rebuild()
{
    rebuildFilters();
    rebuildResults();
}

void AccountsReportScreen::rebuildFilters()
{
    // The chips are thrown away and made again from the current fields; that is how the lit chip
    // and the two dates change.
    clearLayout(filtersLayout_);
    // Until the first rows arrive, the filters and the search row are hidden and printing is off,
    // leaving only the progress bar of rebuildResults().
    filtersHost_->setVisible(!loading_);
    searchRow_->setVisible(!loading_);
    printButton_->setEnabled(!loading_);
    if (loading_)
        return;
    // Month names stay English whatever the till's locale is, in line with the fixed English
    // labels.
    const QLocale english(QLocale::English);
    // The filters: a row of groups that wraps onto a second line on a narrow screen.
    auto* filters = new QWidget;
    auto* grid = new QGridLayout(filters);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    const auto chipRow = [](const QList<QPushButton*>& chips) {
        auto* w = new QWidget;
        auto* r = new QHBoxLayout(w);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(6);
        for (QPushButton* c : chips)
            r->addWidget(c);
        r->addStretch(1);
        // The chips sit in a scroll area without bars, so a row longer than its grid column
        // doesn't force the whole screen to be wider.
        auto* s = new QScrollArea;
        s->setWidget(w);
        s->setWidgetResizable(true);
        s->setFrameShape(QFrame::NoFrame);
        s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The chips are at least 38 high. The fixed height keeps the scroll area from taking the
        // much taller size it would ask for by itself.
        s->setFixedHeight(42);
        s->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        return s;
    };
    QList<QPushButton*> periods;
    const std::pair<Period, const char*> periodChips[] = {{Period::today, "Today"}, {Period::days7, "Last 7 days"}, {Period::days30, "Last 30 days"},
                                                          {Period::thisMonth, "This month"}, {Period::days90, "Last 90 days"}};
    for (const auto& [p, text] : periodChips) {
        auto* chip = reportChip(QString::fromLatin1(text), p == period_);
        chip->setObjectName(QStringLiteral("reportPeriod-") + QString::fromLatin1(text));
        const Period which = p;
        connect(chip, &QPushButton::clicked, this, [this, which] { setPeriod(which); });
        periods << chip;
    }
    QList<QPushButton*> dates;
    // Pass 0 makes the From button, pass 1 the To button.
    for (int which = 0; which < 2; ++which) {
        auto* box = new QPushButton(english.toString(which == 0 ? from_ : to_, QStringLiteral("dd MMM yyyy")));
        box->setObjectName(which == 0 ? QStringLiteral("reportFrom") : QStringLiteral("reportTo"));
        box->setMinimumHeight(38);
        box->setCursor(Qt::PointingHandCursor);
        box->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #BDBDBD; border-radius: 8px; font-size: 13px; padding: 0 10px; }"));
        QPointer<AccountsReportScreen> self(this);
        connect(box, &QPushButton::clicked, this, [self, which] {
            if (!self)
                return;
            // The limits keep the range in order: From can't be set after To, and To can't be set
            // before From or after today. With 8 to 15 June chosen, From offers 1 January 2020 to
            // 15 June.
            const QDate first = which == 0 ? QDate(2020, 1, 1) : self->from_;
            const QDate last = which == 0 ? self->to_ : today();
            // Everything the coroutine needs is passed as a parameter. Parameters are copied into
            // its frame, while captures would belong to the lambda object, which is gone as soon
            // as the click handler returns.
            auto picking = [](QPointer<AccountsReportScreen> screen, int side, QDate a, QDate b, QDate current) -> QCoro::Task<> {
                auto asking = pickAccountDay(screen, side == 0 ? QStringLiteral("From") : QStringLiteral("To"), a, b, current);
                const std::optional<QDate> day = co_await std::move(asking);
                // Closing the picker without a day changes nothing. The other end is read from the
                // screen after the wait, not from the moment of the tap.
                if (screen && day)
                    side == 0 ? screen->setDates(*day, screen->to_) : screen->setDates(screen->from_, *day);
            };
            auto started = picking(self, which, first, last, which == 0 ? self->from_ : self->to_);
            Q_UNUSED(started);
        });
        dates << box;
    }
    auto* dash = new QLabel(QStringLiteral("–"));
    auto* dateRow = new QWidget;
    auto* dr = new QHBoxLayout(dateRow);
    dr->setContentsMargins(0, 0, 0, 0);
    dr->addWidget(dates[0]);
    dr->addWidget(dash);
    dr->addWidget(dates[1]);
    dr->addStretch(1);
    QList<QPushButton*> shows;
    const std::pair<AccountActivityFilter, const char*> showChips[] = {{AccountActivityFilter::all, "All accounts"},
                                                                       {AccountActivityFilter::chargedOrders, "Charged Orders"},
                                                                       {AccountActivityFilter::transactions, "Payments"},
                                                                       {AccountActivityFilter::due, "Due"},
                                                                       {AccountActivityFilter::advance, "Advance"}};
    for (const auto& [f, text] : showChips) {
        auto* chip = reportChip(QString::fromLatin1(text), f == filter_);
        chip->setObjectName(QStringLiteral("reportShow-") + QString::fromLatin1(text));
        const AccountActivityFilter which = f;
        connect(chip, &QPushButton::clicked, this, [this, which] { setFilter(which); });
        shows << chip;
    }
    QList<QPushButton*> types;
    for (const char* text : {"All", "Customer", "Corporate", "Staff"}) {
        // "All" becomes the empty type, which is what shown() takes as no restriction and what
        // lights this chip at the start.
        const QString type = QString::fromLatin1(text) == QLatin1String("All") ? QString() : QString::fromLatin1(text);
        auto* chip = reportChip(QString::fromLatin1(text), type == accountType_);
        chip->setObjectName(QStringLiteral("reportType-") + QString::fromLatin1(text));
        connect(chip, &QPushButton::clicked, this, [this, type] { setAccountType(type); });
        types << chip;
    }
    const bool wide = wideTiles_;
    // Each group takes a title row and a content row. Wide, the groups stand in pairs: Period and
    // dates in rows 0 and 1, Show and Account Type in rows 2 and 3. Narrow, all four share column
    // 0, in rows 0, 2, 4 and 6 with their contents beneath.
    int r = 0;
    grid->addWidget(groupTitle(QStringLiteral("Period")), r, 0);
    grid->addWidget(groupTitle(QStringLiteral("From – to")), wide ? r : r + 2, wide ? 1 : 0);
    grid->addWidget(chipRow(periods), r + 1, 0);
    grid->addWidget(dateRow, wide ? r + 1 : r + 3, wide ? 1 : 0);
    r = wide ? 2 : 4;
    grid->addWidget(groupTitle(QStringLiteral("Show")), r, 0);
    grid->addWidget(groupTitle(QStringLiteral("Account Type")), wide ? r : r + 2, wide ? 1 : 0);
    grid->addWidget(chipRow(shows), r + 1, 0);
    grid->addWidget(chipRow(types), wide ? r + 1 : r + 3, wide ? 1 : 0);
    grid->setColumnStretch(0, 3);
    // Column 1 gets its share only when something stands in it; otherwise the stretch would leave
    // two fifths of a narrow screen empty.
    if (wide)
        grid->setColumnStretch(1, 2);
    filtersLayout_->addWidget(filters);
}

void AccountsReportScreen::rebuildResults()
{
    // Tiles and table are rebuilt whole on each change, including each typed letter, so both are
    // drawn from the same call of shown().
    clearLayout(resultsLayout_);
    if (loading_) {
        auto* spin = new QProgressBar;
        spin->setObjectName(QStringLiteral("reportLoading"));
        // An equal minimum and maximum make Qt show a moving bar without a percentage.
        spin->setRange(0, 0);
        spin->setFixedSize(160, 6);
        resultsLayout_->addSpacing(120);
        resultsLayout_->addWidget(spin, 0, Qt::AlignCenter);
        resultsLayout_->addStretch(1);
        return;
    }
    const bool wide = wideTiles_;

    // The six tiles.
    const AccountsSummaryData d = shown();
    // Counts only rows that passed the filters and the search, like the number of accounts beside
    // it.
    int owing = 0;
    for (const auto& row : d.rows)
        owing += row.due() > 0 ? 1 : 0;
    struct Tile {
        QString title, value, sub, colour;
    };
    const QString green = QStringLiteral("#2E7D32");
    const std::vector<Tile> tiles{
        {QStringLiteral("Accounts"), QString::number(d.rows.size()), AppString::reportOwing(owing), QString()},
        {QStringLiteral("Total Due"), money(d.totalDue()), QStringLiteral("Owed now"), AppColor::pink().name()},
        {QStringLiteral("Advance held"), money(d.totalAdvance()), QStringLiteral("Paid in advance"), QString()},
        {QStringLiteral("Charged"), money(d.chargedTotal()), AppString::reportOrdersInPeriod(d.chargedCount()), QString()},
        {QStringLiteral("Paid"), money(d.paidTotal()), AppString::reportPaymentsInPeriod(d.paidCount()), green},
        {QStringLiteral("Credit available"), money(d.totalAvailable()), AppString::reportOfLimit(money(d.totalLimit())), QString()}};
    auto* tileGrid = new QGridLayout;
    // A width of 0 means not laid out yet and is treated as a large screen, here and for the value
    // size below.
    tileGrid->setSpacing(width() < 600 && width() > 0 ? 6 : 10);
    for (int i = 0; i < int(tiles.size()); ++i) {
        auto* t = new QFrame;
        t->setObjectName(QStringLiteral("reportTile-") + tiles[i].title);
        // The selector needs a name without spaces, since "#reportTile-Total Due" would be read as
        // two selectors. The name itself is changed on the next line to match; style and name have
        // to stay the same text, or the tile loses its frame.
        t->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }").arg(t->objectName().replace(' ', '_')));
        t->setObjectName(t->objectName().replace(' ', '_'));
        auto* tc = new QVBoxLayout(t);
        tc->setContentsMargins(12, 10, 12, 10);
        tc->setSpacing(2);
        QLabel* heading = groupTitle(tiles[i].title);
        heading->setMinimumWidth(1);
        heading->setWordWrap(true);  // a narrow tile takes its title on two lines
        tc->addWidget(heading);
        auto* value = new FittedValue(tiles[i].value);
        // Each value has the same object name, so a lookup has to start from its own tile.
        value->setObjectName(QStringLiteral("tileValue"));
        value->setMinimumWidth(1);
        value->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; color: %2;")
                                 .arg(width() < 600 && width() > 0 ? 16 : 20)
                                 .arg(tiles[i].colour.isEmpty() ? QStringLiteral("#212121") : tiles[i].colour));
        auto* sub = new QLabel(tiles[i].sub);
        sub->setObjectName(QStringLiteral("tileSub"));
        sub->setWordWrap(true);
        sub->setMinimumWidth(1);
        sub->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
        tc->addWidget(value);
        tc->addWidget(sub);
        // Six tiles give one row when wide and two rows of three when narrow: the fifth tile, i =
        // 4, lands in row 4 / 3 = 1, column 4 % 3 = 1.
        const int columns = wide ? 6 : 3;
        tileGrid->addWidget(t, i / columns, i % columns);
    }
    resultsLayout_->addLayout(tileGrid);

    // The table: titles, rows, totals; it scrolls sideways when narrower than its columns.
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("reportTable"));
    table->setMinimumWidth(kTableMinWidth);
    auto* tc = new QVBoxLayout(table);
    tc->setContentsMargins(0, 0, 0, 0);
    tc->setSpacing(0);
    // Titles, rows and totals get their margins and gaps from here. Different ones would shift the
    // columns against each other, since only equal widths make equal weights line up.
    const auto gridRow = [](QWidget* host) {
        auto* h = new QHBoxLayout(host);
        h->setContentsMargins(12, 8, 12, 8);
        h->setSpacing(8);
        return h;
    };
    auto* head = new QFrame;
    head->setObjectName(QStringLiteral("reportHead"));
    head->setStyleSheet(QStringLiteral("#reportHead { background: #ECEFF1; border-radius: 6px; }"));
    auto* hr = gridRow(head);
    // In the order of kColumnWeights and of the cells added to each row below; a new column needs
    // a place in all of them and in the loop's count of 8. A column without a Sort can't be
    // tapped.
    const std::pair<const char*, std::optional<Sort>> titles[] = {{"Account", Sort::name},          {"Account Type", std::nullopt},
                                                                  {"Status", std::nullopt},         {"Charged in period", Sort::charged},
                                                                  {"Paid in period", Sort::paid},   {"Limit", std::nullopt},
                                                                  {"Available", Sort::available},   {"Due", Sort::due}};
    for (int i = 0; i < 8; ++i) {
        QString text = QString::fromLatin1(titles[i].first).toUpper();
        // Only the column in use carries an arrow: down for descending, up for ascending.
        if (titles[i].second && *titles[i].second == sort_)
            text += descending_ ? QStringLiteral(" ↓") : QStringLiteral(" ↑");
        std::function<void()> onTap;
        if (titles[i].second)
            onTap = [this, which = *titles[i].second] { sortBy(which); };
        // The first three columns hold text and are aligned left; from index 3 on they hold
        // amounts, aligned right like their cells.
        auto* title = new ColumnTitle(text, i >= 3, std::move(onTap));
        title->setObjectName(QStringLiteral("reportTitle-") + QString::fromLatin1(titles[i].first));
        hr->addWidget(title, kColumnWeights[i]);
    }
    tc->addWidget(head);
    // With no rows the note stands below the titles, centred in the window rather than in the
    // middle of a table wider than a phone.
    QLabel* none = nullptr;
    // The titles stay visible when nothing matches, so sorting remains within reach, and the
    // totals row is left out.
    if (d.rows.empty()) {
        none = new QLabel(QStringLiteral("No accounts match these filters."));
        none->setObjectName(QStringLiteral("reportEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setStyleSheet(QStringLiteral("font-size: 15px; color: #9E9E9E; padding: 30px;"));
    }
    const QString greenStyle = QStringLiteral("font-size: 14px; color: #2E7D32;");
    for (const AccountsSummaryRow& row : d.rows) {
        const QString id = row.localAccountId;
        // The id is captured by value, so the tap doesn't depend on the local summary `d`, which
        // ends with this method.
        auto* line = new ReportRow([this, id] { tapRow(id); });
        line->setObjectName(QStringLiteral("reportRow-") + id);
        // The selector is built from objectName(), so the name has to be set first. Naming the row
        // also keeps its bottom line from being drawn around the labels inside it.
        line->setStyleSheet(QStringLiteral("#%1 { background: white; border-bottom: 1px solid #EEEEEE; }").arg(line->objectName()));
        auto* lr = gridRow(line);
        auto* names = new QVBoxLayout;
        names->setSpacing(0);
        // Both names are cut with "…" to their column's width.
        auto* main = new ElidedLine(row.displayName().isEmpty() ? QStringLiteral("—") : row.displayName());
        main->setObjectName(QStringLiteral("reportName"));
        main->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #212121;"));
        names->addWidget(main);
        // The person gets a line of their own only when a business name is shown above; without
        // one the name would appear twice.
        if (!row.businessName.isEmpty() && !row.name.isEmpty()) {
            auto* person = new ElidedLine(row.name);
            person->setStyleSheet(QStringLiteral("font-size: 12px; color: #9E9E9E;"));
            names->addWidget(person);
        }
        lr->addLayout(names, kColumnWeights[0]);
        lr->addWidget(cell(row.accountType.isEmpty() ? QStringLiteral("—") : row.accountType, false), kColumnWeights[1]);
        if (const auto badge = badgeFor(row.accountStatus)) {
            auto* b = new QLabel(badge->text);
            // The badge's background is its text colour at an alpha of 31 out of 255, about 12
            // percent.
            b->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: rgba(%2,%3,%4,31); border-radius: 9px; padding: 2px 8px;")
                                 .arg(badge->colour.name())
                                 .arg(badge->colour.red())
                                 .arg(badge->colour.green())
                                 .arg(badge->colour.blue()));
            // The stretch after the badge keeps its rounded background as wide as its text instead
            // of the whole column.
            auto* holder = new QHBoxLayout;
            holder->addWidget(b);
            holder->addStretch(1);
            lr->addLayout(holder, kColumnWeights[2]);
        } else {
            lr->addWidget(cell(QStringLiteral("—"), false, QStringLiteral("font-size: 14px; color: #9E9E9E;")), kColumnWeights[2]);
        }
        // `has` decides between a dash and an amount. Callers pass the count and not the sum, so
        // an account whose charges add up to 0.00 still shows "0.00" and the number of orders,
        // while one without charges shows a dash.
        const auto twoLine = [&](bool has, const QString& top, const QString& bottom, const QString& style) -> QWidget* {
            if (!has)
                return cell(QStringLiteral("—"), true, QStringLiteral("font-size: 14px; color: #9E9E9E;"));
            auto* w = new QWidget;
            auto* v = new QVBoxLayout(w);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(0);
            v->addWidget(cell(top, true, style));
            if (!bottom.isEmpty())
                v->addWidget(cell(bottom, true, QStringLiteral("font-size: 11px; color: #9E9E9E;")));
            return w;
        };
        lr->addWidget(twoLine(row.chargedCount != 0, money(row.chargedTotal), AppString::reportOrders(row.chargedCount),
                              QStringLiteral("font-size: 14px; color: #212121;")),
                      kColumnWeights[3]);
        lr->addWidget(twoLine(row.paidCount != 0, money(row.paidTotal), AppString::reportPaymentsCount(row.paidCount), greenStyle), kColumnWeights[4]);
        lr->addWidget(cell(money(row.limit), true), kColumnWeights[5]);
        // Here the available credit may go below zero and is then shown in red, unlike the header
        // figure of accountFigures(), which stops at 0.
        lr->addWidget(cell(money(row.available()), true,
                           row.available() < 0 ? QStringLiteral("font-size: 14px; color: #C62828;") : QStringLiteral("font-size: 14px; color: #212121;")),
                      kColumnWeights[6]);
        // Due is shown even when it is zero, hence the fixed `true`; the second line appears only
        // for an account with an advance.
        lr->addWidget(twoLine(true, money(row.due()), row.advance() > 0 ? AppString::accountAdvanceOf(money(row.advance())) : QString(),
                              QStringLiteral("font-size: 14px; font-weight: bold; color: #212121;")),
                      kColumnWeights[7]);
        tc->addWidget(line);
    }
    if (!d.rows.empty()) {
        auto* totals = new QFrame;
        totals->setObjectName(QStringLiteral("reportTotals"));
        totals->setStyleSheet(QStringLiteral("#reportTotals { background: #FAFAFA; border-top: 2px solid #E0E0E0; }"));
        auto* tr = gridRow(totals);
        const QString bold = QStringLiteral("font-size: 14px; font-weight: bold; color: #212121;");
        tr->addWidget(cell(AppString::reportTotal(qint64(d.rows.size())),
                           false, bold),
                      kColumnWeights[0]);
        // The two empty cells hold the places of Account Type and Status. Without them the sums
        // would slide left under the wrong titles.
        tr->addWidget(cell(QString(), false), kColumnWeights[1]);
        tr->addWidget(cell(QString(), false), kColumnWeights[2]);
        tr->addWidget(cell(money(d.chargedTotal()), true, bold), kColumnWeights[3]);
        tr->addWidget(cell(money(d.paidTotal()), true, QStringLiteral("font-size: 14px; font-weight: bold; color: #2E7D32;")), kColumnWeights[4]);
        tr->addWidget(cell(money(d.totalLimit()), true, bold), kColumnWeights[5]);
        tr->addWidget(cell(money(d.totalAvailable()), true, bold), kColumnWeights[6]);
        tr->addWidget(cell(money(d.totalDue()), true, bold), kColumnWeights[7]);
        tc->addWidget(totals);
    }
    tc->addStretch(1);  // a wider table needs less height than its narrowest: the rest stays below
    auto* tableScroll = new QScrollArea;
    tableScroll->setObjectName(QStringLiteral("reportTableScroll"));
    tableScroll->setWidget(table);
    tableScroll->setWidgetResizable(true);
    tableScroll->setFrameShape(QFrame::NoFrame);
    // Rows are never scrolled inside the table; the outer area does that. The table's scroll area
    // therefore needs a minimum height that takes in all of them, which is set below.
    tableScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as the table at its narrowest, where the titles take two lines.
    table->ensurePolished();
    // heightForWidth() gives the height with the titles wrapped, or -1 when the layout has no such
    // dependence, in which case the size hint wins. The style has to be applied before this, or
    // the text would be measured in the default font.
    tableScroll->setMinimumHeight(std::max(table->sizeHint().height(), table->heightForWidth(kTableMinWidth)) + 16);
    tableScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    resultsLayout_->addWidget(tableScroll);
    // Added beside the scroll area and not inside the table, so it stays in view however far the
    // table is scrolled.
    if (none)
        resultsLayout_->addWidget(none);
    resultsLayout_->addStretch(1);
}

void AccountsReportScreen::printTap()
{
    // Ignores taps while there are no rows yet or while an earlier report is still being queued.
    if (loading_ || printing_)
        return;
    auto printing = print();
    Q_UNUSED(printing);
}

QCoro::Task<> AccountsReportScreen::print()
{
    QPointer<AccountsReportScreen> self(this);
    // The chooser gets its own copy of the summary and one fixed print time, so later changes on
    // this screen don't alter what is being chosen, and its preview keeps the same time at each
    // tick.
    QPointer<DialogRoute> route = openPrintChooser(this, shown(), Clock::instance().now(), currencySymbol_ ? currencySymbol_() : QString(),
                                                   tickets_ ? tickets_->ticketShopInfo() : bill::TicketShopInfo());
    auto answering = DialogRoute::answer(route);
    const DialogResult answer = co_await std::move(answering);
    // The wait lasts as long as staff keep the dialog open, so the state is tested again: the
    // screen may be gone, the dialog may have closed without an answer, or another print may have
    // begun.
    if (!self || !answer || printing_)
        co_return;
    // value() gives a null pointer when the answer holds some other type, which the next test
    // treats as no choice.
    const auto data = answer->value<std::shared_ptr<AccountsSummaryData>>();
    if (!data)
        co_return;
    // The local copy keeps the builder alive while its job is awaited, even if the screen that
    // shares it is deleted.
    const std::shared_ptr<bill::AccountTicketBuilder> tickets = tickets_;
    if (!tickets)
        co_return;  // a preview prints nothing
    // Set only now and not while the chooser is open, so cancelling has nothing to reset. `data`
    // lives in the coroutine's frame, so the summary passed by dereferencing it outlasts the wait.
    printing_ = true;
    auto queuing = tickets->printAccountsSummary(*data);
    const bool printed = co_await std::move(queuing);
    // Leaving the screen during printing skips only this reset; the toast below still tells staff
    // how it ended.
    if (self)
        self->printing_ = false;
    Utils::showToast(printed ? QStringLiteral("Report sent to printer") : QStringLiteral("Couldn't print the report"));
}

AccountsSummaryData AccountsReportScreen::chosen(const AccountsSummaryData& report, const std::set<QString>& ids)
{
    // Period and filter are carried over so the result still describes the same report. Rows keep
    // the report's order, ids without a row are ignored, and an empty set gives a summary without
    // rows.
    AccountsSummaryData d;
    d.from = report.from;
    d.to = report.to;
    d.filter = report.filter;
    for (const auto& r : report.rows)
        if (ids.count(r.localAccountId))
            d.rows.push_back(r);
    return d;
}

DialogRoute* AccountsReportScreen::openPrintChooser(QWidget* context, AccountsSummaryData report, QDateTime printedAt,
                                                    const QString& currencySymbol, const bill::TicketShopInfo& shop)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("reportChooser"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#reportChooser { background: white; border-radius: 12px; }"));
    // Shared by the click handlers and the rebuild, which all outlive this method. It holds ids
    // and not positions, and it starts with each account ticked.
    auto selected = std::make_shared<std::set<QString>>();
    for (const auto& r : report.rows)
        selected->insert(r.localAccountId);
    // Held once for the life of the chooser; ticking changes only `selected`, so a cleared account
    // can be ticked again.
    auto shared = std::make_shared<AccountsSummaryData>(std::move(report));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(18, 10, 8, 10);
    auto* title = new QLabel(QStringLiteral("Print Report"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #212121;"));
    top->addWidget(title, 1);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFixedSize(44, 44);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 20px; color: #616161; }"));
    top->addWidget(close);
    column->addLayout(top);
    auto* bodyHost = new QWidget;
    column->addWidget(bodyHost, 1);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(16, 10, 16, 12);
    foot->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* printButton = new QPushButton;
    printButton->setObjectName(QStringLiteral("chooserPrint"));
    for (QPushButton* b : {cancel, printButton}) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
    }
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #D0D0D0; border-radius: 6px; font-size: 15px; padding: 0 18px; }"));
    printButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; font-size: 15px; font-weight: 600; padding: 0 18px; }"
                                              " QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }")
                                   .arg(AppColor::pink().name()));
    foot->setSpacing(10);
    foot->addWidget(cancel);
    foot->addWidget(printButton);
    column->addLayout(foot);

    // Rebuilt on every tick: the count, the print button and the preview follow at once.
    auto rebuildBody = std::make_shared<std::function<void()>>();
    // The rebuild function can be called from queued timers, so it reaches the two widgets through
    // guards. It refers to itself through a weak pointer only: owning itself would form a cycle
    // that is never freed.
    QPointer<QWidget> host(bodyHost);
    QPointer<QPushButton> printGuard(printButton);
    *rebuildBody = [host, printGuard, selected, shared, printedAt, symbol = currencySymbol, shop,
                    weak = std::weak_ptr<std::function<void()>>(rebuildBody)] {
        // A queued rebuild may arrive after the dialog has closed.
        if (!host)
            return;
        // A widget accepts only one layout, and a second is refused while the first is in place.
        // The widgets are cleared first, because deleting a layout leaves them on the host.
        if (QLayout* old = host->layout()) {
            clearLayout(old);
            delete old;
        }
        // From 640 px on, list and preview stand side by side; below that the list goes on top. A
        // width of 0 counts as wide, until the rebuild queued at the end of this method runs.
        const bool wide = host->width() >= 640 || host->width() == 0;
        auto* b = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, host);
        b->setContentsMargins(16, 0, 16, 0);
        b->setSpacing(12);
        auto* listSide = new QWidget;
        if (wide)
            listSide->setFixedWidth(330);
        auto* lc = new QVBoxLayout(listSide);
        lc->setContentsMargins(0, 0, 0, 0);
        auto* countRow = new QHBoxLayout;
        auto* count = new QLabel(AppString::reportSelectedOf(qint64(selected->size()), qint64(shared->rows.size())));
        count->setObjectName(QStringLiteral("chooserCount"));
        count->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #212121;"));
        countRow->addWidget(count, 1);
        auto* all = new QPushButton(QStringLiteral("Select all"));
        all->setObjectName(QStringLiteral("chooserAll"));
        auto* none = new QPushButton(QStringLiteral("Clear"));
        none->setObjectName(QStringLiteral("chooserClear"));
        for (QPushButton* x : {all, none}) {
            x->setMinimumHeight(36);
            x->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; font-size: 14px; padding: 0 6px; }").arg(AppColor::pink().name()));
            countRow->addWidget(x);
        }
        // "Select all" adds to the set, so accounts already ticked are unaffected; inserting an id
        // twice changes nothing.
        QObject::connect(all, &QPushButton::clicked, host, [selected, shared, weak] {
            for (const auto& r : shared->rows)
                selected->insert(r.localAccountId);
            // Queued instead of called, because the rebuild removes the very button whose click is
            // being handled. singleShot() keeps its own copy of the function, so the queued call
            // stays valid if the original is freed meanwhile.
            if (auto f = weak.lock())
                QTimer::singleShot(0, *f);
        });
        QObject::connect(none, &QPushButton::clicked, host, [selected, weak] {
            selected->clear();
            if (auto f = weak.lock())
                QTimer::singleShot(0, *f);
        });
        lc->addLayout(countRow);
        auto* hint = new QLabel(QStringLiteral("Untick anyone you don't want on the printed report."));
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
        lc->addWidget(hint);
        auto* listHost = new QWidget;
        auto* list = new QVBoxLayout(listHost);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        if (shared->rows.empty()) {
            auto* empty = new QLabel(QStringLiteral("No accounts match these filters."));
            empty->setStyleSheet(QStringLiteral("font-size: 14px; color: #9E9E9E; padding: 16px;"));
            list->addWidget(empty);
        }
        for (const auto& r : shared->rows) {
            const QString id = r.localAccountId;
            // Tapping anywhere on the entry, or its tick, flips it.
            const auto flip = [selected, id, weak] {
                if (selected->count(id))
                    selected->erase(id);
                else
                    selected->insert(id);
                if (auto f = weak.lock())
                    QTimer::singleShot(0, *f);
            };
            auto* entry = new ReportRow(flip);
            entry->setObjectName(QStringLiteral("chooserEntry-") + id);
            entry->setStyleSheet(QStringLiteral("#%1 { border-bottom: 1px solid #EEEEEE; }").arg(entry->objectName()));
            auto* line = new QHBoxLayout(entry);
            line->setSpacing(10);
            line->setContentsMargins(4, 8, 10, 8);
            auto* tick = new QCheckBox;
            tick->setObjectName(QStringLiteral("chooserTick-") + id);
            tick->setChecked(selected->count(id) > 0);
            // The check box takes its own clicks, so the entry beneath doesn't flip as well; two
            // flips for one tap would cancel out. clicked() reports only the user's action, unlike
            // toggled(), which would also answer to setChecked().
            QObject::connect(tick, &QCheckBox::clicked, host, [flip](bool) { flip(); });
            line->addWidget(tick, 0, Qt::AlignTop);
            auto* names = new QVBoxLayout;
            names->setSpacing(0);
            const bool business = !r.businessName.isEmpty();
            auto* shownName = new ElidedLine(r.displayName().isEmpty() ? QStringLiteral("—") : r.displayName());
            shownName->setObjectName(QStringLiteral("chooserName"));
            shownName->setStyleSheet(QStringLiteral("font-size: 14px; color: #212121;"));
            names->addWidget(shownName);
            // As in the table, the person is added below only when the line above shows a
            // business.
            if (business && !r.name.isEmpty()) {
                auto* person = new ElidedLine(r.name);
                person->setObjectName(QStringLiteral("chooserPerson"));
                person->setStyleSheet(QStringLiteral("font-size: 12px; color: #9E9E9E;"));
                names->addWidget(person);
            }
            line->addLayout(names, 1);
            auto* due = new QLabel(symbol + money::fixed(r.due(), 2, money::Rounding::decimal));
            due->setStyleSheet(QStringLiteral("font-size: 14px; color: #212121;"));
            line->addWidget(due, 0, Qt::AlignTop);
            list->addWidget(entry);
        }
        list->addStretch(1);
        auto* listScroll = new QScrollArea;
        listScroll->setWidget(listHost);
        listScroll->setWidgetResizable(true);
        listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        listScroll->setStyleSheet(QStringLiteral("QScrollArea { border: 1px solid #E0E0E0; border-radius: 8px; background: white; }"
                                                 " QScrollArea > QWidget > QWidget { background: white; }"));
        lc->addWidget(listScroll, 1);
        // Side by side, the list keeps its fixed 330 px and the preview takes the rest; stacked,
        // the two share the height equally.
        b->addWidget(listSide, wide ? 0 : 1);
        auto* previewPanel = new QWidget;
        previewPanel->setObjectName(QStringLiteral("chooserPreview"));
        previewPanel->setAttribute(Qt::WA_StyledBackground);
        previewPanel->setStyleSheet(QStringLiteral("#chooserPreview { background: #EEEEEE; border-radius: 10px; }"));
        auto* pc = new QVBoxLayout(previewPanel);
        auto* previewScroll = new QScrollArea;
        previewScroll->setWidgetResizable(true);
        previewScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        previewScroll->setFrameShape(QFrame::NoFrame);
        previewScroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        auto* paperHost = new QWidget;
        auto* ph = new QVBoxLayout(paperHost);
        // Made with the same chosen() call as the Print button's answer, so the preview shows the
        // rows that will be sent.
        const AccountsSummaryData picked = chosen(*shared, *selected);
        auto* paper = new AccountsReportTicketPreview(picked, printedAt, shop, Session::instance().employeeFullName(), symbol);
        // Fits the paper into what is left after the list and the space around it: a host 900 px
        // wide gives 490, and a stacked one of 400 px gives 336.
        paper->fitWidth(wide ? host->width() - 330 - 80 : host->width() - 64);
        ph->addWidget(paper, 0, Qt::AlignHCenter | Qt::AlignTop);
        ph->addStretch(1);
        previewScroll->setWidget(paperHost);
        pc->addWidget(previewScroll);
        b->addWidget(previewPanel, 1);
        if (printGuard) {
            // The button lies outside the rebuilt body and is updated in place. With nothing
            // ticked it is disabled, so an empty report can't be confirmed.
            printGuard->setText(AppString::reportPrintCount(qint64(selected->size())));
            printGuard->setEnabled(!selected->empty());
        }
    };
    (*rebuildBody)();
    DialogRoute::Options options;
    // Leaves closing to the chooser's own buttons, so a stray tap beside the panel doesn't throw
    // away the ticks.
    options.barrierDismissible = false;
    options.maxWidth = 940;
    if (const QWidget* window = context ? context->window() : nullptr) {
        // Limits the dialog to nine tenths of the window, so 720 px in a window 800 px high.
        // Without a context there is no window to measure, and the route's default sizes apply.
        options.maxHeight = window->height() * 9 / 10;
        // Asks for the full 940 px but never more than the window offers between its insets; a
        // minimum beyond that would push the panel off a small screen.
        options.minWidth = std::min(940, window->width() - 2 * options.insetHorizontal);
        // Gives the panel its height from the start, so it doesn't grow or shrink as ticking
        // changes the length of the preview.
        panel->setMinimumHeight(std::min(options.maxHeight, window->height() - 2 * options.insetVertical));
    }
    DialogRoute* route = DialogRoute::open(context, panel, options);
    // The handlers below hold a guard instead of the plain pointer, since the route may be gone by
    // the time one of them runs.
    QPointer<DialogRoute> guard(route);
    QObject::connect(close, &QPushButton::clicked, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    QObject::connect(cancel, &QPushButton::clicked, route, [guard] {
        // Cancel and the cross close without a value, which print() takes as no choice and ends
        // quietly.
        if (guard)
            guard->dismiss();
    });
    QObject::connect(printButton, &QPushButton::clicked, route, [guard, selected, shared] {
        // The summary is put together at the moment of the tap, from the ticks as they stand then,
        // and travels to print() inside a QVariant.
        if (guard)
            guard->closeWith(QVariant::fromValue(std::make_shared<AccountsSummaryData>(chosen(*shared, *selected))));
    });
    // Laid out again once the panel has its size (a phone puts the list above the preview).
    QObject::connect(panel, &QObject::destroyed, [rebuildBody] {});  // keeps the rebuild alive as long as the panel
    // Runs when control is back in the event loop, by which time the body can report its real
    // width and choose between the two layouts. With the panel as context, the call is dropped if
    // the panel is deleted first.
    QTimer::singleShot(0, panel, [rebuildBody] { (*rebuildBody)(); });
    return route;
}

}  // namespace tabrune::account_screens

