/*
 * Words and shows the dialog that tells the user an order was closed elsewhere, then runs the
 * callback that starts a new order. The title and the sentence are both chosen from the server
 * status, and a flag shared by the whole process keeps a second dialog from opening over the
 * first.
 */
#include "features/order_sync/order_closed_elsewhere_dialog.h"

#include "shared/ui/app_dialog.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>

namespace tabrune::order_sync {

namespace {
bool showing = false;
}

QString OrderClosedElsewhereDialog::title(const QString& status)
{
    if (status == QLatin1String("Delivered"))
        return QStringLiteral("Order Settled");
    if (status == QLatin1String("CancelByPos"))
        return QStringLiteral("Order Deleted");
    // Any other status falls back to this title, while what() has its own sentence for each kind
    // of cancelling.
    return QStringLiteral("Order Cancelled");
}

QString OrderClosedElsewhereDialog::what(const QString& status)
{
    if (status == QLatin1String("Delivered"))
        return QStringLiteral("was paid and settled on another device.");
    if (status == QLatin1String("CancelByPos"))
        return QStringLiteral("was deleted on another device.");
    if (status == QLatin1String("CancelByAdmin"))
        return QStringLiteral("was cancelled from the admin panel.");
    if (status == QLatin1String("CancelByRestaurant"))
        return QStringLiteral("was cancelled by the restaurant.");
    if (status == QLatin1String("CancelByCustomer"))
        return QStringLiteral("was cancelled by the customer.");
    return QStringLiteral("was closed on another device.");
}

// Backend id 57 with status Delivered gives "Order #57 was paid and settled on another device."
// and then the closing advice.
QString OrderClosedElsewhereDialog::message(const RemotelyClosedOrder& note)
{
    const QString subject = note.backendOrderId.isEmpty() ? QStringLiteral("This order")
                                                          : QStringLiteral("Order #") + note.backendOrderId;
    return subject + QLatin1Char(' ') + what(note.status)
           + QStringLiteral("\n\nIt can no longer be changed. Please start a new order.");
}

bool OrderClosedElsewhereDialog::isShowing() { return showing; }

QCoro::Task<> OrderClosedElsewhereDialog::show(RemotelyClosedOrder note, QWidget* context, QSet<QString> openOrderIds,
                                               std::function<void()> startNewOrder)
{
    // A refused request is dropped, not queued, and its callback does not run.
    if (showing || !openOrderIds.contains(note.localOrderId) || !context)
        co_return;
    // Set before the first wait, so a call that comes while the dialog is open already sees it.
    showing = true;
    // Centred, with a line height of 1.4.
    auto* body = new QLabel(QStringLiteral("<div style=\"line-height: 140%;\">%1</div>")
                                .arg(message(note).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    body->setTextFormat(Qt::RichText);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    QFont font = body->font();
    font.setPixelSize(16);
    body->setFont(font);
    body->setAccessibleName(QStringLiteral("closedElsewhereText"));
    AppDialogOptions options;
    // With these three options off, the user leaves through the Start New Order button.
    options.barrierDismissible = false;
    options.showCloseIcon = false;
    options.canPop = false;
    options.actions = {AppDialogAction::closeWith(QStringLiteral("Start New Order"), true)};
    try {
        auto shown = AppDialog::show(body, context, title(note.status), options);
        co_await std::move(shown);
    } catch (...) {
        // Without this reset, a failed dialog would keep all later ones from opening until the
        // till restarts.
        showing = false;
        throw;
    }
    // Cleared before the callback, so that whatever it starts can open this dialog again.
    showing = false;
    qDebug().noquote() << "[ORDER-FLOW] order" << note.localOrderId << "closed elsewhere (" + note.status + ") — back to home";
    if (startNewOrder)
        startNewOrder();
}

}  // namespace tabrune::order_sync
