/*
 * Builds the widgets of the item dialogs from a draft, the cart controller and plain lists.
 * Sections write a tap or a typed character straight back through the references and pointers they
 * were given, so the draft, the list of removed ingredients and the controller must outlive the
 * widgets. The description, dietary and condiment builders return nullptr when they have nothing
 * to show, so a caller has to test the result before adding it to a layout. The dietary tags come
 * from the controller, which must hold the opened item's labels before that section is built. The
 * confirm button at the end of the dialog runs a coroutine and ignores taps until it has finished.
 */
#include "features/item_entry/item_dialog_sections.h"

#include "core/json/bounded_json.h"
#include "domain/entities/money/decimal_rounding.h"
#include "domain/entities/record/json_field_text.h"
#include "features/item_entry/dialog_parts.h"
#include "shared/ui/app_color.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/dimen.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tabrune::item_entry {

namespace {

// Two decimals for the variation chips: a price of 1.5 reads "1.50".
QString sectionMoney(double value) { return money::fixed(value, 2, money::Rounding::decimal); }

// Sets a greatest width, not a fixed one, so a section can still shrink in a narrow dialog. A
// width of 0 leaves the section unlimited; passing 0 on to Qt would collapse it to nothing.
void limitWidth(QWidget* section, int width)
{
    if (width > 0)
        section->setMaximumWidth(width);
}

// A labelled row of rounded chips that scrolls sideways.
QWidget* chipRow(const QString& heading, const QStringList& texts, int width)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(sectionLabel(heading));
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString& text : texts) {
        auto* chipLabel = new QLabel(text);
        chipLabel->setAlignment(Qt::AlignCenter);
        chipLabel->setMinimumHeight(36);
        chipLabel->setStyleSheet(QStringLiteral("background:#F1F1F1;border-radius:16px;padding:4px 12px;font-size:14px;"));
        row->addWidget(chipLabel);
    }
    row->addStretch(1);
    auto* scroll = new QScrollArea;
    // The strip gets its chips and its layout before it is handed to the scroll area, so its size
    // hint below already counts them.
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is fixed from the finished strip plus 14 pixels, which leaves room for the
    // horizontal scroll bar when the chips are wider than the section. With chips of at least 36
    // pixels the area is at least 50 high.
    scroll->setFixedHeight(strip->sizeHint().height() + 14);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    column->addWidget(scroll);
    limitWidth(box, width);
    return box;
}

// Red marks a field with text, grey an empty one. The colour follows the field, while the icon's
// visibility follows the controller's note mirror, so the two can differ for a moment.
void styleClearIcon(QToolButton* clear, bool fieldHasText)
{
    clear->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:14px;background:%1;color:white;"
                                        "font-size:13px;font-weight:bold;}")
                             .arg(fieldHasText ? QStringLiteral("#C62828") : QStringLiteral("#9E9E9E")));
}

// Keeps three things in step: the field's text, the controller's note mirror and the clear icon.
// Typing writes the mirror, and a change of the mirror from elsewhere refreshes the icon but does
// not write into the field. The layout makes the caller's field a child of the returned box, so
// the box owns it from then on.
QWidget* noteSection(MenuListController& controller, QLineEdit* note, int width, int sideMargin)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(0);
    note->setObjectName(QStringLiteral("noteField"));
    note->setPlaceholderText(QStringLiteral("Optional Note"));
    note->setMaxLength(200);
    note->setMinimumHeight(48);
    // The right padding of 40 pixels keeps typed text from running under the clear icon, which
    // takes 28 pixels plus a gap of 10.
    note->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #363636;border-radius:6px;padding:0 40px 0 10px;font-size:16px;}"));
    row->addWidget(note, 1);
    // The clear icon sits inside the field's right end.
    auto* clear = new QToolButton(note);
    clear->setObjectName(QStringLiteral("noteClear"));
    clear->setAccessibleName(QStringLiteral("Clear note"));
    clear->setText(QStringLiteral("\u2715"));
    clear->setFixedSize(28, 28);
    clear->setCursor(Qt::PointingHandCursor);
    // The icon is no part of a layout, so its position is worked out by hand. In a field 300 wide
    // and 48 high it goes to x = 300 - 28 - 10 = 262 and y = (48 - 28) / 2 = 10.
    auto place = [note, clear] { clear->move(note->width() - clear->width() - 10, (note->height() - clear->height()) / 2); };
    // The listeners hang on the box, not on the field, so they test this pointer before they touch
    // it. The icon is a child of the field and goes with it, so one test covers both.
    QPointer<QLineEdit> field(note);
    auto refresh = [&controller, field, clear, place] {
        if (!field)
            return;
        styleClearIcon(clear, !field->text().isEmpty());
        clear->setVisible(!controller.noteMirror.get().isEmpty());
        place();
    };
    // Refreshes directly after writing the mirror as well, because the icon's colour depends on
    // the field and must be right even if the mirror reports no change.
    QObject::connect(note, &QLineEdit::textChanged, box, [&controller, refresh](const QString& text) {
        controller.noteMirror.set(text);
        refresh();
    });
    controller.noteMirror.listen(box, [refresh](const QString&) { refresh(); });
    // Both are emptied on purpose. Clearing a field that is already empty emits no textChanged, so
    // with a grey icon the mirror would otherwise keep its text and the icon would stay visible.
    QObject::connect(clear, &QToolButton::clicked, box, [&controller, field] {
        if (field)
            field->clear();
        controller.noteMirror.set(QString());
    });
    // Placed again whenever the field takes its size.
    class Placer : public QObject {
    public:
        Placer(QObject* parent, std::function<void()> place) : QObject(parent), place_(std::move(place)) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The field has no final size while the section is being built, so the position is
            // computed again on each resize and show. Returning false lets the field handle the
            // event as usual.
            if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
                place_();
            return false;
        }

    private:
        std::function<void()> place_;
    };
    // The filter is a child of the icon and is deleted with it, and Qt drops a deleted filter from
    // the field by itself.
    note->installEventFilter(new Placer(clear, place));
    // No signal has fired yet at this point, so the first colour, visibility and position are set
    // by hand.
    refresh();
    limitWidth(box, width);
    return box;
}

}  // namespace

// ---- ItemDialogWidgetsExt ----

double ItemDialogWidgetsExt::updatePrice(MenuListController& controller, const DbRow& item, const QString& serveType)
{
    // This is the base price of one unit, without variation and options; `ItemDraft::shownPrice`
    // adds those. The call also replaces the controller's price, so it must not be used as a mere
    // lookup.
    const double price = priceForServeType(item, serveType);
    qDebug().noquote() << "old- " + QString::number(controller.price.get());
    controller.price.set(price);
    qDebug().noquote() << "new- " + QString::number(price);
    return price;
}

QWidget* ItemDialogWidgetsExt::itemDescription(const DbValue& description, int width)
{
    // A menu row can carry the word "null" as text; in upper or lower case it counts as no
    // description, as does text of blanks alone.
    const QString text = description.isNull() ? QString() : description.toString().trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return nullptr;
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionLabel(QStringLiteral("Description")));
    auto* body = new QLabel(text);
    body->setObjectName(QStringLiteral("itemDescription"));
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setStyleSheet(QStringLiteral("border:1px solid #BDBDBD;border-radius:6px;padding:8px;font-size:14px;"));
    column->addWidget(body);
    limitWidth(box, width);
    return box;
}

QWidget* ItemDialogWidgetsExt::optionalNote(MenuListController& controller, QLineEdit* note, int width)
{
    return noteSection(controller, note, width, 0);
}

QWidget* ItemDialogWidgetsExt::optionalMobileNote(MenuListController& controller, QLineEdit* note)
{
    return noteSection(controller, note, 0, 10);
}

QWidget* ItemDialogWidgetsExt::dietaryList(MenuListController& controller, int width)
{
    const QStringList labels = controller.dietLabels.get();
    if (labels.isEmpty())
        return nullptr;
    return chipRow(QStringLiteral("Dietary Tags:"), labels, width);
}

QWidget* ItemDialogWidgetsExt::dietaryMobileList(MenuListController& controller) { return dietaryList(controller, 0); }

QWidget* ItemDialogWidgetsExt::condimentListFunction(const QStringList& condiments, int width)
{
    QStringList shown;
    for (const QString& condiment : condiments) {
        const QString trimmed = condiment.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("[]"))
            continue;
        QString text = trimmed;
        // Brackets are stripped from each entry because a list's text may arrive cut at its
        // commas: "[Salt" and "Pepper]" become "Salt" and "Pepper".
        text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        shown << text.trimmed();
    }
    if (shown.isEmpty())
        return nullptr;
    return chipRow(QStringLiteral("Condiments:"), shown, width);
}

QWidget* ItemDialogWidgetsExt::condimentMobileListFunction(const QStringList& condiments)
{
    return condimentListFunction(condiments, 0);
}

// ---- AsyncTextButton ----

AsyncTextButton::AsyncTextButton(std::function<QCoro::Task<>()> onPressed, const QString& styleSheet, const QString& child,
                                 QWidget* parent)
    : QPushButton(child, parent), onPressed_(std::move(onPressed)), child_(child)
{
    setStyleSheet(styleSheet);
    // The accessible name is set apart from the text, since the text is emptied while the button
    // is busy and a screen reader would then find no name.
    setAccessibleName(child);
    auto* spinner = new BusySpinner(Qt::white, 2, this);
    spinner->setObjectName(QStringLiteral("confirmBusy"));
    spinner->setFixedSize(20, 20);
    spinner->hide();
    spinner_ = spinner;
    // The task is dropped on purpose. A QCoro task starts at once and runs on after its handle is
    // gone, so the click handler returns while the action is still under way.
    connect(this, &QPushButton::clicked, this, [this] {
        auto tap = handleTap();
        (void)tap;
    });
}

void AsyncTextButton::setBusy(bool busy)
{
    busy_ = busy;
    setText(busy ? QString() : child_);
    // Centred on each change of state, because the button's size is not known in the constructor.
    // In a button of 200 by 52 the 20 pixel spinner goes to (90, 16).
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    spinner_->setVisible(busy);
}

QCoro::Task<> AsyncTextButton::handleTap()
{
    // The flag is set before the action starts, so a second tap during the action's first
    // suspension already ends here. A button without an action does nothing.
    if (busy_ || !onPressed_)
        co_return;
    setBusy(true);
    // A successful action usually closes the dialog, which can delete this button while the
    // coroutine is suspended. After the await, members may be reached through this guarded pointer
    // alone.
    QPointer<AsyncTextButton> self(this);
    auto action = onPressed_();
    co_await std::move(action);
    if (self)
        self->setBusy(false);
}

// ---- MenuItemWidgets ----

QPushButton* MenuItemWidgets::buildAddButton(const QString& label, std::function<QCoro::Task<>()> onPressed)
{
    const QString style = QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                                         "font-size:18px;font-weight:600;padding:0 24px;}")
                              .arg(AppColor::mainColor().name());
    auto* button = new AsyncTextButton(std::move(onPressed), style, label);
    button->setObjectName(QStringLiteral("confirmButton"));
    // Seven percent of the screen height, but at least 52 pixels: a height of 600 gives 42 and so
    // 52, a height of 1080 gives 75.
    button->setMinimumHeight(std::max(52, static_cast<int>(Dimen::dynamicScreenHeight() * 0.07)));
    return button;
}

QPushButton* MenuItemWidgets::buildMobileAddButton(std::function<QCoro::Task<>()> onPressed)
{
    return buildAddButton(QStringLiteral("Add"), std::move(onPressed));
}

QWidget* MenuItemWidgets::itemQTY(ItemDraft& draft, int width) { return quantityRow(draft, false, width); }

QWidget* MenuItemWidgets::itemMobileQTY(ItemDraft& draft) { return quantityRow(draft, true, 0); }

// The handlers capture the draft and the controller by pointer, not this helper object, so a
// MenuItemWidgets may be gone once the row is built. The draft may not, since each tap writes into
// it.
QWidget* MenuItemWidgets::quantityRow(ItemDraft& draft, bool phone, int width)
{
    auto* box = new QWidget;
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    // On the phone the tabs take a line of their own, above the pack choice and the quantity.
    auto* controls = phone ? new QHBoxLayout : tabs;
    controls->setSpacing(8);
    const auto& store = controller_.restaurantDetail.get();
    const bool dineInOrder = controller_.orderType.get() == QLatin1String("DineIn");
    tabs->addWidget(sectionLabel(QStringLiteral("T/A:")));
    auto tab = [&](const QString& text, bool chosen) {
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("serveTab"));
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(40);
        label->setStyleSheet(chosen ? QStringLiteral("background:#212121;color:white;border-radius:6px;padding:0 10px;")
                                    : QStringLiteral("background:#EEEEEE;color:#212121;border-radius:6px;padding:0 10px;"));
        tabs->addWidget(label);
    };
    // Store settings that are unset count as off. The flags in drafts from `openingDraft` and
    // `cartItemTap` follow the serve type, so such a draft shows at most one tab, and a line with
    // the tab missing still keeps its serve type.
    if (store.dineIn.value_or(false) && draft.dineInFlag && hasPriceFor(draft.prepared.item, QStringLiteral("DineIn")))
        tab(QStringLiteral("Have Here"), draft.dineInFlag);
    if (draft.takeawayFlag && store.takeaway.value_or(false))
        tab(QStringLiteral("Takeaway"), draft.takeawayFlag);
    if (draft.serveType == QLatin1String("HomeDelivery") && store.delivery.value_or(false))
        tab(QStringLiteral("Home Delivery"), !draft.dineInFlag && !draft.takeawayFlag);
    if (phone) {
        tabs->addStretch(1);
        lines->addLayout(tabs);
    }
    auto* pack = new QCheckBox(dineInOrder ? QStringLiteral("Pack Item: ") : QStringLiteral("Dine-In Item"));
    pack->setObjectName(QStringLiteral("packCheck"));
    pack->setMinimumHeight(48);
    // The box asks opposite questions: on a dine-in order a tick means pack, on other orders it
    // means do not pack. A takeaway line opens with pack true and therefore unticked. The state is
    // set before the handler is connected, so opening the row changes nothing.
    pack->setChecked(dineInOrder ? draft.pack : !draft.pack);
    ItemDraft* working = &draft;
    MenuListController* controller = &controller_;
    QObject::connect(pack, &QCheckBox::toggled, box, [working, controller, dineInOrder](bool ticked) {
        working->pack = dineInOrder ? ticked : !ticked;
        controller->isPack.set(working->pack);
        qDebug().noquote() << "CHANGED pack:" << working->pack;
    });
    controls->addWidget(pack);
    controls->addStretch(1);
    auto* minus = secondaryButton(QStringLiteral("−"));
    minus->setObjectName(QStringLiteral("minusButton"));
    minus->setAccessibleName(QStringLiteral("Less"));
    minus->setFixedSize(52, 52);
    auto* quantity = new QLabel(QString::number(draft.quantity));
    quantity->setObjectName(QStringLiteral("quantityLabel"));
    quantity->setMinimumWidth(48);
    quantity->setAlignment(Qt::AlignCenter);
    quantity->setStyleSheet(QStringLiteral("font-size:20px;font-weight:700;"));
    auto* plus = secondaryButton(QStringLiteral("+"));
    plus->setObjectName(QStringLiteral("plusButton"));
    plus->setAccessibleName(QStringLiteral("More"));
    plus->setFixedSize(52, 52);
    QObject::connect(minus, &QPushButton::clicked, box, [working, controller, quantity] {
        if (working->quantity > kMinQuantity)
            --working->quantity;
        // The draft counts in 64 bits and the controller in int, so the controller's copy stops at
        // the int maximum, while the draft's count is the one that gets stored.
        controller->quantity.set(static_cast<int>(std::min<qint64>(working->quantity, std::numeric_limits<int>::max())));
        quantity->setText(QString::number(working->quantity));
    });
    QObject::connect(plus, &QPushButton::clicked, box, [working, controller, quantity] {
        ++working->quantity;
        controller->quantity.set(static_cast<int>(std::min<qint64>(working->quantity, std::numeric_limits<int>::max())));
        quantity->setText(QString::number(working->quantity));
    });
    controls->addWidget(minus);
    controls->addWidget(quantity);
    controls->addWidget(plus);
    lines->addLayout(controls);
    limitWidth(box, width);
    return box;
}

// ---- ItemVariationSelector ----

ItemVariationSelector::ItemVariationSelector(const ItemVariationSelection& selection, const QString& currencySymbol,
                                             int width, int outerSpacing, std::function<void(int)> onSelected,
                                             int columns, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("variationSelector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, outerSpacing, 0, outerSpacing);
    const auto& variations = selection.variations();
    column->addWidget(sectionLabel(selection.choiceLabel() + (variations.size() >= 2 ? QStringLiteral(" (Select one)") : QString())));
    QList<QWidget*> chips;
    // The chips share one callback through this pointer instead of holding a copy each. It may be
    // empty, hence the test before the call.
    auto select = std::make_shared<std::function<void(int)>>(std::move(onSelected));
    for (int i = 0; i < static_cast<int>(variations.size()); ++i) {
        const ItemVariation& v = variations[i];
        // Read once while building. The widget does not move the mark itself after a tap, so the
        // owner has to build a new selector when the selection changes. Without a selected index
        // no chip is marked.
        const bool chosen = selection.selectedIndex() == std::optional<int>(i);
        auto* button = chip(v.title, QStringLiteral("+") + currencySymbol + sectionMoney(v.price), chosen);
        button->setObjectName(QStringLiteral("variation-%1").arg(i));
        QObject::connect(button, &QPushButton::clicked, this, [button, chosen, select, i] {
            if (chosen) {
                setChipChecked(button, true);  // the chosen variation stays chosen
                return;
            }
            if (*select)
                (*select)(i);
        });
        chips << button;
    }
    column->addWidget(chipGrid(chips, columns));
    limitWidth(this, width);
}

// ---- RemoveIngredientsWidget ----

QStringList RemoveIngredientsWidget::namesOf(const DbValue& ingredientList)
{
    if (ingredientList.isNull())
        return {};
    const QString text = ingredientList.toString().trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    QStringList names;
    // The quotes decide how the text is read. `["Salt, coarse","Egg"]` is JSON and gives two
    // names, the first with its comma; `[Onion, Egg]` has no quotes and is split at the comma
    // below.
    if (text.startsWith(QLatin1Char('[')) && text.contains(QLatin1Char('"'))) {
        JsonReadResult read = readBoundedJson(text.toUtf8());
        // Broken JSON gives no names rather than falling back to the comma split, which would show
        // chips with quotes and fragments in them.
        if (!read)
            return {};
        const auto& list = *read;
        if (!list.is_array())
            return {};
        for (const auto& element : list) {
            const QString name = records::jsonFieldText(element).trimmed();
            if (!name.isEmpty())
                names << name;
        }
        return names;
    }
    QString inner = text;
    // The text "[]" also ends up here: it becomes empty, splits into one empty piece and gives no
    // name.
    inner.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString& piece : inner.trimmed().split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// The caller's list is the single record of what is removed and must not be null when there are
// ingredients. Names in it that have no chip here are left alone.
RemoveIngredientsWidget::RemoveIngredientsWidget(const DbValue& ingredientList, QStringList* removedIngredients,
                                                 std::function<void()> onChanged, int width, int columns, QWidget* parent)
    : QWidget(parent), names_(namesOf(ingredientList))
{
    setObjectName(QStringLiteral("removeIngredients"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (names_.isEmpty()) {
        // Hidden explicitly, so showing the parent does not bring the empty section back with a
        // gap.
        hide();
        return;
    }
    column->addWidget(sectionLabel(QStringLiteral("Remove Ingredients:")));
    QList<QWidget*> chips;
    auto changed = std::make_shared<std::function<void()>>(std::move(onChanged));
    for (const QString& name : names_) {
        auto* button = chip(name, {}, removedIngredients->contains(name));
        button->setObjectName(QStringLiteral("ingredient-") + name);
        QObject::connect(button, &QPushButton::clicked, this, [button, name, removedIngredients, changed] {
            if (removedIngredients->contains(name))
                removedIngredients->removeAll(name);
            else
                *removedIngredients << name;
            // The chip's mark is read back from the list instead of being toggled, so the two
            // cannot drift apart. The list is changed before `onChanged` runs, which can therefore
            // rely on it.
            setChipChecked(button, removedIngredients->contains(name));
            if (*changed)
                (*changed)();
        });
        chips << button;
    }
    column->addWidget(chipGrid(chips, columns));
    limitWidth(this, width);
}

}  // namespace tabrune::item_entry
