/*
 * Groups an order's lines into batches by punch time, lets staff tick batches in a dialog, and
 * queues a duplicate kitchen ticket for each ticked batch. Control runs from reprint, which groups
 * the lines and waits for the dialog's answer, to a loop that looks up each chosen punch time in
 * the same map, turns its lines into rows and awaits a print controller. The punch time is the key
 * throughout: it names the widgets, travels in the dialog's answer and selects the rows.
 */
#include "features/bill/kot_reprint_dialog.h"

#include "features/bill/print_controller.h"
#include "features/cart/cart_line.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tabrune::bill {

namespace {

// A missing or null title reads "Unknown Item", while an empty string is returned as it is. The
// log and the dialog both use it, so they name a line alike.
QString reprintTitleOf(const QVariantMap& line)
{
    const QVariant t = line.value(QStringLiteral("itemTitle"));
    return t.isNull() ? QStringLiteral("Unknown Item") : t.toString();
}

// The object name is the prefix plus the text without its spaces, so "RePrint KOT" gives
// kotReprint-RePrintKOT; changing the label also changes the name.
QPushButton* reprintButton(const QString& text, bool filled)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QStringLiteral("kotReprint-") + QString(text).remove(QLatin1Char(' ')));
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: white; font-size: 16px; font-weight: bold; "
                                             "border-radius: 8px; padding: 0 20px; }")
                                  .arg(AppColor::mainColor().name())
                            : QStringLiteral("QPushButton { background: #ECEFF1; color: #37474F; font-size: 16px; font-weight: bold; "
                                             "border-radius: 8px; padding: 0 20px; }"));
    return b;
}

}  // namespace

QMap<qint64, QList<QVariantMap>> groupByPunchAt(const QList<QVariantMap>& lines)
{
    // The map sorts by key, which puts the oldest batch first; within a batch the lines keep the
    // order they came in.
    QMap<qint64, QList<QVariantMap>> batches;
    for (const QVariantMap& line : lines) {
        // Going through text accepts a punch time held as a number or as a string, with blanks
        // around it trimmed; a missing value becomes an empty string and is skipped below.
        const QString text = line.value(QStringLiteral("punchAt")).toString().trimmed();
        if (text.isEmpty()) {
            qDebug().noquote() << "[REPRINT-KOT] skipped '" + reprintTitleOf(line) + QStringLiteral("' — no punchAt");
            continue;
        }
        bool ok = false;
        const qint64 punch = text.toLongLong(&ok);
        // Text such as "abc" or "12.5" fails the conversion, and "0" or "-5" fails the range.
        if (!ok || punch < 1) {
            qDebug().noquote() << "[REPRINT-KOT] skipped '" + reprintTitleOf(line) + QStringLiteral("' — unusable punchAt '") + text + "'";
            continue;
        }
        batches[punch] << line;
    }
    return batches;
}

DbRow reprintRowOf(const QVariantMap& line)
{
    DbRow row;
    for (auto it = line.constBegin(); it != line.constEnd(); ++it) {
        // The type of the value decides, not its key, so a new field holding a list or map becomes
        // JSON text without a change here.
        const int type = it.value().metaType().id();
        if (type == QMetaType::QVariantList || type == QMetaType::QVariantMap || type == QMetaType::QStringList)
            row.set(it.key(), QString::fromStdString(cartline::jsonOfVariant(it.value()).dump()));
        else
            row.set(it.key(), DbValue::fromVariant(it.value()));
    }
    return row;
}

DialogRoute* KotReprintDialog::open(QWidget* context, const QMap<qint64, QList<QVariantMap>>& batches)
{
    const QSize screen = Dimen::screenOf(context);
    const bool narrow = screen.width() < 700;
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("kotReprintDialog"));
    panel->setStyleSheet(QStringLiteral("#kotReprintDialog { background: white; border-radius: 12px; }"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(20, 16, 20, 16);
    v->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("RePrint KOT"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #212121;"));
    v->addWidget(title);

    // The ticked punch times in the order they were first touched, with their current value.
    auto order = std::make_shared<QList<qint64>>();
    // Both containers are shared pointers because the handlers use them after this function has
    // returned. Ticking A, then B, then clearing and ticking A again leaves the order A, B with
    // both true; a batch never touched is in neither.
    auto ticked = std::make_shared<QMap<qint64, bool>>();

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(10);
    for (auto it = batches.constBegin(); it != batches.constEnd(); ++it) {
        const qint64 punch = it.key();
        auto* entry = new QWidget;
        entry->setObjectName(QStringLiteral("kotBatch-%1").arg(punch));
        entry->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #BDBDBD; border-radius: 8px; }").arg(entry->objectName()));
        auto* ev = new QVBoxLayout(entry);
        ev->setContentsMargins(10, 8, 10, 8);
        auto* check = new QCheckBox;
        check->setObjectName(QStringLiteral("kotBatchCheck-%1").arg(punch));
        check->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 26px; height: 26px; }"));
        auto* time = new QLabel(QStringLiteral("Punch Time: ") +
                                QDateTime::fromMSecsSinceEpoch(punch).toLocalTime().toString(QStringLiteral("dd MMM yyyy, h:mm:ss AP")));
        time->setWordWrap(true);
        time->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #212121; border: none;"));
        auto* head = new QHBoxLayout;
        head->addWidget(check);
        head->addWidget(time, 1);
        // The punch time is appended at the first toggle only, so ticking it again cannot put the
        // batch in the answer twice.
        QObject::connect(check, &QCheckBox::toggled, check, [order, ticked, punch](bool on) {
            if (!ticked->contains(punch))
                order->append(punch);
            ticked->insert(punch, on);
        });
        ev->addLayout(head);
        for (const QVariantMap& line : it.value()) {
            auto* row = new QLabel(QStringLiteral("• ") + reprintTitleOf(line));
            row->setWordWrap(true);
            row->setStyleSheet(QStringLiteral("font-size: 15px; color: #424242; border: none;"));
            ev->addWidget(row);
        }
        lv->addWidget(entry);
    }
    // With no usable line the dialog still opens, and its reprint button then answers an empty
    // list.
    if (batches.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No kitchen tickets to reprint"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("font-size: 16px; color: #757575;"));
        lv->addWidget(none);
    }
    lv->addStretch(1);
    scroll->setWidget(list);
    // The list asks for 120 pixels plus 90 per batch, up to a cap that leaves room for title and
    // buttons. On a screen 800 high, three batches ask for 390; four would ask for 480 and get the
    // cap of 600 - 160 = 440.
    scroll->setMinimumHeight(std::min(screen.height() * 3 / 4 - 160, 120 + 90 * static_cast<int>(batches.size())));
    v->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton* cancel = reprintButton(QStringLiteral("Cancel"), false);
    QPushButton* reprint = reprintButton(QStringLiteral("RePrint KOT"), true);
    actions->addWidget(cancel);
    actions->addWidget(reprint);
    v->addLayout(actions);

    DialogRoute::Options options;
    options.barrierDismissible = false;
    // Equal minimum and maximum fix the width: a screen 600 wide gives 576, leaving the 12 pixel
    // inset on both sides, and one 1280 wide gives 640.
    options.maxWidth = narrow ? screen.width() - 24 : screen.width() / 2;
    options.minWidth = narrow ? screen.width() - 24 : screen.width() / 2;
    options.maxHeight = screen.height() * 3 / 4 + 40;
    options.insetHorizontal = narrow ? 12 : 40;
    DialogRoute* route = DialogRoute::open(context, panel, options);
    QPointer<DialogRoute> guard(route);
    QObject::connect(cancel, &QPushButton::clicked, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    // Clearing a tick leaves its punch time in the order list, so the current value is checked
    // before it is chosen.
    QObject::connect(reprint, &QPushButton::clicked, route, [guard, order, ticked] {
        QVariantList chosen;
        for (qint64 punch : *order)
            if (ticked->value(punch, false))
                chosen << punch;
        if (guard)
            guard->closeWith(chosen);
    });
    return route;
}

// The queue is held by reference across each wait and must outlive the task; the order id, lines
// and history order are the coroutine's own copies.
QCoro::Task<int> KotReprintDialog::reprint(QWidget* context, kitchen::PrintQueueManager& queue, kitchen::CartSource cart,
                                           QString orderId,
                                           QList<QVariantMap> lines,
                                           records::print::PrintAction action,
                                           std::optional<records::orderdetail::OrderDetailModel> historyOrder)
{
    const QMap<qint64, QList<QVariantMap>> batches = groupByPunchAt(lines);
    QPointer<DialogRoute> route = open(context, batches);
    const DialogResult answer = co_await DialogRoute::answer(route);
    // Cancel ends here without a result; confirming with nothing ticked gives an empty list, which
    // skips the loop and also returns 0.
    if (!answer)
        co_return 0;
    int queued = 0;
    for (const QVariant& v : answer->toList()) {
        const qint64 punch = v.toLongLong();
        qDebug().noquote() << QStringLiteral("GROUPED TIME PUNCH>>>>>") << punch;
        std::vector<DbRow> rows;
        for (const QVariantMap& line : batches.value(punch))
            rows.push_back(reprintRowOf(line));
        kitchen::PrintController tickets(DatabaseHelper::instance(), queue, cart);
        // The rows can be moved because they are rebuilt for each batch, but the history order is
        // copied since the next batch needs it too.
        auto printing = tickets.rePrintKOT(orderId, action, std::move(rows), punch, historyOrder);
        const kitchen::KitchenTicketOutcome outcome = co_await std::move(printing);
        // A batch that was not queued is left out of the count and the loop goes on: three ticked
        // with one not queued returns 2.
        if (outcome.queued)
            ++queued;
    }
    co_return queued;
}

}  // namespace tabrune::bill
