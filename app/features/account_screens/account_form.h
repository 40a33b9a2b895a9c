#pragma once
// The account dialog ("New Account" / "Edit Account"): the form with its type choice, its checks
// in a fixed order (the first one shown in the footer), and its save: a new or changed account row
// marked for upload, its entry in the account log, and the account sync told.

#include "core/database/db_value.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace tabrune {
class DialogRoute;
class MenuListController;
}

namespace tabrune::account_screens {

struct AccountFormValues {
    int type = 0;  // 0 "Customer", 1 "Corporate", 2 "Staff"
    QString name;
    QString email;
    QString phone;
    QString isd;
    QString limit;
    QString discount = QStringLiteral("0");
    QString notes;
    QString businessName;
    QString billingAddress;
    QString gstNumber;
};

// Form key and message, in the order they were found.
using AccountFormErrors = QList<QPair<QString, QString>>;

QString accountTypeText(int type);
int accountTypeChoice(const QString& type, int current);
// The checks of the form; `emailTaken`: another account has the e-mail.
AccountFormErrors accountFormErrors(const AccountFormValues& values, bool emailTaken);
// The state of a new account: with automatic approval on, Active when the limit is above 0 and
// Hold otherwise; Pending when it is off or cannot be read.
QString newAccountStatus(std::optional<bool> autoApprove, double limit);
// A new account's dialling code: the first of the store's codes, else the restaurant's country
// code, else "+64".
QString defaultIsdCode(const QStringList& isdCodes, const MenuListController* cart);
// The values an edit or an insert writes (without the status and the fixed columns).
DbValues accountFormColumns(const AccountFormValues& values, qint64 nowMs);

// Inserts the new account of the restaurant `restaurantId` (none: the e-mail is taken); its local id.
QCoro::Task<std::optional<QString>> insertAccountExample(AccountFormValues values, std::optional<bool> autoApprove, QString restaurantId);
// Updates the stored account; false when the e-mail is taken.
QCoro::Task<bool> updateAccountExample(AccountFormValues values, QString localAccountId);

class AccountFormDialog : public QWidget {
    Q_OBJECT
public:
    // `existing`: the account being edited (empty: a new account). `cart`: the store's currency
    // and restaurant (none: the limit without a symbol, a new account without its restaurant).
    AccountFormDialog(const DbRow& existing, QStringList isdCodes, std::function<void(QString)> notice, bool wide,
                      const MenuListController* cart = nullptr, QWidget* parent = nullptr);

    static constexpr int kMaxWidth = 720;   // the dialog's widest
    static constexpr int kPairsFrom = 520;  // the form's width from which fields stand in pairs

    // Opens the dialog over the window of `context`; `saved` runs with the account's local id.
    static DialogRoute* open(QWidget* context, const DbRow& existing, QStringList isdCodes, std::function<void(QString)> notice,
                             std::function<void(QString)> saved, const MenuListController* cart = nullptr);

    AccountFormValues values() const;
    void setValues(const AccountFormValues& values);
    // The primary button: checks, then stores.
    void saveTap();
    QString footerError() const;
    bool isNew() const { return localAccountId_.isEmpty(); }

Q_SIGNALS:
    void saved(QString localAccountId);
    void cancelled();

private:
    QCoro::Task<> save();
    void showErrors(const AccountFormErrors& errors);
    QWidget* field(const QString& label, QWidget* input, bool required, const QString& key, const QString& help);
    void addHeader(QVBoxLayout* column);
    void addTypeChoice(QVBoxLayout* form);
    QWidget* makeFields(const QStringList& isdCodes, const QString& currencySymbol);
    void addSections(QVBoxLayout* form, QWidget* phoneBox, bool wide);
    // A unit shown inside the field's right end (none for an empty text).
    static void addFieldSuffix(QLineEdit* edit, const QString& text, const QString& name);
    void addFooter(QVBoxLayout* column);

    QString localAccountId_;
    std::function<void(QString)> notice_;
    std::optional<bool> autoApprove_;
    QString restaurantId_;  // the store's, for a new account
    bool saving_ = false;
    int type_ = 0;
    QList<QPushButton*> typeButtons_;
    QLineEdit* name_ = nullptr;
    QLineEdit* businessName_ = nullptr;
    QLineEdit* email_ = nullptr;
    QComboBox* isd_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* limit_ = nullptr;
    QLineEdit* discount_ = nullptr;
    QLineEdit* gst_ = nullptr;
    QLineEdit* billing_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QLabel* footerError_ = nullptr;
    QHash<QString, QLabel*> errorLabels_;
    QHash<QString, QLabel*> helpLabels_;
};

}  // namespace tabrune::account_screens
