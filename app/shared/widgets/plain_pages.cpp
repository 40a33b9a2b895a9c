/*
 * Builds two static pages, each made whole in its constructor, with child widgets owned through
 * Qt's parent links. AppEntry::run shows the failure page, with the exception's text as the
 * reason, when a start step throws before the root view is up. No later step runs after that, so
 * the page stays until the user quits.
 */
#include "shared/widgets/plain_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabrune {

RoutePlaceholderPage::RoutePlaceholderPage(const QString& route, QWidget* parent) : QWidget(parent)
{
    setObjectName(route);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(route, this);
    label->setObjectName(QStringLiteral("routeName"));
    label->setAlignment(Qt::AlignCenter);
    // font() gives a copy, so the new size takes effect through setFont below.
    QFont font = label->font();
    font.setPointSize(20);
    label->setFont(font);
    layout->addWidget(label);
}

StartFailurePage::StartFailurePage(const QString& reason, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StartFailurePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 48, 24, 48);
    layout->setSpacing(24);
    auto* title = new QLabel(QStringLiteral("The till could not start"), this);
    QFont big = title->font();
    big.setPointSize(22);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);  // a phone's width is narrower than the title
    auto* text = new QLabel(reason, this);
    text->setObjectName(QStringLiteral("startFailureReason"));
    // A database failure brings several sentences, sometimes with a folder path.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont body = text->font();
    body.setPointSize(16);
    text->setFont(body);
    auto* quit = new QPushButton(QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("startFailureQuit"));
    quit->setMinimumSize(160, 56);
    quit->setFont(body);
    // Makes exec() return 1, where quit() would give 0.
    connect(quit, &QPushButton::clicked, qApp, [] { QCoreApplication::exit(1); });
    // Equal stretches above and below keep the block centred vertically.
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(quit, 0, Qt::AlignCenter);
    layout->addStretch();
}

}  // namespace tabrune
