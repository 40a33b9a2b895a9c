/*
 * Builds the two dialogs of the card flow and wires up their answers. The payment dialog keeps no
 * state of its own: its widgets are redrawn from the flow's observables, its buttons only call the
 * flow, and the flow asks for the closing, after which the end of the route is reported back to
 * it. The signature dialog knows nothing of the flow; it is a yes or no question whose answer is
 * awaited through its route. Both routes are held through a QPointer, since a route can be gone by
 * the time a tap or a signal arrives.
 */
#include "features/payment/sektor_payment_dialog.h"

#include "features/payment/sektor_card_flow.h"
#include "features/payment/terminal_dialog_frame.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabrune::payment {


DialogRoute* SektorPaymentDialog::open(QWidget* context, std::shared_ptr<SektorCardFlow> flow)
{
    const TerminalDialogFrame frame =
        terminalDialogFrame(context, QStringLiteral("Sektor Payment"), QStringLiteral("sektorPaymentDialog"), QStringLiteral("sektor"));
    DialogPanel* panel = frame.panel;
    QPushButton* cancel = frame.cancel;
    QVBoxLayout* cv = frame.content;
    cv->setSpacing(14);
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("sektorBusy"));
    // A range of 0 to 0 makes Qt draw a moving busy bar, as there is no percentage to show.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    cv->addWidget(progress);
    auto* errorIcon = new QLabel(QStringLiteral("⚠"));
    errorIcon->setObjectName(QStringLiteral("sektorErrorIcon"));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorIcon->setStyleSheet(QStringLiteral("font-size: 44px; color: #C62828;"));
    cv->addWidget(errorIcon);
    auto* line = new QLabel;
    line->setObjectName(QStringLiteral("sektorStatusLine"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    cv->addWidget(line);
    QPushButton* retry = terminalActionButton(QStringLiteral("⟳  Retry"), QStringLiteral("#37474F"), QStringLiteral("sektorRetry"));
    auto* retryRow = new QHBoxLayout;
    retryRow->addStretch(1);
    retryRow->addWidget(retry);
    retryRow->addStretch(1);
    cv->addLayout(retryRow);
    cv->addStretch(1);

    // Redraws every widget whichever value changed, so the flow may set its values in any order.
    // The pointer is weak because the listeners hang on the flow's own observables: a shared
    // pointer here would let the flow keep itself alive.
    auto refresh = [progress, errorIcon, line, retry, flow = std::weak_ptr<SektorCardFlow>(flow)] {
        auto f = flow.lock();
        if (!f)
            return;
        progress->setVisible(f->isTerminalBusy.get());
        errorIcon->setVisible(f->hasFailed.get());
        retry->setVisible(f->hasFailed.get());
        line->setText(f->statusLine.get());
        line->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(f->hasFailed.get() ? QStringLiteral("#C62828") : QStringLiteral("#424242")));
    };
    flow->statusLine.listen(panel, [refresh](const QString&) { refresh(); });
    flow->isTerminalBusy.listen(panel, [refresh](bool) { refresh(); });
    flow->hasFailed.listen(panel, [refresh](bool) { refresh(); });
    // Fills the widgets before the dialog opens, as the flow may already have left its first
    // status.
    refresh();

    DialogRoute* route = DialogRoute::open(context, panel, terminalDialogOptions(context, 0.30));
    QPointer<DialogRoute> guard(route);
    // A tap on Cancel does not close the dialog. It only asks the flow, and the dialog stays until
    // closeRequested arrives, so progress remains in view while the cancel is undecided. The
    // shared pointer in the lambda keeps the flow alive as long as the button can be tapped.
    QObject::connect(cancel, &QPushButton::clicked, panel, [flow] { flow->cancel(); });
    QObject::connect(retry, &QPushButton::clicked, panel, [flow] { flow->retry(); });
    // The route is the receiver, so this connection ends with it. A route that has already
    // finished, for example because the dialog was closed another way, is left alone.
    QObject::connect(flow.get(), &SektorCardFlow::closeRequested, route, [guard] {
        if (guard && !guard->isFinished())
            guard->dismiss();
    });
    // However the dialog goes, the flow learns it (and is no longer held by the dialog).
    QObject::connect(route, &DialogRoute::finished, flow.get(), [flow](const DialogResult&) { flow->dialogClosed(); });
    return route;
}

// The box in the middle takes one of three forms: the picture, a failure text when there is data
// that gives no picture, or plain wording when there is no data. Reject and Approve are the same
// in each, so an unreadable picture does not block the answer.
DialogRoute* SignatureVerificationDialog::open(QWidget* context, const QString& imageBase64, bool isWindcaveSignature)
{
    const QSize screen = Dimen::screenOf(context);
    auto* panel = new DialogPanel;
    panel->setObjectName(QStringLiteral("signatureDialog"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 16);
    v->setSpacing(12);
    auto* band = new QLabel(QStringLiteral("✎  Verify Customer Signature"));
    band->setObjectName(QStringLiteral("signatureTitle"));
    band->setAlignment(Qt::AlignCenter);
    band->setMinimumHeight(52);
    band->setStyleSheet(QStringLiteral("background: #263238; color: white; font-size: 19px; font-weight: bold; "
                                       "border-top-left-radius: 12px; border-top-right-radius: 12px;"));
    v->addWidget(band);
    auto* instruction = new QLabel(isWindcaveSignature ? QStringLiteral("Compare the signature on the printed receipt with the customer's card")
                                                       : QStringLiteral("Please verify the customer's signature below"));
    instruction->setWordWrap(true);
    instruction->setAlignment(Qt::AlignCenter);
    instruction->setStyleSheet(QStringLiteral("font-size: 16px; color: #424242; padding: 0 16px;"));
    v->addWidget(instruction);

    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("signatureBox"));
    box->setStyleSheet(QStringLiteral("#signatureBox { background: white; border: 1px solid #BDBDBD; border-radius: 8px; }"));
    // A quarter of the screen height, but at least 150: a height of 800 gives 200, while 480 would
    // give 120 and is raised to 150.
    box->setFixedHeight(std::max(150, static_cast<int>(screen.height() * 0.25)));
    auto* bv = new QVBoxLayout(box);
    QImage image;
    // With this option a bad character yields an empty result instead of being skipped, so damaged
    // text ends in the failure text below and not in a half-decoded picture.
    const QByteArray decoded = QByteArray::fromBase64(imageBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!imageBase64.isEmpty() && !decoded.isEmpty())
        image.loadFromData(decoded);
    auto addText = [bv](const QString& text, const QString& style) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setStyleSheet(style);
        bv->addWidget(l);
    };
    // The image is still null when the decoding failed and also when the bytes are in no format Qt
    // can load.
    if (!image.isNull()) {
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("signatureImage"));
        picture->setAlignment(Qt::AlignCenter);
        // The box has not been laid out yet, so its width is not the final one. Four times that
        // width is a loose limit and normally the height decides: in a box 200 high the picture
        // may be 184 high, so a 300 by 100 signature becomes 552 by 184.
        picture->setPixmap(QPixmap::fromImage(image).scaled(box->width() * 4, box->height() - 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        bv->addWidget(picture);
    } else if (!imageBase64.isEmpty()) {
        addText(QStringLiteral("⊘"), QStringLiteral("font-size: 36px; color: #9E9E9E; border: none;"));
        addText(QStringLiteral("Could not display signature image"), QStringLiteral("font-size: 16px; color: #616161; border: none;"));
    } else {
        addText(isWindcaveSignature ? QStringLiteral("▤") : QStringLiteral("✎"), QStringLiteral("font-size: 36px; color: #616161; border: none;"));
        addText(isWindcaveSignature ? QStringLiteral("Bill has been printed") : QStringLiteral("Signature captured on terminal"),
                QStringLiteral("font-size: 17px; font-weight: bold; color: #424242; border: none;"));
        addText(isWindcaveSignature ? QStringLiteral("Customer signs on the printed receipt") : QStringLiteral("Please verify with customer"),
                QStringLiteral("font-size: 15px; color: #616161; border: none;"));
        if (isWindcaveSignature)
            addText(QStringLiteral("Match signature with customer's card"), QStringLiteral("font-size: 16px; font-weight: bold; color: #EF6C00; border: none;"));
    }
    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(16, 0, 16, 0);
    boxRow->addWidget(box);
    v->addLayout(boxRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->setSpacing(12);
    QPushButton* reject = terminalActionButton(QStringLiteral("✕  Reject"), QStringLiteral("#C62828"), QStringLiteral("signatureReject"));
    QPushButton* approve = terminalActionButton(QStringLiteral("✓  Approve"), QStringLiteral("#2E7D32"), QStringLiteral("signatureApprove"));
    buttons->addWidget(reject, 1);
    buttons->addWidget(approve, 1);
    v->addLayout(buttons);

    DialogRoute* route = DialogRoute::open(context, panel, terminalDialogOptions(context, 0.35));
    QPointer<DialogRoute> guard(route);
    QObject::connect(reject, &QPushButton::clicked, panel, [guard] {
        if (guard)
            guard->closeWith(false);
    });
    QObject::connect(approve, &QPushButton::clicked, panel, [guard] {
        if (guard)
            guard->closeWith(true);
    });
    return route;
}

// The image text is taken by value because a coroutine copies its value parameters into its own
// frame, whereas a reference could dangle once the caller has moved on.
QCoro::Task<bool> SignatureVerificationDialog::ask(QWidget* context, QString imageBase64, bool isWindcaveSignature)
{
    QPointer<DialogRoute> route = open(context, imageBase64, isWindcaveSignature);
    const DialogResult answer = co_await DialogRoute::answer(route);
    // A dialog that ended without an answer counts as Reject; only Approve gives true.
    co_return answer && answer->toBool();
}

}  // namespace tabrune::payment
