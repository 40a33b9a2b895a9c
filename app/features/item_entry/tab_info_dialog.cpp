/*
 * Shows the form for an order's guest, covers and instructions, looks guests up by mobile number,
 * and hands the confirmed texts to an action given by the caller. The texts live in
 * `TextController` objects outside the dialog and in the shared `CustomerController`; the widgets
 * only mirror them, so the values outlast the window. `show` must fill those controllers before it
 * builds the dialog, because the constructor reads them to set the switches and the first cover
 * tile. Searching and confirming are coroutines during which the dialog may close, so they hold a
 * `QPointer` to it and test that after waiting. `infoSetDialog` is the edit path: it opens the
 * form with an action that writes through `infoSetOkTap` and closes the form when the write
 * succeeded.
 */
#include "features/item_entry/tab_info_dialog.h"
#include "features/item_entry/item_dialog_sections.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/network/network_gate.h"
#include "core/time/clock.h"
#include "data/repositories/customer_local_repository.h"
#include "data/repositories/customer_store.h"
#include "data/repositories/server_repositories.h"
#include "features/customer/customer_controller.h"
#include "features/customer/customer_lookup_service.h"
#include "features/item_entry/dialog_parts.h"
#include "features/cart/menu_list_controller.h"
#include "features/tables/table_controller.h"
#include "shared/ui/app_color.h"
#include "shared/ui/assets.h"
#include "shared/ui/button_builders.h"
#include "shared/ui/input_builders.h"
#include "shared/ui/scroll_area.h"
#include "shared/ui/toasts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tabrune::item_entry {

namespace {

const QString kDark = QStringLiteral("#212121");

// A framed white box with `hint`, kept in step with `controller` both ways.
QLineEdit* boundBox(TextController& controller, const QString& hint, const QString& name, QWidget* owner)
{
    // The box starts with the controller's text, set before the connections exist, so building it
    // sends nothing back to the controller.
    auto* edit = new QLineEdit(controller.text(), owner);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint.isEmpty() ? name : hint);
    edit->setMinimumHeight(48);
    edit->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #757575;border-radius:6px;"
                                       "padding:0 10px;font-size:16px;color:#212121;}"));
    QObject::connect(edit, &QLineEdit::textChanged, &controller, [&controller](const QString& t) {
        // The comparisons here and below end the echo between the two sides. Typing "Ann" sets the
        // controller, whose signal finds the box already at "Ann" and stops. Calling `setText` on
        // the box again would also move the cursor to the end while the user types in the middle.
        if (controller.text() != t)
            controller.setText(t);
    });
    // The box is the context object, so this connection ends with the dialog while the controller
    // lives on.
    QObject::connect(&controller, &TextController::textChanged, edit, [edit](const QString& t) {
        if (edit->text() != t)
            edit->setText(t);
    });
    return edit;
}

QLabel* heading(const QString& text, int pixelSize, QWidget* owner)
{
    auto* label = new QLabel(text, owner);
    label->setStyleSheet(QStringLiteral("color:#212121;font-size:%1px;font-weight:600;").arg(pixelSize));
    return label;
}

// A heading with a switch beside it; switching it off runs `onOff`.
QCheckBox* optionalToggle(const QString& title, int pixelSize, bool on, QWidget* owner, QVBoxLayout* column,
                          std::function<void()> onOff)
{
    auto* row = new QHBoxLayout;
    QLabel* label = heading(title, pixelSize, owner);
    label->setWordWrap(true);  // a narrow window breaks the heading, never the switch
    row->addWidget(label, 1);
    auto* toggle = new QCheckBox(owner);
    toggle->setAccessibleName(title);
    // Set before the signal is connected, so a switch that starts off does not run `onOff` and
    // clear fields.
    toggle->setChecked(on);
    toggle->setMinimumSize(56, 40);
    toggle->setStyleSheet(Utils::switchIndicatorStyle(44, 26));
    row->addWidget(toggle);
    column->addLayout(row);
    QObject::connect(toggle, &QCheckBox::toggled, owner, [onOff = std::move(onOff)](bool checked) {
        // Only switching off acts: hiding a block also empties its fields, so a hidden text is not
        // confirmed unseen.
        if (!checked && onOff)
            onOff();
    });
    return toggle;
}

// Starts the stored calling codes loading when the form has none yet.
QCoro::Task<> loadStoredIsdCodes(CustomerController* customers)
{
    // A failed read or an empty list changes nothing: the fallback code that `show` has set stays
    // selected.
    auto read = co_await CustomerRepository::getIsdList();
    if (read && !read->isEmpty()) {
        // The list is set before the code, since `fillIsdCodes` can show a code only when the list
        // has it.
        customers->isdCodeList.set(*read);
        customers->selectedIsdCode.set(read->front());
    }
}

}  // namespace

QString tabInfoModeText(TabInfoMode mode)
{
    return mode == TabInfoMode::add ? QStringLiteral("TabInfoMode.add") : QStringLiteral("TabInfoMode.edit");
}

// The controllers are kept as references and must outlive the dialog. `tables` may be null, in
// which case the covers chosen are not passed on to the tables.
TabInfoDialog::TabInfoDialog(QString confirmText, MenuListController& cart, CustomerController& customers, TableController* tables,
                             TextController& coversField, TextController& mobileField, TextController& specialField,
                             TextController& tabNameField, TextController& tableInstructionField, TabInfoMode mode,
                             TabInfoConfirm onConfirm, bool phone, QSize screen)
    : cart_(cart), customers_(customers), tables_(tables), covers_(coversField), mobile_(mobileField), special_(specialField),
      tabName_(tabNameField), tableInstruction_(tableInstructionField), mode_(mode), onConfirm_(std::move(onConfirm))
{
    setObjectName(QStringLiteral("tabInfoDialog"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#tabInfoDialog{background:white;border-radius:12px;}"));
    const int sw = screen.width();
    const int sh = screen.height();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    outer->setSpacing(0);

    // Title row: "Tab" in the middle, the close icon (40 × 40) at the right.
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 8, 8, 8);
    // As wide as the close button on the other side, so that the title stays in the middle.
    titleRow->addSpacing(40);
    auto* title = new QLabel(QStringLiteral("Tab"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:#212121;font-size:20px;font-weight:bold;"));
    titleRow->addWidget(title, 1);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFixedSize(40, 40);
    close->setIcon(QIcon(assets::tinted(assets::icon("close"), QSize(24, 24), QColor(kDark))));
    close->setIconSize(QSize(24, 24));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] { Q_EMIT closeRequested(); });
    titleRow->addWidget(close);
    outer->addLayout(titleRow);

    auto* content = new QWidget;
    content->setStyleSheet(QStringLiteral("background:white;"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 8);
    column->setSpacing(10);
    scroll_ = verticalScrollArea();
    scroll_->setObjectName(QStringLiteral("tabInfoScroll"));
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);
    // Past half of its range the view is set back to exactly half once the frame is drawn.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar* bar = scroll_->verticalScrollBar();
        const int half = bar->maximum() / 2;
        // The flag keeps further movement from queueing a second correction before the first has
        // run. With a range of 400, a value of 300 is set back to 200; that change ends here too,
        // as 200 is not above half.
        if (scrollCorrection_ || value <= half)
            return;
        scrollCorrection_ = true;
        QTimer::singleShot(0, this, [this] {
            QScrollBar* b = scroll_->verticalScrollBar();
            b->setValue(b->maximum() / 2);
            scrollCorrection_ = false;
        });
    });

    // ---- the guest: mobile number and tab name ----
    const bool customerOn = mode_ == TabInfoMode::edit
                            && (!mobile_.text().trimmed().isEmpty() || !tabName_.text().trimmed().isEmpty());
    // Switching off drops the looked-up guest along with the number and the tab name, so nothing
    // of a guest stays behind the hidden block.
    customerSwitch_ = optionalToggle(QStringLiteral("Enter Mobile No. and Tab Name"), 20, customerOn, this, column, [this] {
        customers_.mobileField.clear();
        clearCustomer();
        tabName_.clear();
    });
    customerSwitch_->setObjectName(QStringLiteral("customerSwitch"));
    customerBlock_ = new QWidget(content);
    auto* guest = new QGridLayout(customerBlock_);
    guest->setContentsMargins(0, 0, 0, 0);
    guest->setHorizontalSpacing(8);
    guest->setVerticalSpacing(6);
    isd_ = new QComboBox(customerBlock_);
    isd_->setObjectName(QStringLiteral("isdCode"));
    isd_->setFixedSize(90, 48);
    isd_->setMaxVisibleItems(5);
    isd_->setStyleSheet(QStringLiteral("QComboBox{font-size:15px;padding:0 6px;}"));
    isd_->view()->setStyleSheet(QStringLiteral("QAbstractItemView::item{min-height:40px;}"));
    // Called before the signal below is connected; later calls are covered by `fillingIsd_`.
    fillIsdCodes();
    connect(isd_, &QComboBox::currentTextChanged, this, [this](const QString& code) {
        // Only a choice by the user goes to the controller, not the text changes that refilling
        // the list causes.
        if (!fillingIsd_)
            customers_.selectedIsdCode.set(code);
    });
    // Both values are followed because the stored codes may arrive after the dialog is open, the
    // list first and the selected code after it.
    customers_.isdCodeList.listen(this, [this](const QStringList&) { fillIsdCodes(); });
    customers_.selectedIsdCode.listen(this, [this](const QString&) { fillIsdCodes(); });
    // Bound to the customer form's number, not to the caller's `mobile_`; `confirm` copies it
    // over, so closing without confirming leaves the caller's number as it was.
    QLineEdit* number = boundBox(customers_.mobileField, QStringLiteral("Enter Mobile No"), QStringLiteral("mobileField"), customerBlock_);
    number->setInputMethodHints(Qt::ImhDigitsOnly);
    // `textEdited` fires for typing only, so a number set by the program does not discard the
    // guest.
    connect(number, &QLineEdit::textEdited, this, [this] { mobileEdited(); });
    search_ = primaryButton(QStringLiteral("Search"));
    search_->setParent(customerBlock_);
    search_->setObjectName(QStringLiteral("searchButton"));
    search_->setIcon(QIcon(assets::tinted(assets::icon("search"), QSize(18, 18), Qt::white)));
    search_->setFixedHeight(48);
    // The left padding makes room for the progress ring while a look-up runs.
    const auto searchStyle = [](int left) {
        return QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;font-size:16px;"
                              "font-weight:bold;padding:0 12px 0 %2px;}")
            .arg(AppColor::css(AppColor::mainColor()))
            .arg(left);
    };
    search_->setStyleSheet(searchStyle(12));
    connect(search_, &QPushButton::clicked, this, [this] { searchUserDetails(); });
    // While a look-up runs a small white progress ring stands where the search icon was.
    auto* ring = new BusySpinner(Qt::white, 2, search_);
    ring->setObjectName(QStringLiteral("searchProgress"));
    ring->setFixedSize(16, 16);
    ring->hide();
    auto* inside = new QHBoxLayout(search_);
    inside->setContentsMargins(12, 0, 0, 0);
    inside->addWidget(ring, 0, Qt::AlignVCenter);
    inside->addStretch(1);
    // Kept aside because the button's own icon is removed while a look-up runs and has to be put
    // back.
    const QIcon searchIcon = search_->icon();
    const auto showSearching = [this, ring, searchIcon, searchStyle](bool searching) {
        // While a look-up runs: the ring and "Searching..", faded to 60 %, no taps.
        search_->setEnabled(!searching);
        search_->setText(searching ? QStringLiteral("Searching..") : QStringLiteral("Search"));
        search_->setIcon(searching ? QIcon() : searchIcon);
        ring->setVisible(searching);
        // The ring starts at 12 px and is 16 px wide, so it ends at 28; a padding of 36 leaves 8
        // px before the text.
        search_->setStyleSheet(searchStyle(searching ? 36 : 12));
        // A new effect for each change: `setGraphicsEffect` takes ownership and deletes the one
        // set before.
        auto* fade = new QGraphicsOpacityEffect(search_);
        fade->setOpacity(searching ? 0.6 : 1.0);
        search_->setGraphicsEffect(fade);
    };
    // The flag lives in the shared controller, so a new dialog can open while the look-up of an
    // earlier one is still going; the button then starts disabled.
    showSearching(customers_.isSearching.get());  // a look-up may still run from before
    customers_.isSearching.listen(this, showSearching);
    QLineEdit* name = boundBox(tabName_, QStringLiteral("Enter Tab Name"), QStringLiteral("tabNameField"), customerBlock_);
    name->setMaxLength(60);
    if (phone) {
        // The phone: the number row, then the tab name under it.
        guest->addWidget(heading(QStringLiteral("Mobile No:"), 15, customerBlock_), 0, 0, 1, 3);
        guest->addWidget(isd_, 1, 0);
        guest->addWidget(number, 1, 1);
        guest->addWidget(search_, 1, 2);
        guest->addWidget(heading(QStringLiteral("Tab Name:"), 15, customerBlock_), 2, 0, 1, 3);
        guest->addWidget(name, 3, 0, 1, 3);
        guest->setColumnStretch(1, 1);
    } else {
        guest->addWidget(heading(QStringLiteral("Mobile No:"), 15, customerBlock_), 0, 0, 1, 3);
        guest->addWidget(heading(QStringLiteral("Tab Name:"), 15, customerBlock_), 0, 3);
        guest->addWidget(isd_, 1, 0);
        guest->addWidget(number, 1, 1);
        guest->addWidget(search_, 1, 2);
        // On a window 1280 wide this gives 179 px; below 1000 px the minimum of 140 applies.
        name->setFixedWidth(std::max(140, int(sw * 0.14)));
        guest->addWidget(name, 1, 3);
        guest->setColumnStretch(1, 1);
    }
    column->addWidget(customerBlock_);
    // Set by hand because the switch got its first state before the connection below was made.
    customerBlock_->setVisible(customerOn);
    connect(customerSwitch_, &QCheckBox::toggled, customerBlock_, &QWidget::setVisible);

    // ---- covers: ten tiles and the field ----
    column->addWidget(heading(QStringLiteral("Covers"), 16, content));
    auto* coversRow = new QHBoxLayout;
    coversRow->setSpacing(20);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    // For a window 800 high the row is 152 px and each of the two tile rows (152 - 10) / 2 = 71
    // px, with 10 px for the gap between them. A tile may then be up to 113 px wide.
    const int rowHeight = std::max(phone ? 110 : 100, int(sh * 0.19));
    const int tileHeight = (rowHeight - 10) / 2;
    for (int n = 1; n <= 10; ++n) {
        auto* tile = new QPushButton(QString::number(n), content);
        tile->setObjectName(QStringLiteral("coverButton"));
        tile->setFixedHeight(tileHeight);
        // As wide as the row allows, at most 1.6 times its height.
        tile->setMinimumWidth(phone ? 36 : 56);
        tile->setMaximumWidth(std::max(56, int(tileHeight * 1.6)));
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Five to a row: tile 7 goes to row 1, column 1, counted from zero.
        grid->addWidget(tile, (n - 1) / 5, (n - 1) % 5);
        tiles_ << tile;
        connect(tile, &QPushButton::clicked, this, [this, n] {
            // Marks the tile directly, because setting the text below does not raise `textEdited`,
            // the signal by which typing moves the mark.
            setSelection(n);
            covers_.setText(QString::number(n));
        });
    }
    coversRow->addLayout(grid, 1);
    QLineEdit* covers = boundBox(covers_, QString(), QStringLiteral("coversField"), content);
    // The box has no hint, so without this its accessible name would be the object name
    // "coversField".
    covers->setAccessibleName(QStringLiteral("Covers"));
    covers->setMaxLength(2);
    // Allows an empty text, so the user can clear the field before typing a new number.
    covers->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), covers));
    covers->setAlignment(Qt::AlignCenter);
    covers->setInputMethodHints(Qt::ImhDigitsOnly);
    covers->setFixedSize(phone ? 64 : std::max(90, int(sw * 0.10)), std::min(rowHeight, std::max(64, int(sh * 0.13))));
    // Replaces the style sheet that `boundBox` has set, so the border, font size and colour are
    // all given again.
    covers->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #424242;border-radius:8px;"
                                         "font-size:%1px;font-weight:600;color:#212121;}")
                              .arg(phone ? 32 : 50));
    connect(covers, &QLineEdit::textEdited, this, [this](const QString& typed) {
        bool ok = false;
        const int n = typed.toInt(&ok);
        // Typing 7 marks tile 7. Typing 12, 0 or nothing gives -1, which marks no tile; the text
        // itself still holds what was typed.
        setSelection(!typed.isEmpty() && ok && n >= 1 && n <= 10 ? n : -1);
    });
    coversRow->addWidget(covers, 0, Qt::AlignVCenter);
    column->addLayout(coversRow);

    // ---- instructions ----
    column->addWidget(heading(QStringLiteral("Special Instruction"), 16, content));
    QLineEdit* special = boundBox(special_, QStringLiteral("Enter Special Instruction"), QStringLiteral("specialInstructionField"), content);
    special->setMaxLength(200);
    column->addWidget(special);
    // In add mode the block starts closed. In edit mode it opens only for an instruction that is
    // more than blanks, so an existing one is in view.
    const bool tableOn = mode_ == TabInfoMode::edit && !tableInstruction_.text().trimmed().isEmpty();
    tableSwitch_ = optionalToggle(QStringLiteral("Add Table Instruction"), 16, tableOn, this, column, [this] { tableInstruction_.clear(); });
    tableSwitch_->setObjectName(QStringLiteral("tableInstructionSwitch"));
    tableBlock_ = new QWidget(content);
    auto* tableColumn = new QVBoxLayout(tableBlock_);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->addWidget(heading(QStringLiteral("Table Instruction"), 16, tableBlock_));
    QLineEdit* tableNote = boundBox(tableInstruction_, QStringLiteral("Enter Table Instruction"), QStringLiteral("tableInstructionField"),
                                    tableBlock_);
    tableNote->setMaxLength(200);
    tableColumn->addWidget(tableNote);
    column->addWidget(tableBlock_);
    tableBlock_->setVisible(tableOn);
    connect(tableSwitch_, &QCheckBox::toggled, tableBlock_, &QWidget::setVisible);
    column->addStretch(1);

    // Tapping an instruction brings it up.
    auto scrollOnTap = [this](QLineEdit* edit, double fraction) {
        // Watches mouse presses on the field without taking them: returning false lets the field
        // handle the press itself and place its cursor.
        struct TapFilter : QObject {
            std::function<void()> run;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::MouseButtonPress)
                    run();
                return false;
            }
        };
        auto* filter = new TapFilter;
        // `installEventFilter` does not take ownership; as a child of the field the filter is
        // deleted with it.
        filter->setParent(edit);
        filter->run = [this, fraction] { scrollTo(fraction); };
        edit->installEventFilter(filter);
    };
    scrollOnTap(special, 0.6);
    scrollOnTap(tableNote, 0.9);

    // ---- the confirm button ----
    auto* confirmButton = new QPushButton(confirmText, this);
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    confirmButton->setMinimumHeight(std::max(48, int(sh * 0.07)));
    confirmButton->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;"
                                                "font-size:%2px;font-weight:bold;}")
                                     .arg(AppColor::css(AppColor::mainColor()))
                                     .arg(std::max(16, int(sh * 0.022))));
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 0);
    footer->addWidget(confirmButton);
    outer->addLayout(footer);

    // Done last, as `setSelection` styles the tiles made above. A start of 4 marks tile 4, one of
    // 12 marks none, and a text that is no number marks tile 1.
    bool ok = false;
    const int start = covers_.text().toInt(&ok);
    setSelection(ok ? start : 1);
}

// Marks the tile for `covers`, if there is one, and passes the number on to the table controller
// when it is given. It does not touch the covers text, which callers set themselves. A value
// outside 1 to 10, such as -1, clears the mark.
void TabInfoDialog::setSelection(int covers)
{
    selection_ = covers;
    if (tables_)
        tables_->selectedCovers.set(covers);
    for (int i = 0; i < tiles_.size(); ++i) {
        // Tile i carries the number i + 1.
        const bool chosen = i + 1 == covers;
        tiles_[i]->setStyleSheet(chosen ? QStringLiteral("QPushButton{background:#212121;color:white;border:1px solid #212121;"
                                                         "border-radius:8px;font-size:18px;font-weight:bold;}")
                                        : QStringLiteral("QPushButton{background:white;color:#212121;border:1px solid #212121;"
                                                         "border-radius:8px;font-size:18px;font-weight:bold;}"));
    }
}

// Forgets the guest but leaves the number, the calling code and the tab name alone, so
// `mobileEdited` can call it while the user is typing that number.
void TabInfoDialog::clearCustomer()
{
    customers_.nameField.clear();
    customers_.emailField.clear();
    customers_.foundCustomer.set(std::nullopt);
    customers_.addressList.set({});
    customers_.orderList.set({});
}

// Runs on each typed change of the number. The test first looks for anything to discard, so plain
// typing into an empty form does not set the controllers again and again. In add mode a filled tab
// name or table instruction counts as well and is cleared with the guest; in edit mode these
// belong to the order and stay.
void TabInfoDialog::mobileEdited()
{
    // A number typed after a look-up discards the looked-up guest.
    const bool nothing = customers_.nameField.text().isEmpty() && customers_.emailField.text().isEmpty()
                         && !customers_.foundCustomer.get() && customers_.addressList.get().isEmpty()
                         && customers_.orderList.get().isEmpty()
                         && (mode_ == TabInfoMode::edit || (tabName_.text().isEmpty() && tableInstruction_.text().isEmpty()));
    if (nothing)
        return;
    clearCustomer();
    if (mode_ == TabInfoMode::add) {
        tabName_.clear();
        tableInstruction_.clear();
    }
}

// Brings the chooser in line with the controller after either the list or the selected code has
// changed.
void TabInfoDialog::fillIsdCodes()
{
    // The chooser shows the chosen code only when it is one of the list.
    const QStringList codes = customers_.isdCodeList.get();
    const QString chosen = customers_.selectedIsdCode.get();
    QStringList shown;
    for (int i = 0; i < isd_->count(); ++i)
        shown << isd_->itemText(i);
    // Stops the round trip of a user's choice: picking a code sets the controller, whose listener
    // calls this again and finds list and index already right. Without it the list would be
    // rebuilt in the middle of the chooser's own signal.
    if (shown == codes && isd_->currentIndex() == codes.indexOf(chosen))
        return;
    // `clear` and `addItems` change the current text, the latter by selecting the first entry.
    // Without the flag that first code would overwrite the selected one in the controller.
    fillingIsd_ = true;
    isd_->clear();
    isd_->addItems(codes);
    // A code that is not in the list gives index -1: the chooser shows nothing selected, while the
    // controller keeps the code for searching and saving.
    isd_->setCurrentIndex(codes.indexOf(chosen));
    fillingIsd_ = false;
}

// Moves the view after a short wait, so the scroll range is read when the move starts and not at
// the moment of the tap.
void TabInfoDialog::scrollTo(double fraction)
{
    QPointer<QScrollArea> area(scroll_);
    QTimer::singleShot(300, this, [area, fraction] {
        // The dialog may have been hidden or closed during the wait.
        if (!area || !area->isVisible())
            return;
        QScrollBar* bar = area->verticalScrollBar();
        // No start value is set, so the animation begins at the bar's current position. It is a
        // child of the bar and deletes itself when it stops.
        auto* move = new QPropertyAnimation(bar, "value", bar);
        move->setDuration(300);
        move->setEasingCurve(QEasingCurve::InOutQuad);
        move->setEndValue(int(bar->maximum() * fraction));
        move->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Looks up the guest for the typed number, online or from stored data, and fills the tab name from
// the result. The checks come before anything is cleared, so an invalid number costs the user no
// text.
QCoro::Task<> TabInfoDialog::searchUserDetails()
{
    CustomerController& customers = customers_;
    // Tests the shared flag, so a look-up begun by another dialog on the same controller also
    // holds this one back.
    if (customers.isSearching.get())
        co_return;
    Utils::keyWordFoucus(this);
    // A copy, because the field can change while the look-up waits; the search for an earlier
    // order further down must use the number that was asked for.
    const QString mobile = customers.mobileField.text();
    if (const auto problem = mobileNumberProblem(mobile)) {
        Utils::showToast(*problem);
        co_return;
    }
    QPointer<TabInfoDialog> self(this);
    const TabInfoMode mode = mode_;
    // Taken before the first wait, so the tab name is later reached through this local and not
    // through the dialog.
    TextController* tabName = &tabName_;
    customers.nameField.clear();
    customers.emailField.clear();
    // An empty model, not none: `mobileEdited` takes it as a guest to discard, so typing after a
    // search clears the form unless the look-up has set it back to none.
    customers.foundCustomer.set(CustomerModel{});
    if (mode == TabInfoMode::add) {
        tabName->clear();
        tableInstruction_.clear();
    }
    // From here to the line that clears the flag, no path may leave the coroutine. That is why
    // exceptions are caught below: a flag left on would disable the button and turn away later
    // searches.
    customers.isSearching.set(true);
    DbStatus found;
    try {
        auto gate = NetworkGate::check();
        // Decides where the guest is looked up; both ways leave their result in `customers`, from
        // which the tab name is taken afterwards.
        const bool online = co_await std::move(gate);
        if (online) {
            auto lookup = CustomerLookupService::getCustomerDetail(self, customers.selectedIsdCode.get(), mobile, customers,
                                                                   cart_.unitSubdivision.get());
            found = co_await std::move(lookup);
        } else {
            auto lookup = CustomerLookupService::checkCustomerAllReadyRegisterOrNotAndDetails(customers);
            found = co_await std::move(lookup);
        }
    } catch (const std::exception& e) {
        // Passed on once the flag is cleared and the tab name filled.
        found = DbStatus(DbError{1, QString::fromUtf8(e.what())});
    }
    customers.isSearching.set(false);
    // The tab name: the guest's name, else the name of the number's newest dine-in order.
    if (self && (mode == TabInfoMode::add || tabName->text().isEmpty()) && !customers.nameField.text().isEmpty())
        tabName->setText(customers.nameField.text());
    // Reached when the look-up gave no name, even when it failed, so an earlier dine-in order can
    // still supply one. The uuid is empty when no guest is known.
    if (self && tabName->text().isEmpty()) {
        const auto guest = customers.foundCustomer.get();
        const QString uuid = guest ? guest->uuid.value_or(QString()) : QString();
        data::CustomerLocalRepository orders(DatabaseHelper::instance());
        auto earlier = co_await orders.earlierDineInName(mobile, uuid);
        // Tested again because the dialog may have closed during this second wait. The outer test
        // is for a failed read, the inner one for a read that found no order.
        if (self && earlier && earlier->has_value())
            tabName->setText(**earlier);
    }
    // Comes last and does not depend on the dialog, so a failure is reported even when the form
    // has closed meanwhile.
    if (!found)
        AppErrors::report(found.error().message, {}, QStringLiteral("TabInfoDialog._searchUserDetails"), ErrorSeverity::recoverable);
}

// Saves the guest when a number is given, then runs the caller's action. The dialog does not close
// itself here; that is left to the action.
QCoro::Task<> TabInfoDialog::confirm()
{
    // A second tap while the first is still writing would save and run the action twice.
    if (busy_)
        co_return;
    if (covers_.text() == QLatin1String("0")) {
        Utils::showSnackBar1(this, QStringLiteral("Enter Valid Cover"));
        co_return;
    }
    busy_ = true;
    QPointer<TabInfoDialog> self(this);
    CustomerController& customers = customers_;
    const QString number = customers.mobileField.text();
    // Copies the number even when it is empty, so a guest removed in the form is removed for the
    // action too.
    mobile_.setText(number);
    if (!number.isEmpty()) {
        const QString email = customers.emailField.text();
        data::CustomerStore store(DatabaseHelper::instance());
        auto saved = co_await store.insertOrUpdateCustomer(email, tabName_.text(), customers.selectedIsdCode.get(), number,
                                                           Clock::instance().nowMs());
        // A failed save of the guest is reported but does not stop the confirmation: the order's
        // own details are written by the action below.
        if (!saved)
            AppErrors::report(saved.error().message, {}, QStringLiteral("TabInfoDialog.insertOrUpdateCustomer"),
                              ErrorSeverity::recoverable);
        // Needed before `onConfirm_` is read, as that member is gone with the dialog. Closing
        // during the save therefore means the action does not run.
        if (!self)
            co_return;
    }
    // The action may close the dialog: it runs from a copy held here.
    TabInfoConfirm action = onConfirm_;
    if (action)
        co_await action(QPointer<QWidget>(this));
    if (self)
        self->busy_ = false;
}

// Prepares the shared controllers, then builds and opens the dialog. Five parameters are plain
// `TextController` references, and their order here differs from that of `infoSetOkTap` and the
// constructor; the compiler does not notice two of them swapped.
QCoro::Task<> TabInfoDialog::show(QString confirmText, QWidget* context, TextController& coversField, MenuListController& cart,
                                  CustomerController& customers, TableController* tables, TextController& mobileField,
                                  TabInfoMode mode, TabInfoConfirm onConfirm, TextController& specialField,
                                  TextController& tabNameField, TextController& tableInstructionField, TabInfoStart start)
{
    if (mode == TabInfoMode::edit) {
        tabNameField.setText(start.tabName);
        // An order stored with 0 covers opens with 1, since `confirm` refuses "0".
        coversField.setText(start.covers > 0 ? QString::number(start.covers) : QStringLiteral("1"));
        tableInstructionField.setText(start.tableInstruction);
        specialField.setText(start.cookingInstruction);
        mobileField.setText(start.mobileNo);
    } else {
        tabNameField.clear();
        coversField.setText(QStringLiteral("1"));
        tableInstructionField.clear();
        specialField.clear();
        mobileField.clear();
    }
    // The customer form starts from the caller's number.
    customers.mobileField.setText(mobileField.text());
    // The customer controller outlives the dialog, so a guest looked up in an earlier one would
    // otherwise appear here.
    customers.nameField.clear();
    customers.emailField.clear();
    customers.foundCustomer.set(std::nullopt);
    customers.addressList.set({});
    customers.orderList.set({});
    if (!customers.isdCodeList.get().isEmpty()) {
        // Back to the first code of the list, whatever an earlier dialog had chosen.
        customers.selectedIsdCode.set(customers.isdCodeList.get().front());
    } else {
        // Gives the search a calling code at once while the stored list is read. When that read
        // finds codes, the first of them takes the place of this one.
        customers.selectedIsdCode.set(cart.restaurantDetail.get().countryCode.value_or(QStringLiteral("+64")));
        // Started and not awaited, so the dialog opens without waiting for the database; a QCoro
        // task keeps running when its handle is destroyed. The chooser fills through the listeners
        // set in the constructor.
        auto load = loadStoredIsdCodes(&customers);
        Q_UNUSED(load);
    }
    const bool phone = isPhoneWindow(context);
    QWidget* window = context ? context->window() : nullptr;
    // Without a window to measure, the layout is worked out for 1280 × 800.
    const QSize screen = window ? window->size() : QSize(1280, 800);
    auto* dialog = new TabInfoDialog(std::move(confirmText), cart, customers, tables, coversField, mobileField, specialField,
                                     tabNameField, tableInstructionField, mode, std::move(onConfirm), phone, screen);
    DialogRoute::Options options = dialogOptions(context, 0.5, 0.9, 0.94, true);
    // Gives the guest row room for its four fields side by side: 640 px on a window 1280 wide, and
    // 560 px on one 1000 wide.
    if (!phone)
        options.minWidth = std::max(560, int(screen.width() * 0.5));
    QPointer<DialogRoute> route = openSizedDialog(context, dialog, options);
    // The route is the context object and is also held by a guarded pointer, so a close request
    // after it has gone does nothing.
    QObject::connect(dialog, &TabInfoDialog::closeRequested, route, [route] {
        if (route)
            route->dismiss();
    });
    co_await DialogRoute::answer(route);
}

// Writes the form's texts to the order and answers whether that worked. On failure the dialog
// stays open with its texts and shows the message, so the user can correct and confirm again.
QCoro::Task<bool> ItemDialogWidgetsExt::infoSetOkTap(MenuListController& controller, QPointer<QWidget> dialog, TextController& tabNameField,
                               TextController& coversField, TextController& cookingField, TextController& tableField,
                               TextController& mobileField)
{
    // The texts are gathered before the wait, so later changes to the fields do not reach this
    // write.
    TabInfoValues values;
    values.customerName = tabNameField.text();
    values.mobileNumber = mobileField.text();
    values.cookingInstruction = cookingField.text();
    values.tableInstruction = tableField.text();
    const EntryOutcome outcome = co_await updateTabInfo(controller, values, coversField.text());
    // With the dialog gone there is nothing to close and nowhere to show a message; the result of
    // the write still goes back to the caller.
    if (!dialog)
        co_return outcome.done;
    if (!outcome.done) {
        Utils::showSnackBar1(dialog, outcome.message);
        co_return false;
    }
    if (DialogRoute* route = DialogRoute::of(dialog))
        route->closeWith(true);
    co_return true;
}

// Opens the form to edit an open order's details and ties its confirm button to the write.
// `onConfirmed` runs only after a successful write, not when the dialog is dismissed or the write
// fails.
QCoro::Task<> InfoSetDialog::infoSetDialog(QWidget* context, TextController& tabNameField, QString tabName, qint64 covers,
                                           QString mobileNo, QString tableInstruction, QString cookingInstruction,
                                           TextController& coversField, TextController& cookingField, TextController& tableField,
                                           TextController& mobileField, std::function<void()> onConfirmed)
{
    // Pointers are taken because the action below is stored and called later; capturing the
    // reference parameters by value would try to copy the controllers themselves.
    MenuListController* controller = &controller_;
    TextController* name = &tabNameField;
    TextController* coversText = &coversField;
    TextController* cooking = &cookingField;
    TextController* table = &tableField;
    TextController* mobile = &mobileField;
    TabInfoConfirm update = [controller, name, coversText, cooking, table, mobile,
                             onConfirmed](QPointer<QWidget> dialog) -> QCoro::Task<> {
        // Everything the step needs is copied in: the dialog may close while it writes.
        MenuListController* c = controller;
        TextController *n = name, *cv = coversText, *ck = cooking, *t = table, *m = mobile;
        const std::function<void()> after = onConfirmed;
        const bool written = co_await ItemDialogWidgetsExt::infoSetOkTap(*c, dialog, *n, *cv, *ck, *t, *m);
        // Runs even when the dialog has closed during the write, because the order has changed all
        // the same.
        if (written && after)
            after();
    };
    TabInfoStart start;
    start.tabName = std::move(tabName);
    start.covers = covers;
    start.mobileNo = std::move(mobileNo);
    start.tableInstruction = std::move(tableInstruction);
    start.cookingInstruction = std::move(cookingInstruction);
    // Passes no table controller, so choosing covers here does not touch `selectedCovers`; the
    // number reaches the order only through the write.
    co_await TabInfoDialog::show(QStringLiteral("Update"), context, coversField, controller_, customers_, nullptr, mobileField,
                                 TabInfoMode::edit, std::move(update), cookingField, tabNameField, tableField, std::move(start));
}

}  // namespace tabrune::item_entry
