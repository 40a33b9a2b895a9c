// Pictures of the Sektor card flow's dialogs: the terminal working, a failure with Retry, and
// the customer-signature question with and without an image.
#include "gallery.h"

#include "features/payment/sektor_card_flow.h"
#include "features/payment/sektor_payment_dialog.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tabrune::gallery {
namespace {

std::shared_ptr<payment::SektorCardFlow> sampleFlow()
{
    payment::SektorPaymentRequest request;
    request.ip = QStringLiteral("192.0.2.10");  // never contacted: the flow is not started
    request.amountDue = 32.30;
    request.orderId = QStringLiteral("gallery-order");
    return payment::SektorCardFlow::create(request, {}, card_terminal::sektor::SektorTrust{});
}

QString sampleSignature()
{
    QImage image(360, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0x1A, 0x23, 0x7E), 3));
    QPainterPath path(QPointF(20, 80));
    path.cubicTo(60, 10, 90, 110, 130, 60);
    path.cubicTo(160, 20, 200, 100, 240, 50);
    path.cubicTo(270, 20, 300, 90, 340, 70);
    p.drawPath(path);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(png.toBase64());
}

TABRUNE_GALLERY("dialog-sektor-payment", [](Stage& s) {
    auto flow = sampleFlow();
    flow->statusLine.set(QStringLiteral("Waiting for card...\nPlease present card on terminal"));
    payment::SektorPaymentDialog::open(s.screen, flow);
});
TABRUNE_GALLERY("dialog-sektor-payment-failed", [](Stage& s) {
    auto flow = sampleFlow();
    flow->isTerminalBusy.set(false);
    flow->hasFailed.set(true);
    flow->statusLine.set(QStringLiteral("Payment Declined: INSUFFICIENT FUNDS"));
    payment::SektorPaymentDialog::open(s.screen, flow);
});
TABRUNE_GALLERY("dialog-signature-sektor", [](Stage& s) { payment::SignatureVerificationDialog::open(s.screen, sampleSignature(), false); });
TABRUNE_GALLERY("dialog-signature-printed", [](Stage& s) { payment::SignatureVerificationDialog::open(s.screen, QString(), true); });

}  // namespace
}  // namespace tabrune::gallery
