/*
 * Builds the body of a modal choice from a spec, passes it to the app's dialog with a single
 * action and returns the route of the opened dialog. The action keeps its own copies of the spec
 * and the callback, because it runs after open has returned. The choice is read from the drop-down
 * only when the action runs, so it is whatever staff picked last.
 */
#include "features/payment/payment_type_dialog.h"

#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune::payment {

DialogRoute* PaymentTypeDialog::open(QWidget* context, const PaymentTypeDialogSpec& spec, std::function<void(QString)> onProceed)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setSpacing(12);
    if (!spec.subtitle.isEmpty()) {
        auto* subtitle = new QLabel(spec.subtitle);
        subtitle->setObjectName(QStringLiteral("paymentTypeSubtitle"));
        subtitle->setWordWrap(true);
        subtitle->setStyleSheet(QStringLiteral("color: #757575; font-size: 16px;"));
        layout->addWidget(subtitle);
    }
    auto* heading = new QLabel(QStringLiteral("Select Payment Type"));
    heading->setStyleSheet(QStringLiteral("color: #212121; font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);

    auto* chooser = new QComboBox;
    chooser->setObjectName(QStringLiteral("paymentTypeChooser"));
    chooser->setMinimumHeight(52);
    chooser->setStyleSheet(QStringLiteral("QComboBox { font-size: 18px; padding: 0 12px; border: 1px solid #363636; "
                                          "border-radius: 8px; background: white; color: #212121; }"
                                          "QComboBox::drop-down { border: none; width: 36px; }"
                                          "QComboBox::down-arrow { image: url(:/assets/icons/arrow_down.svg); width: 18px; height: 18px; }"
                                          "QComboBox QAbstractItemView { font-size: 18px; selection-background-color: #E3F2FD; "
                                          "selection-color: #0D47A1; }"));
    chooser->setPlaceholderText(QStringLiteral("Select Payment Type"));
    chooser->addItems(spec.labels);
    // Asks for 48 pixels a row for up to five rows: three types give 144, nine give 240.
    chooser->view()->setMinimumHeight(std::min<int>(5, static_cast<int>(spec.labels.size())) * 48);
    // A preselected name that is not listed makes indexOf return -1, the same value as no
    // preselection, so the placeholder shows in both cases.
    chooser->setCurrentIndex(spec.selected ? static_cast<int>(spec.labels.indexOf(*spec.selected)) : -1);
    layout->addWidget(chooser);

    AppDialogOptions options;
    options.barrierDismissible = false;
    const int width = Dimen::screenOf(context).width();
    // Two fifths of the screen, but no less than 360 or the screen less 40, whichever is smaller:
    // a width of 1000 gives 400, 800 gives 360 and 320 gives 280.
    options.maxWidth = std::max(std::min(360, width - 40), static_cast<int>(width * 0.4));
    options.actions = {AppDialogAction{
        QStringLiteral("Proceed"),
        [chooser, spec, onProceed](DialogRoute& route) {
            if (route.isFinished())
                return;  // a second tap on a dialog already closing
            const QString chosen = chooser->currentIndex() < 0 ? QString() : chooser->currentText();
            if (chosen.isEmpty()) {
                spec.notice.show(QStringLiteral("Select the payment type"));
                return;
            }
            // Closes before the callback runs, so whatever the callback opens does not find this
            // dialog still in place.
            route.closeWith(true);
            if (onProceed)
                onProceed(chosen);
        },
        std::nullopt}};
    return AppDialog::open(body, context, spec.title, options);
}

}  // namespace tabrune::payment
