/*
 * Builds and runs two dialogs over one shared customer form: the takeaway or delivery order and
 * the entry of a new address. Text fields write to the form as staff type and follow it when it
 * changes, and the panel rebuilds its address and order lists from the form's observables, so a
 * step sets state and the rows follow. Look-up, address entry and checkout are coroutines that can
 * outlive their panel, so they keep a QPointer to it. The two show functions open a panel as a
 * dialog route and turn its signals into the route's answer.
 */
#include "features/customer/customer_dialog.h"
#include "shared/ui/scroll_area.h"

#include "core/config/constant.h"
#include "core/database/database_helper.h"
#include "data/repositories/cart_line_repository.h"
#include "core/errors/app_errors.h"
#include "core/navigation/navigator.h"
#include "core/network/network_gate.h"
#include "features/customer/customer_forms.h"
#include "features/customer/customer_lookup_service.h"
#include "features/cart/menu_list_controller.h"
#include "shared/location/location_service.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/dialog_panel.h"
#include "shared/ui/dialog_route.h"
#include "shared/ui/dimen.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/schedule_date_time_picker.h"
#include "shared/ui/toasts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tabrune {

namespace {

const QString kDateTimePattern = QStringLiteral("d MMM yyyy, h:mm AP");  // "5 Mar 2027, 7:05 PM"

// Shares of the screen in whole pixels, cut and not rounded: 0.45 of a width of 1366 is 614.7 and
// gives 614.
int sw(double share) { return static_cast<int>(Dimen::dynamicScreenWidth() * share); }
int sh(double share) { return static_cast<int>(Dimen::dynamicScreenHeight() * share); }

// None and an empty text become the same, so the code below tests a missing uuid or address line
// with isEmpty alone.
QString text(const std::optional<QString>& value) { return value.value_or(QString()); }

// A one-line field showing and writing a controller's text.
QLineEdit* boundField(TextController& controller, const QString& hint, QWidget* owner)
{
    auto* field = new QLineEdit(controller.text(), owner);
    field->setCursorPosition(0);  // a text put in (not typed) shows from its start
    field->setPlaceholderText(hint);
    field->setMinimumHeight(48);
    field->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #757575;border-radius:6px;padding:0 10px;font-size:16px;"
                                        "background:white;}"));
    // textEdited comes from typing only and not from setText, so a text that the controller puts
    // into the field is not written back to it.
    QObject::connect(field, &QLineEdit::textEdited, &controller, [&controller](const QString& t) { controller.setText(t); });
    // The field is the receiver, so this connection ends with the dialog while the controller
    // lives on.
    QObject::connect(&controller, &TextController::textChanged, field, [field](const QString& t) {
        // While staff type, the controller echoes the same text back here. Setting it again would
        // throw the cursor to the end in the middle of a word, so an equal text is passed over.
        if (field->text() != t) {
            field->setText(t);
            if (!field->hasFocus())
                field->setCursorPosition(0);
        }
    });
    return field;
}

// A read-only field that runs `onTap` when it is tapped (or Enter or Space is pressed on it).
class FieldTap : public QObject {
public:
    // The filter is a child of the field and goes with it, so a caller can create it with new and
    // drop the pointer.
    FieldTap(QLineEdit* field, std::function<void()> onTap) : QObject(field), onTap_(std::move(onTap))
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            onTap_();
            // The event ends here, so the line edit does not handle the same tap as well.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                onTap_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onTap_;
};

QPushButton* mainButton(const QString& label)
{
    // Made without a parent, like the other helpers' widgets: the layout it is added to hands it
    // to that layout's widget, which then owns it.
    auto* b = new QPushButton(label);
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;font-size:16px;"
                                    "font-weight:600;padding:0 16px;}QPushButton:disabled{background:%2;}")
                         .arg(AppColor::css(AppColor::mainColor()), AppColor::css(AppColor::mainColor().lighter(150))));
    return b;
}

QPushButton* plainButton(const QString& label)
{
    auto* b = new QPushButton(label);
    b->setMinimumHeight(48);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton{background:white;color:#424242;border:1px solid #9E9E9E;border-radius:8px;"
                                    "font-size:16px;padding:0 16px;}"));
    return b;
}

QLabel* heading(const QString& label)
{
    auto* l = new QLabel(label);
    l->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;color:#212121;"));
    return l;
}

// The title band of both dialogs: the title and a close cross.
QWidget* titleRow(const QString& title, std::function<void()> close)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("customerTitle"));
    // Has the widget draw its background from the style sheet, which the coloured band with its
    // rounded upper corners needs.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#customerTitle{background:%1;border-top-left-radius:12px;border-top-right-radius:12px;}")
                           .arg(AppColor::css(AppColor::mainColor())));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 4, 4, 4);
    auto* t = new QLabel(title);
    t->setObjectName(QStringLiteral("dialogTitle"));
    t->setStyleSheet(QStringLiteral("color:white;font-size:20px;font-weight:bold;"));
    layout->addWidget(t, 1);
    auto* x = new QToolButton;
    x->setText(QStringLiteral("\u2715"));
    x->setAccessibleName(QStringLiteral("Close"));
    x->setFixedSize(48, 48);
    x->setStyleSheet(QStringLiteral("QToolButton{border:none;color:white;font-size:20px;}"));
    QObject::connect(x, &QToolButton::clicked, row, [close] { close(); });
    layout->addWidget(x);
    return row;
}

QString addressText(const AddressModel& a)
{
    QStringList parts{text(a.addressLine1), text(a.addressLine2), text(a.addressLine3), text(a.cityTitle), text(a.stateTitle)};
    // The pin code is left out of this list because it follows a dash, not a comma. "5 High St",
    // two empty lines, "Leeds", no state and pin "4110" give "5 High St, Leeds - 4110".
    parts.removeIf([](const QString& part) { return part.trimmed().isEmpty(); });  // no ", ," for a blank line
    const QString pin = text(a.pinCode);
    return pin.trimmed().isEmpty() ? parts.join(QStringLiteral(", ")) : parts.join(QStringLiteral(", ")) + QStringLiteral(" - ") + pin;
}

// A row of the order history: a tap on it (not on the tick box in it) runs `onTap`.
class TapRow : public QWidget {
public:
    explicit TapRow(std::function<void()> onTap) : onTap_(std::move(onTap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release has to be over the row, so a press that is dragged off it does nothing. The
        // tap may rebuild the list that holds this row; the rebuild uses deleteLater, so the row
        // still exists for the call to the base class below.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
            onTap_();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> onTap_;
};

// An unbroken text with a break allowed after every character.
QString wrapAnywhere(const QString& s)
{
    // The zero-width space put after each character draws nothing but lets the label break the
    // line there; a text of 10 characters becomes 20. The result is for showing only, as it no
    // longer equals the id it was made from.
    QString out;
    for (const QChar c : s) {
        out += c;
        out += QChar(0x200B);
    }
    return out;
}

// Shows the item's line in black once the local menu is found to still hold it.
QCoro::Task<> markItemOnMenu(QList<QPointer<QLabel>> labels, QString itemId)
{
    // The item id and the labels are taken by value, since nobody waits for this task and it can
    // outlast both the caller and the rows.
    data::CartLineRepository lines(DatabaseHelper::instance());
    const auto found = co_await lines.getItemDetailsByUuid(itemId);
    // A failed query is treated like an item that is not on the menu: the line simply stays red.
    if (!found || !found->has_value())
        co_return;
    // The order list may have been rebuilt during the query; a QPointer turns null when its label
    // is deleted, and that label is passed over.
    for (const QPointer<QLabel>& l : labels)
        if (l)
            l->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;color:#212121;"));
}

DialogRoute* openPanel(QWidget* context, QWidget* panel)
{
    DialogRoute::Options options;
    // A tap outside closes either dialog without a value, which the show functions take as
    // cancelled.
    options.barrierDismissible = true;
    options.insetHorizontal = 12;
    options.insetVertical = 12;
    return DialogRoute::open(context, panel, options);
}

bool phoneLayout(QWidget* context)
{
    // The size of the window under the dialog decides. Without a window the navigator's layout is
    // taken, and without a navigator the answer is the till's layout.
    QWidget* window = context ? context->window() : nullptr;
    if (window)
        return layoutForSize(window->size()) == LayoutKind::Phone;
    Navigator* nav = Navigator::instance();
    return nav && nav->layout() == LayoutKind::Phone;
}

}  // namespace

// ============================== takeaway / delivery ==============================

TakeawayDeliveryPanel::TakeawayDeliveryPanel(MenuListController& cart, CustomerController& form, CustomerDialogRequest request,
                                             bool phone)
    : cart_(cart), form_(form), request_(std::move(request)), phone_(phone)
{
    setObjectName(QStringLiteral("takeawayDeliveryDialog"));
    MenuListController& menu = cart_;
    // Taken before staff can change anything, so that the destructor can put back exactly what the
    // caller had.
    openSchedule_ = menu.scheduleDateTime.get();
    openDateTimeText_ = form.dateTimeField.text();
    // A store that does not say whether it schedules orders counts as one that does not, and the
    // date and time field is left out.
    const bool scheduling = menu.restaurantDetail.get().scheduleOrder.value_or(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new DialogPanel(this);
    outer->addWidget(panel);
    // On the phone the screen less 24, which is the inset of 12 on either side, but at least 300.
    // On the till 70 % and at least 640: a screen 1366 wide gives 956.
    panel->setFixedWidth(phone_ ? std::max(300, Dimen::dynamicScreenWidth() - 24) : std::max(640, sw(0.70)));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(titleRow((request_.delivery ? QStringLiteral("Delivery") : QStringLiteral("Takeaway")) + QStringLiteral(" Order"),
                               [this] { Q_EMIT closeRequested(); }));

    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 8);
    body->setSpacing(10);
    auto* scroll = verticalScrollArea();
    scroll->setWidget(content);
    // A till screen 768 high gives 476, while one 1200 high would give 744 and stops at 640.
    scroll->setMinimumHeight(std::min(phone_ ? sh(0.70) : sh(0.62), 640));
    column->addWidget(scroll, 1);

    // ---- customer block, with the address block beside it for a delivery ----
    auto* top = new QBoxLayout(phone_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    top->setSpacing(16);
    // The blocks share the width 7 to 3. A takeaway gets no address block, so addresses_ has no
    // layout then, and rebuildAddresses returns early for that case.
    top->addLayout(buildCustomerBlock(scheduling), 7);
    if (request_.delivery)
        top->addLayout(buildAddressBlock(), 3);
    body->addLayout(top);

    // ---- order history ----
    body->addWidget(heading(QStringLiteral("Order History")));
    body->addWidget(buildOrderHistory());
    body->addStretch(1);

    column->addLayout(buildCheckoutRow());
    // The listeners go in once the widgets exist, because a rebuild works on the layouts made
    // above. The two calls after it draw what the form already holds from an earlier look-up.
    followForm();
    rebuildAddresses();
    rebuildOrders();
}

// The number row, the name (with the date and time when the store schedules orders), the
// email and the special instruction.
QVBoxLayout* TakeawayDeliveryPanel::buildCustomerBlock(bool scheduling)
{
    auto* customer = new QVBoxLayout;
    customer->setSpacing(10);
    customer->addLayout(buildNumberRow());

    auto* nameRow = new QHBoxLayout;
    QLineEdit* name = boundField(form_.nameField, request_.delivery ? QStringLiteral("Name here*") : QStringLiteral("Name here"), this);
    name->setObjectName(QStringLiteral("customerName"));
    // Typing stops at the same length at which the controller cuts a text before it stores or
    // shows it.
    name->setMaxLength(kMaxCustomerTextLength);
    nameRow->addWidget(name, 1);
    if (scheduling) {
        QLineEdit* when = boundField(form_.dateTimeField, QStringLiteral("Delivery/Pickup DT"), this);
        when->setObjectName(QStringLiteral("customerDateTime"));
        // Read-only because the moment itself is kept in the cart's scheduleDateTime and this text
        // only shows it; typing here would let the two drift apart.
        when->setReadOnly(true);
        when->setCursor(Qt::PointingHandCursor);
        when->setAccessibleDescription(QStringLiteral("Tap to choose the date and time"));
        // The field is the control: a tap on it opens the date and time choice.
        when->addAction(QIcon(assets::pixmap(Constant::dtIcon(), QSize(20, 20))), QLineEdit::LeadingPosition);
        new FieldTap(when, [this] { pickDateTime(); });
        // On the phone the time has a row of its own, so the name keeps the whole width.
        QHBoxLayout* whenRow = nameRow;
        // On the phone the name's row goes into the column here, and nameRow is then pointed at
        // the new row for the time. The one addLayout after this block therefore adds whichever
        // row is still outstanding, and neither row is added twice.
        if (phone_) {
            customer->addLayout(nameRow);
            whenRow = new QHBoxLayout;
        }
        whenRow->addWidget(when, 1);
        if (phone_)
            nameRow = whenRow;
    }
    customer->addLayout(nameRow);
    QLineEdit* email = boundField(form_.emailField, QStringLiteral("Email here (Optional)"), this);
    email->setObjectName(QStringLiteral("customerEmail"));
    email->setMaxLength(kMaxCustomerTextLength);
    customer->addWidget(email);
    QLineEdit* instruction = boundField(form_.instructionField, QStringLiteral("Special Instruction (Optional)"), this);
    instruction->setObjectName(QStringLiteral("customerInstruction"));
    instruction->setMaxLength(kMaxCustomerTextLength);
    customer->addWidget(instruction);
    customer->addStretch(1);
    return customer;
}

// The dialling code, the number and "Search".
QHBoxLayout* TakeawayDeliveryPanel::buildNumberRow()
{
    auto* numberRow = new QHBoxLayout;
    // The dialling codes: 85 by 48, a list of at most 200 (five codes of 40) that follows the
    // downloaded codes while the dialog is open.
    isd_ = new QComboBox;
    isd_->setObjectName(QStringLiteral("isdCode"));
    isd_->setFixedSize(85, 48);
    isd_->setMaxVisibleItems(5);
    isd_->setStyleSheet(QStringLiteral("QComboBox{font-size:15px;padding:0 6px;}"
                                       "QComboBox QAbstractItemView::item{min-height:40px;}"));
    isd_->view()->setStyleSheet(QStringLiteral("QAbstractItemView::item{min-height:40px;}"));
    isd_->view()->setMaximumHeight(200);
    // Filled before the signal below is connected, so this first fill cannot change the chosen
    // code; later fills are covered by fillingIsd_.
    fillIsdCodes();
    connect(isd_, &QComboBox::currentTextChanged, this, [this](const QString& code) {
        if (!fillingIsd_)
            form_.selectedIsdCode.set(code);
    });
    form_.isdCodeList.listen(this, [this](const QStringList&) { fillIsdCodes(); });
    numberRow->addWidget(isd_);
    number_ = boundField(form_.mobileField, request_.delivery ? QStringLiteral("Enter number*") : QStringLiteral("Enter number"), this);
    number_->setObjectName(QStringLiteral("customerNumber"));
    number_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (request_.delivery) {
        // For a delivery only digits can be typed, 15 at most. A takeaway number is free while
        // typing and has its length tested in the search. A validator holds back typing alone: a
        // number set by the controller is shown as it is.
        static const QRegularExpression digits(QStringLiteral("[0-9]{0,15}"));
        number_->setValidator(new QRegularExpressionValidator(digits, number_));
    }
    // Qt runs slots in the order they were connected, and boundField connected first, so the form
    // already holds the new number when numberEdited empties the rest.
    connect(number_, &QLineEdit::textEdited, this, [this] { numberEdited(); });
    if (phone_) {
        // A phone's row is narrow: tighter gaps and field sides keep a whole ten-digit number in
        // sight beside the code and "Search".
        numberRow->setSpacing(6);
        // The added rule has the same selector as the first one, so it replaces the padding alone
        // and keeps border and font.
        number_->setStyleSheet(number_->styleSheet() + QStringLiteral("QLineEdit{padding:0 6px;}"));
    }
    numberRow->addWidget(number_, 1);
    search_ = mainButton(QStringLiteral("Search"));
    search_->setObjectName(QStringLiteral("customerSearch"));
    search_->setIcon(QIcon(assets::tinted(assets::icon("search"), QSize(18, 18), Qt::white)));
    search_->setMinimumHeight(50);
    // A fixed width keeps the row still when the label changes to "Searching.." and back. A phone
    // 390 wide gives 101, and 96 is the least.
    if (phone_)
        search_->setFixedWidth(std::max(96, sw(0.26)));
    else
        search_->setMinimumWidth(120);
    search_->setStyleSheet(search_->styleSheet() + QStringLiteral("QPushButton{padding:0 6px;}"));
    connect(search_, &QPushButton::clicked, this, [this] { search(); });
    numberRow->addWidget(search_);
    return numberRow;
}

// A delivery's address list with "Add".
QVBoxLayout* TakeawayDeliveryPanel::buildAddressBlock()
{
    auto* addressBlock = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    head->addWidget(heading(QStringLiteral("Address List")), 1);
    QPushButton* add = mainButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("addAddress"));
    connect(add, &QPushButton::clicked, this, [this] { addAddress(); });
    head->addWidget(add);
    addressBlock->addLayout(head);
    auto* frame = new QScrollArea;
    frame->setObjectName(QStringLiteral("addressList"));
    // The content follows the frame's width; together with the hidden horizontal bar this makes a
    // long address wrap instead of running out of sight.
    frame->setWidgetResizable(true);
    frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->setMinimumHeight(std::max(150, sh(0.29)));
    // The selector names this one widget. A bare border rule would pass down to the rows and draw
    // a frame round each label too.
    frame->setStyleSheet(QStringLiteral("#addressList{border:1px solid #BDBDBD;border-radius:6px;}"));
    addressContent_ = new QWidget;
    addresses_ = new QVBoxLayout(addressContent_);
    addresses_->setContentsMargins(6, 6, 6, 6);
    frame->setWidget(addressContent_);
    addressBlock->addWidget(frame, 1);
    return addressBlock;
}

// The customer's past orders: a framed box of a fixed height (less for a delivery, which also
// lists addresses) whose rows scroll within it.
QWidget* TakeawayDeliveryPanel::buildOrderHistory()
{
    auto* history = new QScrollArea;
    history->setObjectName(QStringLiteral("orderHistory"));
    history->setWidgetResizable(true);
    history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    history->setStyleSheet(QStringLiteral("#orderHistory{border:1px solid #BDBDBD;border-radius:6px;background:white;}"));
    auto* historyContent = new QWidget;
    historyContent->setObjectName(QStringLiteral("orderHistoryRows"));
    historyContent->setStyleSheet(QStringLiteral("#orderHistoryRows{background:white;}"));
    orders_ = new QVBoxLayout(historyContent);
    orders_->setContentsMargins(6, 6, 6, 6);
    orders_->setSpacing(0);
    history->setWidget(historyContent);
    // On a screen 768 high this gives 153 for a delivery and 245 for a takeaway, and on a low
    // screen at least 140.
    history->setFixedHeight(std::max(140, sh(request_.delivery ? 0.20 : 0.32)));
    return history;
}

// "Checkout": on the phone a wide round button.
QHBoxLayout* TakeawayDeliveryPanel::buildCheckoutRow()
{
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 0);
    bottom->addStretch(1);
    QPushButton* go = mainButton(QStringLiteral("Checkout"));
    go->setObjectName(QStringLiteral("customerCheckout"));
    go->setIcon(QIcon(assets::tinted(Constant::checkoutIcon(), QSize(22, 22), Qt::white)));
    go->setIconSize(QSize(22, 22));
    if (phone_) {
        // The phone's wide round button: 88 % of the screen, 45 high for a delivery, 50 else.
        const int high = request_.delivery ? 45 : 50;
        go->setFixedHeight(high);
        // The panel is 24 narrower than the phone's screen and this row has margins of 16 on both
        // sides, 56 in all, so the limit of 60 less than the screen keeps the button inside. A
        // phone 390 wide has 343 at 88 % and gets 330.
        go->setMinimumWidth(std::min(sw(0.88), Dimen::dynamicScreenWidth() - 60));
        // Radius 24, at most half the height (a larger one is not drawn at all).
        const QString radius = QStringLiteral("border-radius:%1px").arg(std::min(24, high / 2));
        // Swaps the radius in the text that mainButton wrote, so the two have to match letter for
        // letter: if that text changes, nothing is found here and the button keeps its small
        // corners. A height of 45 gives a radius of 22.
        go->setStyleSheet(go->styleSheet().replace(QStringLiteral("border-radius:8px"), radius));
    } else {
        go->setMinimumWidth(160);
    }
    connect(go, &QPushButton::clicked, this, [this] { checkout(); });
    bottom->addWidget(go);
    return bottom;
}

// The lists, the choices and the look-up of the customer form redraw the panel.
void TakeawayDeliveryPanel::followForm()
{
    // A list and its choice are set one after the other, and each set call draws again. In
    // between, the choice may name an entry the list does not have, so a rebuild must cope with a
    // choice that matches no row.
    form_.addressList.listen(this, [this](const auto&) { rebuildAddresses(); });
    form_.selectedAddress.listen(this, [this](const auto&) { rebuildAddresses(); });
    form_.orderList.listen(this, [this](const auto&) { rebuildOrders(); });
    form_.selectedOrder.listen(this, [this](const auto&) { rebuildOrders(); });
    form_.expandedOrderIds.listen(this, [this](const auto&) { rebuildOrders(); });
    form_.isSearching.listen(this, [this](bool searching) {
        // While a look-up runs: "Searching..", faded to 60 %, no taps.
        search_->setEnabled(!searching);
        search_->setText(searching ? QStringLiteral("Searching..") : QStringLiteral("Search"));
        // A widget owns its graphics effect and deletes the earlier one when another is set, so a
        // new one per change does not pile up.
        auto* fade = new QGraphicsOpacityEffect(search_);
        fade->setOpacity(searching ? 0.6 : 1.0);
        search_->setGraphicsEffect(fade);
    });
}

// The restore hangs on the end of the panel and not on a button, so the close cross and a tap
// outside are both covered. Name, number and the other typed fields are not undone.
TakeawayDeliveryPanel::~TakeawayDeliveryPanel()
{
    // Closed without "Checkout": the schedule goes back to what it was when the dialog opened.
    if (confirmed_)
        return;
    cart_.scheduleDateTime.set(openSchedule_);
    form_.dateTimeField.setText(openDateTimeText_);
}

void TakeawayDeliveryPanel::rebuildAddresses()
{
    if (!addresses_)
        return;
    // takeAt gives back only the layout's item, so the widget has to go separately. It goes
    // through deleteLater because this method can run inside a tap on one of these very rows, and
    // deleting it at once would pull the row away from under its own event handler.
    while (QLayoutItem* item = addresses_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    CustomerController& form = form_;
    const QList<AddressModel> list = form.addressList.get();
    if (list.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No saved addresses"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color:#757575;font-size:15px;"));
        addresses_->addWidget(none, 1);
        return;
    }
    const QString chosen = form.selectedAddress.get() ? text(form.selectedAddress.get()->uuid) : QString();
    for (int i = 0; i < list.size(); ++i) {
        const AddressModel& a = list[i];
        // Only the text falls back to "Other"; the picture below is chosen from the stored type.
        const QString type = text(a.addressType).isEmpty() ? QStringLiteral("Other") : text(a.addressType);
        // A tap anywhere on the tile chooses its address, as its radio button does.
        auto* row = new TapRow([this, a] { form_.selectedAddress.set(a); });
        row->setObjectName(QStringLiteral("addressEntry"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* radio = new QRadioButton;
        radio->setMinimumSize(32, 48);
        radio->setAccessibleName(type + QStringLiteral(": ") + addressText(a));
        // The text is compared besides the uuid because addresses without a uuid would all equal
        // an empty choice. The radio buttons sit in rows of their own, where Qt does not make them
        // exclude each other; the single mark comes from the rebuild that a new choice sets off.
        radio->setChecked(form.selectedAddress.get() && text(a.uuid) == chosen &&
                          addressText(*form.selectedAddress.get()) == addressText(a));
        connect(radio, &QRadioButton::clicked, this, [this, a] { form_.selectedAddress.set(a); });
        line->addWidget(radio, 0, Qt::AlignTop);
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("addressTypeIcon"));
        picture->setFixedSize(20, 20);
        picture->setPixmap(assets::tinted(QStringLiteral("assets/icons/") + addressIcon(text(a.addressType)), {20, 20},
                                          QColor(0x21, 0x21, 0x21)));
        line->addWidget(picture, 0, Qt::AlignTop);
        // The label shows rich text for the bold type, so the stored texts are escaped: a "<" or
        // "&" in an address would otherwise be read as markup.
        auto* words = new QLabel(QStringLiteral("<b>%1</b><br>%2").arg(type.toHtmlEscaped(), addressText(a).toHtmlEscaped()));
        words->setWordWrap(true);
        words->setStyleSheet(QStringLiteral("font-size:14px;color:#212121;"));
        // The picture and the text leave a tap to the tile.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        words->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(words, 1);
        addresses_->addWidget(row);
    }
    addresses_->addStretch(1);
}

void TakeawayDeliveryPanel::rebuildOrders()
{
    while (QLayoutItem* item = orders_->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    CustomerController& form = form_;
    const QString currency = cart_.currencySymbol.get();
    // Five columns of one share each after the tick box; the headings darker than the rows.
    auto columns = [](QGridLayout* grid) {
        // The header and each order are grids of their own and line up only because all of them
        // get their columns here. The 40 is the fixed width of the tick box, and the header keeps
        // the same space empty.
        grid->setColumnMinimumWidth(0, 40);
        for (int c = 1; c <= 5; ++c)
            grid->setColumnStretch(c, 1);
    };
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("historyHeader"));
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setHorizontalSpacing(4);
    columns(grid);
    // pastOrderCells has to give its texts in this order, as cells are matched to headings by
    // position alone.
    const QStringList titles{QStringLiteral("Order\n ID"), QStringLiteral("App Type"), QStringLiteral("Order Type"),
                             QStringLiteral("Order Total"), QStringLiteral("Date")};
    for (int c = 0; c < titles.size(); ++c) {
        auto* l = new QLabel(titles[c]);
        l->setObjectName(QStringLiteral("historyHeading"));
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("font-weight:500;font-size:16px;color:#212121;"));
        grid->addWidget(l, 0, c + 1);
    }
    orders_->addWidget(header);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:#BDBDBD;"));
    orders_->addWidget(rule);
    const QList<CustomerOrderModel> list = form.orderList.get();
    if (list.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No Orders"));
        none->setObjectName(QStringLiteral("historyEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(60);
        none->setStyleSheet(QStringLiteral("color:#757575;font-size:15px;"));
        orders_->addWidget(none, 1);
        return;
    }
    // An order without an id would equal this empty text when nothing is chosen, so the tick below
    // also asks whether there is a choice at all.
    const QString ticked = form.selectedOrder.get() ? text(form.selectedOrder.get()->orderId) : QString();
    const QSet<QString> open = form.expandedOrderIds.get();
    for (const CustomerOrderModel& order : list) {
        const QString id = text(order.orderId);
        // A tap on the row (beside the tick box) folds or unfolds its items.
        auto* row = new TapRow([this, id] {
            // The open orders are kept by id in the form and not in the row, because the set call
            // rebuilds the list and replaces this row. The set is read at the moment of the tap,
            // so folds made since the row was drawn are kept.
            CustomerController& f = form_;
            QSet<QString> ids = f.expandedOrderIds.get();
            if (ids.contains(id))
                ids.remove(id);
            else
                ids.insert(id);
            f.expandedOrderIds.set(ids);
        });
        row->setObjectName(QStringLiteral("pastOrder"));
        row->setCursor(Qt::PointingHandCursor);
        auto* line = new QGridLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setHorizontalSpacing(4);
        columns(line);
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("pastOrderTick"));
        tick->setFixedSize(40, 40);
        // Set before toggled is connected. The other way round, drawing the tick would set
        // selectedOrder and start another rebuild from inside this one.
        tick->setChecked(id == ticked && form.selectedOrder.get().has_value());
        tick->setStyleSheet(QStringLiteral("QCheckBox::indicator{width:22px;height:22px;}"));
        connect(tick, &QCheckBox::toggled, this, [this, order](bool on) {
            // There is one choice, so ticking a second order replaces the first and the rebuild
            // clears the old tick. Taking the tick away leaves none, and the checkout then adds no
            // past order.
            form_.selectedOrder.set(on ? std::optional<CustomerOrderModel>(order) : std::nullopt);
        });
        line->addWidget(tick, 0, 0, Qt::AlignTop);
        const QStringList cells = pastOrderCells(order, currency);
        for (int c = 0; c < cells.size(); ++c) {
            auto* cell = new QLabel(cells[c]);
            cell->setObjectName(QStringLiteral("pastOrderCell"));
            cell->setWordWrap(true);
            // The label lets the tap through to the row under it, which folds or unfolds the
            // items.
            cell->setAttribute(Qt::WA_TransparentForMouseEvents);
            cell->setStyleSheet(QStringLiteral("font-size:14px;color:#757575;"));
            // An id or a type without spaces still wraps inside its column.
            if (!cells[c].contains(QLatin1Char(' ')) && cells[c].size() > 8)
                cell->setText(wrapAnywhere(cells[c]));
            line->addWidget(cell, 0, c + 1, Qt::AlignTop);
        }
        orders_->addWidget(row);
        if (open.contains(id)) {
            // The items, indented 40, each in red until the local menu is found to still hold it.
            auto* items = new QWidget;
            items->setObjectName(QStringLiteral("pastOrderItems"));
            items->setAttribute(Qt::WA_StyledBackground);
            items->setStyleSheet(QStringLiteral("#pastOrderItems{background:#EEEEEE;border-radius:4px;}"));
            auto* itemGrid = new QGridLayout(items);
            itemGrid->setContentsMargins(8, 6, 8, 6);
            itemGrid->setColumnStretch(0, 6);
            itemGrid->setColumnStretch(1, 2);
            itemGrid->setColumnStretch(2, 2);
            int r = 0;
            for (const auto& item : order.items) {
                const QStringList parts = pastItemCells(item, currency);
                QList<QPointer<QLabel>> labels;
                for (int c = 0; c < parts.size(); ++c) {
                    auto* l = new QLabel(parts[c]);
                    l->setObjectName(QStringLiteral("pastItemCell"));
                    // Only the first column wraps, as it has six of the ten shares of the width;
                    // the other two stay on one line and are set to the right.
                    l->setWordWrap(c == 0);
                    l->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;color:#D32F2F;"));
                    itemGrid->addWidget(l, r, c, c == 0 ? Qt::Alignment() : Qt::AlignRight | Qt::AlignTop);
                    labels << l;
                }
                ++r;
                // Started and not waited for, so the list shows at once and each item turns black
                // when its own query is done. A QCoro task runs on after its Task object is gone,
                // so dropping it at the end of the loop does not stop the query.
                auto shade = markItemOnMenu(labels, text(item.itemId));
                Q_UNUSED(shade);
            }
            auto* indent = new QHBoxLayout;
            indent->setContentsMargins(40, 0, 0, 4);
            indent->addWidget(items);
            orders_->addLayout(indent);
        }
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color:#E0E0E0;"));
        orders_->addWidget(divider);
    }
    orders_->addStretch(1);
}

void TakeawayDeliveryPanel::fillIsdCodes()
{
    // Built again whenever the codes differ from those shown (not only their number).
    const QStringList codes = form_.isdCodeList.get();
    QStringList shown;
    for (int i = 0; i < isd_->count(); ++i)
        shown << isd_->itemText(i);
    // A chosen code that the list lacks is added at the end, because the box can only show one of
    // its entries: "+64" and "+61" with "+44" chosen give three entries.
    QStringList wanted = codes;
    const QString chosen = form_.selectedIsdCode.get();
    if (!chosen.isEmpty() && !wanted.contains(chosen))
        wanted << chosen;
    // Leaves the box alone when nothing differs, so a list that is open at the moment is not
    // emptied under the user's finger.
    if (shown == wanted && isd_->currentText() == chosen)
        return;
    // Adding entries to an empty box makes the first one current and sends the change signal.
    // Without this flag that code would overwrite the chosen one in the form before it is set
    // again below.
    fillingIsd_ = true;
    isd_->clear();
    isd_->addItems(wanted);
    // With no code chosen findText gives -1, and the box shows nothing selected.
    isd_->setCurrentIndex(isd_->findText(chosen));
    fillingIsd_ = false;
}

void TakeawayDeliveryPanel::numberEdited()
{
    CustomerController& form = form_;
    // Another number means another customer, so whatever belongs to the earlier one has to go. The
    // test spares the lists a rebuild on each further digit once the form is empty; the number
    // itself is not looked at, as it is what was just typed.
    const bool empty = form.nameField.text().isEmpty() && form.emailField.text().isEmpty() && form.dateTimeField.text().isEmpty() &&
                       form.instructionField.text().isEmpty() && !form.foundCustomer.get() && form.addressList.get().isEmpty() &&
                       form.orderList.get().isEmpty();
    if (empty)
        return;
    form.nameField.clear();
    form.emailField.clear();
    form.dateTimeField.clear();
    form.instructionField.clear();
    form.foundCustomer.set(std::nullopt);
    form.addressList.set({});
    form.orderList.set({});
    form.selectedOrder.set(CustomerOrderModel{});
    form.selectedAddress.set(AddressModel{});
    form.addressType.set(QStringLiteral("Home"));
}

QCoro::Task<> TakeawayDeliveryPanel::search()
{
    CustomerController& form = form_;
    // The flag lives in the form and not in the button, so a second call is turned away however it
    // was started.
    if (form.isSearching.get())
        co_return;
    Utils::keyWordFoucus(this);
    const QString mobile = form.mobileField.text();
    if (mobile.isEmpty()) {
        Utils::showToast(QStringLiteral("Please enter the number"));
        co_return;
    }
    // Characters are counted as they stand, so a space in a takeaway number counts too. The limits
    // themselves are allowed: 7 and 15 pass, 6 and 16 do not.
    if (mobile.size() < 7) {
        Utils::showToast(QStringLiteral("Number must be at least 7 digits"));
        co_return;
    }
    if (mobile.size() > 15) {
        Utils::showToast(QStringLiteral("Number must not exceed 15 digits"));
        co_return;
    }
    // Emptied before the look-up, so that a number nobody is found for does not stand beside the
    // name of the customer shown before.
    form.nameField.clear();
    form.dateTimeField.clear();
    form.emailField.clear();
    form.instructionField.clear();
    form.foundCustomer.set(CustomerModel{});
    form.isSearching.set(true);
    QPointer<TakeawayDeliveryPanel> self(this);
    auto gate = NetworkGate::check();
    const bool online = co_await std::move(gate);
    DbStatus found;
    // Online the look-up gets the dialling code, the number and the store's currency subdivision
    // for the past orders' amounts; the offline one works from the form alone.
    if (online) {
        auto lookup = CustomerLookupService::getCustomerDetail(self, form.selectedIsdCode.get(), mobile, form,
                                                               cart_.unitSubdivision.get());
        found = co_await std::move(lookup);
    } else {
        auto lookup = CustomerLookupService::checkCustomerAllReadyRegisterOrNotAndDetails(form);
        found = co_await std::move(lookup);
    }
    // Reset on both ways and whether or not the look-up succeeded: left on, the flag would keep
    // the button disabled and turn the next search away.
    form.isSearching.set(false);
    if (!found)
        AppErrors::report(found.error().message, {}, QStringLiteral("TakeawayDeliveryDialog.search"), ErrorSeverity::recoverable);
}

QCoro::Task<> TakeawayDeliveryPanel::pickDateTime()
{
    MenuListController& menu = cart_;
    CustomerController& form = form_;
    QPointer<TakeawayDeliveryPanel> self(this);
    auto pick = schedule_date_time_picker::showScheduleDateTimePicker(
        this, menu.scheduleDateTime.get(), request_.delivery ? QStringLiteral("Delivery Date & Time") : QStringLiteral("Pickup Date & Time"));
    const std::optional<QDateTime> chosen = co_await std::move(pick);
    // Leaving the choice open changes nothing, and with the dialog gone the moment must not be
    // written, because the destructor has already put the old one back.
    if (!chosen || !self)
        co_return;
    QDateTime at = *chosen;
    // Cut to the whole minute so that the stored moment equals the text shown: 19:05:42 becomes
    // 19:05:00.
    at.setTime(QTime(at.time().hour(), at.time().minute()));
    form.dateTimeField.setText(at.toString(kDateTimePattern));
    // Goes to the cart at once and not at the checkout; the destructor takes it back if the dialog
    // closes without one.
    menu.scheduleDateTime.set(at);
    // The phone confirms the moment chosen.
    if (phone_)
        Utils::showSnackBar(this, QStringLiteral("Selected: ") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
}

namespace {

QString locationText(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// The till's position for a new address: its latitude and longitude first, then the country,
// state and city of it (each one missing empties its field). Failures are reported, not shown.
QCoro::Task<> fetchLocation(CustomerController* form)
{
    // Nobody waits for this task, so it can end after the dialog. It works on the customer form
    // alone and not on the panel, and the form has to live until it is done.
    auto position = LocationService::getLocation();
    const LocationResult at = co_await std::move(position);
    if (!at.ok()) {
        AppErrors::report(at.error, {}, QStringLiteral("TabsScreenMobile.fetchLocation"), ErrorSeverity::recoverable);
        co_return;
    }
    // The shortest digits that read back as the same number, so 51.5 becomes "51.5" with no
    // trailing zeros.
    const auto decimal = [](const QVariant& v) { return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest); };
    form->longitude.set(decimal(at.location.value(QStringLiteral("longitude"))));
    form->latitude.set(decimal(at.location.value(QStringLiteral("latitude"))));
    // Asked for separately, so the coordinates are already in the form when the place cannot be
    // named.
    auto place = LocationService::getLocation(true);
    const LocationResult named = co_await std::move(place);
    if (!named.ok()) {
        AppErrors::report(named.error, {}, QStringLiteral("TabsScreenMobile.fetchLocation"), ErrorSeverity::recoverable);
        co_return;
    }
    form->countryField.setText(locationText(named.location.value(QStringLiteral("country"))));
    form->stateField.setText(locationText(named.location.value(QStringLiteral("state"))));
    form->cityField.setText(locationText(named.location.value(QStringLiteral("city"))));
}

}  // namespace

QCoro::Task<> TakeawayDeliveryPanel::addAddress()
{
    CustomerController& form = form_;
    // The phone looks the till's position up for the new address meanwhile.
    if (phone_) {
        // Not waited for, so the address dialog does not hang on the position. Its country, state
        // and city fields are bound to the form and fill in when the answer comes.
        auto locate = fetchLocation(&form);
        Q_UNUSED(locate);
    }
    Utils::keyWordFoucus(this);
    if (form.mobileField.text().isEmpty()) {
        Utils::showToast(QStringLiteral("Please add number"));
        co_return;
    }
    QPointer<TakeawayDeliveryPanel> self(this);
    // The save below loads the customer again, and that load picks an address itself, so the
    // earlier choice is noted first.
    const std::optional<AddressModel> remembered = form.selectedAddress.get();
    auto store = form.saveTypedCustomer();
    const DbStatus saved = co_await std::move(store);
    if (!saved)
        AppErrors::report(saved.error().message, {}, QStringLiteral("TakeawayDeliveryDialog.addAddress"), ErrorSeverity::recoverable);
    // Matched by uuid, so the choice becomes the freshly loaded copy of the address. One that is
    // no longer in the list is not brought back, and the choice made by the load stays.
    if (remembered && !text(remembered->uuid).isEmpty())
        for (const AddressModel& a : form.addressList.get())
            if (text(a.uuid) == text(remembered->uuid))
                form.selectedAddress.set(a);
    if (!self)
        co_return;
    // A failed save was only reported above; this test decides whether to go on. Without a
    // customer that has a uuid the address dialog does not open.
    if (!form.foundCustomer.get() || text(form.foundCustomer.get()->uuid).isEmpty()) {
        Utils::showToast(QStringLiteral("Customer detail not found"));
        co_return;
    }
    // What was typed in the dialog stays in the form until a save empties it; leaving without
    // saving puts the list and the choice back as they were.
    const QList<AddressModel> listBefore = form.addressList.get();
    const std::optional<AddressModel> chosenBefore = form.selectedAddress.get();
    auto open = showAddAddressDialog(self, form);
    const bool added = co_await std::move(open);
    if (!self)
        co_return;
    if (!added) {
        form.addressList.set(listBefore);
        if (chosenBefore)
            form.selectedAddress.set(*chosenBefore);
        co_return;
    }
    // The till's dialog keeps the saved address listed and chosen as it is. The phone reads the
    // customer again: the back office's addresses with those kept here (the newest chosen), or,
    // offline or for a customer the back office does not know yet, the local ones (the new one
    // stays chosen).
    if (!phone_)
        co_return;
    // Holds off a checkout while the reload replaces the customer's addresses. It is taken back
    // below whether or not the reload succeeded.
    busy_ = true;
    auto gate = NetworkGate::check();
    const bool online = co_await std::move(gate);
    if (!self)
        co_return;
    DbStatus reloaded;
    if (online) {
        auto lookup = CustomerLookupService::reloadAfterNewAddress(self, form, cart_.unitSubdivision.get());
        reloaded = co_await std::move(lookup);
    } else {
        auto lookup = form.loadTypedCustomer();
        reloaded = co_await std::move(lookup);
    }
    if (self)
        busy_ = false;
    if (!reloaded)
        AppErrors::report(reloaded.error().message, {}, QStringLiteral("TakeawayDeliveryDialog.addAddress"), ErrorSeverity::recoverable);
}

QCoro::Task<bool> TakeawayDeliveryPanel::checkout()
{
    // A second tap during one of the waits below would store the customer and add the past order
    // again, so it ends here.
    if (busy_)
        co_return false;
    busy_ = true;
    QPointer<TakeawayDeliveryPanel> self(this);
    CustomerController& form = form_;
    MenuListController& menu = cart_;
    Utils::keyWordFoucus(this);
    // A customer with a number and a name is stored before any check, so a refused entry is kept.
    if (!form.mobileField.text().isEmpty() && !form.nameField.text().isEmpty()) {
        auto store = form.saveTypedCustomer();
        const DbStatus saved = co_await std::move(store);
        if (!saved)
            AppErrors::report(saved.error().message, {}, QStringLiteral("TakeawayDeliveryDialog.checkout"), ErrorSeverity::recoverable);
    }
    if (!self)
        co_return false;
    // Shows the problem and frees the panel for another try; none leaves busy_ set, because the
    // checkout goes on. It works on the panel's members, so self has to be tested after each wait
    // before it is called.
    const auto refused = [this](const std::optional<QString>& problem) {
        if (!problem)
            return false;
        Utils::showToast(*problem);
        busy_ = false;
        return true;
    };
    if (!phone_) {
        // The till tests customer and addresses in one step. The phone tests them in two, with the
        // reload in between.
        auto checking = checkoutProblem(form, request_.delivery, request_.detailsRequired);
        const std::optional<QString> problem = co_await std::move(checking);
        if (!self)
            co_return false;
        if (refused(problem))
            co_return false;
    } else {
        // The phone reads the customer of the typed number back before it looks at the
        // addresses, so a number alone brings the stored name and addresses.
        auto checking = customerProblem(form, request_.delivery, request_.detailsRequired);
        const std::optional<QString> problem = co_await std::move(checking);
        if (!self)
            co_return false;
        if (refused(problem))
            co_return false;
        // Without a number there is nothing to read back, and the address test works on what the
        // form holds.
        if (!form.mobileField.text().trimmed().isEmpty()) {
            auto reload = form.loadTypedCustomer();
            const DbStatus loaded = co_await std::move(reload);
            if (!loaded)
                AppErrors::report(loaded.error().message, {}, QStringLiteral("TakeawayDeliveryDialog.checkout"),
                                  ErrorSeverity::recoverable);
        }
        if (!self)
            co_return false;
        if (refused(addressProblem(form, request_.delivery, request_.detailsRequired)))
            co_return false;
    }
    // An empty order, as clearing the form leaves it, has no items and is passed over like no
    // choice.
    if (form.selectedOrder.get() && !form.selectedOrder.get()->items.isEmpty()) {
        auto reorder = form.reorderFunction(menu, request_.userUuid,
                                            request_.delivery ? QStringLiteral("HomeDelivery") : QStringLiteral("TakeAway"));
        const DbStatus added = co_await std::move(reorder);
        // A past order that cannot be added is shown to staff but does not stop the checkout,
        // which goes on with the cart as it is.
        if (!added) {
            AppErrors::report(added.error().message, {}, QStringLiteral("TakeawayDeliveryDialog.reorder"), ErrorSeverity::recoverable);
            Utils::showErrorToast(added.error().message);
        }
    }
    // Takes both a store that schedules and a moment: where the store does not schedule, a moment
    // left in the cart does not count as chosen.
    menu.scheduleChosen.set(menu.restaurantDetail.get().scheduleOrder.value_or(false) && menu.scheduleDateTime.get().has_value());
    if (!self)
        co_return false;
    // Has to come before checkedOut, which closes the route: the panel's destructor would
    // otherwise undo the schedule just confirmed.
    confirmed_ = true;
    busy_ = false;
    Q_EMIT checkedOut();
    co_return true;
}

QCoro::Task<bool> showTakeawayDeliveryDialog(QWidget* context, MenuListController& cart, CustomerController& form,
                                             CustomerDialogRequest request, CustomerCheckout checkout)
{
    // Takes the first downloaded code, else the store's own, else "+64". A code chosen earlier
    // stays unless the caller asks for a reset. This comes before the panel is built, because its
    // constructor fills the code box from the form.
    if (request.resetCountryCode || form.selectedIsdCode.get().isEmpty()) {
        QString code;
        if (!form.isdCodeList.get().isEmpty())
            code = form.isdCodeList.get().front();
        else
            code = cart.restaurantDetail.get().countryCode.value_or(QStringLiteral("+64"));
        form.selectedIsdCode.set(code);
    }
    // Read here because request is moved into the panel on the next line and the order type is
    // still needed after the dialog has closed.
    const bool delivery = request.delivery;
    auto* panel = new TakeawayDeliveryPanel(cart, form, std::move(request), phoneLayout(context));
    QPointer<DialogRoute> route = openPanel(context, panel);
    QPointer<TakeawayDeliveryPanel> guard(panel);
    // The two signals differ in the answer they leave: dismiss gives none, closeWith gives a
    // value, and the test after the wait goes by that alone.
    QObject::connect(panel, &TakeawayDeliveryPanel::closeRequested, route, [route] {
        if (route)
            route->dismiss();
    });
    QObject::connect(panel, &TakeawayDeliveryPanel::checkedOut, route, [route] {
        if (route)
            route->closeWith(true);
    });
    const DialogResult answer = co_await DialogRoute::answer(route);
    if (!answer)
        co_return false;
    // Read after the dialog has closed, so it is the number as the checkout left it, after any
    // reload from the local tables.
    const QString mobile = form.mobileField.text();
    if (checkout) {
        // Runs with the dialog already closed and is waited for, so the caller gets true only once
        // the checkout step is done. The caller may leave it out.
        auto run = checkout(delivery ? QStringLiteral("HomeDelivery") : QStringLiteral("TakeAway"), mobile);
        co_await std::move(run);
    }
    co_return true;
}

// ============================== add address ==============================

AddAddressPanel::AddAddressPanel(CustomerController& form, bool phone) : form_(form), phone_(phone)
{
    setObjectName(QStringLiteral("addAddressDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new DialogPanel(this);
    outer->addWidget(panel);
    // A phone 390 wide gives 366. A till screen 1366 wide gives 614, and a narrow one at least
    // 560.
    const int width = phone ? std::max(300, Dimen::dynamicScreenWidth() - 24) : std::max(560, sw(0.45));
    panel->setFixedWidth(width);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(10);
    column->addWidget(titleRow(QStringLiteral("Add Address"), [this] { Q_EMIT closeRequested(); }));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(18, 4, 18, 0);
    body->setSpacing(10);
    for (auto [field, hint] : {std::pair{&form.addressLine1Field, "Address Line 1"}, std::pair{&form.addressLine2Field, "Address Line 2"},
                               std::pair{&form.addressLine3Field, "Address Line 3"}}) {
        QLineEdit* f = boundField(*field, QString::fromLatin1(hint), this);
        f->setAccessibleName(QString::fromLatin1(hint));
        body->addWidget(f);
    }
    auto* places = new QGridLayout;
    places->setHorizontalSpacing(10);
    const std::pair<TextController*, const char*> labelled[] = {
        {&form.countryField, "Country"}, {&form.stateField, "State"}, {&form.cityField, "City"}, {&form.pinCodeField, "Pincode"}};
    const int perRow = phone ? 2 : 4;
    int i = 0;
    for (const auto& [field, label] : labelled) {
        auto* caption = new QLabel(QString::fromLatin1(label));
        caption->setStyleSheet(QStringLiteral("font-size:14px;color:#424242;"));
        QLineEdit* f = boundField(*field, QString(), this);
        f->setAccessibleName(QString::fromLatin1(label));
        if (field == &form.pinCodeField)
            f->setInputMethodHints(Qt::ImhDigitsOnly);
        // Caption and field take two grid rows, one under the other. "Pincode" is number 3: with
        // two to a row on the phone it lands in column 1, rows 2 and 3; with four on the till in
        // column 3, rows 0 and 1.
        places->addWidget(caption, (i / perRow) * 2, i % perRow);
        places->addWidget(f, (i / perRow) * 2 + 1, i % perRow);
        ++i;
    }
    body->addLayout(places);
    auto* typeCaption = new QLabel(QStringLiteral("Address Type"));
    typeCaption->setStyleSheet(QStringLiteral("font-size:14px;color:#424242;"));
    body->addWidget(typeCaption);
    auto* types = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    other_ = boundField(form.otherTypeField, QString(), this);
    other_->setAccessibleName(QStringLiteral("Other type"));
    for (const QString& type : {QStringLiteral("Home"), QStringLiteral("Office"), QStringLiteral("Other")}) {
        auto* radio = new QRadioButton(type);
        radio->setMinimumHeight(48);
        radio->setStyleSheet(QStringLiteral("QRadioButton{font-size:15px;}"));
        // Set before toggled is connected, so building the row does not write to the form. A
        // stored type other than these three leaves all of them unmarked.
        radio->setChecked(form.addressType.get() == type);
        group->addButton(radio);
        // One change makes two signals, from the button that goes off and the one that goes on;
        // only the latter writes the type.
        connect(radio, &QRadioButton::toggled, this, [this, type](bool on) {
            if (on)
                form_.addressType.set(type);
        });
        types->addWidget(radio);
    }
    types->addWidget(other_, 1);
    // Sets the state at opening, and the listener on the next line follows later changes. Hiding
    // the field does not empty it: the text stays in the form if staff switch to another type and
    // back.
    other_->setVisible(form.addressType.get() == QLatin1String("Other"));
    form.addressType.listen(this, [this](const QString& type) { other_->setVisible(type == QLatin1String("Other")); });
    body->addLayout(types);
    column->addLayout(body);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(18, 6, 18, 0);
    buttons->addStretch(1);
    QPushButton* cancel = plainButton(QStringLiteral("Cancel"));
    QPushButton* store = mainButton(QStringLiteral("Save"));
    store->setObjectName(QStringLiteral("saveAddress"));
    cancel->setMinimumWidth(100);
    store->setMinimumWidth(100);
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    connect(store, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(cancel);
    buttons->addWidget(store);
    column->addLayout(buttons);
}

QCoro::Task<bool> AddAddressPanel::save()
{
    // A second tap while the first save runs would store the address twice.
    if (busy_)
        co_return false;
    busy_ = true;
    QPointer<AddAddressPanel> self(this);
    auto store = saveAddressFromForm(form_, phone_);
    const DbResult<std::optional<QString>> outcome = co_await std::move(store);
    // Freed before the result is looked at, so that staff can correct the entry and save again
    // after a refusal. The panel may be gone by now, and then its flag must not be touched.
    if (self)
        busy_ = false;
    if (!outcome) {
        AppErrors::report(outcome.error().message, {}, QStringLiteral("AddAddressDialog.save"), ErrorSeverity::recoverable);
        Utils::showErrorToast(outcome.error().message);
        co_return false;
    }
    // Three results are possible: an error was handled above, a text here is a reason for staff
    // and nothing is closed, and none means the address is stored.
    if (*outcome) {
        Utils::showToast(**outcome);
        co_return false;
    }
    Utils::showToast(QStringLiteral("Customer address inserted successfully"));
    if (self)
        Q_EMIT self->saved();
    co_return true;
}

// Letter case does not matter, and "Work" and "Office" share a picture: "WORK" gives
// officeIcon.svg. An empty or unknown type gets the three dots.
QString addressIcon(const QString& addressType)
{
    const QString type = addressType.toLower();
    if (type == QLatin1String("home"))
        return QStringLiteral("homeIcon.svg");
    if (type == QLatin1String("work") || type == QLatin1String("office"))
        return QStringLiteral("officeIcon.svg");
    return QStringLiteral("3dots.svg");
}

QCoro::Task<bool> showAddAddressDialog(QWidget* context, CustomerController& form)
{
    auto* panel = new AddAddressPanel(form, phoneLayout(context));
    QPointer<DialogRoute> route = openPanel(context, panel);
    QObject::connect(panel, &AddAddressPanel::closeRequested, route, [route] {
        if (route)
            route->dismiss();
    });
    QObject::connect(panel, &AddAddressPanel::saved, route, [route] {
        if (route)
            route->closeWith(true);
    });
    const DialogResult answer = co_await DialogRoute::answer(route);
    // A value is there only after saved has closed the route; "Cancel", the cross and a tap
    // outside leave none, and the caller then puts its address list back.
    co_return answer.has_value();
}

}  // namespace tabrune
