/*
 * Builds headings and label/value lines and appends them to a column layout that is handed in and
 * not deleted here. The calls land in the column in the order they are made, and one flag, cleared
 * by the first heading, decides whether a later heading gets a gap above it. The widgets get their
 * parents through the layouts they are added to.
 */
#include "features/print_log/detail_rows.h"

#include "shared/widgets/log_widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabrune::printlog {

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
    // The shares are stretch factors: with 2 and 3 the label gets about two fifths of the line.
    // Top alignment keeps it beside the first line of a long value.
    line->addWidget(name, label_, Qt::AlignTop);
    // A value staff may select and copy.
    QTextEdit* text = logs::selectableWrapText(value && !value->isEmpty() ? *value : QStringLiteral("—"));
    text->setObjectName(QStringLiteral("value:") + label);
    text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; color: %1; font-weight: 700; font-size: 15px; }")
                            .arg(colour.value_or(QColor(0x21, 0x21, 0x21)).name()));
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
    // The inner layout takes the whole value share, and its stretch soaks up the spare width so
    // the control keeps its own size at the left.
    auto* holder = new QHBoxLayout;
    holder->addWidget(trailing, 0, Qt::AlignLeft);
    holder->addStretch(1);
    line->addLayout(holder, value_);
    column_->addLayout(line);
}

}  // namespace tabrune::printlog
