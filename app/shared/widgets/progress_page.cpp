/*
 * Builds a centred busy bar with no timer or state of its own; RootView::showPage shows it while
 * the start route is empty and replaces it when a route arrives.
 */
#include "shared/widgets/progress_page.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace tabrune {

ProgressPage::ProgressPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("progressPage"));
    auto* layout = new QVBoxLayout(this);
    auto* busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("progressIndicator"));
    busy->setRange(0, 0);  // indeterminate
    busy->setTextVisible(false);
    busy->setFixedSize(240, 12);
    layout->addStretch();
    layout->addWidget(busy, 0, Qt::AlignCenter);
    layout->addStretch();
}

}  // namespace tabrune
