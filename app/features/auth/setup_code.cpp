/*
 * Pairs the till with a restaurant's account by a short code, in place of a user name and
 * password. The button opens a dialog whose body passes the typed code to LoginCodeService::pair.
 * That asks the back office, checks the whole answer, empties the old working data and stores
 * brand, login and device in the Session. Wrong codes are counted in the shared preferences, so a
 * block outlasts the dialog and is picked up again when the next one opens. After a pairing the
 * dialog closes and the first sync opens; if the dialog was closed while the request ran, the till
 * is left on the login screen instead.
 */
#include "features/auth/setup_code.h"

#include "core/network/network_gate.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_names.h"
#include "core/network/local_network_permission.h"
#include "core/session/session.h"
#include "core/settings/shared_pref.h"
#include "data/api/back_office_api.h"
#include "data/reset/app_reset_service.h"
#include "domain/entities/device/login.h"
#include "features/auth/auth_api_service.h"
#include "features/auth/auth_widgets.h"
#include "features/auth/brand_pictures.h"
#include "features/auth/login_controller.h"
#include "features/auth/start_routing.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dimen.h"
#include "domain/entities/record/json_field_text.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tabrune {

// The threshold is warning, so the debug line in pair() is printed only when logging rules switch
// this category on.
Q_LOGGING_CATEGORY(lcLoginCode, "tabrune.logincode", QtWarningMsg)

using Json = nlohmann::ordered_json;

QString toString(SetupCodeResult result)
{
    switch (result) {
    case SetupCodeResult::paired: return QStringLiteral("SetupCodeResult.paired");
    case SetupCodeResult::wrongCode: return QStringLiteral("SetupCodeResult.wrongCode");
    // Leaves the switch to share the final return, which also serves a value outside the
    // enumeration.
    case SetupCodeResult::failed: break;
    }
    return QStringLiteral("SetupCodeResult.failed");
}

// ---- attempts ----

namespace SetupCodeAttempts {

// A counter that cannot be read counts as 0, the same as no wrong code so far.
QCoro::Task<qint64> failCount()
{
    const auto read = co_await SharedPref::getSharedData(SharedPref::setupCodeFailCount());
    co_return read.ok() ? read.value : 0;
}

// The end of the block in clock milliseconds; 0 means that no block is stored, and a failed read
// gives 0 too.
QCoro::Task<qint64> blockedUntil()
{
    const auto read = co_await SharedPref::getSharedData(SharedPref::setupCodeBlockedUntil());
    co_return read.ok() ? read.value : 0;
}

// Adds one wrong code and returns 0 while attempts remain, or the end of the new block once
// kAllowed is reached. If kAllowed were 3, the first two calls would store 1 and 2 and return 0;
// the third would store 0 and return now + kBlockMs. A negative stored count is treated as 0.
QCoro::Task<qint64> recordWrong()
{
    const qint64 count = co_await failCount();
    const qint64 n = std::max<qint64>(count, 0) + 1;
    if (n < kAllowed) {
        co_await SharedPref::setSharedData(SharedPref::setupCodeFailCount(), n);
        co_return 0;
    }
    const qint64 end = Clock::instance().nowMs() + kBlockMs;
    // The counter starts afresh together with the block, so the user has the full number of
    // attempts once it is over.
    co_await SharedPref::setSharedData(SharedPref::setupCodeFailCount(), qint64(0));
    co_await SharedPref::setSharedData(SharedPref::setupCodeBlockedUntil(), end);
    co_return end;
}

// Clears the counter and the block together. Used after a pairing, after a till sign-in by
// password and when a block has run out.
QCoro::Task<> reset()
{
    co_await SharedPref::setSharedData(SharedPref::setupCodeFailCount(), qint64(0));
    co_await SharedPref::setSharedData(SharedPref::setupCodeBlockedUntil(), qint64(0));
}

}  // namespace SetupCodeAttempts

// ---- pairing ----

namespace {

// The text of a value: texts as they are, numbers and flags in their JSON form; absent and
// null give the empty text. A list or a map is not a text.
QString textOf(const Json& object, const char* key)
{
    // Lists and maps are refused before the conversion, so a malformed answer raises an error
    // instead of being stored as JSON text.
    const auto it = object.find(key);
    if (it != object.end() && it->is_structured())
        throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return records::jsonFieldText(object, key);
}

// A key holding null counts as missing; one holding an empty text counts as present.
bool has(const Json& object, const char* key)
{
    auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

// A missing or null section becomes an empty map, so the caller finds empty ids and reports an
// incomplete answer. A section of another type, such as a list, throws instead.
Json part(const Json& data, const char* key)
{
    auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return Json::object();
    if (!it->is_object())
        throw std::runtime_error(std::string("\"") + key + "\" is not a map");
    return *it;
}

// Gives no value when the key is missing, is not a text or holds only spaces. The map is taken by
// reference and read after this coroutine has started, so the caller must keep it alive until the
// wait ends, as saveBrand does with its own copy.
QCoro::Task<std::optional<QString>> downloadPicture(const Json& brand, const char* key)
{
    auto it = brand.find(key);
    if (it == brand.end() || !it->is_string())
        co_return std::nullopt;
    const QString url = QString::fromStdString(it->get<std::string>()).trimmed();
    if (url.isEmpty())
        co_return std::nullopt;
    auto fetch = BrandPictures::download(url, QStringLiteral("LoginCodeService.downloadImage"));
    co_return co_await std::move(fetch);
}

}  // namespace

// Takes the code and the controller by value because the coroutine can outlive the dialog that
// started it. Nothing about the pairing is stored until the answer has been checked and the old
// data emptied. An exception while the answer is handled is reported and returned as a failed
// result.
QCoro::Task<LoginCodeService::Result> LoginCodeService::pair(QString code, QPointer<LoginController> controller)
{
    const bool granted = co_await LocalNetworkPermission::ensureGranted();
    if (!granted)
        co_return Result{SetupCodeResult::failed, QStringLiteral("Local Network access is required. Enable it in Settings.")};
    const QString deviceId = co_await AuthApiService::getDeviceId();
    if (controller)
        controller->deviceId.set(deviceId);
    // The empty message makes SetupCodeBody show its own general text.
    if (!Navigator::instance())
        co_return Result{SetupCodeResult::failed, QString()};
    if (!co_await NetworkGate::checkDirect())
        co_return Result{SetupCodeResult::failed, QStringLiteral("Internet connection is not available")};

    Json body = Json::object();
    body["pairingPin"] = code.trimmed().toStdString();
    body["deviceType"] = "POS";
    body["deviceId"] = deviceId.toStdString();
    body["appVersion"] = kBindingAppVersion;
    body["platform"] = "Android";
    auto call = AuthApi::devicePairingByPin(nullptr, std::move(body));
    const ApiResponse answer = co_await std::move(call);
    if (!answer.status) {
        // A code counts as wrong only when the server really answered and with one of these
        // statuses; 200 and 201 are included because an answer can arrive properly and still
        // refuse the code. A 404 thus costs the user an attempt, while a timeout or a 500 gives
        // "failed" and costs none.
        static const QList<int> wrongStatuses = {200, 201, 400, 404};
        const bool wrong = !answer.isNetworkError && !answer.isTimeout && wrongStatuses.contains(answer.statusCode);
        co_return Result{wrong ? SetupCodeResult::wrongCode : SetupCodeResult::failed, answer.message};
    }

    try {
        // Null data is let through as an empty map and ends below as an incomplete answer; a list
        // or a plain value is an error.
        if (!answer.data.is_null() && !answer.data.is_object())
            throw std::runtime_error("the pairing answer is not a map");
        const Json data = answer.data.is_object() ? answer.data : Json::object();
        const Json brand = part(data, "brandDetail");
        const Json login = part(data, "loginDetail");
        const Json device = part(data, "deviceDetail");
        const QString brandUuid = textOf(brand, "uuid");
        const QString token = textOf(login, "secretKey");
        const QString posDeviceId = textOf(device, "posDeviceId");
        // Without any one of these three the till could not be bound, so the pairing stops here,
        // before the old data is touched.
        if (brandUuid.isEmpty() || token.isEmpty() || posDeviceId.isEmpty()) {
            // Logs only whether each value was present, so neither the token nor the ids reach the
            // log.
            qCDebug(lcLoginCode).noquote() << QStringLiteral("[LOGIN-CODE] incomplete pairing response: brandUuid=%1 secretKey=%2 posDeviceId=%3")
                                                  .arg(brandUuid.isEmpty() ? u"false" : u"true",
                                                       token.isEmpty() ? u"false" : u"true",
                                                       posDeviceId.isEmpty() ? u"false" : u"true");
            co_return Result{SetupCodeResult::failed, QStringLiteral("Pairing response is incomplete. Please contact support.")};
        }
        // Everything is read before anything is stored: an answer of the wrong shape changes
        // nothing here.
        for (const char* key : {"brandCode", "brandTitle"})
            (void)textOf(brand, key);
        // The texts are thrown away; the calls are made for the exception textOf raises on a list
        // or a map. A "userName" of [] therefore fails here and not halfway through saving.
        for (const char* key : {"refreshToken", "userName"})
            (void)textOf(login, key);
        for (const char* key : {"posDeviceTitle", "tillDeviceType", "printerId"})
            (void)textOf(device, key);
        // saveLogin parses this same map again after the old data has gone, so a map that does not
        // parse has to be caught now.
        QString error;
        if (!records::device::Login::tryFromJson(login, &error))
            throw std::runtime_error(error.toStdString());

        // The previous binding's working data goes first; when it cannot be emptied nothing
        // of the pairing is kept.
        auto emptying = AppResetService::emptyWorkingTables(QStringLiteral("pairing the till with a code"), posDeviceId);
        const WipeOutcome cleared = co_await std::move(emptying);
        // Thrown so that the catch below reports it; the save steps are then not reached.
        if (!cleared.ok)
            throw std::runtime_error(("the till's data could not be reset: " + cleared.error).toStdString());
        co_await saveBrand(brand, controller);
        co_await saveLogin(login, token);
        co_await saveDevice(device, posDeviceId);
        co_await SetupCodeAttempts::reset();
        co_return Result{SetupCodeResult::paired, answer.message};
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("LoginCodeService.pair"), ErrorSeverity::critical);
        co_return Result{SetupCodeResult::failed, QStringLiteral("Pairing failed: ") + QString::fromUtf8(e.what())};
    }
}

// Stores the brand's texts first and its pictures after them, as each picture has to be
// downloaded. The brand is marked as set only once its code, uuid and name are in place.
QCoro::Task<> LoginCodeService::saveBrand(Json brand, QPointer<LoginController> controller)
{
    Session& s = Session::instance();
    co_await s.setBrandCodeValue(textOf(brand, "brandCode").toUpper());
    co_await s.setBrandUuid(textOf(brand, "uuid"));
    co_await s.setBrandName(textOf(brand, "brandTitle"));
    co_await s.setBrandCodeSet(true);
    // Without a downloaded picture the setter is not called, and the pairing carries on: pictures
    // are optional here.
    if (auto path = co_await downloadPicture(brand, "iconImageUrl"))
        co_await s.setBrandImg(BrandPictures::storedText(*path));
    if (auto path = co_await downloadPicture(brand, "iconLogoUrl"))
        co_await s.setBrandLogo(BrandPictures::storedText(*path));
    if (auto path = co_await downloadPicture(brand, "iconWelcomeImageUrl"))
        co_await s.setBrandWelcomeImage(BrandPictures::storedText(*path));
    // Comes last, so the controller loads the pictures that were just stored.
    if (controller)
        controller->getBrandImage();
}

// Leaves the Session in the same state as a sign-in by password. The token is the one pair() has
// already found to be non-empty; a missing refresh token or user name is stored as an empty text.
QCoro::Task<> LoginCodeService::saveLogin(Json login, QString token)
{
    const auto record = records::device::Login::fromJson(login);
    Json user = Json::object();
    user["firstName"] = record.firstName ? Json(record.firstName->toStdString()) : Json();
    user["lastName"] = record.lastName ? Json(record.lastName->toStdString()) : Json();
    user["userType"] = record.userType ? Json(record.userType->toStdString()) : Json();
    Session& s = Session::instance();
    co_await s.setLoggedIn(true);
    co_await s.setIsAbleToLogout(true);
    co_await s.setAuthToken(token);
    co_await s.setRefreshToken(textOf(login, "refreshToken"));
    co_await s.setUsername(textOf(login, "userName"));
    co_await s.setUserData(QString::fromStdString(user.dump()));
}

// The fields differ in what a missing value does: the till type is overwritten even with an empty
// text, while the name, the printer and the payment devices are written only when the answer
// brings them.
QCoro::Task<> LoginCodeService::saveDevice(Json device, QString deviceId)
{
    Session& s = Session::instance();
    co_await s.setServerDeviceId(deviceId);
    if (has(device, "posDeviceTitle"))
        co_await s.setDeviceName(textOf(device, "posDeviceTitle"));
    co_await s.setTillDevice(textOf(device, "tillDeviceType"));
    // An empty printer id is treated like a missing one and leaves the stored printer alone.
    if (const QString printer = textOf(device, "printerId"); !printer.isEmpty())
        co_await s.setBillPrinterId(printer);
    // Any value that is not a map is skipped without an error, which is why pair() does not check
    // this key beforehand.
    if (auto it = device.find("posPaymentDeviceMap"); it != device.end() && it->is_object())
        co_await s.setPosPaymentDeviceIds(QString::fromStdString(it->dump()));
    AuthApiService::takeMasterPosOf(device);
}

// ---- code boxes ----

namespace {

// Letters and digits only, upper case, at most six.
class CodeValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input instead of rejecting it, so a pasted "ab-12 cd9" becomes "AB12CD": the
    // dash and the space are dropped and the 9 would be a seventh character. The cursor is pulled
    // back to the end of the shorter text.
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        for (const QChar c : input) {
            if (kept.size() >= 6)
                break;
            if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                kept += c.toUpper();
        }
        input = kept;
        pos = std::min<int>(pos, static_cast<int>(kept.size()));
        // An empty text is acceptable too. QLineEdit emits returnPressed only for acceptable
        // input, so Return on empty boxes still reaches submit(), which then asks for the code.
        return Acceptable;
    }
};

constexpr int kBoxSize = 56;
constexpr int kBoxGap = 10;

}  // namespace

// A real line edit lies invisibly over the painted boxes. It handles typing, pasting and input
// methods, while paintEvent draws its text one character to a box.
CodeBoxes::CodeBoxes(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("codeBoxes"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("codeField"));
    field_->setValidator(new CodeValidator(field_));
    field_->setContextMenuPolicy(Qt::NoContextMenu);
    field_->setAttribute(Qt::WA_InputMethodEnabled, true);
    field_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: transparent; "
                                         "selection-background-color: transparent; selection-color: transparent; }"));
    // The text colour is made transparent in the palette as well as in the style sheet, or the
    // field's own text could show through on top of the drawn characters.
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Text, Qt::transparent);
    field_->setPalette(palette);
    connect(field_, &QLineEdit::textChanged, this, qOverload<>(&QWidget::update));
    field_->installEventFilter(this);
    // Focus given to the boxes goes on to the field, the only part that can take typing.
    setFocusProxy(field_);
    setMinimumHeight(kBoxSize + 4);
}

// Room for six full boxes and five gaps: 6 * 56 + 5 * 10 = 386 wide and 60 high.
QSize CodeBoxes::sizeHint() const { return {6 * kBoxSize + 5 * kBoxGap, kBoxSize + 4}; }

void CodeBoxes::setBoxesEnabled(bool enabled)
{
    field_->setEnabled(enabled);
    update();
}

// Boxes shrink when the widget is narrow but never grow beyond kBoxSize, and the row is centred. A
// width of 500 gives boxes of 56 starting at x = 57; a width of 326 gives (326 - 50) / 6 = 46
// starting at 0.
QRect CodeBoxes::boxRect(int index) const
{
    const int total = 6 * kBoxSize + 5 * kBoxGap;
    const int side = std::min(kBoxSize, (width() - 5 * kBoxGap) / 6);
    const int used = 6 * side + 5 * kBoxGap;
    const int left = (width() - std::min(total, used)) / 2;
    return QRect(left + index * (side + kBoxGap), (height() - side) / 2, side, side);
}

void CodeBoxes::resizeEvent(QResizeEvent*) { field_->setGeometry(rect()); }

// The click is accepted even while the field is disabled, so it does not travel on to the widget
// behind.
void CodeBoxes::mousePressEvent(QMouseEvent* event)
{
    if (field_->isEnabled())
        field_->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void CodeBoxes::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString text = field_->text();
    const bool enabled = field_->isEnabled();
    // The highlighted box is the next one to fill, taken from the text's length and not from the
    // cursor. Three characters highlight index 3; with all six typed the clamp keeps the highlight
    // on the last box.
    const int current = std::clamp(static_cast<int>(text.size()), 0, 5);
    QFont font = p.font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < 6; ++i) {
        const QRect box = boxRect(i);
        const bool highlighted = field_->hasFocus() && i == current && enabled;
        p.setPen(QPen(highlighted ? AppColor::mainColor() : QColor(0x42, 0x42, 0x42), highlighted ? 2.5 : 1.0));
        p.setBrush(enabled ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));
        // The inset leaves room for the outline, which is drawn centred on the edge of the
        // rectangle.
        p.drawRoundedRect(QRectF(box).adjusted(1, 1, -1, -1), 8, 8);
        if (i < text.size()) {
            p.setPen(QColor(0x21, 0x21, 0x21));
            p.drawText(box, Qt::AlignCenter, text.mid(i, 1));
        }
    }
}

// ---- the dialog body ----

SetupCodeBody::SetupCodeBody(LoginController* controller, QWidget* parent) : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("setupCodeBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* intro = new QLabel(QStringLiteral("Enter the Login Code from your admin (up to 6 characters)."), this);
    intro->setObjectName(QStringLiteral("setupCodeIntro"));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignCenter);
    intro->setStyleSheet(QStringLiteral("color: #3F3D3D; font-size: 16px;"));
    boxes_ = new CodeBoxes(this);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("setupCodeMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // A fixed height keeps the Connect button in place when a message appears, wraps or goes away.
    message_->setFixedHeight(44);
    message_->setStyleSheet(QStringLiteral("color: #C62828; font-size: 14px;"));
    FilledButton::Style style;
    style.fill = AppColor::mainColor();
    style.upperCase = true;
    style.textSize = 18;
    style.bold = true;
    connect_ = new FilledButton(QStringLiteral("Connect"), style, this);
    connect_->setObjectName(QStringLiteral("setupCodeConnect"));
    connect_->setMinimumHeight(52);
    column->addWidget(intro);
    column->addWidget(boxes_);
    column->addWidget(message_);
    column->addWidget(connect_);

    QPointer<SetupCodeBody> self(this);
    QObject::connect(connect_, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->submit();
    });
    QObject::connect(boxes_->field(), &QLineEdit::returnPressed, this, [self] {
        if (self)
            self->submit();
    });
    // Typing clears a message; clearing the code after a wrong one keeps it.
    QObject::connect(boxes_->field(), &QLineEdit::textEdited, this, [this](const QString& text) {
        text_ = text;
        if (!message_->text().isEmpty() && !blocked())
            setMessage({});
    });
    // Brings the controls into line with the starting state. A block stored earlier is not known
    // yet; openDialog calls loadBlock for that.
    refresh();
    boxes_->field()->setFocus();
}

SetupCodeBody::~SetupCodeBody() = default;

// blockEnd_ is 0 when there is no block, so the comparison is false then. At the exact end the
// block is already over.
bool SetupCodeBody::blocked() const { return Clock::instance().nowMs() < blockEnd_; }

QString SetupCodeBody::remaining() const
{
    const qint64 ms = blockEnd_ - Clock::instance().nowMs();
    // Rounds up to whole seconds, so the display reaches 00:00 only when the block is over: 61500
    // ms left gives 62 seconds and "01:02", and 1 ms gives "00:01". A past end is held at 0, and
    // the upper limit is one day.
    const qint64 seconds = std::clamp<qint64>((ms + 999) / 1000, 0, 86400);
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void SetupCodeBody::setMessage(const QString& text)
{
    message_->setText(text);
}

// Derives the state of all controls from busy_ and blocked(), so it must be called after either
// changes. While blocked it also replaces the message with the countdown; otherwise it leaves the
// message to the caller.
void SetupCodeBody::refresh()
{
    const bool isBlocked = blocked();
    boxes_->setBoxesEnabled(!isBlocked && !busy_);
    connect_->setBusy(busy_);
    connect_->setEnabled(!isBlocked && !busy_);
    connect_->setFill(isBlocked ? QColor(0xBD, 0xBD, 0xBD) : AppColor::mainColor());
    if (isBlocked)
        message_->setText(QStringLiteral("Too many wrong attempts. Try again in ") + remaining());
}

// Runs one attempt from the typed code to its outcome. busy_ is set before the first wait, so a
// second click or Return during the request is ignored. After each wait gone() is asked before any
// member is used.
QCoro::Task<> SetupCodeBody::submit()
{
    if (busy_ || blocked())
        co_return;
    const QString code = boxes_->field()->text().trimmed();
    if (code.isEmpty()) {
        setMessage(QStringLiteral("Enter your Login Code."));
        boxes_->field()->setFocus();
        co_return;
    }
    busy_ = true;
    setMessage({});
    refresh();
    QPointer<SetupCodeBody> self(this);
    QPointer<DialogRoute> route = DialogRoute::of(this);
    // Remembers whether there was a dialog at all. Without it, a body shown outside a dialog would
    // look the same as one whose dialog has been destroyed, since the route is null in both cases.
    const bool inDialog = !route.isNull();
    auto gone = [self, route, inDialog] { return !self || (inDialog && (!route || route->isFinished())); };
    // The back office has used the code up once it pairs, so a pairing goes on to the end even
    // when the dialog is closed meanwhile.
    auto pairing = LoginCodeService::pair(code, controller_);
    const LoginCodeService::Result result = co_await std::move(pairing);
    if (gone()) {
        // The dialog is gone but the pairing is stored, so the till is taken to the login screen
        // unless it is there already.
        if (result.result == SetupCodeResult::paired)
            SetupCode::leavePairedOnLogin();
        co_return;
    }
    switch (result.result) {
    case SetupCodeResult::failed: {
        busy_ = false;
        const QString text = result.message.trimmed();
        setMessage(text.isEmpty() ? QStringLiteral("Could not connect. Please try again.") : text);
        refresh();
        co_return;
    }
    case SetupCodeResult::wrongCode: {
        const qint64 end = co_await SetupCodeAttempts::recordWrong();
        if (gone())
            co_return;
        // recordWrong returned 0, so attempts remain. The count is read back from the store to
        // tell how many: with an allowance of 3 and one wrong code the text ends in "2 attempts
        // left.", and after the second in "1 attempt left.".
        if (end < 1) {
            const qint64 failed = co_await SetupCodeAttempts::failCount();
            if (gone())
                co_return;
            const qint64 left = SetupCodeAttempts::kAllowed - failed;
            busy_ = false;
            const QString text = result.message.trimmed();
            setMessage((text.isEmpty() ? QStringLiteral("Wrong Login Code.") : text) + QStringLiteral(" %1 attempt%2 left.")
                                                                                          .arg(left)
                                                                                          .arg(left == 1 ? QString() : QStringLiteral("s")));
            boxes_->field()->clear();
            // Must come before the focus call, as the field is disabled while busy and a disabled
            // widget cannot take the focus.
            refresh();
            boxes_->field()->setFocus();
        } else {
            // Cleared first because startBlock calls refresh(), which would otherwise still show
            // the button as busy.
            busy_ = false;
            startBlock(end);
        }
        co_return;
    }
    case SetupCodeResult::paired:
        co_await SetupCodeAttempts::reset();
        if (gone()) {
            // Closed once the pairing had answered: the till is paired, so its first sync opens
            // all the same.
            SetupCode::openFirstSync();
            co_return;
        }
        busy_ = false;
        refresh();
        // The last step, since the slot in openDialog closes the dialog holding this body; no
        // member is used afterwards.
        Q_EMIT paired(code);
        co_return;
    }
}

// Used both for a block that has just begun and for one read back from the store. blockEnd_ has to
// be set before refresh(), which reads it to disable the controls and write the countdown text.
void SetupCodeBody::startBlock(qint64 end)
{
    countdown_.reset();
    blockEnd_ = end;
    setMessage({});
    boxes_->field()->clear();
    boxes_->field()->clearFocus();
    refresh();
    QPointer<SetupCodeBody> self(this);
    countdown_ = Clock::instance().startTimer(1000, [self] {
        if (self)
            self->tick();
    });
}

// Redraws the countdown and starts the next one-second timer while the block lasts. The end is
// checked against the clock and not by counting ticks, so late ticks do not lengthen the block.
void SetupCodeBody::tick()
{
    if (blocked()) {
        refresh();
        QPointer<SetupCodeBody> self(this);
        countdown_ = Clock::instance().startTimer(1000, [self] {
            if (self)
                self->tick();
        });
        return;
    }
    countdown_.reset();
    // The task starts running at the call and uses no member of this body, so it can finish after
    // the dialog has closed.
    SetupCodeAttempts::reset();  // not awaited
    blockEnd_ = 0;
    setMessage({});
    // The field has to be enabled again before it can take the focus.
    refresh();
    boxes_->field()->setFocus();
}

// Restores a block left by an earlier dialog or program run. A stored end that has already passed
// is cleared along with the counter; 0 means there is nothing to do.
QCoro::Task<> SetupCodeBody::loadBlock()
{
    QPointer<SetupCodeBody> self(this);
    const qint64 until = co_await SetupCodeAttempts::blockedUntil();
    if (!self)
        co_return;
    if (Clock::instance().nowMs() < until)
        startBlock(until);
    else if (until != 0)
        co_await SetupCodeAttempts::reset();
}

// ---- entry points ----

namespace SetupCode {

// Returned without a parent; the layout it is added to takes it over. The context only decides
// what the dialog opens over, and a height below 48 is raised to 48.
QWidget* button(QWidget* context, int height, LoginController* controller)
{
    auto* button = new QPushButton(QStringLiteral("Login With Code").toUpper());
    button->setObjectName(QStringLiteral("loginWithCode"));
    button->setIcon(QIcon(assets::tinted(authAssets::key, QSize(48, 48), AppColor::mainColor())));
    button->setIconSize(QSize(22, 22));
    button->setMinimumHeight(std::max(48, height));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1.5px solid %1; "
                                         "border-radius: 10px; font-size: 17px; font-weight: 600; padding: 0 12px; }"
                                         "QPushButton:pressed { background: #F2F2F2; }")
                              .arg(AppColor::mainColor().name()));
    QPointer<QWidget> owner(context);
    QPointer<LoginController> signIn(controller);
    // The button is also the connection's context object, so the raw pointer is valid whenever
    // this runs. The context and the controller may go earlier and are therefore guarded; without
    // a context the dialog opens over the button.
    QObject::connect(button, &QPushButton::clicked, button, [owner, button, signIn] {
        QWidget* over = owner ? owner.data() : button;
        showDialog(over, signIn.data());
    });
    return button;
}

void cardDecoration(QFrame* card)
{
    card->setObjectName(QStringLiteral("authCard"));
    // The selector names the card, so its white background and round corners are not inherited by
    // the labels and fields inside.
    card->setStyleSheet(QStringLiteral("QFrame#authCard { background: white; border-radius: 20px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
}

QWidget* orDivider(int spacing)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("orDivider"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, spacing, 0, spacing);
    layout->setSpacing(12);
    auto line = [] {
        auto* l = new QFrame;
        l->setFrameShape(QFrame::HLine);
        l->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
        return l;
    };
    auto* text = new QLabel(QStringLiteral("OR"));
    text->setStyleSheet(QStringLiteral("color: #3F3D3D; font-weight: bold; font-size: 15px;"));
    // Both lines have the same stretch and share the space the text leaves, which keeps "OR" in
    // the middle.
    layout->addWidget(line(), 1);
    layout->addWidget(text);
    layout->addWidget(line(), 1);
    return row;
}

DialogRoute* openDialog(QWidget* context, LoginController* controller)
{
    auto* body = new SetupCodeBody(controller);
    AppDialogOptions options;
    options.barrierDismissible = false;
    const QSize screen = Dimen::screenOf(context);
    // The dialog may take up to 42% of the screen's width but no less than 360: 1280 gives 537.
    // Its minimum is 420, or the screen less 40 on a narrow one, so a screen of 360 gives 320.
    options.maxWidth = std::max(360, screen.width() * 42 / 100);
    options.minWidth = std::min(420, std::max(300, screen.width() - 40));
    DialogRoute* route = AppDialog::open(body, context, QStringLiteral("Enter Login Code"), options);
    // The code is typed at once: the field takes the focus the opened route took for itself.
    body->boxes()->field()->setFocus(Qt::OtherFocusReason);
    QPointer<DialogRoute> guard(route);
    // The dialog is closed with the code as its answer before the navigation stack is replaced, so
    // showDialog's caller receives the code. The connection ends with the route.
    QObject::connect(body, &SetupCodeBody::paired, route, [guard](const QString& code) {
        if (guard)
            guard->closeWith(code);
        openFirstSync();
    });
    // Not awaited: the dialog is already open, and the controls lock as soon as a running block
    // has been read.
    body->loadBlock();
    return route;
}

// Gives the paired code, or no value when the dialog closed without an answer.
QCoro::Task<std::optional<QString>> showDialog(QWidget* context, LoginController* controller)
{
    QPointer<DialogRoute> route = openDialog(context, controller);
    const DialogResult result = co_await DialogRoute::answer(route);
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return result->toString();
}

void openFirstSync() { StartRouting::replaceStackWith(routes::syncAfterBinding); }

void leavePairedOnLogin()
{
    // Without a navigator nothing happens. With one, the stack is replaced unless the till's login
    // is already on top, which avoids building that screen anew.
    Navigator* nav = Navigator::instance();
    if (nav && (!nav->top() || nav->top()->objectName() != routes::login))
        StartRouting::replaceStackWith(routes::login);
}

}  // namespace SetupCode

}  // namespace tabrune
