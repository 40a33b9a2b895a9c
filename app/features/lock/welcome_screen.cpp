/*
 * Builds the employee sign-in screen for tablet and phone and fills the controller behind it. The
 * constructor pauses the day cycle, disarms the idle lock, hands the services to the controller's
 * lock side and ties the controller's values to the card panel and pictures. After that load()
 * reads the restaurant, the cards and the employees into the controller, and the widgets follow
 * through their listeners. Taps go the other way, from the panel to the lock side, and come back
 * as changed values.
 */
#include "features/lock/welcome_screen.h"
#include "data/repositories/document_tables.h"
#include "data/repositories/menu_repository.h"
#include "features/lock/lock_side.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/navigation/route_names.h"
#include "core/navigation/route_registry.h"
#include "core/time/clock.h"
#include "features/auth/login_controller.h"
#include "features/lock/idle_lock_service.h"
#include "features/lock/lock_card_panel.h"
#include "features/lock/lock_screen_service.h"
#include "features/cart/menu_list_controller.h"
#include "shared/ui/assets.h"
#include "shared/ui/toasts.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace tabrune {

using records::staff::RestaurentEmployeList;
using records::venue::RestaurentDetailModel;

namespace {
constexpr QSize kLogoSize(270, 70);
constexpr qint64 kSecondBackMs = 2000;

// Gives a null pixmap for an empty path, a missing file or one that is no readable picture;
// callers test for that to choose the next fallback.
QPixmap pictureFile(const QString& path, const QSize& box)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QPixmap picture(path);
    if (picture.isNull())
        return {};
    return picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
}  // namespace

// Strips the wrapping some stored paths may carry: "File: '/data/logo.png'" becomes
// "/data/logo.png", and a plain path without it keeps its text.
QString WelcomeScreen::cleanPicturePath(const QString& stored)
{
    QString path = stored;
    path.remove(QStringLiteral("File: "));
    path.remove(QLatin1Char('\''));
    return path.trimmed();
}

WelcomeScreen* WelcomeScreen::preview(bool phone, SignInServices services)
{
    if (phone)
        return new WelcomeMobileScreen(std::move(services), false, nullptr);
    return new WelcomeScreen(std::move(services), false, false, nullptr);
}

WelcomeScreen::WelcomeScreen(SignInServices services, bool phone, bool loadOnOpen, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), phone_(phone)
{
    setObjectName(phone ? routes::welcomeMobile : routes::welcome);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFocusPolicy(Qt::StrongFocus);

    controller_ = &services_.logins->current();
    // Paired with resume() in the destructor, so the pause lasts as long as this widget exists.
    if (services_.dayCycle)
        services_.dayCycle->pause();
    LockSide::of(*controller_).screen().setDayCycle(services_.dayCycle);
    LockSide::of(*controller_).screen().setIdleLock(services_.idleLock);
    LockSide::of(*controller_).screen().setLogins(services_.logins);
    if (services_.idleLock)
        services_.idleLock->disarm();

    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("brandLogo"));
    logo_->setAlignment(Qt::AlignCenter);
    logo_->setFixedSize(kLogoSize);
    welcome_ = new QLabel(this);
    welcome_->setObjectName(QStringLiteral("welcomePicture"));
    welcome_->setAlignment(Qt::AlignCenter);
    welcome_->setMinimumSize(1, 1);
    // A label's size hint follows its pixmap. Ignoring it, together with the tiny minimum size,
    // keeps a large picture from holding the window open when it shrinks.
    welcome_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    panel_ = new LockCardPanel(this);

    auto* pictures = new QWidget(this);
    auto* column = new QVBoxLayout(pictures);
    column->setContentsMargins(5, 5, 5, 5);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(logo_, 0, Qt::AlignHCenter);
    column->addSpacing(phone ? 12 : 30);
    column->addWidget(welcome_, 1);
    column->addStretch(1);
    if (phone) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pictures, 2);
        layout->addWidget(panel_, 3);
    } else {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pictures, 1);
        layout->addWidget(panel_, 0);
    }

    LoginController* c = controller_;
    auto pictureChanged = [this](const QString&) { showPictures(); };
    c->brandLogo.listen(this, pictureChanged);
    c->brandImage.listen(this, pictureChanged);
    c->brandWelcomeImage.listen(this, pictureChanged);
    c->lockImages.listen(this, [this](const QList<records::staff::LockCharDetails>& cards) { panel_->setCards(cards); });
    c->selectedCards.listen(this, [this](const QList<int>& values) { panel_->setSelected(values); });
    // The panel takes the flag and the seconds together, so a change of either one passes both
    // current values.
    auto lockout = [this, c] { panel_->setLockout(c->isLockedOut.get(), c->lockoutSecondsLeft.get()); };
    c->isLockedOut.listen(this, [lockout](const bool&) { lockout(); });
    c->lockoutSecondsLeft.listen(this, [lockout](const int&) { lockout(); });
    c->lockImagesLoading.listen(this, [this](const bool& loading) { panel_->setLoading(loading); });
    // The controller can outlive a screen and may already hold cards, a choice or a running
    // lock-out, so the panel takes the present values now instead of waiting for the next change.
    panel_->setCards(c->lockImages.get());
    panel_->setSelected(c->selectedCards.get());
    panel_->setLoading(c->lockImagesLoading.get());
    lockout();

    // The lock-out logout renews the controller before it replaces the screens, so a tap may
    // arrive when the old controller is gone; the guarded pointer is then null and the tap is
    // dropped.
    QPointer<LoginController> guard(c);
    connect(panel_, &LockCardPanel::cardTapped, this, [guard](int value) {
        if (guard)
            LockSide::of(*guard).onTapLock(value);
    });
    connect(panel_, &LockCardPanel::retryRequested, this, [guard] {
        if (guard)
            LockSide::of(*guard).getEmployeeLockImagesListInLocal();  // not awaited
    });
    showPictures();
    // The loading starts once the first frame is up.
    if (loadOnOpen)
        QTimer::singleShot(0, this, [this] { load(); });
}

WelcomeScreen::~WelcomeScreen()
{
    if (services_.dayCycle)
        services_.dayCycle->resume();
}

void WelcomeScreen::showPictures()
{
    if (!controller_)
        return;
    QPixmap logo = pictureFile(cleanPicturePath(controller_->brandLogo.get()), kLogoSize);
    if (logo.isNull())
        logo = assets::pixmap(assets::editionWebp(QStringLiteral("ic_login_icon11")), kLogoSize);
    logo_->setPixmap(logo);

    const int height = std::max(1, this->height());
    // The tablet column is what the panel's 45 percent leaves, less 20 pixels: a 1280 x 800 window
    // gives 1280 - 576 - 20 = 684 by 496. A 400 x 800 phone gives 380 by 224. The lower bound of 1
    // keeps the box valid before the widget has a real size.
    const int columnWidth = phone_ ? width() - 20 : width() - width() * 45 / 100 - 20;
    const QSize box(std::max(1, columnWidth), std::max(1, phone_ ? height * 28 / 100 : height * 62 / 100));
    QPixmap welcome;
    // A tablet tries the brand's welcome picture, then the brand image, then the built-in picture;
    // a phone goes straight to the built-in one.
    if (!phone_) {
        const QString own = cleanPicturePath(controller_->brandWelcomeImage.get());
        welcome = pictureFile(own, box);
        if (welcome.isNull())
            welcome = pictureFile(cleanPicturePath(controller_->brandImage.get()), box);
    }
    if (welcome.isNull())
        welcome = assets::pixmap(assets::editionWebp(QStringLiteral("welcomeImage")), box);
    welcome_->setFixedHeight(box.height());
    welcome_->setPixmap(welcome);
}

void WelcomeScreen::fitPanel()
{
    // The same 45 percent is used in showPictures() to size the picture column, so the two must
    // change together. On a phone the layout sets the width, and the panel is only told it.
    const int panelWidth = phone_ ? width() : width() * 45 / 100;
    if (!phone_)
        panel_->setFixedWidth(panelWidth);
    panel_->setPanelWidth(panelWidth);
}

void WelcomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPanel();
    // The pictures are read and scaled again for each new size, so they are always scaled down or
    // up from the source file and not from an earlier scaled copy.
    showPictures();
}

void WelcomeScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        backRequested();
        // Accepting the event keeps the key from going on to the parent widget, which could act on
        // it a second time.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeScreen::backRequested()
{
    const qint64 now = Clock::instance().nowMs();
    // A first press at 10,000 ms lets one at 11,999 close the application; one at 12,000 counts as
    // a first press again and restarts the two seconds.
    if (!lastBackMs_ || now - *lastBackMs_ >= kSecondBackMs) {
        lastBackMs_ = now;
        Utils::showToast(QStringLiteral("Press back again to exit"));
        return;
    }
    if (services_.closeApplication)
        services_.closeApplication();
}

QCoro::Task<std::optional<RestaurentDetailModel>> WelcomeScreen::readRestaurantDetail()
{
    try {
        data::MenuRepository store(DatabaseHelper::instance());
        auto read = store.getRestaurantDetails();
        const DbResult<DbRows> rows = co_await std::move(read);
        // A failed read and a missing row both give none without a report here; text that fails to
        // parse throws and is reported below.
        if (!rows.ok() || rows->empty())
            co_return std::nullopt;
        const QString text = rows->front().value(QString::fromLatin1(db::restaurent_Detail::jsonRestaurentData)).toString();
        co_return RestaurentDetailModel::fromJson(
            records::parseJsonObjectText(text.toUtf8(), RestaurentDetailModel::recordClassName()));
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("WelcomeScreen.fetchRestaurantDetails"), ErrorSeverity::recoverable);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<RestaurentEmployeList>>> WelcomeScreen::readEmployees(QString source)
{
    try {
        auto read = data::readDocument(DatabaseHelper::instance(), db::restaurent_List::table, db::restaurent_List::jsonTableData);
        const DbResult<std::optional<QString>> document = co_await std::move(read);
        // Thrown so that a failed read is reported in the same handler as a parse error. No stored
        // document gives none quietly, which load() treats differently from an empty list: none
        // keeps the controller's employees, an empty list replaces them.
        if (!document.ok())
            throw std::runtime_error(document.error().message.toStdString());
        if (!*document)
            co_return std::nullopt;
        const QString text = **document;
        QList<RestaurentEmployeList> employees;
        for (const auto& employee : records::staff::employeeListFromJson(text.toUtf8()))
            employees << employee;
        co_return employees;
    } catch (const std::exception& e) {
        AppErrors::report(e, source, ErrorSeverity::recoverable);
    }
    co_return std::nullopt;
}

QCoro::Task<> WelcomeScreen::load()
{
    // The screen or its controller may be destroyed during a wait, so both are held by guarded
    // pointers and tested after each one.
    QPointer<WelcomeScreen> self(this);
    QPointer<LoginController> controller(controller_);
    const QString source = phone_ ? QStringLiteral("WelcomeScreenMobile.fetchData") : QStringLiteral("WelcomeScreen.fetchData");
    // Started first and left to run beside the reads, so that a lock-out still running from before
    // a restart can show without waiting for them.
    if (controller)
        LockSide::of(*controller).restoreLockLadder();  // not awaited
    const std::optional<RestaurentDetailModel> detail = co_await readRestaurantDetail();
    if (!self || !controller)
        co_return;
    if (MenuListController* menu = services_.cart; menu && detail) {
        menu->restaurantDetail.set(*detail);
        if (detail->dineIn.value_or(false))
            menu->setListView(false);  // the home screen opens on the floor view
    }
    LockSide::of(*controller).getEmployeeLockImagesListInLocal();  // beside the next steps
    // Set before the employees, because the digest of a tapped code is made with this restaurant's
    // uuid. Without a stored detail an empty model takes the place of the earlier one, while the
    // cart above keeps what it had.
    controller->restaurantDetail.set(detail.value_or(RestaurentDetailModel{}));
    const auto employees = co_await readEmployees(source);
    if (!self || !controller)
        co_return;
    if (employees)
        controller->employees.set(*employees);
    loaded_ = true;
    if (controller->isUpdateAvailable.get())
        controller->showUpdateDialog(this);
}

void registerWelcomeScreens(SignInServices services)
{
    // Each factory keeps its own copy of the services and builds a new screen per call; the
    // objects the pointers name must outlive the registered routes.
    RouteRegistry::setFactory(routes::welcome, [services] { return new WelcomeScreen(services); });
    RouteRegistry::setFactory(routes::welcomeMobile, [services] { return new WelcomeMobileScreen(services); });
}

}  // namespace tabrune
