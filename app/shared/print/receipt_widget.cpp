#include "shared/print/receipt_widget.h"

#include "shared/ui/text_builders.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tabrune {

ReceiptWidget::ReceiptWidget(QString staffName, QString deliveryProvider, bool isDuplicate, QStringList itemLines,
                             QString orderNumber, double discount, double grandTotal, double taxTotal,
                             QString orderTime, QStringList otherItemLines, QString totalText, QString paymentMode,
                             QString customerPhone, QString printedTime, QString captureKey, QString customerName,
                             QString tableNumber, TaxWiseTotal taxWiseTotal, QString tokenNumber,
                             ReceiptOptions options)
    : staffName_(std::move(staffName)),
      deliveryProvider_(std::move(deliveryProvider)),
      isDuplicate_(isDuplicate),
      itemLines_(std::move(itemLines)),
      orderNumber_(std::move(orderNumber)),
      discount_(discount),
      grandTotal_(grandTotal),
      taxTotal_(taxTotal),
      orderTime_(std::move(orderTime)),
      otherItemLines_(std::move(otherItemLines)),
      totalText_(std::move(totalText)),
      paymentMode_(std::move(paymentMode)),
      customerPhone_(std::move(customerPhone)),
      printedTime_(std::move(printedTime)),
      captureKey_(std::move(captureKey)),
      customerName_(std::move(customerName)),
      tableNumber_(std::move(tableNumber)),
      taxWiseTotal_(std::move(taxWiseTotal)),
      tokenNumber_(std::move(tokenNumber)),
      options_(std::move(options))
{
}

QString ReceiptWidget::orderTypeLabel() const
{
    const QString& type = options_.orderType;
    if (type.isEmpty())
        return {};
    if (type == QLatin1String("DineIn"))
        return QStringLiteral("DINE-IN");
    if (type == QLatin1String("TakeAway"))
        return QStringLiteral("TAKE AWAY");
    if (type == QLatin1String("HomeDelivery"))
        return QStringLiteral("DELIVERY");
    return type.toUpper();
}

QString ReceiptWidget::customerLine() const
{
    QStringList parts;
    for (const QString* part : {&customerName_, &customerPhone_}) {
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty())
            parts << trimmed;
    }
    return parts.join(QStringLiteral(" | "));
}

QString ReceiptWidget::paymentModeLabel() const
{
    return paymentMode_.isEmpty() ? QStringLiteral("N/A") : paymentMode_;
}

namespace {
QFrame* divider(int thickness)
{
    auto* line = new QFrame;
    line->setFixedHeight(thickness);
    line->setStyleSheet(QStringLiteral("background: #424242; border: none;"));
    return line;
}

QWidget* previewRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* name = Utils::addBoldText(label, Qt::black, 14, {.startPadding = 0});
    QFont f = name->font();
    f.setBold(true);
    name->setFont(f);
    layout->addWidget(name, 1);
    layout->addWidget(Utils::addText(value, Qt::black, 14, {.startPadding = 0, .textAlign = Qt::AlignRight}), 1);
    return row;
}
}  // namespace

QWidget* ReceiptWidget::build() const
{
    auto* preview = new QWidget;
    preview->setObjectName(captureKey_.isEmpty() ? QStringLiteral("receiptPreview") : captureKey_);
    preview->setAutoFillBackground(true);
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, Qt::white);
    preview->setPalette(palette);
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    auto* heading = Utils::addBoldText(QString::fromLatin1(kPreviewHeading), Qt::black, 18,
                                       {.textAlign = Qt::AlignCenter});
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    column->addWidget(heading);
    column->addWidget(Utils::addText(QStringLiteral("TakeAway"), Qt::black, 16, {.textAlign = Qt::AlignCenter}));
    column->addWidget(divider(2));
    column->addWidget(previewRow(QStringLiteral("Order Number"), orderNumber_));
    column->addWidget(previewRow(QStringLiteral("Order Time"), orderTime_));
    column->addWidget(previewRow(QStringLiteral("Printed Time"), printedTime_));
    column->addWidget(divider(1));
    auto* details = Utils::addBoldText(QStringLiteral("-- Item Details --"), Qt::black, 16, {.textAlign = Qt::AlignCenter});
    QFont bold16 = details->font();
    bold16.setBold(true);
    details->setFont(bold16);
    column->addWidget(details);
    column->addSpacing(10);
    for (const QString& line : itemLines_)
        column->addWidget(Utils::addText(line, Qt::black, 14, {.textAlign = Qt::AlignLeft}));
    column->addWidget(divider(1));
    column->addStretch(1);
    return preview;
}

}  // namespace tabrune
