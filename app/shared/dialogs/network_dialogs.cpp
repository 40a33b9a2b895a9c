#include "shared/dialogs/network_dialogs.h"

#include "core/navigation/navigator.h"
#include "core/network/networking_manager.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tabrune {

LoaderDialog::LoaderDialog(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QDialog { background: rgba(0, 0, 0, 110); }"));
    auto* layout = new QVBoxLayout(this);
    auto* spinner = new QProgressBar(this);
    spinner->setRange(0, 0);  // busy indicator
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    if (parent)
        setGeometry(parent->window()->geometry());
}

SessionExpiredDialog::SessionExpiredDialog(QWidget* parent, std::function<void()> onLoginAgain)
    : QDialog(parent)
{
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Session Expired"));
    setObjectName(QStringLiteral("sessionExpired"));
    setStyleSheet(QStringLiteral("QDialog#sessionExpired { background: white; }"));
    setMinimumWidth(360);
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
            if (self)
                self->accept();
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

void addNetworkDialogs(NetworkingManager::Screens& hooks)
{
    static QPointer<LoaderDialog> loader;
    hooks.showLoader = [](QObject* context) {
        auto* screen = qobject_cast<QWidget*>(context);
        if (!screen || loader)
            return;
        loader = new LoaderDialog(screen->window());
        loader->open();
    };
    hooks.hideLoader = [] {
        // Not close(): a close goes through reject(), which the loader ignores.
        if (loader) {
            loader->accept();
            loader->deleteLater();
            loader.clear();
        }
    };
    hooks.sessionExpired = [](QObject* context, std::function<void()> loginAgain) {
        QWidget* parent = qobject_cast<QWidget*>(context);
        if (!parent)
            parent = Navigator::instance();
        if (!parent)
            return false;
        (new SessionExpiredDialog(parent->window(), std::move(loginAgain)))->open();
        return true;
    };
}

}  // namespace tabrune
