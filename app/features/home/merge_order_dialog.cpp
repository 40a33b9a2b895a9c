/*
 * Lets staff move lines of one open order into another and then tells printers, kitchen displays
 * and the order sync about it. MergeOrderDialog::show checks the source order, reads its lines and
 * the orders that can receive them, and hands these to open, which puts a MergeOrderBody into a
 * dialog. The body only keeps two choices, the staged line keys and the target order, and redraws
 * itself from them; nothing is written while the dialog is up. Submit passes the choices to
 * applyMerge, which changes the database first and sends the follow-ups only once that has
 * succeeded.
 */
#include "features/home/merge_order_dialog.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/time/clock.h"
#include "data/repositories/cart_line_repository.h"
#include "features/home/home_cells.h"
#include "features/home/home_widgets.h"
#include "features/cart/menu_list_controller.h"
#include "features/cart/order_actions_service.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/common_dialogs.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "shared/ui/toasts.h"
#include "shared/ui/layouts.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tabrune {

using home::flatButton;

namespace {

// A column the row lacks gives an empty string, so callers test for empty and not for a missing
// key.
QString mergeCell(const QVariantMap& row, const char* key) { return row.value(QLatin1String(key)).toString(); }

// A blank quantity counts as one: " 2 " is shown as 2, while an empty or all-space value is shown
// as 1.
QString mergeQuantity(const QVariantMap& line)
{
    const QString q = mergeCell(line, "quantity").trimmed();
    return q.isEmpty() ? QStringLiteral("1") : q;
}

QString mergeLineText(const QVariantMap& line) { return mergeCell(line, "itemTitle") + QStringLiteral("  x") + mergeQuantity(line); }

QLabel* mergeHeading(const QString& s, QWidget* parent)
{
    auto* l = new QLabel(s, parent);
    l->setObjectName(QStringLiteral("mergeHeading"));
    l->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: %1; border-bottom: 1px solid #424242; "
                                    "padding-bottom: 2px;")
                         .arg(AppColor::css(AppColor::mainColor())));
    return l;
}

QList<QVariantMap> mergeMaps(const DbRows& rows) { return home::rowsAsMaps(rows); }

}  // namespace

// ---------------------------------------------------------------- body

MergeOrderBody::MergeOrderBody(OrderRow source, QList<QVariantMap> sourceLines, QList<Candidate> candidates, QSize screen,
                               QWidget* parent)
    : QWidget(parent),
      source_(std::move(source)),
      sourceLines_(std::move(sourceLines)),
      candidates_(std::move(candidates)),
      screen_(screen)
{
    setObjectName(QStringLiteral("mergeOrderBody"));
    // The first candidate is preselected, so with at least one candidate the body opens with a
    // target already chosen.
    if (!candidates_.isEmpty())
        target_ = mergeCell(candidates_.front().order, "orderId");
    // The same 700 px limit is used in MergeOrderDialog::open; the two must agree, or the body's
    // fixed size and the dialog's maximum size follow different layouts.
    const bool narrow = screen_.width() < 700;
    // Two columns split by a divider; a phone-narrow screen stacks them.
    QBoxLayout* outer = narrow ? static_cast<QBoxLayout*>(new QVBoxLayout(this)) : new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);
    auto* leftBox = new QWidget(this);
    left_ = new QVBoxLayout(leftBox);
    left_->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(this);
    divider->setFrameShape(narrow ? QFrame::HLine : QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: #BDBDBD;"));
    auto* rightBox = new QWidget(this);
    right_ = new QVBoxLayout(rightBox);
    right_->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(leftBox, 1);
    outer->addWidget(divider);
    outer->addWidget(rightBox, 1);
    // A phone's dialog is 80 % of the screen wide, less its padding.
    const int w = narrow ? std::max(240, int(screen_.width() * 0.8) - 32) : std::max(300, std::min(int(screen_.width() * 0.72), screen_.width() - 48));
    // Inside the dialog's 80 % of the screen height with its title and actions.
    const int h = std::max(300, std::min(int(screen_.height() * 0.60), int(screen_.height() * 0.80) - 160));
    // On a 1024 x 768 screen the width is 737 (72 % of 1024) and the height 454: 80 % of 768 is
    // 614, less 160, which is below the 60 % share of 460. The 60 % share becomes the smaller one
    // only on screens higher than 800.
    setFixedSize(w, h);
    // A line's text is cut to its column (the whole text is its tip): nothing scrolls sideways.
    lineWidth_ = (narrow ? w : (w - 24) / 2) - 24;
    // Comes last because it fills left_ and right_ and cuts texts to lineWidth_. With a width of
    // 737 that is (737 - 24) / 2 - 24 = 332, where the first 24 stands for the two 12 px gaps
    // beside the divider.
    rebuild();
}

// The identity of a line within this dialog: its localItemId, or its itemId when the first is null
// or not in the row. Staging, the row buttons and stagedLines all compare this key, so they have
// to get it from here.
QString MergeOrderBody::lineKey(const QVariantMap& line)
{
    const QVariant local = line.value(QStringLiteral("localItemId"));
    return local.isNull() || !line.contains(QStringLiteral("localItemId")) ? mergeCell(line, "itemId") : local.toString();
}

QStringList MergeOrderBody::lineKeys() const
{
    QStringList keys;
    for (const QVariantMap& line : sourceLines_)
        keys << lineKey(line);
    return keys;
}

// Ignores a key that is already staged or belongs to no source line, so staged_ holds each key
// once and a repeated tap changes nothing.
void MergeOrderBody::stage(const QString& key)
{
    if (!staged_.contains(key) && lineKeys().contains(key)) {
        staged_ << key;
        rebuild();
    }
}

// Appends only what is not staged yet; lines that were tapped earlier keep their place at the
// front.
void MergeOrderBody::stageAll()
{
    for (const QString& key : lineKeys())
        if (!staged_.contains(key))
            staged_ << key;
    rebuild();
}

void MergeOrderBody::unstage(const QString& key)
{
    if (staged_.removeAll(key) > 0)
        rebuild();
}

// The staged lines stay as they are, so staff can change the target after picking items. An id
// that matches no candidate makes rebuild show the prompt to select an order.
void MergeOrderBody::selectTarget(const QString& orderId)
{
    target_ = orderId;
    rebuild();
}

// Turns the keys back into full rows for the merge, in the order they were staged. The right
// column lists the same lines in the source order's sequence instead.
QList<QVariantMap> MergeOrderBody::stagedLines() const
{
    QList<QVariantMap> out;
    for (const QString& key : staged_)
        for (const QVariantMap& line : sourceLines_)
            if (lineKey(line) == key) {
                out << line;
                break;
            }
    return out;
}

// Measures with a 15 px font because the row style sheets set that size; change both together or
// the cut no longer fits the drawn text.
void MergeOrderBody::fitText(QAbstractButton* button, const QString& full) const
{
    QFont f = button->font();
    f.setPixelSize(15);
    button->setText(QFontMetrics(f).elidedText(full, Qt::ElideRight, std::max(80, lineWidth_)));
    button->setToolTip(full);
    // With the Ignored policy the layout disregards the width the text asks for, so a long title
    // can't push the column wider.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// Empties both columns and builds them anew from source_, sourceLines_, candidates_, staged_ and
// target_. Every change of a choice ends here, so a widget made below must not hold state of its
// own: it would be lost at the next tap, as is the scroll position.
void MergeOrderBody::rebuild()
{
    clearLayout(left_);
    clearLayout(right_);
    const QString main = AppColor::css(AppColor::mainColor());
    QPointer<MergeOrderBody> self(this);

    // Left: the source.
    left_->addWidget(mergeHeading(QStringLiteral("Current Order: #") + MergeOrderDialog::orderLabel(source_), this));
    auto* hintRow = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("Tap → to move an item"), this);
    hint->setStyleSheet(QStringLiteral("color: grey; font-size: 13px;"));
    hintRow->addWidget(hint, 1);
    // The button that moves everything is left out once no line remains on this side, for example
    // with 3 of 3 lines staged.
    const bool anyLeft = staged_.size() < sourceLines_.size();
    if (anyLeft) {
        auto* all = flatButton(QStringLiteral("All  →"), this,
                               QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold; border: none; "
                                              "border-radius: 6px; padding: 6px 12px; }")
                                   .arg(main));
        all->setObjectName(QStringLiteral("mergeAll"));
        all->setMinimumHeight(40);
        connect(all, &QPushButton::clicked, this, [self] {
            if (self)
                self->stageAll();
        });
        hintRow->addWidget(all);
    }
    left_->addLayout(hintRow);
    auto* leftScroll = new QScrollArea(this);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidgetResizable(true);
    auto* leftList = new QWidget(leftScroll);
    auto* leftRows = new QVBoxLayout(leftList);
    leftRows->setContentsMargins(0, 0, 0, 0);
    // Counts only the lines still shown: with lines A, B and C and A staged, the rows read "1. B"
    // and "2. C".
    int place = 0;
    for (const QVariantMap& line : sourceLines_) {
        const QString key = lineKey(line);
        if (staged_.contains(key))
            continue;
        ++place;
        // The title goes in with the last arg call, so a percent sign and digit inside it are not
        // taken for a placeholder.
        const QString full = QStringLiteral("%1. %2   →").arg(place).arg(mergeLineText(line));
        auto* row = flatButton(full, leftList,
                               QStringLiteral("QPushButton { text-align: left; background: white; border: none; "
                                              "border-bottom: 1px solid #EEEEEE; font-size: 15px; color: #212121; "
                                              "padding: 8px 4px; }"));
        row->setObjectName(QStringLiteral("mergeSourceLine"));
        row->setProperty("lineKey", key);
        fitText(row, full);
        row->setMinimumHeight(44);
        connect(row, &QPushButton::clicked, this, [self, key] {
            if (self)
                self->stage(key);
        });
        leftRows->addWidget(row);
    }
    leftRows->addStretch(1);
    leftScroll->setWidget(leftList);
    left_->addWidget(leftScroll, 1);

    // Right: the target.
    right_->addWidget(mergeHeading(QStringLiteral("Merge into"), this));
    auto* chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(52);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* chips = new QWidget(chipScroll);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    // Points into candidates_, which must not change until the right column is finished. It stays
    // null when target_ matches no candidate.
    const Candidate* selected = nullptr;
    for (const Candidate& candidate : candidates_) {
        const QString id = mergeCell(candidate.order, "orderId");
        const bool on = id == target_;
        if (on)
            selected = &candidate;
        auto* chip = flatButton(QStringLiteral("#") + MergeOrderDialog::orderLabel(candidate.order), chips,
                                QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                               "border-radius: 8px; font-size: 14px; padding: 0 12px; }")
                                    .arg(on ? main : QStringLiteral("white"), on ? QStringLiteral("white") : QStringLiteral("#212121"),
                                         on ? main : QStringLiteral("#212121")));
        chip->setObjectName(QStringLiteral("mergeTargetChip"));
        chip->setProperty("orderId", id);
        chip->setFixedHeight(40);
        connect(chip, &QPushButton::clicked, this, [self, id] {
            if (self)
                self->selectTarget(id);
        });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    chipScroll->setWidget(chips);
    right_->addWidget(chipScroll);
    if (!selected) {
        auto* none = new QLabel(QStringLiteral("Select an order above"), this);
        none->setAlignment(Qt::AlignCenter);
        right_->addWidget(none, 1);
        // Without a target the staged lines are not drawn on the right, though they stay in
        // staged_ and appear again when an order is selected.
        return;
    }
    auto* rightScroll = new QScrollArea(this);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setWidgetResizable(true);
    auto* rightList = new QWidget(rightScroll);
    auto* rightRows = new QVBoxLayout(rightList);
    rightRows->setContentsMargins(0, 0, 0, 0);
    rightRows->addWidget(mergeHeading(QStringLiteral("Current order"), rightList));
    // What the target held when the dialog was opened. These are labels and not buttons, since
    // only lines of the source can be moved.
    for (const QVariantMap& line : selected->lines) {
        auto* l = new QLabel(mergeLineText(line), rightList);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("font-size: 15px; color: #212121; padding: 4px;"));
        rightRows->addWidget(l);
    }
    rightRows->addSpacing(12);
    rightRows->addWidget(mergeHeading(QStringLiteral("Merge order"), rightList));
    if (staged_.isEmpty()) {
        auto* nothing = new QLabel(QStringLiteral("Nothing moved yet"), rightList);
        nothing->setStyleSheet(QStringLiteral("color: grey; font-size: 14px; padding: 4px;"));
        rightRows->addWidget(nothing);
    }
    // Uses the same key test as the left column, reversed, so a line shows in one column or the
    // other. Going through sourceLines_ keeps the source's sequence whatever order the lines were
    // tapped in.
    for (const QVariantMap& line : sourceLines_) {
        const QString key = lineKey(line);
        if (!staged_.contains(key))
            continue;
        const QString full = QStringLiteral("←  ") + mergeLineText(line);
        auto* row = flatButton(full, rightList,
                               QStringLiteral("QPushButton { text-align: left; background: #F5F5F5; border: none; "
                                              "border-radius: 6px; font-size: 15px; color: #212121; padding: 8px 4px; }"));
        row->setObjectName(QStringLiteral("mergeStagedLine"));
        row->setProperty("lineKey", key);
        fitText(row, full);
        row->setMinimumHeight(44);
        connect(row, &QPushButton::clicked, this, [self, key] {
            if (self)
                self->unstage(key);
        });
        rightRows->addWidget(row);
    }
    rightRows->addStretch(1);
    rightScroll->setWidget(rightList);
    right_->addWidget(rightScroll, 1);
}

// ---------------------------------------------------------------- the dialog and the merge

bool MergeOrderDialog::isThirdPartyOrder(const OrderRow& order) { return !mergeCell(order, "deliveryProvider").trimmed().isEmpty(); }

// The one rule for both sides of a merge; show applies it to the source and to every possible
// target. The order must not come from a delivery provider, its type must be set to post-paid in
// the store's settings, and it must not have taken payment. An order type other than the three
// named here leaves postPaid false and is refused.
bool MergeOrderDialog::canMergeOrder(const OrderRow& order, const RestaurentDetailModel& store, bool paid)
{
    if (isThirdPartyOrder(order))
        return false;
    const QString type = mergeCell(order, "orderType");
    bool postPaid = false;
    if (type == QLatin1String("DineIn"))
        postPaid = store.dineInPostPaid;
    else if (type == QLatin1String("TakeAway"))
        postPaid = store.takeAwayPostPaid;
    else if (type == QLatin1String("HomeDelivery"))
        postPaid = store.deliveryPostPaid;
    return postPaid && !paid;
}

// Prefers orderId1 and falls back to sno when that is empty, so an order without the first still
// has a label.
QString MergeOrderDialog::orderLabel(const OrderRow& order)
{
    const QString server = mergeCell(order, "orderId1");
    if (!server.isEmpty())
        return server;
    return mergeCell(order, "sno");
}

// Runs the checks in order and stops at the first that fails, with a toast or a reported error;
// only an empty orderId ends it silently. The source is taken by value because the coroutine
// outlives the call, while menu and tables are references and must live until it ends.
QCoro::Task<> MergeOrderDialog::show(QWidget* context, OrderRow source, MenuListController& menu, TableController& tables)
{
    const QString sourceId = mergeCell(source, "orderId");
    if (sourceId.isEmpty())
        co_return;
    // The reads below suspend, and the screen can be closed meanwhile. The pointer turns null
    // then, and the check before open ends the flow without a dialog.
    QPointer<QWidget> screen(context);
    data::CartLineRepository repository(DatabaseHelper::instance());
    auto readPaid = repository.paidOrderIds();
    auto paidRead = co_await std::move(readPaid);
    if (!paidRead) {
        AppErrors::report(paidRead.error().message, {}, QStringLiteral("MergeOrderDialog.show"), ErrorSeverity::recoverable, true);
        co_return;
    }
    // One reading of the paid orders and one copy of the store's settings judge the source and all
    // candidates, so they are measured by the same state.
    const QSet<QString> paid = *paidRead;
    const RestaurentDetailModel store = menu.restaurantDetail.get();
    if (!canMergeOrder(source, store, paid.contains(sourceId))) {
        Utils::showToast(paid.contains(sourceId) ? QStringLiteral("An order that has taken payment can't be merged")
                                                 : QStringLiteral("Only post-paid Dine In orders can be merged"));
        co_return;
    }
    auto readLines = repository.liveLines(sourceId);
    auto linesRead = co_await std::move(readLines);
    if (!linesRead) {
        AppErrors::report(linesRead.error().message, {}, QStringLiteral("MergeOrderDialog.show"), ErrorSeverity::recoverable, true);
        co_return;
    }
    if (linesRead->empty()) {
        Utils::showToast(QStringLiteral("This order has no items to merge"));
        co_return;
    }
    const QList<QVariantMap> sourceLines = mergeMaps(*linesRead);
    auto readOthers = repository.otherOpenOrders(sourceId);
    auto othersRead = co_await std::move(readOthers);
    if (!othersRead) {
        AppErrors::report(othersRead.error().message, {}, QStringLiteral("MergeOrderDialog.show"), ErrorSeverity::recoverable, true);
        co_return;
    }
    QList<MergeOrderBody::Candidate> candidates;
    // Candidates are filtered before their lines are read, which saves a query for each order that
    // could not be a target.
    for (const QVariantMap& row : mergeMaps(*othersRead))
        if (canMergeOrder(row, store, paid.contains(mergeCell(row, "orderId"))))
            candidates << MergeOrderBody::Candidate{row, {}};
    if (candidates.isEmpty()) {
        Utils::showToast(QStringLiteral("No other open orders to merge into"));
        co_return;
    }
    for (MergeOrderBody::Candidate& candidate : candidates) {
        const QString id = mergeCell(candidate.order, "orderId");
        if (id.isEmpty())
            continue;
        auto readCandidate = repository.liveLines(id);
        auto lines = co_await std::move(readCandidate);
        // If the read fails, the candidate stays selectable and its list is empty. These lines are
        // for display; the merge works with the order's id.
        if (lines)
            candidate.lines = mergeMaps(*lines);
    }
    if (!screen)
        co_return;
    open(screen, std::move(source), sourceLines, std::move(candidates), menu, tables);
}

DialogRoute* MergeOrderDialog::open(QWidget* context, OrderRow source, QList<QVariantMap> sourceLines,
                                    QList<MergeOrderBody::Candidate> candidates, MenuListController& menu, TableController& tables)
{
    const QSize screen = Dimen::screenOf(context);
    // Read before source is moved into the body, as the Submit action needs the id later.
    const QString sourceId = mergeCell(source, "orderId");
    auto* body = new MergeOrderBody(std::move(source), std::move(sourceLines), std::move(candidates), screen);
    QPointer<MergeOrderBody> guard(body);
    const bool narrow = screen.width() < 700;
    QPointer<QWidget> where(context);
    // The Submit action keeps these as plain pointers, so both controllers must outlive the dialog
    // and the merge it starts.
    MenuListController* menuRef = &menu;
    TableController* tablesRef = &tables;
    AppDialogOptions options;
    // A tap beside the dialog must not throw away the staged choices; Cancel is the button for
    // leaving.
    options.barrierDismissible = false;
    options.maxWidth = std::max(narrow ? 272 : 320, int(screen.width() * 0.8));
    // At a screen height of 768 this allows 614, which leaves 160 around the body's 454 for title,
    // padding and actions.
    options.maxHeight = std::max(400, int(screen.height() * 0.8));
    options.bodyPadding = QMargins(12, 12, 12, 12);
    options.actions = {
        AppDialogAction::closeWith(QStringLiteral("Cancel"), false, QColor(Qt::gray)),
        AppDialogAction{QStringLiteral("Submit"),
                        [guard, where, sourceId, menuRef, tablesRef](DialogRoute& dialog) {
                            if (!guard)
                                return;
                            // Both checks return without closing, so after the toast the dialog is
                            // still up with its choices and staff can complete them.
                            if (guard->selectedTarget().isEmpty()) {
                                Utils::showToast(QStringLiteral("Select an order to merge into"));
                                return;
                            }
                            if (guard->staged().isEmpty()) {
                                Utils::showToast(QStringLiteral("Move at least one item"));
                                return;
                            }
                            // Lines and target are copied out before the dialog closes, so the
                            // merge doesn't depend on the body still being there.
                            const QList<QVariantMap> lines = guard->stagedLines();
                            const QString targetId = guard->selectedTarget();
                            dialog.closeWith(true);
                            // A QCoro task starts at once and runs on when its handle is dropped,
                            // so the merge continues after this handler returns. Nobody reads the
                            // result here; applyMerge tells the user about success or failure
                            // itself.
                            auto merge = applyMerge(where, lines, sourceId, targetId, *menuRef, *tablesRef);
                            Q_UNUSED(merge);
                        },
                        std::nullopt}};
    return AppDialog::open(body, context, QStringLiteral("Merge Order"), options);
}

// Writes the merge first, then prints, informs the kitchen, uploads and reloads, one after the
// other. The context serves only to show the loader before the first suspension; when it is null
// the merge runs without one. The returned result has merged set as soon as the lines have moved,
// even if a later step fails.
QCoro::Task<MergeResult> MergeOrderDialog::applyMerge(QWidget* context, QList<QVariantMap> stagedLines, QString sourceId,
                                                      QString targetId, MenuListController& menu, TableController& tables)
{
    MergeResult result;
    QPointer<DialogRoute> overlay = context ? Utils::showLoaderDialog(context) : nullptr;
    // Each way out after this point has to call it, or the loader stays on the screen. The guarded
    // pointer makes it harmless when the overlay is already gone.
    auto closeOverlay = [&overlay] {
        if (overlay)
            overlay->dismiss();
    };
    data::MergeRequest request;
    request.sourceOrderId = sourceId;
    request.targetOrderId = targetId;
    request.mergeTime = Clock::instance().nowMs();
    for (const QVariantMap& line : stagedLines) {
        // The request names rows by itemId, not by the key used for staging. The two lists run in
        // parallel: the entry at one position in newLocalItemIds belongs to the itemId at the same
        // position, so they must grow together.
        request.itemIds << line.value(QStringLiteral("itemId")).toLongLong();
        request.newLocalItemIds << QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    data::CartLineRepository repository(DatabaseHelper::instance());
    auto merging = repository.mergeLines(request);
    auto merged = co_await std::move(merging);
    if (!merged) {
        closeOverlay();
        result.message = merged.error().message;
        // A refusal by the merge's own rules is an expected answer and only gets a toast; other
        // failures are reported as critical. Either way no ticket, kitchen message or upload has
        // gone out yet.
        if (merged.error().code == data::kMergeRefused)
            Utils::showToast(result.message);
        else
            AppErrors::report(result.message, {}, QStringLiteral("MergeOrderDialog._applyMerge"), ErrorSeverity::critical, true);
        co_return result;
    }
    result.merged = true;
    // After the lines moved, nothing below undoes them: each step reports its own failure.
    OrderActionsService& actions = menu.orderActions();
    const QStringList both{targetId, sourceId};
    auto print = actions.printUpdateKotForOrders(both);
    co_await std::move(print);
    // The order that received the lines tells its kitchen displays of them; the source too when
    // placed lines stay there as voids, so that the kitchen strikes them and cooks them once.
    auto update = actions.sendOrderUpdateToKds(targetId, cartport::KdsLogAction::orderMerge);
    co_await std::move(update);
    if (merged->voidedInSource) {
        auto voided = actions.sendOrderUpdateToKds(sourceId, cartport::KdsLogAction::orderMerge);
        co_await std::move(voided);
    }
    // The shared pointer keeps the port alive across the waits below. It may be empty, and then
    // the uploads are skipped while the rest goes on.
    const std::shared_ptr<cartport::OrderSyncPort> sync = menu.ports().orderSync;
    menu.movedToOrderIds.insert(targetId);
    if (sync) {
        auto upload = sync->markOrderAsDelivered(targetId);
        co_await std::move(upload);
    }
    if (merged->sourceEmptied) {
        auto removal = actions.removeEmptiedOrder(sourceId);
        auto removed = co_await std::move(removal);
        if (!removed) {
            // The emptied order stays as it is; staff see why and no success is toasted.
            closeOverlay();
            // The result now has merged true and sourceRemoved false, with the error as its
            // message: the lines have moved although the emptied order remains.
            result.message = removed.error().message;
            AppErrors::report(result.message, {}, QStringLiteral("MergeOrderDialog._applyMerge"), ErrorSeverity::critical, true);
            co_return result;
        }
        // A removal without an error can still answer false; the source is then treated below as
        // an order that remains.
        result.sourceRemoved = *removed;
    }
    // Covers a source that kept some lines as well as an emptied one that was not deleted. Both
    // still exist after the merge, so they are registered and uploaded just like the target.
    if (!result.sourceRemoved) {
        menu.movedToOrderIds.insert(sourceId);
        if (sync) {
            auto upload = sync->markOrderAsDelivered(sourceId);
            co_await std::move(upload);
        }
    }
    auto reload = tables.printAllOrders();
    // A failed reload is reported but doesn't change the outcome: the merge is already stored, so
    // the success message still follows.
    const DbStatus reloaded = co_await std::move(reload);
    if (!reloaded.ok())
        AppErrors::report(reloaded.error().message, {}, QStringLiteral("MergeOrderDialog._applyMerge"), ErrorSeverity::recoverable);
    closeOverlay();
    result.message = result.sourceRemoved ? QStringLiteral("Order merged. The emptied order was deleted.")
                                          : QStringLiteral("Order merged successfully");
    Utils::showToast(result.message);
    co_return result;
}

}  // namespace tabrune
