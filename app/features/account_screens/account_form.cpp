/*
 * Builds the dialog that creates or edits an account, together with the coroutines that store it.
 * The constructor lays out header, scrolling fields and footer, then fills the inputs through
 * setValues(), which needs the widgets to exist already. On the primary button, saveTap() starts
 * save(), which reads the inputs into an AccountFormValues, runs accountFormErrors() on it, and
 * goes on to the insert or the update only when the list is empty. Both turn the values into
 * columns with accountFormColumns(), write the row, add to the account log and then kick the sync
 * worker. An empty localAccountId_ is what makes the dialog a "new account" one throughout. The
 * dialog may be destroyed while a save is suspended, so save() checks that it still exists after
 * each wait.
 */
#include "features/account_screens/account_form.h"

#include <QDebug>
#include "shared/ui/scroll_area.h"

#include "core/time/clock.h"
#include "data/accounts/account_log_service.h"
#include "data/repositories/customer_store.h"
#include "domain/entities/account/account_rules.h"
#include "features/account_screens/account_view_text.h"
#include "features/accounts/account_sync.h"
#include "features/customer/account_auto_approve_setting.h"
#include "features/cart/menu_list_controller.h"
#include "shared/format/format_utils.h"
#include "shared/ui/app_color.h"
#include "shared/ui/dialog_route.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tabrune::account_screens {

namespace account_form_impl {

std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// The ISD box can hold a choice even when no phone was typed, so the code is dropped with a blank
// phone. A row never gets a dialling code without a number from here.
QString isdToSave(const AccountFormValues& v) { return v.phone.trimmed().isEmpty() ? QString() : v.isd; }

// Set on the dialog itself, from where it reaches the inputs inside it. The second rule greys a
// read-only line edit, which is how a locked name or email shows.
const char* kFieldStyle =
    "QLineEdit, QPlainTextEdit, QComboBox { background: white; border: 1px solid #C8CDD2; border-radius: 6px; padding: 6px 8px;"
    " font-size: 15px; color: #212121; min-height: 30px; }"
    "QLineEdit:read-only { background: #EEEEEE; color: #757575; }";

}  // namespace account_form_impl

using namespace account_form_impl;

// The numbers are the positions of the type buttons, and the text is what the accountType column
// stores. Any number other than 1 or 2 comes out as "Customer".
QString accountTypeText(int type)
{
    if (type == 1)
        return QStringLiteral("Corporate");
    if (type == 2)
        return QStringLiteral("Staff");
    return QStringLiteral("Customer");
}

// The reverse of accountTypeText(). The comparison is exact and case-sensitive, so "staff" or an
// empty text falls through to `current`; valuesOf() passes 0 there, which selects Customer.
int accountTypeChoice(const QString& type, int current)
{
    if (type == QLatin1String("Customer"))
        return 0;
    if (type == QLatin1String("Corporate"))
        return 1;
    if (type == QLatin1String("Staff"))
        return 2;
    return current;
}

// Works on the values alone, so the caller must look up `emailTaken` beforehand. The order of the
// checks matters, because the footer shows the first entry. Each key appears at most once in the
// list.
AccountFormErrors accountFormErrors(const AccountFormValues& v, bool emailTaken)
{
    AccountFormErrors errors;
    if (v.name.trimmed().isEmpty())
        errors << qMakePair(QStringLiteral("name"), QStringLiteral("Enter the account name."));
    // The three email checks form one chain, so a blank address is reported as missing and not as
    // invalid or taken too.
    const QString email = v.email.trimmed();
    if (email.isEmpty())
        errors << qMakePair(QStringLiteral("email"), QStringLiteral("Enter an email address."));
    else if (!Utils::emailValidation(email, nullptr))  // not blank here: no snack bar is due
        errors << qMakePair(QStringLiteral("email"), QStringLiteral("Enter a valid email address, like name@example.com."));
    else if (emailTaken)
        errors << qMakePair(QStringLiteral("email"), QStringLiteral("This email is already used by another account."));
    // A blank phone has length 0 and passes, since the field is optional. "123456" has length 6
    // and is refused, while "1234567" passes.
    const int phoneLength = v.phone.trimmed().size();
    if (phoneLength >= 1 && phoneLength <= 6)
        errors << qMakePair(QStringLiteral("phone"), QStringLiteral("Phone number needs at least 7 digits."));
    // A blank limit is an error rather than 0; the user has to type the 0.
    const std::optional<double> limit = numberOf(v.limit);
    if (!limit || *limit < 0)
        errors << qMakePair(QStringLiteral("limit"), QStringLiteral("Enter a credit limit of 0 or more."));
    // Both ends are allowed: "0" and "100" pass, "100.01" and a blank field do not.
    const std::optional<double> discount = numberOf(v.discount);
    if (!discount || *discount < 0 || *discount > 100)
        errors << qMakePair(QStringLiteral("discount"), QStringLiteral("Enter a discount between 0 and 100%."));
    return errors;
}

// An unreadable setting is handled like one that is off, so a failure to read it never activates
// an account.
QString newAccountStatus(std::optional<bool> autoApprove, double limit)
{
    if (!autoApprove || !*autoApprove)
        return QString::fromLatin1(accounts::AccountStatus::kPending);
    // Approved: the balance rule on nothing owed, so a limit of 0 starts on hold.
    return accounts::AccountStatus::afterBalance(QString::fromLatin1(accounts::AccountStatus::kActive), 0.0, limit);
}

// Shared by insert and update, so a column added here is written by both. Columns that only a new
// account sets, and the status, are added by the callers.
DbValues accountFormColumns(const AccountFormValues& v, qint64 nowMs)
{
    DbValues row;
    row.set(QStringLiteral("accountType"), accountTypeText(v.type));
    row.set(QStringLiteral("name"), v.name);
    row.set(QStringLiteral("userName"), v.email);
    // The fallback to 0 is for callers that skip the checks; save() has already refused text that
    // numberOf() cannot read.
    row.set(QStringLiteral("discountValue"), numberOf(v.discount).value_or(0.0));
    row.set(QStringLiteral("accountLimit"), numberOf(v.limit).value_or(0.0));
    row.set(QStringLiteral("notes"), v.notes);
    row.set(QStringLiteral("businessName"), v.businessName.trimmed());
    row.set(QStringLiteral("phone"), v.phone.trimmed());
    row.set(QStringLiteral("isdCode"), isdToSave(v));
    row.set(QStringLiteral("billingAddress"), v.billingAddress.trimmed());
    row.set(QStringLiteral("gstNumber"), v.gstNumber.trimmed());
    row.set(QStringLiteral("discountType"), QStringLiteral("PercentageDiscount"));
    // The time is stored as decimal text of the milliseconds, not as a number;
    // insertAccountExample() writes its own time columns in the same form.
    row.set(QStringLiteral("modifiedOn"), QString::number(nowMs));
    // Each write through this function marks the row as pending again, so an edit to an account
    // stored earlier is marked as well.
    row.set(QStringLiteral("syncStatus"), QString::fromLatin1(accounts::kPendingSync));
    return row;
}

// The arguments are taken by value because the coroutine outlives the call that starts it, and
// references could dangle across a co_await. The result is empty when the email is taken, and
// equally when the lookup or the insert gives no result; the caller cannot tell these apart.
QCoro::Task<std::optional<QString>> insertAccountExample(AccountFormValues values, std::optional<bool> autoApprove, QString restaurantId)
{
    data::CustomerStore store(DatabaseHelper::instance());
    // The email is looked up again although save() has just done so. This keeps the rule for any
    // other caller, and covers an account stored between the two lookups.
    auto awaited1 = store.isUsernameExists(values.email);
    auto taken = co_await std::move(awaited1);
    if (!taken)
        co_return std::nullopt;
    if (*taken) {
        qDebug().noquote() << QStringLiteral("User with ") + values.email + QStringLiteral(" already exists. Skipping insert.");
        co_return std::nullopt;
    }
    // One clock reading serves modifiedOn, createdOn and lastClearBalanceAt, so the three are
    // equal on a fresh row.
    const qint64 now = Clock::instance().nowMs();
    // This id is made locally and is what the function returns; save() takes a non-empty id as the
    // sign of success.
    const QString id = Utils::generateRandomHex();
    DbValues row;
    row.set(QStringLiteral("localAccountId"), id);
    row.set(QStringLiteral("accountId"), QString());
    const DbValues columns = accountFormColumns(values, now);
    for (const auto& [name, value] : columns.cells())
        row.set(name, value);
    // Must agree with the usedLimit of 0 set below, as newAccountStatus() works out the status on
    // the basis that nothing is owed.
    row.set(QStringLiteral("accountStatus"), newAccountStatus(autoApprove, numberOf(values.limit).value_or(0.0)));
    row.set(QStringLiteral("restaurantId"), restaurantId);
    row.set(QStringLiteral("usedLimit"), 0.0);
    row.set(QStringLiteral("totalClearedBalance"), 0.0);
    row.set(QStringLiteral("lastClearBalanceAt"), QString::number(now));
    row.set(QStringLiteral("createdOn"), QString::number(now));
    auto awaited2 = store.insertAccount(row);
    auto inserted = co_await std::move(awaited2);
    if (!inserted)
        co_return std::nullopt;
    qDebug().noquote() << QStringLiteral("Account inserted with record ID: ") + id;
    data::AccountLogService& accountLog = data::AccountLogService::instance();
    // Logged only after the insert has given a result, and from the same row, so a failed insert
    // leaves no log entry.
    auto awaited3 = accountLog.logCreated(row);
    co_await std::move(awaited3);
    // Comes last, after the waits for the row and its log entry, so both steps are finished before
    // the worker is told.
    accounts::AccountSyncWorker::kickIfRunning();
    co_return id;
}

// Writes the shared columns and works out the status again, since a changed limit can change it.
// False covers a taken email, a failed lookup and an update without a result.
QCoro::Task<bool> updateAccountExample(AccountFormValues values, QString localAccountId)
{
    data::CustomerStore store(DatabaseHelper::instance());
    // The account's own id goes along so that its unchanged email does not count as taken by
    // itself.
    auto awaited4 = store.isUsernameExists(values.email, localAccountId);
    auto taken = co_await std::move(awaited4);
    if (!taken || *taken)
        co_return false;
    // Read before the update, because the new status and the log entries both need the values as
    // they were.
    auto awaited5 = store.fetchAccountByRecordId(localAccountId);
    auto stored = co_await std::move(awaited5);
    // An empty row stands for "could not be read". The update is still written in that case, but
    // without an accountStatus column and without log entries, as there is nothing to compare
    // with.
    const DbRow before = stored ? *stored : DbRow();
    DbValues row = accountFormColumns(values, Clock::instance().nowMs());
    const double limit = numberOf(values.limit).value_or(0.0);
    const double used = rowNumber(before, "usedLimit");
    // Stays empty when the stored status is blank, so the calls below get "no earlier status"
    // rather than an empty text.
    std::optional<QString> statusBefore;
    QString status;
    if (!before.isEmpty()) {
        const QString s = rowText(before, "accountStatus");
        if (!s.isEmpty())
            statusBefore = s;
        // Weighs the amount already used against the new limit. With 150 used and the limit raised
        // from 100 to 200, the rule is given 150 and 200. The hold flag comes from the stored row,
        // because the form has no input for it.
        status = accounts::AccountStatus::afterBalance(statusBefore, used, limit,
                                                       accounts::AccountStatus::isAdminHold(before.value(QStringLiteral("adminHold"))));
        row.set(QStringLiteral("accountStatus"), status);
    }
    auto awaited6 = store.updateAccount(row, localAccountId);
    auto updated = co_await std::move(awaited6);
    if (!updated)
        co_return false;
    qDebug().noquote() << QStringLiteral("Account with record ID ") + localAccountId + QStringLiteral(" updated. Rows affected: ")
                              + QString::number(*updated);
    if (!before.isEmpty()) {
        data::AccountLogService& accountLog = data::AccountLogService::instance();
        auto awaited7 = accountLog.logEdited(row, before, localAccountId);
        co_await std::move(awaited7);
        // The used amount is passed twice, as before and after: editing the form changes the limit
        // but not what is owed.
        auto awaited8 = accountLog.logStatusChange(limit, statusBefore, localAccountId, QStringLiteral("Credit limit changed"),
                                                   records::logs::AccountLogSource::system, used, used, status);
        co_await std::move(awaited8);
    }
    accounts::AccountSyncWorker::kickIfRunning();
    co_return true;
}

namespace {

}  // namespace

QString defaultIsdCode(const QStringList& isdCodes, const MenuListController* cart)
{
    if (!isdCodes.isEmpty())
        return isdCodes.front();
    // The cart is optional, and so is its country code. A missing or blank code, such as "  ", is
    // passed over and the fixed fallback applies.
    if (cart)
        if (const QString country = cart->restaurantDetail.get().countryCode.value_or(QString()).trimmed(); !country.isEmpty())
            return country;
    return QStringLiteral("+64");
}

namespace {

// What the form starts with: the account's stored values, or a new account's (the store's
// default dialling code, `defaultIsdCode`).
AccountFormValues valuesOf(const DbRow& existing, const QStringList& isdCodes, const MenuListController* cart)
{
    AccountFormValues v;
    // Set first so that an existing account without a dialling code still shows the default; a
    // stored code that is not blank replaces it below.
    v.isd = defaultIsdCode(isdCodes, cart);
    if (!existing.isEmpty()) {
        v.type = accountTypeChoice(rowText(existing, "accountType"), 0);
        v.name = rowText(existing, "name");
        v.email = rowText(existing, "userName");
        // A discount that was never stored shows as "0". Left blank, it would fail the discount
        // check and block the save until the user typed something.
        v.discount = existing.value(QStringLiteral("discountValue")).isNull() ? QStringLiteral("0")
                                                                               : QString::number(rowNumber(existing, "discountValue"));
        v.limit = QString::number(rowNumber(existing, "accountLimit"));
        v.notes = rowText(existing, "notes");
        v.businessName = rowText(existing, "businessName");
        v.phone = rowText(existing, "phone");
        if (const QString isd = rowText(existing, "isdCode").trimmed(); !isd.isEmpty())
            v.isd = isd;
        v.billingAddress = rowText(existing, "billingAddress");
        v.gstNumber = rowText(existing, "gstNumber");
    }
    return v;
}

}  // namespace

// ---- the dialog ----

AccountFormDialog::AccountFormDialog(const DbRow& existing, QStringList isdCodes, std::function<void(QString)> notice, bool wide,
                                     const MenuListController* cart, QWidget* parent)
    : QWidget(parent), localAccountId_(rowText(existing, "localAccountId")), notice_(std::move(notice)),
      autoApprove_(AccountAutoApproveSetting::isEnabled()),
      restaurantId_(cart ? cart->restaurantDetail.get().uuid.value_or(QString()) : QString())
{
    const QString currencySymbol = cart ? cart->currencySymbol.get() : QString();
    setObjectName(QStringLiteral("accountForm"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, so
    // the white rounded panel would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#accountForm { background: white; border-radius: 12px; }") + QLatin1String(kFieldStyle));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    addHeader(column);

    auto* scroll = verticalScrollArea();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("accountFormBody"));
    body->setStyleSheet(QStringLiteral("#accountFormBody { background: white; }"));
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 6, 0);
    form->setSpacing(wide ? 12 : 10);
    // Fills typeButtons_, which setValues() uses at the end of the constructor to select the type.
    addTypeChoice(form);
    // Has to come before addSections(), which places the inputs created here into the form.
    QWidget* phoneBox = makeFields(isdCodes, currencySymbol);
    addSections(form, phoneBox, wide);
    form->addStretch(1);
    scroll->setWidget(body);
    // Only the scroll area stretches, so the header and the footer with its error line stay in
    // view while the fields scroll.
    column->addWidget(scroll, 1);

    addFooter(column);
    // Comes last because it writes to the inputs and clicks a type button. That click also gives
    // the buttons their first styling.
    setValues(valuesOf(existing, isdCodes, cart));
}

// The title ("New Account" or "Edit Account") and the close button.
void AccountFormDialog::addHeader(QVBoxLayout* column)
{
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(isNew() ? QStringLiteral("New Account") : QStringLiteral("Edit Account"));
    title->setObjectName(QStringLiteral("accountFormTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #212121;"));
    header->addWidget(title, 1);
    auto* close = new QPushButton(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFlat(true);
    close->setFixedSize(36, 36);
    close->setStyleSheet(QStringLiteral("font-size: 18px; color: #616161; border: none;"));
    connect(close, &QPushButton::clicked, this, [this] { Q_EMIT cancelled(); });
    header->addWidget(close);
    column->addLayout(header);
}

// The account type: Customer, Corporate or Staff, in one segmented row.
void AccountFormDialog::addTypeChoice(QVBoxLayout* form)
{
    auto* typeLabel = new QLabel(QStringLiteral("Account Type"));
    typeLabel->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600; color: #424242;"));
    form->addWidget(typeLabel);
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("accountTypeSegments"));
    segments->setStyleSheet(QStringLiteral("#accountTypeSegments { background: #EEEEEE; border-radius: 8px; }"));
    auto* segRow = new QHBoxLayout(segments);
    segRow->setContentsMargins(3, 3, 3, 3);
    segRow->setSpacing(3);
    // The order is fixed: the position becomes type_, and accountTypeText() and
    // accountTypeChoice() use the same numbers, so Staff must stay at 2.
    const QStringList types{QStringLiteral("Customer"), QStringLiteral("Corporate"), QStringLiteral("Staff")};
    for (int i = 0; i < types.size(); ++i) {
        auto* b = new QPushButton(types[i]);
        b->setObjectName(QStringLiteral("accountType-") + types[i]);
        b->setMinimumHeight(36);
        // Restyles the whole row on each click, so the earlier choice loses its highlight. The
        // button list is read when the click comes, by which time it holds all the buttons.
        connect(b, &QPushButton::clicked, this, [this, i] {
            type_ = i;
            for (int k = 0; k < typeButtons_.size(); ++k)
                typeButtons_[k]->setStyleSheet(k == type_ ? QStringLiteral("background: white; color: #212121; border: 1px solid #D0D0D0; border-radius: 6px; font-size: 14px;")
                                                          : QStringLiteral("background: transparent; color: #757575; border: none; font-size: 14px;"));
        });
        typeButtons_ << b;
        segRow->addWidget(b);
    }
    form->addWidget(segments);
}

namespace {

// Keeps a unit label inside a line edit's right end, the typed text stopping short of it.
class FieldSuffix : public QObject {
public:
    // The edit is the parent of both this object and the label, so they are deleted with it and
    // nobody has to keep a pointer to them.
    FieldSuffix(QLineEdit* edit, const QString& text, const QString& name) : QObject(edit), edit_(edit)
    {
        label_ = new QLabel(text, edit);
        label_->setObjectName(name);
        label_->setStyleSheet(QStringLiteral("color: #757575; background: transparent; border: none;"));
        // Lets a click on the unit fall through to the line edit, which then takes the focus as it
        // would anywhere else in the field.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Reserves the label's width plus 6 pixels on the right, so a long number scrolls before
        // it runs under the unit.
        edit->setTextMargins(0, 0, label_->sizeHint().width() + 6, 0);
        edit->installEventFilter(this);
        place();
    }
    // The edit gets its real size only when it is laid out or shown, so the label is placed again
    // on both events. Returning false lets the edit handle the event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == edit_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place();
        return false;
    }

private:
    // Puts the label 10 pixels from the right edge, centred in height. In an edit of 200 by 40
    // with a label of 20 by 16, it lands at x 170 and y 12.
    void place()
    {
        const QSize hint = label_->sizeHint();
        label_->setGeometry(edit_->width() - hint.width() - 10, (edit_->height() - hint.height()) / 2, hint.width(), hint.height());
    }
    QLineEdit* edit_;
    QLabel* label_;
};

}  // namespace

void AccountFormDialog::addFieldSuffix(QLineEdit* edit, const QString& text, const QString& name)
{
    // The new object is owned by the edit, so its pointer is not kept. An empty text, as when
    // there is no cart to give a currency, leaves the field without a label or margin.
    if (!text.isEmpty())
        new FieldSuffix(edit, text, name);
}

// The inputs, with their limits and checks; an existing account's name, business name and
// email stay as they are (a name or email it lacks can be given). Returns the phone's row (the dialling code beside the number).
QWidget* AccountFormDialog::makeFields(const QStringList& isdCodes, const QString& currencySymbol)
{
    // A maxLength of 0 means that no limit is set here and the line edit keeps Qt's own default.
    auto line = [](const QString& name, int maxLength) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    const bool editing = !isNew();
    name_ = line(QStringLiteral("accountName"), 60);
    // The lock on name and email is provisional: setValues() lifts it for a value the account
    // lacks. The business name stays locked whenever an account is edited.
    name_->setReadOnly(editing);
    businessName_ = line(QStringLiteral("accountBusinessName"), 100);
    businessName_->setReadOnly(editing);
    email_ = line(QStringLiteral("accountEmail"), 0);
    email_->setReadOnly(editing);
    phone_ = line(QStringLiteral("accountPhone"), 15);
    // Room for a whole ten-digit number beside the ISD choice.
    QFont fieldFont = phone_->font();
    // Must match the 15px of kFieldStyle. The input has no parent yet, so its own font does not
    // reflect that style, and measuring with it could give the wrong width.
    fieldFont.setPixelSize(15);
    // Ten zeros stand in for a ten-digit number; the extra 32 pixels cover the side padding and
    // borders of the style, with a little to spare.
    phone_->setMinimumWidth(QFontMetrics(fieldFont).horizontalAdvance(QStringLiteral("0000000000")) + 32);
    // With only digits typeable, the length checked in accountFormErrors() is a count of digits. A
    // validator does not filter setText(), so a stored number with other characters is still shown
    // as it is.
    phone_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,15}")), phone_));
    isd_ = new QComboBox;
    isd_->setObjectName(QStringLiteral("accountIsd"));
    isd_->setFixedWidth(96);
    isd_->addItems(isdCodes);
    limit_ = line(QStringLiteral("accountLimit"), 10);
    discount_ = line(QStringLiteral("accountDiscount"), 10);
    // Lets through "12.50", ".5" and an empty field, but not "-5" or "12.345". A lone "." can be
    // typed too; numberOf() then refuses it when the form is saved.
    const QRegularExpression amount(QStringLiteral("\\d*\\.?\\d{0,2}"));
    limit_->setValidator(new QRegularExpressionValidator(amount, limit_));
    discount_->setValidator(new QRegularExpressionValidator(amount, discount_));
    // The unit at the field's right end: the store's currency, and "%" for the discount.
    addFieldSuffix(limit_, currencySymbol, QStringLiteral("accountLimitSuffix"));
    addFieldSuffix(discount_, QStringLiteral("%"), QStringLiteral("accountDiscountSuffix"));
    gst_ = line(QStringLiteral("accountGst"), 20);
    billing_ = line(QStringLiteral("accountBilling"), 250);
    notes_ = new QPlainTextEdit;
    notes_->setObjectName(QStringLiteral("accountNotes"));
    notes_->setPlaceholderText(QStringLiteral("Anything the team should know, such as when they pay"));
    notes_->setFixedHeight(84);

    // Groups the code and the number so that field() can treat them as one input under a single
    // label and error line.
    auto* phoneBox = new QWidget;
    auto* phoneRow = new QHBoxLayout(phoneBox);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(8);
    phoneRow->addWidget(isd_);
    phoneRow->addWidget(phone_, 1);
    return phoneBox;
}

// The fields under their section heads (Who, Credit, Billing), in pairs on a wide form, and
// for a new account the note on how it starts.
void AccountFormDialog::addSections(QVBoxLayout* form, QWidget* phoneBox, bool wide)
{
    auto section = [form](const QString& text) {
        auto* l = new QLabel(text.toUpper());
        l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: #9E9E9E; border-bottom: 1px solid #E0E0E0; padding: 8px 0 2px 0;"));
        form->addWidget(l);
    };
    // On a wide form both boxes align to the top, so the labels stay level when one side grows by
    // an error or help line. On a narrow form they are stacked, `a` first.
    auto pair = [form, wide](QWidget* a, QWidget* b) {
        if (wide) {
            auto* row = new QHBoxLayout;
            row->setSpacing(16);
            row->addWidget(a, 1, Qt::AlignTop);
            row->addWidget(b, 1, Qt::AlignTop);
            form->addLayout(row);
        } else {
            form->addWidget(a);
            form->addWidget(b);
        }
    };
    section(QStringLiteral("Who"));
    // The key ties the box to the errors: "name", "email", "phone", "limit" and "discount" must be
    // spelled as in accountFormErrors(), or the message would show only in the footer.
    pair(field(QStringLiteral("Name"), name_, true, QStringLiteral("name"), {}),
         field(QStringLiteral("Business Name"), businessName_, false, {}, {}));
    pair(field(QStringLiteral("Email"), email_, true, QStringLiteral("email"),
               isNew() ? QStringLiteral("Must be unique. Used as the account's login name.") : QString()),
         field(QStringLiteral("Phone"), phoneBox, false, QStringLiteral("phone"), QStringLiteral("Optional. At least 7 digits.")));
    section(QStringLiteral("Credit"));
    pair(field(QStringLiteral("Credit limit"), limit_, true, QStringLiteral("limit"), {}),
         field(QStringLiteral("Account discount"), discount_, true, QStringLiteral("discount"),
               QStringLiteral("Taken off every order charged to this account.")));
    section(QStringLiteral("Billing"));
    pair(field(QStringLiteral("GST Number"), gst_, false, {}, {}), field(QStringLiteral("Billing Address"), billing_, false, {}, {}));
    form->addWidget(field(QStringLiteral("Notes"), notes_, false, {}, {}));
    // Uses the same autoApprove_ value that save() later hands to the insert. It is read once when
    // the dialog is built, so a change of the setting meanwhile affects neither.
    if (isNew()) {
        auto* note = new QLabel(autoApprove_.value_or(false)
                                    ? QStringLiteral("New accounts start as Active and can be charged straight away.")
                                    : QStringLiteral("New accounts start as Pending and can be charged once they are approved in the Admin Panel."));
        note->setObjectName(QStringLiteral("accountApprovalNote"));
        note->setWordWrap(true);
        note->setStyleSheet(autoApprove_.value_or(false) ? QStringLiteral("font-size: 13px; color: #2E7D32; padding: 8px;")
                                                         : QStringLiteral("font-size: 13px; color: #1565C0; background: #E3F2FD; border-radius: 6px; padding: 8px;"));
        form->addWidget(note);
    }
}

// "Cancel", the primary button and the line the first error shows in.
void AccountFormDialog::addFooter(QVBoxLayout* column)
{
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    // Takes the spare width of the footer, which keeps the buttons at the right whether or not
    // there is a message.
    footerError_ = new QLabel;
    footerError_->setObjectName(QStringLiteral("accountFormError"));
    footerError_->setWordWrap(true);
    footerError_->setStyleSheet(QStringLiteral("font-size: 13px; color: #C62828;"));
    footer->addWidget(footerError_, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setMinimumHeight(38);
    cancel->setStyleSheet(QStringLiteral("background: white; color: #212121; border: 1px solid #D0D0D0; border-radius: 6px; padding: 0 16px; font-size: 14px; font-weight: 500;"));
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelled(); });
    footer->addWidget(cancel);
    auto* primary = new QPushButton(isNew() ? QStringLiteral("Create Account") : QStringLiteral("Save Changes"));
    primary->setObjectName(QStringLiteral("accountFormSave"));
    primary->setMinimumHeight(38);
    primary->setStyleSheet(QStringLiteral("background: %1; color: white; border: none; border-radius: 6px; padding: 0 16px; font-size: 14px; font-weight: 500;")
                               .arg(AppColor::pink().name()));
    connect(primary, &QPushButton::clicked, this, [this] { saveTap(); });
    footer->addWidget(primary);
    column->addLayout(footer);
}

// Stacks label, input, error line and help in one box. An empty key means that the field has no
// error line; its help, if any, is then not registered and stays visible.
QWidget* AccountFormDialog::field(const QString& label, QWidget* input, bool required, const QString& key, const QString& help)
{
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* l = new QLabel(required ? label + QStringLiteral(" <span style='color:#C62828'>*</span>") : label);
    // Needed for the red star of a required field, which is written as HTML in the label.
    l->setTextFormat(Qt::RichText);
    l->setStyleSheet(QStringLiteral("font-size: 14px; color: #424242;"));
    col->addWidget(l);
    col->addWidget(input);
    if (!key.isEmpty()) {
        auto* error = new QLabel;
        error->setObjectName(QStringLiteral("accountError-") + key);
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("font-size: 12px; color: #C62828;"));
        error->hide();
        col->addWidget(error);
        // Registered under the key so that showErrors() can find the label without knowing the
        // layout.
        errorLabels_.insert(key, error);
    }
    if (!help.isEmpty()) {
        auto* h = new QLabel(help);
        h->setWordWrap(true);
        h->setStyleSheet(QStringLiteral("font-size: 12px; color: #757575;"));
        col->addWidget(h);
        if (!key.isEmpty())
            helpLabels_.insert(key, h);
    }
    return box;
}

// Returns the texts as typed, without trimming or parsing; the checks and accountFormColumns()
// deal with that.
AccountFormValues AccountFormDialog::values() const
{
    AccountFormValues v;
    v.type = type_;
    v.name = name_->text();
    v.email = email_->text();
    v.phone = phone_->text();
    v.isd = isd_->currentText();
    v.limit = limit_->text();
    v.discount = discount_->text();
    v.notes = notes_->toPlainText();
    v.businessName = businessName_->text();
    v.billingAddress = billing_->text();
    v.gstNumber = gst_->text();
    return v;
}

// Fills the inputs from code. Line edits do not run their validators on text set this way, though
// their maximum length still applies.
void AccountFormDialog::setValues(const AccountFormValues& v)
{
    // Clicking the button runs the same handler as a user's click, so type_ and the highlight
    // change together. A type outside the row leaves the current choice alone.
    if (v.type >= 0 && v.type < typeButtons_.size())
        typeButtons_[v.type]->click();
    name_->setText(v.name);
    email_->setText(v.email);
    // An existing account keeps the name and email it has; one the back office sent without
    // them takes them here, since the form cannot be saved without both.
    if (!isNew()) {
        name_->setReadOnly(!v.name.trimmed().isEmpty());
        email_->setReadOnly(!v.email.trimmed().isEmpty());
    }
    phone_->setText(v.phone);
    // A stored code missing from the list is appended so that saving does not swap it for another.
    // With "+64" and "+61" offered and "+44" stored, "+44" becomes the third entry and is
    // selected.
    if (!v.isd.isEmpty() && isd_->findText(v.isd) < 0)
        isd_->addItem(v.isd);
    isd_->setCurrentIndex(isd_->findText(v.isd));
    limit_->setText(v.limit);
    discount_->setText(v.discount);
    notes_->setPlainText(v.notes);
    businessName_->setText(v.businessName);
    billing_->setText(v.billingAddress);
    gst_->setText(v.gstNumber);
}

QString AccountFormDialog::footerError() const { return footerError_->text(); }

// Goes through every registered label, not just the keys in the list, so messages from an earlier
// attempt disappear. An empty list clears the whole form.
void AccountFormDialog::showErrors(const AccountFormErrors& errors)
{
    for (auto it = errorLabels_.begin(); it != errorLabels_.end(); ++it) {
        QString message;
        // The first message for a key wins, matching the order of the checks.
        for (const auto& [key, text] : errors)
            if (key == it.key() && message.isEmpty())
                message = text;
        it.value()->setText(message);
        it.value()->setVisible(!message.isEmpty());
        // Help and error take turns in the same place. Fields without help, such as the name, have
        // no entry here and give a null pointer.
        if (QLabel* help = helpLabels_.value(it.key()))
            help->setVisible(message.isEmpty());
    }
    // Taken from the list and not from the labels, because errorLabels_ is a hash and has no
    // useful order.
    footerError_->setText(errors.isEmpty() ? QString() : errors.front().second);
}

void AccountFormDialog::saveTap()
{
    // A second click during a save does nothing. save() sets the flag before its first wait, so
    // there is no gap between the two clicks.
    if (saving_)
        return;
    auto running = save();  // not awaited: the dialog's state guards it
    Q_UNUSED(running);
}

// Every path that finds the dialog still there resets saving_, otherwise the button would stay
// dead. If the dialog goes away during the insert or update, the write still runs on, but no
// signal or notice follows.
QCoro::Task<> AccountFormDialog::save()
{
    // Turns null when the dialog is destroyed. After each co_await it must be tested before any
    // member is used; `v` and `id` are copies and stay valid regardless.
    QPointer<AccountFormDialog> self(this);
    saving_ = true;
    const AccountFormValues v = values();
    const QString id = localAccountId_;
    data::CustomerStore store(DatabaseHelper::instance());
    // For an edit, the account's own id is excluded from the search; a new account has none to
    // exclude.
    auto awaited9 = store.isUsernameExists(
        v.email, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    auto taken = co_await std::move(awaited9);
    if (!self)
        co_return;
    // A lookup without a result counts as "not taken" here. The insert and the update repeat the
    // lookup and refuse to write if it fails again.
    const AccountFormErrors errors = accountFormErrors(v, taken && *taken && !v.email.trimmed().isEmpty() && Utils::emailValidation(v.email.trimmed(), nullptr));
    // Called even when there are no errors, which removes the messages of the previous attempt.
    showErrors(errors);
    if (!errors.isEmpty()) {
        saving_ = false;
        co_return;
    }
    QString savedId;
    if (id.isEmpty()) {
        auto awaited10 = insertAccountExample(v, autoApprove_, restaurantId_);
        const std::optional<QString> inserted = co_await std::move(awaited10);
        savedId = inserted.value_or(QString());
    } else {
        auto awaited11 = updateAccountExample(v, id);
        const bool updated = co_await std::move(awaited11);
        // Brings both branches to one form: a non-empty id means stored, an empty one means not.
        savedId = updated ? id : QString();
    }
    if (!self)
        co_return;
    saving_ = false;
    if (savedId.isEmpty()) {
        if (notice_)
            notice_(v.email + QStringLiteral(" already exists"));
        co_return;
    }
    // The last step, since a handler may close the dialog and nothing after this should touch its
    // members.
    Q_EMIT saved(savedId);
}

DialogRoute* AccountFormDialog::open(QWidget* context, const DbRow& existing, QStringList isdCodes, std::function<void(QString)> notice,
                                     std::function<void(QString)> saved, const MenuListController* cart)
{
    QWidget* window = context ? context->window() : nullptr;
    // The form takes the dialog's whole width (at most 720); its fields stand in pairs from 520.
    const int width = window ? std::min(kMaxWidth, window->width() - 2 * 40) : 0;
    const bool wide = width >= kPairsFrom;
    auto* form = new AccountFormDialog(existing, std::move(isdCodes), std::move(notice), wide, cart);
    if (wide)
        form->setMinimumWidth(width);
    DialogRoute::Options options;
    options.barrierDismissible = false;
    options.maxWidth = kMaxWidth;
    options.maxHeight = window ? static_cast<int>(window->height() * 0.92) : 0;
    options.insetHorizontal = wide ? 40 : 8;
    options.insetVertical = wide ? 24 : 12;
    // Asks for 680 pixels unless the window is too low. A wide form in a window 1000 high may use
    // 920 less 48, so 680 applies; at 500 high it is 460 less 48, so 412. Without a window no
    // minimum is set.
    if (options.maxHeight > 0)
        form->setMinimumHeight(std::min(680, options.maxHeight - 2 * options.insetVertical));
    DialogRoute* route = DialogRoute::open(context, form, options);
    // The handlers hold the route through this guarded pointer, so a signal that arrives after the
    // route is gone does not reach a dead object.
    QPointer<DialogRoute> guard(route);
    QObject::connect(form, &AccountFormDialog::cancelled, route, [guard] {
        if (guard)
            guard->dismiss();
    });
    // The route is closed first and the callback runs afterwards, so whatever the callback opens
    // or refreshes comes after the request to close. The callback is optional, and runs even if
    // the route is already gone from the guard.
    QObject::connect(form, &AccountFormDialog::saved, route, [guard, saved](const QString& id) {
        if (guard)
            guard->closeWith(id);
        if (saved)
            saved(id);
    });
    return route;
}

}  // namespace tabrune::account_screens
