#include "shared/dialogs/network_dialogs.h"

#include "core/navigation/navigator.h"
#include "core/network/networking_manager.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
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
    auto* layout = new QVBoxLayout(this);
    auto* lock = new QLabel(QStringLiteral("\U0001F512"), this);
    lock->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Session Expired"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* text = new QLabel(QStringLiteral("Your session has expired. Please login again to continue."), this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(QStringLiteral("Login Again"), this);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(lock);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, onLoginAgain = std::move(onLoginAgain)] {
        accept();
        if (onLoginAgain)
            onLoginAgain();
    });
}

void installNetworkDialogs()
{
    static QPointer<LoaderDialog> loader;
    auto& hooks = NetworkingManager::hooks();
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
