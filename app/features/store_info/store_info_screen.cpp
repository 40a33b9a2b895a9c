/*
 * Builds the Store Info screen: a title bar, a strip of four tabs and a body holding one tab's
 * view at a time. StoreInfoScreen::select discards the old view and constructs a new one, so
 * returning to a tab reads its services again. The Employee tab is filled at once, and its
 * permission block follows the login's employees. The surcharge and settings tabs start a detached
 * coroutine that reads first and then passes the result to a callback, which does nothing once its
 * tab has gone. Two of the switches write through writeSetting, which turns them back on failure,
 * while the offline switch is tied directly to NetworkGate.
 */
#include "features/store_info/store_info_screen.h"
#include "shared/ui/scroll_area.h"

#include "core/navigation/navigator.h"
#include "core/network/network_gate.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/access/drawer_access.h"
#include "features/auth/login_controller.h"
#include "shared/pricing/cart_calculator.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/network_image_cache.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/toasts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune {

using records::catalog::SurchargeModel;

namespace {

const QColor kDark(0x21, 0x21, 0x21);

// Returns a label without a parent, as the other small builders here do. It belongs to nobody
// until it is added to a widget's layout, so each result has to be placed in one.
QLabel* text(const QString& value, int px, bool bold = false, const QColor& colour = kDark)
{
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;%3")
                             .arg(colour.name())
                             .arg(px)
                             .arg(bold ? QStringLiteral(" font-weight: 700;") : QString()));
    return label;
}

QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = verticalScrollArea();
    // The scroll area takes ownership of the content.
    scroll->setWidget(content);
    return scroll;
}

QCheckBox* toggle(const QString& key, bool value)
{
    auto* box = new QCheckBox;
    box->setObjectName(key);
    // Set before the caller connects to toggled, so showing the stored value does not write it
    // back.
    box->setChecked(value);
    // The radius of 13 is half the height of 26, which gives the indicator fully round ends.
    box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 48px; height: 26px; border-radius: 13px; background: #BDBDBD; }"
                                      "QCheckBox::indicator:checked { background: %1; }")
                           .arg(AppColor::mainColor().name()));
    return box;
}

QWidget* switchRow(const QString& title, const QString& explanation, QCheckBox* box)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("settings-row"));
    // The style names the row's object. QLabel is itself a QFrame, so a plain QFrame rule would
    // also put the white rounded box on both texts.
    row->setStyleSheet(QStringLiteral("QFrame#settings-row { background: white; border-radius: 10px; }"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 12, 16, 12);
    auto* words = new QVBoxLayout;
    words->addWidget(text(title, 16, true));
    words->addWidget(text(explanation, 14, false, QColor(0x75, 0x75, 0x75)));
    line->addLayout(words, 1);
    line->addWidget(box, 0, Qt::AlignVCenter);
    return row;
}

// The store's icon: 80 by 80 with corners rounded by 8, decoded at 240 by 240 and faded in over
// 200 ms; empty while it loads, a grey "image not supported" picture when it cannot be had.
class StoreIcon final : public QLabel {
public:
    explicit StoreIcon(QString url) : url_(std::move(url))
    {
        setObjectName(QStringLiteral("store-icon"));
        setFixedSize(80, 80);
        setAlignment(Qt::AlignCenter);
        // Connected before the first show call, so a picture that arrives after that call asks for
        // it is not missed. A local path needs no connection.
        if (NetworkImageCache::isWebAddress(url_)) {
            connect(&NetworkImageCache::instance(), &NetworkImageCache::arrived, this, [this](const QString& url) {
                // The signal is shared by all pictures of the cache, so other addresses are
                // ignored.
                if (url == url_)
                    show(true);
            });
        }
        // A picture the cache already has appears here at once and without the fade, which is kept
        // for one that arrives later.
        show(false);
    }
private:
    // Chooses between three states. A picture gives "shown"; no picture gives "failed" once the
    // cache has settled the address and "loading" before that. A local file is read on the spot
    // and counts as settled, so an unreadable one goes directly to "failed". The name hides
    // QWidget::show() for this class.
    void show(bool arrived)
    {
        QImage picture;
        bool settled = true;
        if (NetworkImageCache::isWebAddress(url_)) {
            picture = NetworkImageCache::instance().image(url_, QSize(240, 240));
            settled = NetworkImageCache::instance().settled(url_, QSize(240, 240));
        } else {
            picture.load(url_);  // a picture the till saved
        }
        setProperty("state", !picture.isNull() ? QStringLiteral("shown") : settled ? QStringLiteral("failed") : QStringLiteral("loading"));
        if (!picture.isNull()) {
            // Scaled in device pixels: at a pixel ratio of 2 the 80 by 80 box needs 160 pixels a
            // side to look sharp.
            setPixmap(rounded(QPixmap::fromImage(picture).scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                                                   Qt::SmoothTransformation)));
            if (arrived) {
                // The label owns the effect, and setting a new one deletes the one before. The
                // animation deletes itself when it stops.
                auto* fade = new QGraphicsOpacityEffect(this);
                setGraphicsEffect(fade);
                auto* in = new QPropertyAnimation(fade, "opacity", this);
                in->setDuration(200);
                in->setStartValue(0.0);
                in->setEndValue(1.0);
                in->start(QAbstractAnimation::DeleteWhenStopped);
            }
        } else if (settled) {
            setPixmap(assets::tinted(assets::icon("image_not_supported"), QSize(40, 40), QColor(0x9E, 0x9E, 0x9E)));
        } else {
            setPixmap(QPixmap());  // an empty box while it loads
        }
    }
    QPixmap rounded(const QPixmap& source) const
    {
        QPixmap out(source.size());
        // Set before the painter is opened, so that the box and the radius of 8 below are in the
        // label's own units on every display.
        out.setDevicePixelRatio(devicePixelRatioF());
        // A new pixmap has undefined content. Without this fill the corners outside the clip would
        // show it.
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())), 8, 8);
        painter.setClipPath(clip);
        painter.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size())), source, QRectF(source.rect()));
        return out;
    }

    QString url_;
};

// One cell of the surcharge table: its share of the row is fixed by the column's weight, never by
// its text, so every row's columns stand under the heading's; a text too long for its share is
// cut with an ellipsis (the whole text is the tooltip).
QLabel* surchargeCell(const QString& value, const QColor& ink, bool bold)
{
    auto* cell = new ElidedLine(value);
    cell->setObjectName(QStringLiteral("surcharge-cell"));
    QFont f = cell->font();
    f.setPixelSize(14);
    f.setBold(bold);
    cell->setFont(f);
    QPalette p = cell->palette();
    p.setColor(QPalette::WindowText, ink);
    cell->setPalette(p);
    return cell;
}

// Writes a setting; on a failure the switch goes back and staff are told.
QCoro::Task<> writeSetting(QPointer<QCheckBox> box, TillSetting setting, bool value)
{
    // Stays false when the setting has no write function, so such a switch turns back as after a
    // failed write.
    bool stored = false;
    if (setting.write) {
        auto writing = setting.write(value);
        stored = co_await std::move(writing);
    }
    // The tab may have been left while the write ran. Then there is no switch to turn back, and no
    // message is shown.
    if (stored || !box)
        co_return;
    // Without the blocker, turning the switch back would emit toggled and start another write.
    const QSignalBlocker quiet(box);
    // A toggle has only two positions, so the opposite of the value that failed is the one before
    // the click.
    box->setChecked(!value);
    Utils::showErrorToast(QStringLiteral("The setting could not be saved, so it stays as it was."));
}

}  // namespace

QString storeInfoTabLabel(StoreInfoTab tab)
{
    switch (tab) {
    case StoreInfoTab::employee: return QStringLiteral("Employee");
    case StoreInfoTab::holidaySurcharge: return QStringLiteral("Holiday Surcharge");
    case StoreInfoTab::settings: return QStringLiteral("Settings");
    case StoreInfoTab::network: return QStringLiteral("Network");
    }
    // Reached only with a value outside the enum, since every tab has its own case.
    return {};
}

// The keys go into object names such as "store-info-tab-holidaySurcharge". They are separate from
// the labels, so rewording a label leaves those names alone.
QString storeInfoTabKey(StoreInfoTab tab)
{
    switch (tab) {
    case StoreInfoTab::employee: return QStringLiteral("employee");
    case StoreInfoTab::holidaySurcharge: return QStringLiteral("holidaySurcharge");
    case StoreInfoTab::settings: return QStringLiteral("settings");
    case StoreInfoTab::network: return QStringLiteral("network");
    }
    return {};
}

// No percentage and a zero percentage look the same, "-". Whole numbers lose their decimals and
// others keep two: 10 gives "10%" and 12.5 gives "12.50%".
QString surchargePercentLabel(const std::optional<double>& percentage)
{
    if (!percentage || *percentage == 0.0)
        return QStringLiteral("-");
    QString value = money::fixed(*percentage, 2, money::Rounding::decimal);
    if (value.endsWith(QLatin1String(".00")))
        value.chop(3);
    return value + QLatin1Char('%');
}

// A window needs both ends. A surcharge with a start but no end counts as all day, even if its own
// flag says false.
bool surchargeAllDay(const SurchargeModel& surcharge)
{
    return surcharge.availableAllDay.value_or(false) || !surcharge.startTimeStamp || !surcharge.endTimeStamp;
}

// ---- the screen ----

StoreInfoScreen::StoreInfoScreen(StoreInfoServices services, QWidget* parent) : QWidget(parent), services_(std::move(services))
{
    setObjectName(QStringLiteral("store-info"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xFA, 0xF6, 0xF0));
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("store-info-bar"));
    bar->setStyleSheet(QStringLiteral("QFrame#store-info-bar { background: white; }"));
    auto* top = new QHBoxLayout(bar);
    top->setContentsMargins(12, 8, 12, 8);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("store-info-menu"));
    menu->setIcon(QIcon(assets::tinted(assets::icon("menu"), QSize(32, 32), kDark)));
    menu->setIconSize(QSize(32, 32));
    menu->setAutoRaise(true);
    connect(menu, &QToolButton::clicked, this, [this] {
        // Without this service the menu button does nothing.
        if (services_.openDrawer)
            services_.openDrawer(this);
    });
    top->addWidget(menu);
    top->addSpacing(12);
    top->addWidget(text(QStringLiteral("Store Info"), 20, true), 1);
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("store-info-close"));
    close->setIcon(QIcon(assets::tinted(assets::icon("close"), QSize(28, 28), kDark)));
    close->setIconSize(QSize(28, 28));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        Navigator* navigator = Navigator::instance();
        // Pops only while this screen is on top, so a late click cannot close another one. The pop
        // is queued because it can delete the screen together with the button whose click is still
        // being handled, and the queued function holds only the navigator.
        if (navigator && navigator->top() == this)
            QMetaObject::invokeMethod(navigator, [navigator] { navigator->pop(); }, Qt::QueuedConnection);
    });
    top->addWidget(close);
    column->addWidget(bar);

    auto* strip = new QFrame;
    strip->setObjectName(QStringLiteral("store-info-tabs"));
    strip->setStyleSheet(QStringLiteral("QFrame#store-info-tabs { background: white; }"));
    auto* tabsRow = new QHBoxLayout(strip);
    tabsRow->setContentsMargins(12, 0, 12, 0);
    tabsRow->setSpacing(8);
    // showTabs compares a button's position with the enum's number, so this list has to stay in
    // the enum's order. A tab added in the wrong place would highlight its neighbour.
    for (StoreInfoTab tab : {StoreInfoTab::employee, StoreInfoTab::holidaySurcharge, StoreInfoTab::settings, StoreInfoTab::network}) {
        auto* button = new QPushButton(storeInfoTabLabel(tab));
        button->setObjectName(QStringLiteral("store-info-tab-") + storeInfoTabKey(tab));
        button->setMinimumHeight(48);
        connect(button, &QPushButton::clicked, this, [this, tab] { select(tab); });
        tabsRow->addWidget(button);
        tabs_.push_back(button);
    }
    tabsRow->addStretch(1);
    // The strip scrolls sideways on a narrow screen.
    auto* stripScroll = new QScrollArea;
    stripScroll->setObjectName(QStringLiteral("store-info-tabs-scroll"));
    stripScroll->setWidget(strip);
    stripScroll->setWidgetResizable(true);
    stripScroll->setFrameShape(QFrame::NoFrame);
    stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the buttons are in, as the height comes from them.
    stripScroll->setFixedHeight(strip->sizeHint().height());
    stripScroll->setMinimumWidth(0);
    // Both scroll bars are off, so this gesture is how staff move the strip by hand.
    QScroller::grabGesture(stripScroll->viewport(), QScroller::LeftMouseButtonGesture);  // swiped sideways
    tabScroll_ = stripScroll;
    column->addWidget(stripScroll);

    body_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_, 1);
    selected_ = StoreInfoTab::network;  // so that the first select builds the Employee tab
    select(StoreInfoTab::employee);
}

// Choosing the tab that is already open does nothing, so its view keeps its state and is not
// loaded again. Any other choice replaces the view.
void StoreInfoScreen::select(StoreInfoTab tab)
{
    if (view_ && tab == selected_)
        return;
    selected_ = tab;
    if (view_) {
        body_->layout()->removeWidget(view_);
        // deleteLater leaves the old view alive until the event loop runs again, so it is taken
        // out of the layout and hidden now to keep it from showing beside the new one.
        view_->hide();
        view_->deleteLater();
    }
    switch (tab) {
    case StoreInfoTab::employee: view_ = new EmployeeDetailsInfo(services_); break;
    case StoreInfoTab::holidaySurcharge: view_ = new HolidaySurchargeInfo(services_); break;
    case StoreInfoTab::settings: view_ = new StoreSettingsInfo(services_); break;
    case StoreInfoTab::network:
        // The network view is made elsewhere. Both a missing factory and one that returns null
        // lead to the plain notice, so view_ is set in every case.
        view_ = services_.networkTab ? services_.networkTab() : nullptr;
        if (!view_) {
            auto* plain = text(QStringLiteral("The network overview is not available on this till yet."), 16, false,
                               QColor(0x75, 0x75, 0x75));
            plain->setAlignment(Qt::AlignCenter);
            view_ = plain;
        }
        break;
    }
    // A view that brings its own object name keeps it. The others get one from the tab's key, such
    // as "store-info-view-settings".
    view_->setObjectName(view_->objectName().isEmpty() ? QStringLiteral("store-info-view-") + storeInfoTabKey(tab) : view_->objectName());
    body_->layout()->addWidget(view_);
    showTabs();
}

void StoreInfoScreen::showTabs()
{
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const bool on = static_cast<int>(i) == static_cast<int>(selected_);
        // Every button has the 3 pixel bottom border, transparent when not chosen, so the labels
        // do not shift as the selection moves.
        tabs_[i]->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; font-size: 16px; font-weight: 700;"
                                               " padding: 0 8px; color: %1; border-bottom: 3px solid %2; }")
                                    .arg(on ? QStringLiteral("#212121") : QStringLiteral("#9E9E9E"),
                                         on ? QStringLiteral("#212121") : QStringLiteral("transparent")));
    }
    // On a phone the strip is wider than the screen: the chosen tab is scrolled into view, again
    // once the strip has its size.
    const std::size_t chosen = static_cast<std::size_t>(selected_);
    if (!tabScroll_ || chosen >= tabs_.size())
        return;
    QPointer<QPushButton> tab(tabs_[chosen]);
    tabScroll_->ensureWidgetVisible(tab, 12, 0);
    // The screen is the timer's context, so the call is dropped if the screen is deleted first.
    // The button has its own pointer check.
    QTimer::singleShot(0, this, [this, tab] {
        if (tab)
            tabScroll_->ensureWidgetVisible(tab, 12, 0);
    });
}

// ---- Employee ----

EmployeeDetailsInfo::EmployeeDetailsInfo(const StoreInfoServices& services, QWidget* parent) : QWidget(parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignHCenter);
    // Read once while the tab is built. Later changes to the store's details appear when the tab
    // is opened again.
    const auto detail = services.restaurantDetail ? services.restaurantDetail() : std::nullopt;
    const auto centred = [&](QLabel* label) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    };
    if (detail && !detail->iconImageUrl.value_or(QString()).isEmpty())
        column->addWidget(new StoreIcon(*detail->iconImageUrl), 0, Qt::AlignHCenter);
    if (detail && !detail->restaurantTitle.value_or(QString()).isEmpty())
        centred(text(*detail->restaurantTitle, 22, true));
    if (detail) {
        const auto line = [&](const QString& name, const QString& value) {
            // An empty value leaves out the whole line, so no "Mobile: " stands alone.
            if (!value.isEmpty())
                centred(text(name + QStringLiteral(": ") + value, 16));
        };
        if (detail->restaurantOwnerDetail) {
            line(QStringLiteral("Mobile"), detail->restaurantOwnerDetail->mobile.value_or(QString()));
            line(QStringLiteral("Email"), detail->restaurantOwnerDetail->email.value_or(QString()));
        }
        if (detail->addressDetail)
            line(QStringLiteral("Address"), detail->addressDetail->addressLine1.value_or(QString()));
    }
    // Trimmed before the test below, so a name made only of spaces also reads "No employee found".
    const QString name = services.employeeFullName ? services.employeeFullName().trimmed() : QString();
    auto* employee = text(QStringLiteral("Employee Name:-") + QLatin1Char(' ') + (name.isEmpty() ? QStringLiteral("No employee found") : name), 20, true);
    employee->setObjectName(QStringLiteral("employee-name"));
    centred(employee);
    const QString till = services.tillName ? services.tillName() : QString();
    // The label and the name fall back separately. With neither service the line reads "Cashier
    // Till:- POS".
    auto* tillLine = text((services.tillNameLabel ? services.tillNameLabel() : QStringLiteral("Cashier Till:-")) + QLatin1Char(' ') +
                              (till.isEmpty() ? QStringLiteral("POS") : till),
                          20, true);
    tillLine->setObjectName(QStringLiteral("till-name"));
    centred(tillLine);
    column->addSpacing(12);
    column->addWidget(new EmployeeAccessInfo(services.logins), 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrolling(content));
}

EmployeeAccessInfo::EmployeeAccessInfo(LoginSlot* logins, QWidget* parent) : QWidget(parent), logins_(logins)
{
    setObjectName(QStringLiteral("employee-access"));
    // The layout has to exist before the first rebuild, which adds its content to it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // The employees can change while the tab is open. Each change builds the permission block
    // anew, and the listener is tied to this widget.
    if (logins_)
        logins_->current().employees.listen(this, [this](const auto&) { rebuild(); });
}

void EmployeeAccessInfo::rebuild()
{
    delete content_;
    // Cleared at once because the branch below can return without new content. The next rebuild
    // would otherwise delete the same widget twice.
    content_ = nullptr;
    const auto current = DrawerAccess::employeeIn(logins_);
    if (!current) {
        setFixedHeight(0);  // without the employee's record the permissions are left out
        return;
    }
    // Undoes the fixed height of 0 that a rebuild without an employee sets as both minimum and
    // maximum. Without these two lines the block would stay invisible after a later sign-in.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    auto* box = new QWidget;
    content_ = box;
    layout()->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(10);
    auto* title = text(QStringLiteral("Permission"), 18, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    int at = 0;
    const auto chip = [&](const QString& label, bool allowed) {
        auto* c = new QFrame;
        c->setObjectName(QStringLiteral("permission-chip"));
        c->setProperty("allowed", allowed);
        const QString colour = allowed ? QStringLiteral("#2E7D32") : QStringLiteral("#9E9E9E");
        c->setStyleSheet(QStringLiteral("QFrame#permission-chip { border: 1px solid %1; border-radius: 12px; background: white; }").arg(colour));
        auto* line = new QHBoxLayout(c);
        line->setContentsMargins(10, 4, 12, 4);
        auto* icon = new QLabel;
        icon->setPixmap(assets::tinted(assets::icon(allowed ? "check_circle" : "cancel_circle"), QSize(18, 18), QColor(colour)));
        line->addWidget(icon);
        line->addWidget(text(label, 14, false, allowed ? kDark : QColor(0x9E, 0x9E, 0x9E)), 1);
        c->setMaximumWidth(240);
        // Fills two columns row by row: the fifth chip has at = 4 and goes to row 2, column 0,
        // counted from zero.
        grid->addWidget(c, at / 2, at % 2);
        ++at;
    };
    const bool captain = DrawerAccess::isNoSettlementDevice();
    // Sections this kind of till never offers are left out altogether. The remaining ones are
    // listed whether allowed or not, and the colour and icon tell them apart.
    for (DrawerSection section : allDrawerSections()) {
        if (captain && DrawerAccess::neverOnCaptainTill(section))
            continue;
        chip(label(section), DrawerAccess::allows(current, section));
    }
    for (ActionPermission action : allActionPermissions())
        chip(label(action), DrawerAccess::allows(current, action));
    column->addLayout(grid);
    auto* note = text(QStringLiteral("Home, Sync Device, Store Info and Lock Device are always shown. A section the admin has not given is hidden."),
                      13, false, QColor(0x75, 0x75, 0x75));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
}

// ---- Holiday Surcharge ----

HolidaySurchargeInfo::HolidaySurchargeInfo(const StoreInfoServices& services, QWidget* parent) : QWidget(parent)
{
    QWidget* holder = this;
    auto* outer = new QVBoxLayout(holder);
    outer->setContentsMargins(12, 12, 12, 12);
    QPointer<QWidget> alive(holder);
    // Without the service the tab stays empty. The "No holiday surcharge found" text appears only
    // after a load has run.
    if (!services.surcharges)
        return;
    // Builds the tab's whole content once the list is there. The captured layout belongs to the
    // tab, so the check of the tab's pointer has to come before any use of it.
    auto show = [alive, outer](std::vector<SurchargeModel> list) {
        if (!alive)
            return;  // a load that ends after its tab was left changes nothing
        if (list.empty()) {
            auto* none = text(QStringLiteral("No holiday surcharge found"), 16, false, QColor(0x75, 0x75, 0x75));
            none->setObjectName(QStringLiteral("no-surcharge"));
            none->setAlignment(Qt::AlignCenter);
            outer->addWidget(none, 1);
            return;
        }
        // These are layout stretch factors, not percentages: they add up to 104, so the name
        // column gets 30/104, about 29 percent of the shared width. There must be one for each
        // cell of a row.
        const int widths[] = {30, 20, 12, 16, 16, 10};
        const auto row = [&](QStringList cells, bool heading, bool active) {
            auto* band = new QFrame;
            band->setObjectName(heading ? QStringLiteral("surcharge-heading") : QStringLiteral("surcharge-row"));
            // The heading is dark, a surcharge that applies now has the main colour, and the rest
            // are white. The text colour below follows: white on the first two, otherwise the main
            // colour for the name and dark for the other cells.
            const QString fill = heading ? QStringLiteral("#263238") : active ? AppColor::mainColor().name() : QStringLiteral("white");
            band->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }").arg(band->objectName(), fill));
            band->setMinimumHeight(44);
            auto* line = new QHBoxLayout(band);
            line->setContentsMargins(12, 6, 12, 6);
            for (int i = 0; i < cells.size(); ++i) {
                const QColor ink = heading || active ? Qt::white : (i == 0 ? AppColor::mainColor() : kDark);
                QWidget* cell = surchargeCell(cells[i], ink, heading || i == 0);
                if (i == 0 && active && !heading) {
                    // The name of a surcharge that applies now, followed by its "On" pill.
                    auto* holder = new QWidget;
                    // Ignores the width its content asks for, so the column's stretch factor alone
                    // decides and the row stays in line with the heading even with the pill in it.
                    holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                    auto* pair = new QHBoxLayout(holder);
                    pair->setContentsMargins(0, 0, 8, 0);
                    pair->setSpacing(8);
                    cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);  // the pill right after the name
                    pair->addWidget(cell);
                    auto* pill = new QLabel(QStringLiteral("On"));
                    pill->setObjectName(QStringLiteral("surcharge-on"));
                    pill->setStyleSheet(QStringLiteral("background: white; color: %1; border-radius: 8px; padding: 1px 10px;"
                                                       " font-size: 12px; font-weight: 700;")
                                            .arg(AppColor::mainColor().name()));
                    pill->setMinimumHeight(18);
                    pair->addWidget(pill, 0, Qt::AlignVCenter);
                    pair->addStretch(1);
                    cell = holder;
                }
                line->addWidget(cell, widths[i]);
            }
            return band;
        };
        auto* content = new QWidget;
        // Wide enough for every column's share; a narrower screen scrolls the table sideways.
        content->setMinimumWidth(900);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(5);
        column->addWidget(row({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("All Day"), QStringLiteral("Start Time"),
                               QStringLiteral("End Time"), QStringLiteral("Surcharge")},
                              true, false));
        // Takes milliseconds since the epoch and shows them in the till's local time zone. A
        // missing value reads "N/A".
        const auto when = [](const std::optional<qint64>& ms, const char* pattern) {
            return ms ? QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().toString(QString::fromLatin1(pattern)) : QStringLiteral("N/A");
        };
        for (const SurchargeModel& s : list) {
            // Judged once, when the table is built. A surcharge that begins or ends while the tab
            // is open changes its colour only when the tab is opened again.
            const bool active = CartCalculator::isSurchargeActiveNow(s);
            QString name = s.title.value_or(QString());
            if (name.isEmpty())
                name = QStringLiteral("-");
            // The order of these cells has to match the heading and the stretch factors. A
            // surcharge with no start time reads "true" under All Day and "N/A" under Start Time.
            column->addWidget(row({name, when(s.holidayDateTimeStamp, "dd MMM yyyy"),
                                   surchargeAllDay(s) ? QStringLiteral("true") : QStringLiteral("false"),
                                   when(s.startTimeStamp, "HH:mm"), when(s.endTimeStamp, "HH:mm"), surchargePercentLabel(s.percentage)},
                                  false, active));
        }
        column->addStretch(1);
        // On a phone the six columns are wider than the screen: the table scrolls sideways, where
        // it was cut at the window's edge ("Surch").
        QScrollArea* scroll = scrolling(content);
        scroll->setObjectName(QStringLiteral("surcharge-scroll"));
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QScroller::grabGesture(scroll->viewport(), QScroller::LeftMouseButtonGesture);
        outer->addWidget(scroll, 1);
    };
    // Takes everything as parameters and captures nothing. Parameters taken by value are copied
    // into the coroutine's frame, whereas captures stay in the lambda object, which is destroyed
    // when the constructor returns, possibly while the read is still waiting.
    auto load = [](std::function<QCoro::Task<std::vector<SurchargeModel>>()> read,
                   std::function<void(std::vector<SurchargeModel>)> done) -> QCoro::Task<> {
        std::vector<SurchargeModel> list;
        try {
            auto reading = read();
            list = co_await std::move(reading);
        } catch (...) {
            list.clear();  // an unreadable table shows as empty
        }
        // Called outside the try block, so an error while building the table is not mistaken for a
        // failed read.
        done(std::move(list));
    };
    // Not awaited, so the tab appears empty first and the table is added when the read ends.
    load(services.surcharges, show);
}

// ---- Settings ----

StoreSettingsInfo::StoreSettingsInfo(const StoreInfoServices& services, QWidget* parent) : QWidget(parent)
{
    QWidget* holder = this;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    QPointer<QWidget> alive(holder);
    // Copies the services, because the constructor's reference may no longer be valid when the
    // reads have finished.
    auto build = [alive, column, services](bool cashUpRequired, bool autoApprove) {
        if (!alive)
            return;
        auto* cashUp = toggle(QStringLiteral("cash-up-required-switch"), cashUpRequired);
        column->addWidget(switchRow(QStringLiteral("Cash Up Required"),
                                    QStringLiteral("Payments can't be taken until the day is opened in Cash Up"), cashUp));
        // Whoever may open the store information may change it, as the other two switches.
        QObject::connect(cashUp, &QCheckBox::toggled, cashUp,
                         [cashUp, setting = services.cashUpRequired](bool value) { writeSetting(cashUp, setting, value); });
        auto* approve = toggle(QStringLiteral("auto-approve-accounts-switch"), autoApprove);
        column->addWidget(switchRow(QStringLiteral("Auto-Approve New Accounts"),
                                    QStringLiteral("New accounts are active straight away. Turn off to require Admin Panel approval."),
                                    approve));
        QObject::connect(approve, &QCheckBox::toggled, approve,
                         [approve, setting = services.autoApproveAccounts](bool value) { writeSetting(approve, setting, value); });
        // The offline switch appears only when a gate was supplied.
        if (NetworkGate* gate = services.gate) {
            auto* automatic = toggle(QStringLiteral("auto-offline-switch"), gate->autoSwitch.get());
            column->addWidget(switchRow(QStringLiteral("Auto Offline When No Internet"),
                                        QStringLiteral("With no internet, Network switches Offline by itself and back Online when the "
                                                       "internet returns. Turn off to switch it only by hand."),
                                        automatic));
            // The switch does not own the gate and may outlive it, so each change checks the
            // pointer first.
            QPointer<NetworkGate> g(gate);
            QObject::connect(automatic, &QCheckBox::toggled, automatic, [g](bool value) {
                if (g)
                    g->setAutoSwitch(value);
            });
            gate->autoSwitch.listen(automatic, [automatic](const bool& value) {
                // The gate can change this value by other means, and the switch follows. The
                // blocker keeps that update from going back to the gate as if staff had made it.
                const QSignalBlocker quiet(automatic);
                automatic->setChecked(value);
            });
        }
        column->addStretch(1);
    };
    // Reads the two settings one after the other and builds the rows when both are known, so no
    // switch appears with a guess and then flips. A setting without a read function is shown as
    // on. Like the surcharge loader it captures nothing, so its data stays in the coroutine's
    // frame.
    auto load = [](TillSetting cashUp, TillSetting approve, std::function<void(bool, bool)> done) -> QCoro::Task<> {
        bool required = true;
        bool automatic = true;
        if (cashUp.read) {
            auto reading = cashUp.read();
            required = co_await std::move(reading);
        }
        if (approve.read) {
            auto reading = approve.read();
            automatic = co_await std::move(reading);
        }
        done(required, automatic);
    };
    load(services.cashUpRequired, services.autoApproveAccounts, build);
}

}  // namespace tabrune
