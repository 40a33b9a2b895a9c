/*
 * Shows the customer accounts as a searchable list beside the chosen account's details, and in
 * charge mode puts an open order on that account. Accounts, search and selection are shared with
 * the voucher controller, while accountListUI and refreshDetails rebuild the two panes from the
 * screen's members. reload reads the database step by step and feeds setAccounts, then
 * getAccountTransactions fills the ledger. Saved forms bump the controller's revision, which
 * starts reload again. The coroutines are started without being awaited, so after a wait they test
 * a QPointer to the screen before they touch it again.
 */
#include "features/account_screens/accounts_screen.h"

#include <QDebug>

#include "core/navigation/navigator.h"
#include "shared/widgets/account_note_field.h"
#include "data/accounts/account_charge.h"
#include "core/json/bounded_json.h"
#include "data/accounts/account_statement.h"
#include "domain/entities/record/json_field_text.h"
#include "shared/ui/assets.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/db_jobs.h"
#include "data/repositories/server_repositories.h"
#include "domain/entities/account/account_rules.h"
#include "features/account_screens/account_charge_service.h"
#include "features/account_screens/account_form.h"
#include "features/account_screens/account_order_detail_service.h"
#include "features/account_screens/account_statement_dialog.h"
#include "features/account_screens/account_view_text.h"
#include "features/account_screens/accounts_report_screen.h"
#include "features/accounts/voucher_controller.h"
#include "features/cart/menu_list_controller.h"
#include "features/settlement/payment_state.h"
#include "features/settlement/post_settlement_navigator.h"
#include "shared/format/format_utils.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/layouts.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"
#include "shared/ui/top_bars.h"

#include <QDateTime>
#include <QFontInfo>
#include <QGraphicsOpacityEffect>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::account_screens {

namespace AC = accounts::AccountCredit;

namespace accounts_screen_impl {

// A tappable account tile of the list.
class AccountTile : public QFrame {
public:
    // Builds the whole tile once from the row; nothing updates it later, so a change of selection
    // or balance means a new tile from accountListUI. The account id goes into the object name,
    // which serves two readers: the style sheet below and shownIds, which cuts the id back out.
    AccountTile(const DbRow& row, bool selected, const QString& currencySymbol, std::function<void()> onTap) : onTap_(std::move(onTap))
    {
        const QString id = rowText(row, "localAccountId");
        setObjectName(QStringLiteral("accountTile-") + id);
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
        // The selector names this one frame, so the border and background do not spread to the
        // labels inside. The unselected style keeps a transparent 3px left border, so that the
        // text does not shift sideways when the tile is selected.
        setStyleSheet(selected ? QStringLiteral("QFrame#accountTile-%1 { background: white; border-left: 3px solid %2; border-bottom: 1px solid #E0E0E0; }")
                                     .arg(id, AppColor::pink().name())
                               : QStringLiteral("QFrame#accountTile-%1 { background: transparent; border-left: 3px solid transparent; border-bottom: 1px solid #E0E0E0; }")
                                     .arg(id));
        auto* row1 = new QHBoxLayout(this);
        row1->setContentsMargins(10, 8, 12, 8);
        row1->setSpacing(10);
        const QString title = accountTitle(row);
        const QColor c = avatarColor(rowText(row, "accountType"));
        auto* avatar = new QLabel(avatarInitials(title));
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        // The avatar's background is the type's colour at alpha 31 of 255, about 12 percent, with
        // the full colour for the initials. A radius of 18 on the fixed 36 by 36 size makes it a
        // circle.
        avatar->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,31); color: %4; border-radius: 18px; font-weight: bold; font-size: 13px;")
                                  .arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.name()));
        row1->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Both lines take the room beside the amount; the status after the name is never cut.
        auto* name = new ElidedLine(title);
        name->setObjectName(QStringLiteral("accountTileName"));
        name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #212121;"));
        auto* sub = new ElidedLine(tileSubtitleLead(row), tileStatusTail(row));
        sub->setObjectName(QStringLiteral("accountTileSub"));
        sub->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
        texts->addWidget(name);
        texts->addWidget(sub);
        row1->addLayout(texts, 1);
        const double used = rowNumber(row, "usedLimit");
        // A tile shows one figure. The advance wins when it is above zero, otherwise the amount
        // due is shown; the same test picks the colour and the word under it, so the three must
        // change together.
        const double advance = AC::advance(used);
        auto* money = new QVBoxLayout;
        money->setSpacing(0);
        auto* amount = new QLabel(accountMoney(advance > 0 ? advance : AC::due(used), currencySymbol));
        amount->setObjectName(QStringLiteral("accountTileAmount"));
        amount->setAlignment(Qt::AlignRight);
        amount->setStyleSheet(advance > 0 ? QStringLiteral("font-size: 14px; font-weight: 600; color: #388E3C;")
                                          : QStringLiteral("font-size: 14px; font-weight: 600; color: #212121;"));
        auto* word = new QLabel(advance > 0 ? QStringLiteral("advance") : QStringLiteral("owed"));
        word->setAlignment(Qt::AlignRight);
        word->setStyleSheet(QStringLiteral("font-size: 11px; color: #9E9E9E;"));
        money->addWidget(amount);
        money->addWidget(word);
        row1->addLayout(money);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The tap counts on release and only inside the tile, so a press that is dragged off it
        // selects nothing. Nothing may follow the callback here: selecting an account rebuilds the
        // list that holds this tile.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    std::function<void()> onTap_;
};

// The top bar's buttons; a phone gives them narrower sides so the title keeps its room.
QString barButtonStyle(bool primary, bool narrow)
{
    const int side = narrow ? 6 : 14;
    return primary ? QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 0 %2px;"
                                    " font-size: 14px; font-weight: 500; }")
                         .arg(AppColor::pink().name())
                         .arg(side)
                   : QStringLiteral("QPushButton { background: white; color: #212121; border: 1px solid #D0D0D0; border-radius: 6px;"
                                    " padding: 0 %1px; font-size: 14px; font-weight: 500; }")
                         .arg(side);
}

QPushButton* barButton(const QString& text, bool primary)
{
    auto* b = new QPushButton(text);
    b->setMinimumHeight(38);
    b->setCursor(Qt::PointingHandCursor);
    // Kept on the button so that fitTopBar can build its style again for another width without
    // knowing which button is the filled one.
    b->setProperty("primary", primary);
    b->setStyleSheet(barButtonStyle(primary, false));
    return b;
}

// Builds one line with the label on the left and the value on the right. The label wraps and takes
// the spare width, while the value keeps its own. An empty valueColor means the normal dark text.
QWidget* valueRow(const QString& label, const QString& value, bool bold, const QString& name = {}, const QString& valueColor = {})
{
    auto* w = new QWidget;
    // The object name follows the label unless a name is given. Charge lines pass "chargeLine", so
    // each of them is found as "row-chargeLine" whatever its item is called.
    w->setObjectName(QStringLiteral("row-") + (name.isEmpty() ? label : name));
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 4, 0, 4);
    auto* l = new QLabel(label);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-size: 15px; color: #616161;") + (bold ? QStringLiteral("font-weight: bold;") : QString()));
    auto* v = new QLabel(value);
    v->setObjectName(QStringLiteral("value"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(valueColor.isEmpty() ? QStringLiteral("#212121") : valueColor) +
                     (bold ? QStringLiteral("font-weight: bold;") : QString()));
    r->addWidget(l, 1);
    r->addWidget(v);
    return w;
}

}  // namespace accounts_screen_impl

using namespace accounts_screen_impl;

// Order matters in here. accountView and cartView create the layouts that accountListUI and
// refreshDetails fill, and the controller's old search is emptied before the first list is drawn.
// The services are moved into the member first, because the builders already read them.
AccountsScreen::AccountsScreen(AccountsScreenServices services, QWidget* parent) : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("AccountsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#AccountsScreen { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    column->addWidget(rule);
    auto* body = new QBoxLayout(QBoxLayout::LeftToRight);
    body_ = body;
    body->setObjectName(QStringLiteral("accountsBody"));
    body->setSpacing(0);
    left_ = accountView();
    body->addWidget(left_);
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("accountsDivider"));
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    body->addWidget(divider);
    body->addWidget(cartView(), 1);
    column->addLayout(body, 1);

    // Every opening starts without a selection and without a search (the controller is the
    // till's: an earlier opening's search would otherwise still filter this list).
    accounts::VoucherController& vc = *services_.accounts;
    vc.selectedAccountId.set(QString());
    vc.searchText.set(QString());
    vc.searchResults.set({});
    // Outside charge mode there is no order to pick lines from, so ids left in the controller are
    // dropped. In charge mode they are left as they stand.
    if (!isChargeMode())
        vc.chargeLineIds.set({});
    // This is how a saved account reaches the list: newAccountTap and editTap only bump the
    // revision, and the reload starts from here.
    vc.accountsRevision.listen(this, [this](qint64) {
        if (services_.loadOnOpen) {
            auto reloading = reload();  // not awaited: the screen's pointer guards it
            Q_UNUSED(reloading);
        }
    });
    if (Navigator* nav = Navigator::instance()) {
        // Back from the account payment: the figures follow the new balance.
        connect(nav, &Navigator::topChanged, this, [this](QWidget* top) {
            // The signal reports whichever screen is now on top, so the test keeps a reload from
            // running when some other screen comes up.
            if (top == this && services_.loadOnOpen) {
                auto reloading = reload();
                Q_UNUSED(reloading);
            }
        });
    }
    // Both panes are drawn once before any data has arrived, so the opening screen shows its empty
    // texts instead of blank areas. With loadOnOpen off nothing is read, and the rows come in
    // through setAccounts, setChargeLines and setLedger.
    accountListUI();
    refreshDetails();
    if (services_.loadOnOpen) {
        auto loading = reload();  // not awaited
        Q_UNUSED(loading);
        // Order copies older than their keeping time go (not awaited: the service outlives the screen).
        if (AccountOrderDetailService* orders = services_.statement.orderDetails) {
            auto purging = orders->purgeExpired();
            Q_UNUSED(purging);
        }
    }
}

// Fits the panes to the new size on each call, but rebuilds the details only when one of two
// states flips: narrow (under 760) or buttons below the title. A window dragged from 1300 to 1250
// wide therefore changes no widget in the details pane.
void AccountsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < 760;
    // The list pane: a third of the width between 280 and 400 points; on a phone above the account.
    if (narrow) {
        // A fixed size sets both the minimum and the maximum of its axis. The width limits of the
        // wide layout must be lifted here, and the height limits in the other branch, or the pane
        // would keep its old size after the window crosses 760. A height of 700 gives a list of
        // 280.
        left_->setMinimumWidth(0);
        left_->setMaximumWidth(QWIDGETSIZE_MAX);
        left_->setFixedHeight(std::clamp(height() * 2 / 5, 200, 360));
    } else {
        // A window 1000 wide gives 320; at 1400 the 448 computed is held to 400, and at 800 the
        // 256 is raised to 280.
        const int w = std::clamp(width() * 32 / 100, 280, 400);
        left_->setFixedWidth(w);
        left_->setMinimumHeight(0);
        left_->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The header's buttons stand beside the title when the header has room for both (370
    // points for the title, 360 for the buttons, scaled with the text), else below it.
    const int header = narrow ? width() : width() - std::clamp(width() * 32 / 100, 280, 400) - 1 - 36;
    // Text smaller than 14 pixels does not lower the room asked for, as the scale stays at 1 or
    // more. Text of 21 pixels gives 1.5 and raises the limit to 370 + 540 = 910.
    const double scale = std::max(1.0, QFontInfo(font()).pixelSize() / 14.0);
    const bool buttonsBelow = narrow || header < 370 + 360 * scale;
    if (narrow == narrow_ && buttonsBelow == buttonsBelow_)
        return;
    // Both flags are stored before refreshDetails runs, because the rebuild reads them:
    // buttonsBelow_ places the account's buttons, narrow_ sets the figure columns and the height
    // of the statement.
    buttonsBelow_ = buttonsBelow;
    if (narrow != narrow_) {
        narrow_ = narrow;
        body_->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        if (QWidget* divider = findChild<QWidget*>(QStringLiteral("accountsDivider")))
            divider->setVisible(!narrow);
        fitTopBar(narrow);
    }
    refreshDetails();
}

// Messages go through the notice callback when the opener supplied one, and otherwise appear as a
// toast. The form dialogs are given the same choice.
void AccountsScreen::tell(const QString& message)
{
    if (services_.notice)
        services_.notice(message);
    else
        Utils::showToast(message);
}

// A phone's top bar is tight: narrower margins, gaps, icons and button sides leave the title
// "Accounts" whole beside "Report" and "+ New Account".
void AccountsScreen::fitTopBar(bool narrow)
{
    // The widgets are looked up by object name, so a name changed in buildTopBar has to change
    // here too. A bar or button that is not found is passed over without an error.
    auto* bar = findChild<QWidget*>(QStringLiteral("accountsTopBar"));
    auto* row = bar ? qobject_cast<QHBoxLayout*>(bar->layout()) : nullptr;
    if (!row)
        return;
    row->setContentsMargins(narrow ? 4 : 8, 8, narrow ? 4 : 8, 8);
    row->setSpacing(narrow ? 6 : 8);
    if (barGap_) {
        // The spacer makes up what the tighter spacing takes away: 6 + 2 on a phone, 8 + 0
        // otherwise.
        barGap_->changeSize(8 - row->spacing(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);  // "Report" and "+ New Account" stay 8 apart
        // A changed spacer does not make the layout measure itself again, so it has to be told
        // that its cached sizes are out of date.
        row->invalidate();
    }
    for (const char* name : {"accountsReport", "accountsNew"})
        if (auto* button = bar->findChild<QPushButton*>(QLatin1String(name)))
            button->setStyleSheet(barButtonStyle(button->property("primary").toBool(), narrow));
    if (auto* menu = bar->findChild<QWidget*>(QStringLiteral("accountsMenu")))
        menu->setFixedSize(narrow ? QSize(40, 40) : QSize(48, 48));
    if (auto* close = bar->findChild<QWidget*>(QStringLiteral("accountsClose")))
        close->setFixedSize(narrow ? QSize(40, 40) : QSize(44, 44));
}

// Builds the bar with the measures of a wide window; fitTopBar changes them when the screen first
// becomes narrow. The title is the only item that stretches, so it gives way first when room runs
// short.
QWidget* AccountsScreen::buildTopBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("accountsTopBar"));
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    auto* menu = Utils::iconButton("menu", 26, QColor(0x21, 0x21, 0x21), QStringLiteral("accountsMenu"));
    menu->setToolTip(QStringLiteral("Menu"));
    connect(menu, &QToolButton::clicked, this, [this] {
        if (services_.openDrawer)
            services_.openDrawer(this);
    });
    row->addWidget(menu);
    auto* title = new ElidedLine(QStringLiteral("Accounts"));  // cut with "…" on a narrow window
    title->setObjectName(QStringLiteral("accountsTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: #212121;"));
    row->addWidget(title, 1);
    // The report, also while an order is being charged: an account chosen there comes back chosen.
    auto* report = barButton(QStringLiteral("Report"), false);
    report->setObjectName(QStringLiteral("accountsReport"));
    report->setToolTip(QStringLiteral("Accounts Report"));
    connect(report, &QPushButton::clicked, this, [this] { openReportTap(); });
    row->addWidget(report);
    // The row owns the spacer and barGap_ only points to it. It starts at width 0, which suits the
    // spacing of 8 set above.
    barGap_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addSpacerItem(barGap_);
    auto* add = barButton(QStringLiteral("+ New Account"), true);
    add->setObjectName(QStringLiteral("accountsNew"));
    connect(add, &QPushButton::clicked, this, [this] { newAccountTap(); });
    row->addWidget(add);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("accountsClose"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFlat(true);
    close->setFixedSize(44, 44);
    close->setStyleSheet(QStringLiteral("font-size: 20px; color: #424242; border: none;"));
    connect(close, &QPushButton::clicked, this, [this] {
        // Pops only when this screen is on top; a late click would otherwise remove whichever
        // screen lies above it.
        if (Navigator* nav = Navigator::instance(); nav && nav->top() == this)
            nav->pop();
    });
    row->addWidget(close);
    return bar;
}

// Builds the list pane: the search field stays put at the top and only the tiles scroll beneath
// it. The pane comes back without a parent and gets one when the constructor adds it to the body
// layout.
QWidget* AccountsScreen::accountView()
{
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("accountsLeft"));
    pane->setAttribute(Qt::WA_StyledBackground);
    pane->setStyleSheet(QStringLiteral("#accountsLeft { background: #F5F6F7; }"));
    // These limits hold until the first resizeEvent sets the real size.
    pane->setMinimumWidth(280);
    pane->setMaximumWidth(400);
    auto* col = new QVBoxLayout(pane);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* searchBox = new QWidget;
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(10, 10, 10, 10);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("accountSearch"));
    search_->setPlaceholderText(QStringLiteral("Search accounts"));
    search_->setClearButtonEnabled(true);
    search_->setFixedHeight(44);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #D0D0D0; border-radius: 8px; padding: 0 10px; font-size: 15px; }"));
    // Typing and calls from code both end in setSearch, so the selection is dropped and the list
    // filtered in one place.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
    searchRow->addWidget(search_);
    col->addWidget(searchBox);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    col->addWidget(rule);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listHost_ = new QWidget;
    listHost_->setObjectName(QStringLiteral("accountList"));
    listHost_->setStyleSheet(QStringLiteral("#accountList { background: #F5F6F7; }"));
    listLayout_ = new QVBoxLayout(listHost_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(0);
    scroll->setWidget(listHost_);
    col->addWidget(scroll, 1);
    return pane;
}

// Builds the account side. The details sit in a scroll area and the charge footer outside it, so
// the totals and "Assign" stay in view however long the order is.
QWidget* AccountsScreen::cartView()
{
    auto* pane = new QWidget;
    auto* col = new QVBoxLayout(pane);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    details_ = new QWidget;
    details_->setObjectName(QStringLiteral("accountDetails"));
    details_->setStyleSheet(QStringLiteral("#accountDetails { background: white; }"));
    detailsLayout_ = new QVBoxLayout(details_);
    detailsLayout_->setContentsMargins(18, 14, 18, 14);
    detailsLayout_->setSpacing(10);
    scroll->setWidget(details_);
    col->addWidget(scroll, 1);
    footer_ = new QWidget;
    footer_->setObjectName(QStringLiteral("accountChargeFooter"));
    footer_->setAttribute(Qt::WA_StyledBackground);
    footer_->setStyleSheet(QStringLiteral("#accountChargeFooter { background: #FAFAFA; border-top: 1px solid #E0E0E0; }"));
    footerLayout_ = new QVBoxLayout(footer_);
    footerLayout_->setContentsMargins(18, 8, 18, 12);
    footerLayout_->setSpacing(2);
    footer_->setVisible(isChargeMode());
    col->addWidget(footer_);
    return pane;
}

// Reads the ids back from the tiles themselves, not from the data, so the answer is what the list
// really shows. Tiles already replaced but not yet destroyed are skipped through their "removed"
// property.
QStringList AccountsScreen::shownIds() const
{
    QStringList ids;
    // The prefix "accountTile-" is 12 characters long, so a tile named "accountTile-a1" gives
    // "a1". Other direct children, such as the label for an empty list, fail the prefix test.
    for (auto* tile : listHost_->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        if (tile->objectName().startsWith(QLatin1String("accountTile-")) && !tile->property("removed").toBool())
            ids << tile->objectName().mid(12);
    return ids;
}

// Takes over a fresh set of accounts and redraws both panes. The selection is kept by id; if that
// account is no longer among the rows, selectedRow finds nothing and the details fall back to the
// hint.
void AccountsScreen::setAccounts(std::vector<DbRow> rows)
{
    accounts_ = std::move(rows);
    // The search runs again over the reloaded accounts.
    services_.accounts->allAccounts.set(accounts_);
    // Filtering has to come before accountListUI, which draws from searchResults and would
    // otherwise show the rows of the earlier load.
    services_.accounts->filterAccounts(services_.accounts->searchText.get());
    accountListUI();
    refreshDetails();
}

void AccountsScreen::setChargeLines(std::vector<DbRow> lines)
{
    chargeLines_ = std::move(lines);
    refreshDetails();
}

// The whole details pane is rebuilt, since the account's figures are worked out from the ledger
// rows.
void AccountsScreen::setLedger(std::vector<DbRow> ledger)
{
    ledger_ = std::move(ledger);
    refreshDetails();
}

void AccountsScreen::setSearch(const QString& text)
{
    // Text that differs from the field is only written into the field, whose textChanged signal
    // calls this method again with matching text; returning here keeps the search from running
    // twice. Text equal to the field goes straight on, so setting an empty search on an empty
    // field still clears the selection.
    if (search_->text() != text) {
        search_->setText(text);  // comes back here through the field
        return;
    }
    services_.accounts->searchText.set(text.toLower());
    // Each search drops the chosen account and its ledger, here and in the controller, because the
    // filtered list may no longer contain that account and the details would then belong to no
    // visible tile.
    selectedId_.clear();
    ledger_.clear();
    services_.accounts->selectedAccountId.set(QString());
    services_.accounts->filterAccounts(services_.accounts->searchText.get());
    accountListUI();
    refreshDetails();
}

// Throws away the tiles and builds them again from the controller's search results, or from
// accounts_ when there are none. It reads state but changes none, so it can be called after any
// change of accounts, search or selection.
void AccountsScreen::accountListUI()
{
    // The old widgets are marked before the layout is cleared, because a widget can remain a child
    // of the host for a while after it has left the layout. shownIds would then count it beside
    // its replacement.
    for (auto* old : listHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        old->setProperty("removed", true);
    clearLayout(listLayout_);
    std::vector<const DbRow*> shown;
    for (const DbRow& row : services_.accounts->searchResults.get())
        shown.push_back(&row);
    // A search that finds nothing lists every account.
    if (shown.empty())
        for (const DbRow& row : accounts_)
            shown.push_back(&row);
    if (shown.empty()) {
        auto* empty = new QLabel(QStringLiteral("No accounts yet. Tap New Account to add one."));
        empty->setObjectName(QStringLiteral("accountsEmpty"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("font-size: 14px; color: #9E9E9E; padding: 24px;"));
        listLayout_->addWidget(empty);
    }
    for (const DbRow* row : shown) {
        const QString id = rowText(*row, "localAccountId");
        // The id is captured by value, since the row it came from can be replaced by a reload
        // while the tile is still on screen. Testing for an empty selection first keeps a row
        // without an id from being drawn as selected.
        listLayout_->addWidget(new AccountTile(*row, !selectedId_.isEmpty() && id == selectedId_, currencySymbol(), [this, id] { selectAccount(id); }));
    }
    listLayout_->addStretch(1);
}

QString AccountsScreen::currencySymbol() const { return services_.cart ? services_.cart->currencySymbol.get() : QString(); }

// Searches accounts_, not the filtered results, so the chosen account is found whatever the search
// shows. It returns a copy that stays valid across a reload. An empty row means that nothing is
// selected or that the account has gone, and callers test for that.
DbRow AccountsScreen::selectedRow() const
{
    if (selectedId_.isEmpty())
        return {};
    for (const DbRow& row : accounts_)
        if (rowText(row, "localAccountId") == selectedId_)
            return row;
    return {};
}

// Makes an account the current one, in the screen and in the controller. A second tap on the same
// tile does nothing, so neither the ledger nor the statement is disturbed.
void AccountsScreen::selectAccount(const QString& localAccountId)
{
    if (localAccountId == selectedId_)
        return;
    selectedId_ = localAccountId;
    // Emptied before the redraw, or the previous account's payments would show under the new name
    // until its own are read.
    ledger_.clear();
    accounts::VoucherController& vc = *services_.accounts;
    vc.selectedAccountId.set(localAccountId);
    // The balance from the loaded list serves at once; getAccountTransactions replaces it with the
    // stored one when the read returns.
    vc.selectedOwed.set(rowNumber(selectedRow(), "usedLimit"));
    accountListUI();
    refreshDetails();
    if (services_.loadOnOpen) {
        auto loading = getAccountTransactions(localAccountId);  // not awaited
        Q_UNUSED(loading);
    }
}

// Reads, in this order, the dialling codes, the lines of the order being charged, the accounts and
// the selected account's ledger. The screen can be closed during any of the waits, so each one is
// followed by a test of self before a member is used.
QCoro::Task<> AccountsScreen::reload()
{
    QPointer<AccountsScreen> self(this);
    ++statementRevision_;  // the statement loads again with the account
    auto awaited1 = CustomerRepository::getIsdList();
    auto codes = co_await std::move(awaited1);
    if (!self)
        co_return;
    // A failed read leaves the codes already held in place, so the account form can still offer
    // them.
    if (codes)
        isdCodes_ = *codes;
    if (services_.charge) {
        // Read before the wait and copied into the job, so the job does not reach back into the
        // screen or the payment state.
        const QString orderId = services_.charge->payment().orderId.get();
        auto awaited2 = data::runJob(DatabaseHelper::instance(),
                                           [orderId](SqliteConnection& c) { return data::AccountChargeStore::orderLines(c, orderId); });
        auto lines = co_await std::move(awaited2);
        if (!self)
            co_return;
        // The lines are replaced only when the read succeeded; after a failure the earlier ones
        // stay. An empty list of ids means the whole order, while ids a and c out of lines a, b
        // and c keep just those two.
        if (lines) {
            // A charge of chosen lines shows those lines only.
            const QStringList& ids = services_.charge->scope().lineIds;
            chargeLines_.clear();
            for (const DbRow& line : *lines)
                if (ids.isEmpty() || ids.contains(line.value(QStringLiteral("localItemId")).toString()))
                    chargeLines_.push_back(line);
        }
    }
    // The accounts controller's list, newest first (also what its search runs over).
    auto awaited3 = services_.accounts->getAllAccounts();
    co_await std::move(awaited3);
    if (!self)
        co_return;
    // This redraw also brings up the charge lines read above, which were stored without a refresh
    // of their own.
    setAccounts(services_.accounts->allAccounts.get());
    // The selection is looked at now and not at the start, because the cashier may have tapped
    // another account while the reads were running.
    if (!selectedId_.isEmpty()) {
        auto awaited4 = getAccountTransactions(selectedId_);
        co_await std::move(awaited4);
    }
}

// Loads the balance and the transactions of one account. The id is taken by value because the
// coroutine goes on after its caller has returned, when a reference to the selection could already
// hold another account.
QCoro::Task<> AccountsScreen::getAccountTransactions(QString localAccountId)
{
    QPointer<AccountsScreen> self(this);
    data::CustomerStore store(DatabaseHelper::instance());
    // The account as stored now: its balance is the one charged and paid against.
    auto reading = store.fetchAccountByRecordId(localAccountId);
    auto stored = co_await std::move(reading);
    if (!self)
        co_return;
    // An empty row means that the account does not exist, so the work ends and the ledger stays as
    // it is. A read that failed gives no value at all and goes on to the transactions.
    if (stored && stored->isEmpty()) {
        qDebug().noquote() << QStringLiteral("No account found with recordID: ") + localAccountId + QStringLiteral(".");
        co_return;
    }
    // An answer for an account that is no longer selected must not overwrite the balance of the
    // one that is.
    if (stored && selectedId_ == localAccountId)
        services_.accounts->selectedOwed.set(rowNumber(*stored, "usedLimit"));
    auto awaited5 = store.fetchTransactionsByAccountId(localAccountId);
    auto rows = co_await std::move(awaited5);
    // The same holds for the ledger: when two accounts are tapped quickly, the slower answer of
    // the first is dropped here.
    if (!self || selectedId_ != localAccountId)
        co_return;
    setLedger(rows ? *rows : std::vector<DbRow>());
}

// Rebuilds the details and the footer from the members. The statement view is the one widget that
// survives, so it has to leave the layout before clearLayout empties it; showStatement puts it
// back when an account is shown outside charge mode.
void AccountsScreen::refreshDetails()
{
    if (statementView_) {
        detailsLayout_->removeWidget(statementView_);  // kept: the rest of the pane is built again
        statementView_->hide();
    }
    clearLayout(detailsLayout_);
    clearLayout(footerLayout_);
    const DbRow account = selectedRow();
    const QString symbol = currencySymbol();
    if (account.isEmpty()) {
        auto* hint = new QLabel(QStringLiteral("Select an account to view details"));
        hint->setObjectName(QStringLiteral("accountsSelectHint"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("font-size: 15px; color: #9E9E9E; padding: 40px;"));
        detailsLayout_->addWidget(hint, 1);
    } else {
        addAccountHeader(account);
        addAccountFigures(account, symbol);
        if (isChargeMode())
            addChargedOrder(symbol);
        else
            showStatement(symbol);
    }
    // The statement fills the spare height by itself. Without it a stretch takes that room and
    // holds the content at the top. Before the first statement is built the pointer is null, for
    // which indexOf gives -1 as well.
    if (detailsLayout_->indexOf(statementView_) < 0)
        detailsLayout_->addStretch(1);
    if (isChargeMode())
        finalAmt(account, symbol);
}

// The header: avatar, title, tags and the actions (below the header on a phone).
void AccountsScreen::addAccountHeader(const DbRow& account)
{
    const QString title = accountTitle(account);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    const QColor c = avatarColor(rowText(account, "accountType"));
    auto* avatar = new QLabel(avatarInitials(title));
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,31); color: %4; border-radius: 22px; font-weight: bold; font-size: 16px;")
                              .arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.name()));
    head->addWidget(avatar, 0, Qt::AlignTop);
    head->addLayout(accountTitleColumn(account, title), 1);
    // The row of buttons comes back without a parent and must be added to exactly one layout,
    // which the two branches below see to.
    QHBoxLayout* buttons = accountActions();
    if (buttonsBelow_) {
        detailsLayout_->addLayout(head);
        // Keeps the buttons at their own width on the left when they have a row to themselves.
        buttons->addStretch(1);
        detailsLayout_->addLayout(buttons);
    } else {
        head->addLayout(buttons);
        detailsLayout_->addLayout(head);
    }
}

// The account's title, its type and status tags, and a line of what else is known of it.
QVBoxLayout* AccountsScreen::accountTitleColumn(const DbRow& account, const QString& title)
{
    auto* titleCol = new QVBoxLayout;
    titleCol->setSpacing(4);
    auto* name = new ElidedLine(title);  // one line, cut with "…" when long
    name->setObjectName(QStringLiteral("accountTitle"));
    name->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: bold; color: #212121;"));
    titleCol->addWidget(name);
    // One wrapping line: the type, the state, then each known detail whole on its own (a narrow
    // header moves a detail to the next line rather than cutting a date in two).
    auto* tagsBox = new QWidget;
    tagsBox->setObjectName(QStringLiteral("accountTags"));
    auto* tags = new WrapLayout(tagsBox, 6);
    tags->setContentsMargins(0, 0, 0, 0);
    if (const QString type = rowText(account, "accountType"); !type.isEmpty()) {
        auto* tag = new QLabel(type);
        tag->setStyleSheet(QStringLiteral("font-size: 12px; color: #424242; border: 1px solid #BDBDBD; border-radius: 4px; padding: 1px 6px;"));
        tags->addWidget(tag);
    }
    // The look is taken from the stored status text. Where it asks for no chip, the status is
    // shown as plain, larger text without a background.
    const StatusLook look = statusLook(rowText(account, "accountStatus"));
    auto* chip = new QLabel(look.text);
    chip->setObjectName(QStringLiteral("accountStatusChip"));
    chip->setStyleSheet(look.chip ? QStringLiteral("font-size: 12px; color: %1; background: rgba(%2,%3,%4,31); border-radius: 9px; padding: 1px 8px;")
                                        .arg(look.color.name())
                                        .arg(look.color.red())
                                        .arg(look.color.green())
                                        .arg(look.color.blue())
                                  : QStringLiteral("font-size: 16px; color: #212121;"));
    if (look.chip)
        chip->setFixedHeight(18);  // its ends stay round beside the taller type tag
    tags->addWidget(chip);
    QStringList meta;
    if (!rowText(account, "businessName").trimmed().isEmpty())
        meta << rowText(account, "name");
    // Trimmed after joining, so a phone number without a dialling code does not begin with a
    // space.
    if (!rowText(account, "phone").isEmpty())
        meta << (rowText(account, "isdCode") + QLatin1Char(' ') + rowText(account, "phone")).trimmed();
    // The time is stored as text in milliseconds. Missing or unreadable text converts to 0 and the
    // detail is left out, so no customer appears to date from 1970.
    if (const qint64 since = rowText(account, "createdOn").toLongLong(); since > 0)
        meta << QStringLiteral("Customer since ") +
                    QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(since), QStringLiteral("dd MMM yyyy"));
    for (const QString& text : meta) {
        auto* metaText = new QLabel(text);
        metaText->setObjectName(QStringLiteral("accountMeta"));
        metaText->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575; padding: 0 4px;"));
        tags->addWidget(metaText);
    }
    titleCol->addWidget(tagsBox);
    return titleCol;
}

// "Edit", "Print Statement" and, outside charge mode, "Take Payment".
QHBoxLayout* AccountsScreen::accountActions()
{
    // Creates fresh buttons on each rebuild, so the slots look up the selected account when tapped
    // and do not carry a row that may be out of date.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* edit = barButton(QStringLiteral("Edit"), false);
    edit->setObjectName(QStringLiteral("accountEdit"));
    connect(edit, &QPushButton::clicked, this, [this] { editTap(); });
    buttons->addWidget(edit);
    auto* statement = barButton(QStringLiteral("Print Statement"), false);
    statement->setObjectName(QStringLiteral("accountPrintStatement"));
    connect(statement, &QPushButton::clicked, this, [this] { printStatementTap(); });
    buttons->addWidget(statement);
    if (!isChargeMode() && services_.navigateToPaymentScreen) {
        auto* pay = barButton(QStringLiteral("Take Payment"), true);
        pay->setObjectName(QStringLiteral("accountTakePayment"));
        connect(pay, &QPushButton::clicked, this, [this] { takePaymentTap(); });
        buttons->addWidget(pay);
    }
    return buttons;
}

// The four figures, two to a row on a phone.
void AccountsScreen::addAccountFigures(const DbRow& account, const QString& symbol)
{
    auto* figures = new QFrame;
    figures->setObjectName(QStringLiteral("accountFigures"));
    figures->setStyleSheet(QStringLiteral("#accountFigures { border-top: 1px solid #E0E0E0; border-bottom: 1px solid #E0E0E0; }"));
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 8, 0, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // The two lambdas run on the spot and pass the latest payment and the number of charges. The
    // first takes the newest "add" entry that is not a cleared balance. As at starts at -1, an
    // entry whose date reads as 0 can still be found; the strict comparison keeps the first of two
    // equal times, so with 100, 300 and 300 the second entry is used.
    const QList<Figure> list = accountFigures(account, [this] {
        const DbRow* latest = nullptr;
        qint64 at = -1;
        for (const DbRow& r : ledger_)
            if (rowText(r, "transactionType") == QLatin1String(accounts::kAdd) &&
                rowText(r, "paymentType") != QLatin1String(accounts::kClearBalance) && rowText(r, "createdOn").toLongLong() > at) {
                at = rowText(r, "createdOn").toLongLong();
                latest = &r;
            }
        return latest ? *latest : DbRow();
    }(), [this] {
        int n = 0;
        for (const DbRow& r : ledger_)
            n += rowText(r, "transactionType") == QLatin1String(accounts::kLess) ? 1 : 0;
        return n;
    }(), symbol);
    for (int i = 0; i < list.size(); ++i) {
        auto* tile = new QWidget;
        tile->setObjectName(QStringLiteral("figure-") + list[i].label);
        auto* t = new QVBoxLayout(tile);
        t->setContentsMargins(0, 0, 0, 0);
        t->setSpacing(2);
        auto* label = new QLabel(list[i].label.toUpper());
        label->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: 600; color: #9E9E9E; letter-spacing: 0.6px;"));
        auto* value = new QLabel(list[i].value);
        value->setObjectName(QStringLiteral("figureValue"));
        value->setStyleSheet(i == 0 ? QStringLiteral("font-size: 19px; color: %1;").arg(AppColor::pink().name())
                                    : QStringLiteral("font-size: 19px; color: #212121;"));
        auto* sub = new QLabel(list[i].sub);
        sub->setObjectName(QStringLiteral("figureSub"));
        sub->setStyleSheet(i == 0 ? QStringLiteral("font-size: 12px; color: #388E3C;") : QStringLiteral("font-size: 12px; color: #757575;"));
        t->addWidget(label);
        t->addWidget(value);
        t->addWidget(sub);
        const int columns = narrow_ ? 2 : 4;
        // Places the tiles row by row: the third figure, i = 2, goes to row 1, column 0 with two
        // columns and to row 0, column 2 with four.
        grid->addWidget(tile, i / columns, i % columns);
    }
    detailsLayout_->addWidget(figures);
}

// Charge mode: what is charged, and the lines of the order being charged.
void AccountsScreen::addChargedOrder(const QString& symbol)
{
    // The amount is read without a test, so this method may run only in charge mode;
    // refreshDetails checks that before calling it.
    const double amount = *services_.chargeAmount;
    auto* charge = new QLabel(QStringLiteral("Charging %1 of the open order to this account").arg(accountMoney(amount, symbol)));
    charge->setObjectName(QStringLiteral("accountChargeHint"));
    charge->setWordWrap(true);
    charge->setStyleSheet(QStringLiteral("font-size: 15px; color: #424242; padding: 12px; border: 1px solid #E0E0E0; border-radius: 8px;"));
    detailsLayout_->addWidget(charge);
    // The lines of the order being charged.
    QString number = services_.charge ? services_.charge->payment().displayOrderNumber.get().trimmed() : QString();
    if (!number.isEmpty()) {
        auto* heading = new QLabel(QStringLiteral("Order No: ") + number);
        heading->setObjectName(QStringLiteral("accountChargeOrder"));
        heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #212121;"));
        detailsLayout_->addWidget(heading);
    }
    if (chargeLines_.empty()) {
        auto* none = new QLabel(QStringLiteral("Your cart is empty"));
        none->setStyleSheet(QStringLiteral("font-size: 14px; color: #9E9E9E;"));
        detailsLayout_->addWidget(none);
    }
    const bool withTax = services_.cart && services_.cart->restaurantDetail.get().showItemPriceWithTax.value_or(false);
    for (const DbRow& line : chargeLines_) {
        // When the line was added, centred in grey above it.
        const QString created = rowText(line, "createdAt").trimmed();
        auto* when = new QLabel(created.isEmpty() ? QStringLiteral("N/A")
                                                  : QLocale(QLocale::English).toString(
                                                        QDateTime::fromMSecsSinceEpoch(created.toLongLong()),
                                                        QStringLiteral("dd MMM yyyy h:mm AP")));
        when->setObjectName(QStringLiteral("chargeLineTime"));
        when->setAlignment(Qt::AlignCenter);
        when->setStyleSheet(QStringLiteral("font-size: 12px; color: #9E9E9E;"));
        when->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);  // the lines stay together
        detailsLayout_->addWidget(when);
        // A line without a stored quantity counts as one. Only from two up is the quantity put
        // before the title, as in "x3 Tea".
        const qint64 quantity = line.value(QStringLiteral("quantity")).isNull() ? 1 : line.value(QStringLiteral("quantity")).toInt(1);
        QString title = rowText(line, "itemTitle");
        if (title.isEmpty())
            title = QStringLiteral("Unknown Item");
        if (quantity > 1)
            title = QStringLiteral("x%1 ").arg(quantity) + title;
        // A deleted line stays in the list but is set apart, with a grey amount and the whole row
        // at half opacity.
        const bool deleted = rowText(line, "deleteFlag") == QLatin1String("true");
        // The line's amount: its net and its tax, as the account's statement reads them.
        QVariantMap amounts;
        amounts.insert(QStringLiteral("itemPrice"), rowNumber(line, "itemPrice"));
        amounts.insert(QStringLiteral("itemTotalPrice"), rowNumber(line, "itemTotalPrice"));
        amounts.insert(QStringLiteral("quantity"), quantity);
        // The line's chosen options: "title" and "price" as stored.
        QVariantList chosen;
        QStringList priceTexts;
        // Options that cannot be read, or that are not a list, are left out while the line itself
        // is still shown. Entries that are not objects are skipped one by one.
        if (const JsonReadResult options = readBoundedJson(rowText(line, "optionItems").toUtf8()); options && options->is_array()) {
            for (const auto& option : *options) {
                if (!option.is_object())
                    continue;
                const auto title = option.find("title");
                const auto price = option.find("price");
                // The price is kept in two forms: as a number for the sum and as the stored text
                // for display, so "2.50" is not shown as 2.5. Text that is no number counts as 0
                // in the sum. Both lists grow together, because the loop that draws the options
                // pairs them by index.
                const QString priceText = price != option.end() ? records::jsonFieldText(*price) : QString();
                QVariantMap o;
                o.insert(QStringLiteral("title"), title != option.end() ? records::jsonFieldText(*title) : QString());
                o.insert(QStringLiteral("price"), priceText.toDouble());
                chosen << o;
                priceTexts << priceText;
            }
        }
        amounts.insert(QStringLiteral("customizations"), chosen);
        const auto [net, tax] = data::AccountStatement::lineAmounts(amounts, withTax);
        QWidget* row = valueRow(title, accountMoney(net + tax, symbol), false, QStringLiteral("chargeLine"),
                                deleted ? QStringLiteral("#BDBDBD") : QString());
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        if (deleted) {
            auto* faded = new QGraphicsOpacityEffect(row);
            faded->setOpacity(0.5);
            row->setGraphicsEffect(faded);
        }
        detailsLayout_->addWidget(row);
        // Each chosen option under its line: a small circle, its title and its price as stored.
        for (qsizetype at = 0; at < chosen.size(); ++at) {
            const QVariantMap o = chosen[at].toMap();
            auto* optionRow = new QWidget;
            optionRow->setObjectName(QStringLiteral("chargeLineOption"));
            optionRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
            auto* h = new QHBoxLayout(optionRow);
            h->setContentsMargins(12, 0, 0, 0);
            h->setSpacing(6);
            auto* dot = new QLabel;
            dot->setPixmap(assets::tinted(assets::icon("circle"), {10, 10}, QColor(0x9E, 0x9E, 0x9E)));
            h->addWidget(dot);
            auto* name = new QLabel(o.value(QStringLiteral("title")).toString());
            name->setStyleSheet(QStringLiteral("font-size: 13px; color: #616161;"));
            h->addWidget(name, 1);
            auto* price = new QLabel(symbol + priceTexts.value(at));
            price->setStyleSheet(QStringLiteral("font-size: 13px; color: #616161;"));
            h->addWidget(price);
            detailsLayout_->addWidget(optionRow);
        }
    }
}

// The statement: kept across rebuilds so its range and open row stay.
void AccountsScreen::showStatement(const QString& symbol)
{
    // The view is created on first use and afterwards only told the account and the revision.
    // Since reload raises the revision, the view can tell new data for the same account from a
    // plain redraw of the pane.
    if (!statementView_) {
        AccountStatementViewServices view = services_.statement;
        // The symbol, the subdivision and the tax setting are handed over here once; the later
        // calls to setAccount do not pass them again.
        view.currencySymbol = symbol;
        if (const MenuListController* store = services_.cart) {
            view.subdivision = store->unitSubdivision.get();
            view.showItemPriceWithTax = store->restaurantDetail.get().showItemPriceWithTax.value_or(false);
        }
        if (!view.notice)
            view.notice = services_.notice;
        // details_ becomes the parent, so the view goes with the pane even while it is outside the
        // layout.
        statementView_ = new AccountStatementView(std::move(view), selectedId_, statementRevision_, details_);
    } else {
        statementView_->setAccount(selectedId_, statementRevision_);
    }
    statementView_->setMinimumHeight(narrow_ ? 420 : 360);
    detailsLayout_->addWidget(statementView_, 1);
    // refreshDetails hid the view when it took it out of the layout, so adding it back is not
    // enough to make it visible.
    statementView_->show();
}

// Charge mode's footer: the totals, the account's discount and balance, and "Assign".
void AccountsScreen::finalAmt(const DbRow& account, const QString& symbol)
{
    // Called in charge mode only, as it reads the amount without a test. The account may be empty:
    // the order's totals are then shown without the account rows, and "Assign" stays dimmed.
    const double amount = *services_.chargeAmount;
    // Charging all that is due: the tax and surcharge of the order's lines above the total.
    if (services_.charge && services_.charge->scope().section == payment::Section::remainder) {
        const accounts::VoucherController& vc = *services_.accounts;
        // Compared through cents() and not as a raw double, so a tiny remainder from the
        // arithmetic does not bring up a row. The GST row has no such test and appears for a zero
        // tax too.
        if (accounts::cents(vc.surchargeTotal.get()) != 0)
            footerLayout_->addWidget(valueRow(QStringLiteral("Surcharge"), accountMoney(vc.surchargeTotal.get(), symbol), false));
        footerLayout_->addWidget(valueRow(QStringLiteral("GST"), accountMoney(vc.itemTaxTotal.get(), symbol), true));
    }
    // The order's discount (a coupon or a flat amount), when it has one.
    if (services_.charge) {
        const double discount = services_.charge->payment().couponDiscountAmount.get();
        if (accounts::cents(discount) != 0)
            footerLayout_->addWidget(valueRow(QStringLiteral("Discount"), accountMoney(discount, symbol), false));
    }
    footerLayout_->addWidget(valueRow(QStringLiteral("Total"), accountMoney(amount, symbol), true));
    bool canCharge = false;
    if (!account.isEmpty()) {
        const double percent = rowNumber(account, "discountValue");
        // discountFor and chargeFor are also what the confirmation uses, so the footer and the
        // dialog show the same figures for the same amount and percentage.
        const double discount = AC::discountFor(amount, percent);
        if (amount > 0 && discount > 0) {
            footerLayout_->addWidget(valueRow(QStringLiteral("Account discount"), accountMoney(discount, symbol), false));
            footerLayout_->addWidget(valueRow(QStringLiteral("Charge to Account"), accountMoney(AC::chargeFor(amount, percent), symbol), true));
        }
        auto* rule = new QFrame;
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
        footerLayout_->addWidget(rule);
        // The balance before this charge; the one after it is worked out in the confirmation
        // dialog.
        footerLayout_->addWidget(valueRow(QStringLiteral("Balance Due"), accountMoney(AC::due(rowNumber(account, "usedLimit")), symbol), false));
        canCharge = data::AccountChargeStore::chargeBlockReason(rowText(account, "accountStatus")).isEmpty();
    }
    auto* assign = new QPushButton(QStringLiteral("Assign"));
    assign->setObjectName(QStringLiteral("accountAssign"));
    assign->setMinimumHeight(48);
    QColor pink = AppColor::pink();
    // The button is only dimmed and still takes taps, so that assign can tell the cashier why the
    // charge is not possible. An opacity of 0.4 becomes alpha 102 of 255 in the style sheet.
    if (!canCharge)
        pink.setAlphaF(0.4);
    assign->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,%4); color: white; border: none; border-radius: 8px;"
                                         " font-size: 17px; font-weight: 600; }")
                              .arg(pink.red())
                              .arg(pink.green())
                              .arg(pink.blue())
                              .arg(pink.alpha()));
    connect(assign, &QPushButton::clicked, this, [this] { assignFunction(); });
    footerLayout_->addSpacing(6);
    footerLayout_->addWidget(assign);
}

// Opens the form with an empty row, which makes it a new account. The callback works through a
// QPointer because the form can finish after the screen has gone; it does not select the new
// account, but bumps the revision so that the list is read again.
void AccountsScreen::newAccountTap()
{
    QPointer<AccountsScreen> self(this);
    AccountFormDialog::open(this, DbRow(), isdCodes_, services_.notice ? services_.notice : [](QString m) { Utils::showToast(m); },
                            [self](const QString& id) {
                                if (!self)
                                    return;
                                self->services_.accounts->bumpRevision();
                                Q_UNUSED(id);
                            },
                            services_.cart);
}

// The same form, filled with the selected row. Without a selection nothing opens, as an empty row
// would start a new account instead.
void AccountsScreen::editTap()
{
    const DbRow account = selectedRow();
    if (account.isEmpty())
        return;
    QPointer<AccountsScreen> self(this);
    AccountFormDialog::open(this, account, isdCodes_, services_.notice ? services_.notice : [](QString m) { Utils::showToast(m); },
                            [self](const QString&) {
                                if (self)
                                    self->services_.accounts->bumpRevision();
                            },
                            services_.cart);
}

// Opens the report on top of this screen and gives it a callback for the account picked there. The
// currency lambda captures the cart pointer and not the screen, so it does not depend on this
// screen.
void AccountsScreen::openReportTap()
{
    Navigator* nav = Navigator::instance();
    if (!nav)
        return;
    QPointer<AccountsScreen> self(this);
    nav->push(new AccountsReportScreen(
                  services_.tickets,
                  [self](const QString& id) {
                      if (!self)
                          return;
                      // The search must be cleared before the account is selected, because
                      // setSearch drops the selection.
                      self->setSearch(QString());  // a running search could hide the account chosen
                      self->selectAccount(id);
                  },
                  true, nullptr, [cart = services_.cart] { return cart ? cart->currencySymbol.get() : QString(); }),
              QStringLiteral("AccountsReport"));
}

void AccountsScreen::printStatementTap()
{
    if (selectedId_.isEmpty())
        return;
    auto printing = AccountStatementDialog::printStatement(this, services_.tickets, selectedId_, selectedRow(), currencySymbol());  // not awaited: it owns its arguments
    Q_UNUSED(printing);
}

void AccountsScreen::takePaymentTap()
{
    const DbRow account = selectedRow();
    if (account.isEmpty()) {
        tell(QStringLiteral("Select the account"));
        return;
    }
    // Hands the amount due to the payment screen. The figures here follow later, when this screen
    // is on top again and reloads.
    if (services_.navigateToPaymentScreen)
        services_.navigateToPaymentScreen(this, AC::due(rowNumber(account, "usedLimit")));
}

// A QCoro task runs at once up to its first wait, so assign has set assigning_ before this slot
// returns and the next tap finds it set.
void AccountsScreen::assignFunction()
{
    if (assigning_)
        return;
    auto running = assign();  // not awaited: `assigning_` keeps a second tap out
    Q_UNUSED(running);
}

// Builds the dialog from the row it is given and opens it; it writes nothing and waits for
// nothing. With a limit of 100, a balance of 80 and a charge of 30, the new balance is 110 and
// "Available after" is -10, shown in red. That is a warning only and does not block the
// confirmation.
DialogRoute* AccountsScreen::openChargeConfirmation(QWidget* context, const DbRow& account, double amount, std::shared_ptr<QString> note,
                                                    const QString& currencySymbol)
{
    const QString& symbol = currencySymbol;
    const double percent = rowNumber(account, "discountValue");
    const double discount = AC::discountFor(amount, percent);
    // The customer's balance grows by the charge after the account discount, not by the order
    // total, so the sums below use charge and not amount.
    const double charge = AC::chargeFor(amount, percent);
    const double limit = rowNumber(account, "accountLimit");
    const double used = rowNumber(account, "usedLimit");
    const double newBalance = accounts::round2(used + charge);
    const double availableAfter = accounts::round2(limit - newBalance);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("accountChargeConfirm"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* name = new QLabel(rowText(account, "name"));
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #212121;"));
    col->addWidget(name);
    if (const QString business = rowText(account, "businessName").trimmed(); !business.isEmpty()) {
        auto* b = new QLabel(business);
        b->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575;"));
        col->addWidget(b);
    }
    col->addWidget(valueRow(QStringLiteral("Current balance due"), accountMoney(AC::due(used), symbol), false));
    if (AC::advance(used) > 0)
        col->addWidget(valueRow(QStringLiteral("Advance"), accountMoney(AC::advance(used), symbol), false));
    if (discount > 0) {
        col->addWidget(valueRow(QStringLiteral("Order total"), accountMoney(amount, symbol), false));
        col->addWidget(valueRow(QStringLiteral("Account discount"), accountMoney(discount, symbol), false));
    }
    col->addWidget(valueRow(QStringLiteral("This charge"), accountMoney(charge, symbol), false));
    col->addWidget(valueRow(QStringLiteral("New balance due"), accountMoney(AC::due(newBalance), symbol), true));
    if (AC::advance(newBalance) > 0)
        col->addWidget(valueRow(QStringLiteral("Advance left"), accountMoney(AC::advance(newBalance), symbol), false));
    col->addWidget(valueRow(QStringLiteral("Credit limit"), accountMoney(limit, symbol), false));
    col->addWidget(valueRow(QStringLiteral("Available after"), accountMoney(availableAfter, symbol), false, {},
                            availableAfter < 0 ? QStringLiteral("#C62828") : QString()));
    auto* label = new QLabel(QStringLiteral("Note (optional)"));
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: #616161; padding-top: 8px;"));
    col->addWidget(label);
    auto* field = new AccountNoteField;
    field->setObjectName(QStringLiteral("accountChargeNote"));
    // Each edit goes into the shared string, which the caller also holds, so the note can still be
    // read once the dialog and its field are gone.
    QObject::connect(field, &AccountNoteField::edited, field, [note](const QString& text) { *note = text; });
    col->addWidget(field);
    AppDialogOptions options;
    // A tap beside the dialog does not close it, so a stray touch cannot discard the note.
    options.barrierDismissible = false;
    const int windowWidth = context && context->window() ? context->window()->width() : 1280;
    // At least 360 wide, else 36 percent of the window: 1280 gives 460, while 900 would give 324
    // and is raised to 360. Without a window, 1280 is assumed.
    options.maxWidth = std::max(360, static_cast<int>(windowWidth * 0.36));
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(0x9E, 0x9E, 0x9E)),
                       AppDialogAction::closeWith(QStringLiteral("Confirm Charge"), true)};
    return AppDialog::open(body, context, QStringLiteral("Charge to Account"), options);
}

// Carries a charge from tap to written entry: check, confirm, write, then leave. Each step can end
// it, and the screen may disappear during each wait, so what later steps need is copied into
// locals first.
QCoro::Task<> AccountsScreen::assign()
{
    QPointer<AccountsScreen> self(this);
    assigning_ = true;
    // Frees the button on every way out, whether an early return or an exception. It holds a
    // QPointer because the coroutine can outlive the screen whose flag it resets.
    struct Clear {
        QPointer<AccountsScreen> screen;
        ~Clear()
        {
            if (screen)
                screen->assigning_ = false;
        }
    } clear{self};
    // Copied now, so the account that was checked is also the one confirmed and charged, even if
    // the selection changes in between.
    const QString id = selectedId_;
    if (!services_.charge || !services_.chargeAmount)
        co_return;
    if (chargeLines_.empty()) {
        tell(QStringLiteral("Cart is empty"));
        co_return;
    }
    if (id.isEmpty()) {
        tell(QStringLiteral("Account is not selected"));
        co_return;
    }
    // Holding the shared pointer keeps the service alive through the waits, also when the screen
    // and its own copy are destroyed.
    const std::shared_ptr<AccountChargeService> service = services_.charge;
    const double amount = *services_.chargeAmount;
    // Asked before the dialog opens, so a charge that would be turned down is refused without
    // asking the cashier to confirm it.
    auto awaited6 = service->checkCharge(id, amount);
    const QString refusal = co_await std::move(awaited6);
    if (!self)
        co_return;
    if (!refusal.isEmpty()) {
        tell(refusal);
        co_return;
    }
    // The confirmation with the account as stored now.
    data::CustomerStore store(DatabaseHelper::instance());
    auto awaited7 = store.fetchAccountByRecordId(id);
    auto stored = co_await std::move(awaited7);
    // An account that cannot be read, or no longer exists, ends the attempt here without a
    // message.
    if (!self || !stored || stored->isEmpty())
        co_return;
    auto note = std::make_shared<QString>();
    QPointer<DialogRoute> route = openChargeConfirmation(this, *stored, amount, note, currencySymbol());
    auto awaited8 = DialogRoute::answer(route);
    const DialogResult answer = co_await std::move(awaited8);
    if (!self)
        co_return;
    // Cancelling, or a dialog that closes without an answer, leaves everything as it was; the
    // charge id is made only after this point.
    if (!answer || !answer->toBool())
        co_return;
    // One id for this confirmed charge: whatever happens next, it is written at most once.
    const QString chargeId = Utils::generateRandomHex();
    // A note of nothing but spaces is passed on as no note. Any other is kept as typed, including
    // spaces at its ends.
    const std::optional<QString> remark = note->trimmed().isEmpty() ? std::nullopt : std::optional<QString>(*note);
    auto awaited9 = service->charge(chargeId, id, amount, remark);
    const ChargeResult result = co_await std::move(awaited9);
    // The charge is written. Its screen may have gone while it was (a sign-out, a reset replaced
    // the screens): then the till stays where it is now, and nothing is built for a flow that
    // has ended.
    if (!self)
        co_return;
    // The write can still be refused after the earlier check has passed, since time has gone by in
    // the dialog. The screen then stays open with the reason shown.
    if (!result.refusal.isEmpty()) {
        tell(result.refusal);
        co_return;
    }
    payment::PaymentState& pc = service->payment();
    Q_EMIT chargeFinished(true);
    // A cleared order leaves through the settlement navigator. Otherwise only this screen closes,
    // and only if it is still on top, so a screen opened above it in the meantime is not popped by
    // mistake.
    if (result.cleared) {
        settlement::PostSettlementNavigator::leave(pc, false);
        co_return;
    }
    if (Navigator* nav = Navigator::instance(); nav && nav->top() == this)
        nav->pop();
}

}  // namespace tabrune::account_screens
