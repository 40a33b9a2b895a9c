/*
 * Shows short-lived messages in three forms: toasts and banners on overlay layers of a window, and
 * snack bars along the bottom of a screen. Toasts and banners each hold their own timer and can be
 * on show together, while one SnackBarMessenger per screen queues its bars and shows them one by
 * one. After followTaps(), TapWatch numbers the presses in the application, and a toast shown
 * shortly after one is held until a later one. The toast functions and showSnackBar first drop the
 * messages that isSilentOffline knows. The functions listing visible messages read the live
 * widgets, so no separate list has to be kept in step.
 */
#include "shared/ui/toasts.h"

#include "core/navigation/navigator.h"
#include "core/time/clock.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/text_builders.h"
#include "shared/ui/window_overlays.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include <deque>
#include <optional>
#include <memory>

namespace tabrune {

namespace {

// Compared as whole strings in isSilentOffline: a sender's text that differs by one character is
// shown to the user.
constexpr const char* kSilentOffline = "Offline - request not sent";
constexpr const char* kSilentSessionEnded = "Session ended - request not sent";
constexpr int kBannerMs = 4000;

// A rounded box in one colour holding a layout.
class RoundedBox : public QWidget {
public:
    RoundedBox(const QColor& fill, int radius, QWidget* parent = nullptr)
        : QWidget(parent), fill_(fill), radius_(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor fill_;
    int radius_;
};

// One toast: the message on its colour, gone after its time.
class ToastBubble final : public RoundedBox {
public:
    ToastBubble(const ToastRequest& request, QWidget* layer) : RoundedBox(request.background, 22, layer)
    {
        setObjectName(QStringLiteral("toast"));
        // Clicks pass through to whatever lies under the toast, so it never blocks the till.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The bubble does not place itself: the gravity is recorded on the widget, and the
        // position is left to the layer.
        setProperty("tabruneToastGravity", static_cast<int>(request.gravity));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 12, 24, 12);
        text_ = new TextBox(request.message, this);
        text_->setColor(request.textColor);
        text_->setPixelSize(request.fontSize);
        text_->setAlignment(Qt::AlignCenter);
        layout->addWidget(text_);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QString message() const { return text_->text(); }
    bool hasHeightForWidth() const override { return true; }
    // 48 is the two side margins of 24, and 24 the upper and lower ones of 12, so these numbers
    // must change with setContentsMargins in the constructor. At a width of 300 the text gets 252;
    // two lines of 20 then make 40 + 24 = 64.
    int heightForWidth(int w) const override { return text_->heightForWidth(w - 48) + 24; }
    QSize sizeHint() const override
    {
        const QSize inner = text_->sizeHint();
        return {inner.width() + 48, inner.height() + 24};
    }
    // Goes after `ms`; a toast kept until read (`untilTap`: the number of the tap it answers)
    // goes after `ms` only once a later tap came, else with that tap.
    void expireAfter(qint64 ms, std::optional<quint64> untilTap = std::nullopt)
    {
        untilTap_ = untilTap;
        // The callback may run when the bubble is already gone, so it holds a QPointer instead of
        // `this`.
        QPointer<ToastBubble> self(this);
        timer_ = Clock::instance().startTimer(ms, [self] {
            if (!self)
                return;
            self->timeUp_ = true;
            self->goIfDone();
        });
    }
    // A new tap came, numbered `tap`.
    void tapped(quint64 tap)
    {
        // A toast that answers tap 5 ignores number 5 itself. If tap 6 comes after its time is up,
        // it goes at once; if tap 6 comes earlier, only the hold is lifted and the timer ends it.
        if (untilTap_ && tap > *untilTap_) {
            untilTap_.reset();
            goIfDone();
        }
    }

private:
    // Called from both the timer and the tap; whichever comes second removes the toast.
    void goIfDone()
    {
        if (!timeUp_ || untilTap_)
            return;
        hide();
        if (auto* layer = qobject_cast<OverlayLayer*>(parentWidget()))
            layer->relayout();
        // Deleting at once would destroy the timer inside its own callback, or change the layer's
        // children while TapWatch is walking through them.
        deleteLater();
    }

    TextBox* text_;
    std::unique_ptr<ClockTimer> timer_;
    std::optional<quint64> untilTap_;
    bool timeUp_ = false;
};

// The taps on the till: a toast that answers a tap (one shown shortly after it) is what the
// user is waiting for, often the reason their action did nothing, so it stays until read:
// past its time, until the next tap.
class TapWatch final : public QObject {
public:
    // Made by the first call, with the application's life; the watch in use, if any.
    static TapWatch& instance()
    {
        if (!watch_)
            watch_ = new TapWatch;
        return *watch_;
    }
    // Null until followTaps() has been called; toasts then go by their time alone.
    static TapWatch* current() { return watch_; }
    // The number of the tap a toast shown now answers, if it answers one.
    std::optional<quint64> answered() const
    {
        const qint64 now = Clock::instance().nowMs();
        // A tap at 10000 ms is answered by a toast up to 11500 ms, but not at 11501. A clock set
        // back to before the tap counts as no answer.
        if (taps_ == 0 || now < lastTapMs_ || now - lastTapMs_ > kAnswerMs)
            return std::nullopt;
        return taps_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::KeyPress:
            // The application's filter also sees events sent to objects that are not widgets, such
            // as the native window, and these are skipped. A press passed on to parent widgets can
            // still raise the number more than once, which does no harm as only "later than" is
            // compared.
            if (watched->isWidgetType()) {
                // The filter runs before the widget gets the press, so a toast shown by the press
                // handler already answers the new number while older toasts are released.
                ++taps_;
                lastTapMs_ = Clock::instance().nowMs();
                // The toasts shown before this tap may go once their time is up.
                // (ToastBubble has no meta-object of its own: found by its C++ type.)
                for (QWidget* top : QApplication::topLevelWidgets())
                    for (QObject* layer : top->children())
                        if (auto* toasts = qobject_cast<OverlayLayer*>(layer); toasts && toasts->level() == OverlayLayer::Level::toasts)
                            for (QObject* child : toasts->children())
                                if (auto* bubble = dynamic_cast<ToastBubble*>(child))
                                    bubble->tapped(taps_);
            }
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
            // Buttons act on release, so the time is renewed before the release reaches them:
            // after a press held for 3 seconds, the resulting toast still counts as an answer. The
            // number stays, since it is the same tap.
            if (watched->isWidgetType() && taps_ > 0)
                lastTapMs_ = Clock::instance().nowMs();
            break;
        default:
            break;
        }
        // Only watches; every event goes on to its target.
        return false;
    }

private:
    // Without an application there is nothing to filter, and the tap count stays 0.
    TapWatch()
    {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            setParent(app);
            app->installEventFilter(this);
        }
    }

    static constexpr qint64 kAnswerMs = 1500;
    static inline TapWatch* watch_ = nullptr;
    quint64 taps_ = 0;
    qint64 lastTapMs_ = 0;
};

// The top banner: information icon and message on the main colour, with a soft shadow.
class Banner final : public RoundedBox {
public:
    Banner(const QString& message, QWidget* layer) : RoundedBox(AppColor::mainColor(), 10, layer)
    {
        setObjectName(QStringLiteral("banner"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor(0, 0, 0, 66));
        shadow->setBlurRadius(4);
        shadow->setOffset(0, 2);
        setGraphicsEffect(shadow);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->setSpacing(10);
        auto* icon = new QLabel(this);
        icon->setPixmap(assets::tinted(assets::icon("info"), {24, 24}, Qt::white));
        icon->setFixedSize(24, 24);
        layout->addWidget(icon, 0, Qt::AlignTop);
        text_ = Utils::addText(message, Qt::white, 14);
        // Replaces the padding that addText set; the 3 on top brings the first line nearer the
        // middle of the 24-pixel icon.
        text_->setContentsMargins(0, 3, 0, 0);
        layout->addWidget(text_, 1);
    }
    QString message() const { return text_->text(); }
    bool hasHeightForWidth() const override { return true; }
    // 32 is the side margins, 34 the icon of 24 plus the spacing of 10, and the last 24 the upper
    // and lower margins. At 360 the text gets 294; one line stays below the icon's height, so the
    // banner is 24 + 24 = 48 high.
    int heightForWidth(int w) const override { return std::max(24, text_->heightForWidth(w - 32 - 34)) + 24; }
    // Unlike a toast, a banner goes when its time is up, whatever taps came.
    void expireAfter(qint64 ms)
    {
        QPointer<Banner> self(this);
        timer_ = Clock::instance().startTimer(ms, [self] {
            if (!self)
                return;
            self->hide();
            self->deleteLater();
        });
    }

private:
    TextBox* text_;
    std::unique_ptr<ClockTimer> timer_;
};

struct SnackRequest {
    QString message;
    QColor background;
    int durationMs;
};

// The snack bars of one screen: one at a time along the bottom edge, the next when it goes.
class SnackBarMessenger final : public QWidget {
public:
    // The messenger lies over the screen outside its layout, so it has to watch the screen's size
    // and place itself. It stays hidden while there is no bar.
    explicit SnackBarMessenger(QWidget* screen) : QWidget(screen)
    {
        setObjectName(QStringLiteral("tabruneSnackBarMessenger"));
        screen->installEventFilter(this);
        hide();
    }

    // Finds the screen's messenger among its direct children or makes it on first use, which keeps
    // one queue per screen. The class has no meta-object of its own, hence dynamic_cast.
    static SnackBarMessenger* of(QWidget* screen)
    {
        for (QObject* child : screen->children())
            if (auto* messenger = dynamic_cast<SnackBarMessenger*>(child))
                return messenger;
        return new SnackBarMessenger(screen);
    }

    // A bar on show is not interrupted: with A showing, B and C wait and follow in that order.
    void enqueue(SnackRequest request)
    {
        queue_.push_back(std::move(request));
        if (!current_)
            showNext();
    }

    QString currentMessage() const { return current_ ? current_->message : QString(); }
    // Ends the bar on show at once; the next one waiting follows.
    void hideCurrent()
    {
        if (current_)
            showNext();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new width can wrap the message differently, so the height is worked out again along
        // with the position.
        if (watched == parentWidget() && event->type() == QEvent::Resize && current_)
            place();
        return QWidget::eventFilter(watched, event);
    }

    QSize sizeHint() const override { return {parentWidget()->width(), heightForWidth(parentWidget()->width())}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // 16 is the left margin, 56 the close button of 48 plus the right margin of 8. At a width
        // of 400 the text gets 328: two lines of 20 give 40 + 28 = 68, and one line gives the
        // minimum of 48, the button's height.
        return text_ ? std::max(48, text_->heightForWidth(w - 16 - 56) + 28) : 48;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!current_)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), current_->background);
    }

private:
    // Takes down the present bar and puts up the next one waiting, if any. The first request, the
    // timer, the close button and hideCurrent() all come through here, so this is the one place
    // where `current_` changes.
    void showNext()
    {
        // A widget holds one layout at a time, so the old one must go before the new row is made.
        // Deleting it leaves the child widgets alive; they are removed next.
        delete layout();
        // The close button may be the one being clicked: let it go after its signal.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Deletion waits for the event loop, so without hiding them the old text and button
            // could show over the next bar until then.
            child->hide();
            child->deleteLater();
        }
        // The old box is about to be deleted; heightForWidth must not reach it and falls back to
        // 48 meanwhile.
        text_ = nullptr;
        timer_.reset();
        if (queue_.empty()) {
            // An empty `current_` is what lets the next enqueue() show its bar straight away.
            current_.reset();
            hide();
            return;
        }
        current_ = std::make_unique<SnackRequest>(std::move(queue_.front()));
        queue_.pop_front();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 8, 0);
        text_ = Utils::addText(current_->message, Qt::white, 14);
        row->addWidget(text_, 1, Qt::AlignVCenter);
        auto* close = new QToolButton(this);
        close->setObjectName(QStringLiteral("snackBarClose"));
        close->setAutoRaise(true);
        close->setFixedSize(48, 48);
        close->setIconSize({24, 24});
        close->setIcon(QIcon(assets::tinted(assets::icon("close"), {24, 24}, Qt::white)));
        close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
        row->addWidget(close, 0, Qt::AlignVCenter);
        connect(close, &QToolButton::clicked, this, [this] { showNext(); });
        // Comes after `text_` is set, as the height depends on the new message.
        place();
        show();
        raise();
        QPointer<SnackBarMessenger> self(this);
        // The time runs from the moment the bar appears, so waiting in the queue does not shorten
        // it. showNext() destroys this timer, so it is queued to run after the callback has
        // returned, and the pointer is checked again by then.
        timer_ = Clock::instance().startTimer(current_->durationMs, [self] {
            if (self)
                QMetaObject::invokeMethod(
                    self.data(), [self] { if (self) self->showNext(); }, Qt::QueuedConnection);
        });
    }

    void place()
    {
        const int w = parentWidget()->width();
        const int h = heightForWidth(w);
        // In a screen 800 high, a bar of 48 starts at 752.
        setGeometry(0, parentWidget()->height() - h, w, h);
    }

    std::deque<SnackRequest> queue_;
    std::unique_ptr<SnackRequest> current_;
    TextBox* text_ = nullptr;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace

void ToastHost::followTaps() { TapWatch::instance(); }

// The navigator's window comes first and is returned as it is; without a navigator the active
// window is used, then the first visible top-level window that is not a tooltip. Null when there
// is none.
QWidget* ToastHost::window()
{
    if (Navigator* navigator = Navigator::instance())
        return navigator->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->isWindow() && top->windowType() != Qt::ToolTip)
            return top;
    }
    return nullptr;
}

void ToastHost::show(const ToastRequest& request)
{
    OverlayLayer* layer = OverlayLayer::of(window(), OverlayLayer::Level::toasts);
    // Without a layer to stand on, the toast is dropped without a word.
    if (!layer)
        return;
    auto* bubble = new ToastBubble(request, layer);
    bubble->show();
    layer->raise();
    // Runs once the bubble is shown, so the layer can take the new toast into account.
    layer->relayout();
    const TapWatch* taps = TapWatch::current();
    // A time of 0 or less becomes one second, and the widening to qint64 comes before the
    // multiplication so that it cannot overflow an int. The tap is looked up now, at the moment of
    // showing.
    bubble->expireAfter(static_cast<qint64>(std::max(1, request.timeInSeconds)) * 1000,
                        taps ? taps->answered() : std::nullopt);
}

// Any widget of the window will do, as the search starts from its top-level window. Toasts already
// hidden but not yet deleted are left out.
QStringList ToastHost::visibleToasts(QWidget* window)
{
    QStringList out;
    if (!window)
        return out;
    for (QObject* child : window->window()->children()) {
        auto* layer = qobject_cast<OverlayLayer*>(child);
        if (!layer || layer->level() != OverlayLayer::Level::toasts)
            continue;
        for (QObject* entry : layer->children())
            if (auto* bubble = dynamic_cast<ToastBubble*>(entry); bubble && !bubble->isHidden())
                out << bubble->message();
    }
    return out;
}

QStringList ToastHost::visibleBanners(QWidget* window)
{
    QStringList out;
    if (!window)
        return out;
    for (QObject* child : window->window()->children()) {
        auto* layer = qobject_cast<OverlayLayer*>(child);
        if (!layer || layer->level() != OverlayLayer::Level::banners)
            continue;
        for (QObject* entry : layer->children())
            if (auto* banner = dynamic_cast<Banner*>(entry); banner && !banner->isHidden())
                out << banner->message();
    }
    return out;
}

// Needs the screen itself, not a widget inside it: only direct children are searched. The bar on
// show is listed, not those waiting behind it.
QStringList ToastHost::visibleSnackBars(QWidget* screen)
{
    QStringList out;
    if (!screen)
        return out;
    for (QObject* child : screen->children())
        if (auto* messenger = dynamic_cast<SnackBarMessenger*>(child); messenger && !messenger->isHidden())
            out << messenger->currentMessage();
    return out;
}

namespace Utils {

bool isSilentOffline(const QString& message)
{
    return message == QLatin1String(kSilentOffline) || message == QLatin1String(kSilentSessionEnded);
}

void showToast(const QString& message, ShowToastOptions options)
{
    if (isSilentOffline(message))
        return;
    ToastHost::show({.message = message,
                     .length = ToastLength::lengthShort,
                     .timeInSeconds = options.timeInSecForIosWeb,
                     .gravity = ToastGravity::bottom,
                     .background = AppColor::mainColor()});
}

void showToast1(const QString& message)
{
    if (isSilentOffline(message))
        return;
    ToastHost::show({.message = message,
                     .length = ToastLength::lengthShort,
                     .timeInSeconds = 1,
                     .gravity = ToastGravity::center,
                     .background = AppColor::mainColor()});
}

void showErrorToast(const QString& message, ErrorToastOptions options)
{
    if (isSilentOffline(message))
        return;
    // The bubble's time comes from `timeInSeconds`, here 4 seconds; a toast that answers a tap may
    // stay longer.
    ToastHost::show({.message = message,
                     .length = ToastLength::lengthLong,
                     .timeInSeconds = 4,
                     .gravity = options.toastGravity,
                     .background = QColor::fromRgba(AppColor::errorRed)});
}

void showSnackBar(QWidget* context, const QString& message, SnackBarOptions options)
{
    if (isSilentOffline(message))
        return;
    // The bar belongs to the screen found from the context; without one the message is dropped,
    // with no fallback to the window.
    QWidget* screen = scaffoldOf(context);
    if (!screen)
        return;
    // A negative duration becomes 0, and the main colour stands in when no background was chosen.
    SnackBarMessenger::of(screen)->enqueue(
        {message, options.backgroundColor.value_or(AppColor::mainColor()), std::max(0, options.snackBarDuration)});
}

// Searches for a messenger instead of calling of(), so that hiding never creates one. Bars still
// waiting are kept, and the next appears at once.
void hideCurrentSnackBar(QWidget* context)
{
    if (QWidget* screen = scaffoldOf(context))
        for (QObject* child : screen->children())
            if (auto* messenger = dynamic_cast<SnackBarMessenger*>(child))
                messenger->hideCurrent();
}

void showSnackBar1(QWidget* context, const QString& message)
{
    QWidget* window = context ? context->window() : ToastHost::window();
    OverlayLayer* layer = OverlayLayer::of(window, OverlayLayer::Level::banners);
    if (!layer)
        return;
    const int screenWidth = layer->width();
    // One fifth of the width is left free on either side: a layer 1000 wide gives an inset of 200
    // and a slot 600 wide, 28 from the top. The slot is worked out once, from the width at this
    // moment.
    const int inset = screenWidth * 20 / 100;
    auto* banner = new Banner(message, layer);
    // Has to be set before relayout(), which is called below with the banner already in the layer.
    banner->setProperty("tabruneBannerSlot", QRect(inset, 28, std::max(1, screenWidth - 2 * inset), 0));
    banner->show();
    // Banners shown at the same layer width share the same slot, so the newest is put above the
    // earlier ones.
    banner->raise();
    layer->relayout();
    OverlayLayer::restack(window);
    banner->expireAfter(kBannerMs);
}

}  // namespace Utils
}  // namespace tabrune
