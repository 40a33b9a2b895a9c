#include "features/print_log/detail_rows.h"

#include "shared/widgets/log_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::printlog {

QWidget* detailHeader(const QString& title, std::function<void()> close, QLabel** titleLabel)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("detail-header"));
    bar->setStyleSheet(QStringLiteral("QFrame#detail-header { background: #263238; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 8, 8);
    QLabel* text = logs::elidedLabel(title, Qt::white, true, Qt::AlignLeft | Qt::AlignVCenter);
    text->setObjectName(QStringLiteral("detail-title"));
    QFont f = text->font();
    f.setPixelSize(18);
    text->setFont(f);
    row->addWidget(text, 1);
    auto* button = new QToolButton;
    button->setObjectName(QStringLiteral("close"));
    button->setText(QStringLiteral("✕"));
    button->setToolTip(QStringLiteral("Close"));
    button->setMinimumSize(44, 44);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: white; font-size: 22px; }"));
    QObject::connect(button, &QToolButton::clicked, button, std::move(close));
    row->addWidget(button);
    if (titleLabel)
        *titleLabel = text;
    return bar;
}

void DetailRows::section(const QString& title)
{
    if (!first_)
        column_->addSpacing(18);
    first_ = false;
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("section"));
    label->setStyleSheet(QStringLiteral("color: #212121; font-weight: 700; font-size: 16px;"));
    column_->addWidget(label);
}

void DetailRows::row(const QString& label, const std::optional<QString>& value, std::optional<QColor> colour)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* name = new QLabel(label);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
    line->addWidget(name, label_, Qt::AlignTop);
    QLabel* text = logs::wrapAnywhereLabel(value && !value->isEmpty() ? *value : QStringLiteral("—"));
    text->setObjectName(QStringLiteral("value:") + label);
    text->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 15px;").arg(colour.value_or(QColor(0x21, 0x21, 0x21)).name()));
    line->addWidget(text, value_, Qt::AlignTop);
    column_->addLayout(line);
}

void DetailRows::row(const QString& label, QWidget* trailing)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* name = new QLabel(label);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: grey; font-size: 14px;"));
    line->addWidget(name, label_, Qt::AlignTop);
    trailing->setAccessibleName(label);
    auto* holder = new QHBoxLayout;
    holder->addWidget(trailing, 0, Qt::AlignLeft);
    holder->addStretch(1);
    line->addLayout(holder, value_);
    column_->addLayout(line);
}

}  // namespace tabrune::printlog
