#include "shared/dialogs/network_dialogs.h"

#include "core/navigation/navigator.h"
#include "core/network/networking_manager.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tabrune {

namespace {
DialogRoute::Options closedOnlyByItsOwner(int minWidth = 0, int maxWidth = 0)
{
    DialogRoute::Options options;
    options.barrierDismissible = false;
    options.canPop = false;
    options.minWidth = minWidth;  // narrower when the window has no room for it
    options.maxWidth = maxWidth;
    return options;
}
}  // namespace

LoaderDialog::LoaderDialog(QWidget* parent) : DialogPanel(parent)
{
    setObjectName(QStringLiteral("loaderDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    auto* spinner = new BusySpinner(AppColor::mainColor(), 4, this);
    spinner->setFixedSize(36, 36);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
}

SessionExpiredDialog::SessionExpiredDialog(std::function<void()> onLoginAgain, QWidget* parent) : DialogPanel(parent)
{
    setObjectName(QStringLiteral("sessionExpired"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(14);
    auto* lock = new QLabel(this);
    lock->setPixmap(assets::tinted(QStringLiteral("assets/icons/lock.svg"), QSize(48, 48), AppColor::mainColor()));
    lock->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Session Expired"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* text = new QLabel(QStringLiteral("Your session has expired. Please login again to continue."), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    QFont textFont = text->font();
    textFont.setPixelSize(17);
    text->setFont(textFont);
    QPointer<SessionExpiredDialog> self(this);
    QWidget* button = Utils::doneButton(
        AppColor::mainColor(),
        [self, onLoginAgain = std::move(onLoginAgain)] {
            if (self) {
                if (DialogRoute* route = DialogRoute::of(self))
                    route->closeWith(true);
            }
            if (onLoginAgain)
                onLoginAgain();
        },
        QStringLiteral("Login Again"), 0);
    layout->addWidget(lock);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addSpacing(6);
    layout->addWidget(button);
}

DialogRoute* openLoaderDialog(QWidget* context)
{
    return DialogRoute::open(context, new LoaderDialog, closedOnlyByItsOwner());
}

DialogRoute* openSessionExpiredDialog(QWidget* context, std::function<void()> onLoginAgain)
{
    return DialogRoute::open(context, new SessionExpiredDialog(std::move(onLoginAgain)), closedOnlyByItsOwner(360, 440));
}

void addNetworkDialogs(NetworkingManager::Screens& hooks)
{
    static QPointer<DialogRoute> loader;
    hooks.showLoader = [](QObject* context) {
        auto* screen = qobject_cast<QWidget*>(context);
        if (!screen || loader)
            return;
        loader = openLoaderDialog(screen);
    };
    hooks.hideLoader = [] {
        if (loader)
            loader->dismiss();
        loader.clear();
    };
    hooks.sessionExpired = [](QObject* context, std::function<void()> loginAgain) {
        QWidget* parent = qobject_cast<QWidget*>(context);
        if (!parent)
            parent = Navigator::instance();
        if (!parent)
            return false;
        return openSessionExpiredDialog(parent, std::move(loginAgain)) != nullptr;
    };
}

}  // namespace tabrune
