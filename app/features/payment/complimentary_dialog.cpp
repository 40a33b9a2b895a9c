/*
 * Asks for a head and a note and hands them to the payment dispatch. The chosen head lives in the
 * payment state, not in the dialog: the combo box writes a pick there and redraws from it, and
 * `confirm` reads it back, whereas the note is taken from its field at the tap. `confirm` is a
 * coroutine that makes its refusals before it closes the dialog. The payment state must outlive
 * both the dialog and that coroutine.
 */
#include "features/payment/complimentary_dialog.h"

#include "features/settlement/discount_controller.h"
#include "features/settlement/payment_dispatch_service.h"
#include "features/settlement/payment_state.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace tabrune::payment {

namespace {

QString complimentaryHeadLabel(const DbRow& row)
{
    const QString label = row.value(QStringLiteral("columnLabel")).toString();
    return label.isEmpty() ? QStringLiteral("Unknown") : label;
}

QLabel* complimentaryCaption(const QString& text)
{
    auto* l = new QLabel(text);
    l->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500; color: #424242;"));
    return l;
}

}  // namespace

bool ComplimentaryDialog::allowed(const QString& tillDeviceType)
{
    // A blank type refuses, and so does ` nosettlement `, since outer spaces are trimmed and case
    // is ignored.
    const QString type = tillDeviceType.trimmed();
    return !type.isEmpty() && type.compare(QLatin1String("NoSettlement"), Qt::CaseInsensitive) != 0;
}

bool ComplimentaryDialog::visibleOn(int section)
{
    return section != Section::split && section != Section::items && section != Section::partial;
}

DialogRoute* ComplimentaryDialog::open(QWidget* context, PaymentState& pc, QString orderId)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("complimentaryDialog"));
    auto* v = new QVBoxLayout(body);
    v->setSpacing(10);
    v->addWidget(complimentaryCaption(QStringLiteral("Complementary Head")));
    auto* heads = new QComboBox;
    heads->setObjectName(QStringLiteral("complimentaryHead"));
    heads->setMinimumHeight(48);
    heads->setMinimumWidth(120);
    heads->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    heads->setMinimumContentsLength(8);
    heads->setPlaceholderText(QStringLiteral("Enter Complementary Head"));
    heads->setStyleSheet(QStringLiteral("QComboBox { font-size: 17px; padding: 0 10px; }"));
    v->addWidget(heads);
    v->addSpacing(6);
    v->addWidget(complimentaryCaption(QStringLiteral("Complementary Note")));
    auto* note = new QLineEdit;
    note->setObjectName(QStringLiteral("complimentaryNote"));
    note->setPlaceholderText(QStringLiteral("Enter Complementary Note"));
    note->setMinimumHeight(48);
    note->setStyleSheet(QStringLiteral("QLineEdit { font-size: 17px; border: 1px solid #9E9E9E; border-radius: 8px; padding: 0 10px; }"));
    v->addWidget(note);

    PaymentState* pcp = &pc;
    // The list follows the heads and the chosen head as they change.
    auto fill = [heads, pcp] {
        const QSignalBlocker block(heads);
        heads->clear();
        for (const DbRow& row : pcp->complementaryHeads.get())
            heads->addItem(complimentaryHeadLabel(row));
        // Index -1 shows the placeholder. `findText` also returns -1 when the chosen head is not
        // in the list, and the state keeps its value in that case.
        heads->setCurrentIndex(pcp->selectedComplementaryHead.get().isEmpty() ? -1
                                                                                : heads->findText(pcp->selectedComplementaryHead.get()));
    };
    fill();
    pc.complementaryHeads.listen(heads, [fill](const DbRows&) { fill(); });
    pc.selectedComplementaryHead.listen(heads, [fill](const QString&) { fill(); });
    // `activated` fires for a user's pick and not for `setCurrentIndex`, so refilling the list
    // does not write a head back.
    QObject::connect(heads, &QComboBox::activated, heads, [heads, pcp](int index) {
        if (index >= 0)
            pcp->selectedComplementaryHead.set(heads->itemText(index));
    });

    AppDialogOptions options;
    // 45 % of the screen, and on a narrow screen as much as fits.
    const int screenWidth = Dimen::screenOf(context).width();
    // A width of 1280 gives max(360, 576) = 576, and 360 gives max(320, 162) = 320.
    options.maxWidth = std::max(std::min(360, screenWidth - 40), screenWidth * 45 / 100);
    auto running = std::make_shared<bool>(false);
    options.actions = {AppDialogAction{QStringLiteral("Ok"), [pcp, orderId, note, running](DialogRoute& dialog) {
                                           if (*running)
                                               return;
                                           *running = true;
                                           // The values go in as parameters because those are
                                           // copied into the coroutine's frame, while captures
                                           // would die with the lambda object when the tap handler
                                           // returns. A QCoro task starts at once and runs on
                                           // after its handle is dropped. The flag bars a second
                                           // Ok while one is under way and is cleared afterwards,
                                           // so that a refused Ok can be tried again.
                                           auto run = [](PaymentState* pc, QString id, QString text, QPointer<DialogRoute> d,
                                                         std::shared_ptr<bool> flag) -> QCoro::Task<> {
                                               co_await confirm(*pc, id, text, d);
                                               *flag = false;
                                           };
                                           auto started = run(pcp, orderId, note->text(), QPointer<DialogRoute>(&dialog), running);
                                           (void)started;
                                       }}};
    return AppDialog::open(body, context, QStringLiteral("Complementary"), options);
}

QCoro::Task<bool> ComplimentaryDialog::confirm(PaymentState& pc, QString orderId, QString note, QPointer<DialogRoute> dialog)
{
    // This check gives no notice here, unlike the two after it. Each refusal returns before the
    // dismissal, so the dialog stays open and nothing is recorded.
    if (co_await pc.discounts().hasOrderDiscount(orderId))
        co_return false;
    if (pc.couponDiscountAmount.get() > 0) {
        pc.notice.show(QStringLiteral("Discount already applied for this order!"));
        co_return false;
    }
    const QString head = pc.selectedComplementaryHead.get();
    if (head.isEmpty()) {
        pc.notice.show(QStringLiteral("Select the Complementary head"));
        co_return false;
    }
    // The dialog may have been destroyed during the await above, hence the guarded pointer. It
    // closes before the recording starts.
    if (dialog)
        dialog->dismiss();
    // The dispatch gets the head and the note alone; `orderId` serves the discount check.
    const settlement::RecordResult recorded = co_await pc.dispatch().complementaryTap(head, note);
    co_return !recorded.rows.empty();
}

}  // namespace tabrune::payment
