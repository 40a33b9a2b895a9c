#include "features/bill/account_ticket_builder.h"

#include "core/database/database_helper.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "data/accounts/account_receipt_store.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/bill/bill_ticket_builder.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/menu/menu_list_controller.h"
#include "features/print_queue/print_queue_manager.h"
#include "shared/print/print_text.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace tabrune::bill {

namespace account_ticket_impl {

using kitchen::EscPosGenerator;
using kitchen::PosAlign;
using kitchen::PosColumn;
using kitchen::PosStyles;

// Two decimals of the exact binary value, halves away from zero.
double receiptRound2(double x) { return money::rounded(std::isfinite(x) ? x : 0.0, 2, money::Rounding::binary); }

QString shopText(const std::optional<QString>& v)
{
    const QString t = v.value_or(QString()).trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

const QString kSeparator = QString(47, QLatin1Char('-'));
const QString kShortLine = QString(8, QLatin1Char('-'));
constexpr int kMaxDueRows = 15;

PosStyles receiptCentred(bool bold = false)
{
    PosStyles s;
    s.align = PosAlign::center;
    s.bold = bold;
    return s;
}

// The rows all account tickets share.
class AccountTicket {
public:
    QByteArray bytes;
    EscPosGenerator gen;

    void text(const QString& t, const PosStyles& s = {}) { bytes += gen.textSafe(t, s); }
    void row(std::vector<PosColumn> columns) { bytes += gen.rowSafe(columns); }
    void separator() { text(kSeparator); }
    void labelRow(const QString& label, const QString& value)
    {
        row({{label, 3, PosAlign::left, false}, {AccountTicketBuilder::ascii(value), 9, PosAlign::left, false}});
    }
    void amountRow(const QString& label, double x)
    {
        row({{label, 8, PosAlign::left, false}, {AccountTicketBuilder::money(x), 4, PosAlign::right, false}});
    }
    void totalRow(const QString& currency, double x)
    {
        row({{QStringLiteral("BALANCE DUE"), 6, PosAlign::left, true}, {currency + AccountTicketBuilder::money(x), 6, PosAlign::right, true}});
    }
    void dueRow(const QString& date, const QString& label, const QString& total, const QString& paid, const QString& due, bool bold)
    {
        row({{date, 2, PosAlign::left, bold},
             {AccountTicketBuilder::ascii(label).left(15), 4, PosAlign::left, bold},
             {total, 2, PosAlign::right, bold},
             {paid, 2, PosAlign::right, bold},
             {due, 2, PosAlign::right, bold}});
    }
    void cashierRow(const QString& name)
    {
        if (!name.trimmed().isEmpty())
            labelRow(QStringLiteral("Cashier:"), name.trimmed());
    }
    void addressRows(const QString& address)
    {
        bool first = true;
        for (const QString& piece : address.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            const QString line = piece.trimmed();
            if (line.isEmpty())
                continue;
            row({{first ? QStringLiteral("Address:") : QString(), 3, PosAlign::left, false},
                 {AccountTicketBuilder::ascii(line), 9, PosAlign::left, false}});
            first = false;
        }
    }
    void header(const AccountShopInfo& shop, const QString& title, qint64 timeMs)
    {
        if (!shop.name.isEmpty())
            text(AccountTicketBuilder::ascii(shop.name), receiptCentred(true));
        if (!shop.address.isEmpty())
            row({{QStringLiteral("      ") + AccountTicketBuilder::ascii(shop.address), 12, PosAlign::center, false}});
        if (!shop.phone.isEmpty())
            row({{QStringLiteral("Ph: ") + AccountTicketBuilder::ascii(shop.phone), 12, PosAlign::center, false}});
        if (!shop.taxNumber.isEmpty())
            text(QStringLiteral("GST: ") + AccountTicketBuilder::ascii(shop.taxNumber), receiptCentred());
        row({{billDateText(QDateTime::fromMSecsSinceEpoch(timeMs)), 12, PosAlign::center, false}});
        text(title, receiptCentred(true));
    }
    void footer(const AccountShopInfo& shop)
    {
        separator();
        if (!shop.signOff.isEmpty())
            text(AccountTicketBuilder::ascii(shop.signOff), receiptCentred(true));
    }
};

QString dueDate(qint64 ms) { return QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), QStringLiteral("dd MMM")); }

}  // namespace account_ticket_impl

using namespace account_ticket_impl;

std::vector<AccountDueOrder> AccountDueOrder::oldestFirst(const std::vector<Charge>& charges, double paid)
{
    std::vector<AccountDueOrder> out;
    double remaining = paid;
    for (const Charge& charge : charges) {
        const double applied = remaining > 0 ? std::min(remaining, charge.amount) : 0.0;
        remaining = receiptRound2(remaining - applied);
        const double due = receiptRound2(charge.amount - applied);
        if (due > 0)
            out.push_back(AccountDueOrder{charge.time, charge.label, charge.amount, due});
    }
    return out;
}

double AccountPaymentData::balanceBefore() const { return receiptRound2(balanceAfter + amount); }
double AccountPaymentData::available() const { return receiptRound2(creditLimit - balanceAfter); }

QByteArray AccountTicketBuilder::shopHeader(const AccountShopInfo& shop, const QString& title, qint64 timeMs)
{
    AccountTicket t;
    t.header(shop, title, timeMs);
    return t.bytes;
}

QByteArray AccountTicketBuilder::shopFooter(const AccountShopInfo& shop)
{
    AccountTicket t;
    t.footer(shop);
    return t.bytes;
}

AccountTicketBuilder& AccountTicketBuilder::instance()
{
    static AccountTicketBuilder builder(DatabaseHelper::instance(), kitchen::PrintQueueManager::instance());
    return builder;
}

QString AccountTicketBuilder::money(double x)
{
    const double r = receiptRound2(x);
    return ::tabrune::money::fixed(r == 0.0 ? 0.0 : r, 2, ::tabrune::money::Rounding::binary);
}

QString AccountTicketBuilder::ascii(const QString& text)
{
    QString out;
    for (const char32_t c : text.toUcs4())
        out += (c < 32 || c > 126) ? QLatin1Char('?') : QChar(static_cast<char16_t>(c));
    return out;
}

QString AccountTicketBuilder::tenderLabel(const QString& paymentType)
{
    if (paymentType == QLatin1String("ClearBalance"))
        return QStringLiteral("Cleared");
    if (paymentType.isEmpty())
        return QStringLiteral("Payment");
    return paymentType;
}

double AccountTicketBuilder::num(const DbValue& value)
{
    bool ok = true;
    const double d = value.isText() ? value.toString().trimmed().toDouble(&ok) : value.toDouble(0.0);
    return ok && std::isfinite(d) ? d : 0.0;
}

QString AccountTicketBuilder::currency() { return MenuListController::shared().currencySymbol.get(); }

AccountShopInfo AccountTicketBuilder::ticketShopInfo()
{
    AccountShopInfo shop;
    const RestaurentDetailModel restaurant = MenuListController::shared().restaurantDetail.get();
    const auto* setup = restaurant.printerSetup.get();
    if (!setup)
        return shop;
    shop.name = shopText(setup->restaurantName);
    if (shop.name.isEmpty())
        shop.name = shopText(restaurant.restaurantTitle);
    shop.address = shopText(setup->restaurantAddress);
    shop.phone = shopText(setup->restaurantPhoneNumber);
    shop.signOff = shopText(setup->signOffMessage);
    shop.taxNumber = shopText(setup->taxNumber);
    if (shop.taxNumber == QLatin1String("0"))
        shop.taxNumber.clear();
    return shop;
}

QCoro::Task<std::optional<AccountPaymentData>> AccountTicketBuilder::loadPayment(QString localAccountId, QString localAccountTransactionId,
                                                                                bool duplicate)
{
    if (localAccountTransactionId.isEmpty() || localAccountId.isEmpty())
        co_return std::nullopt;
    auto job = data::runJob(helper_, [localAccountId, localAccountTransactionId](SqliteConnection& c) {
        return data::AccountReceiptStore::paymentRows(c, localAccountId, localAccountTransactionId);
    });
    auto rows = co_await std::move(job);
    if (!rows)
        throw std::runtime_error(rows.error().message.toStdString());
    if (!*rows)
        co_return std::nullopt;
    const data::AccountPaymentRows& r = **rows;
    std::vector<AccountDueOrder::Charge> charges;
    double charged = 0.0;
    for (const DbRow& row : r.charges) {
        AccountDueOrder::Charge charge;
        charge.amount = num(row.value(QStringLiteral("transactionAmount")));
        bool ok = false;
        charge.time = row.value(QStringLiteral("createdOn")).toString().trimmed().toLongLong(&ok);
        if (!ok)
            charge.time = 0;
        const QString note = row.value(QStringLiteral("note")).isNull() ? QString() : row.value(QStringLiteral("note")).toString().trimmed();
        charge.label = note.isEmpty() || note == QLatin1String("null") ? QStringLiteral("Order") : note;
        charged += charge.amount;
        charges.push_back(charge);
    }
    AccountPaymentData data;
    const auto text = [](const DbRow& row, const char* column) {
        const DbValue v = row.value(QLatin1String(column));
        return v.isNull() ? QString() : v.toString();
    };
    data.accountName = text(r.account, "name");
    data.accountType = text(r.account, "accountType");
    bool timeOk = false;
    data.paymentTime = text(r.payment, "createdOn").trimmed().toLongLong(&timeOk);
    if (!timeOk)
        data.paymentTime = 0;
    data.duplicate = duplicate;
    data.tenderLabel = tenderLabel(text(r.payment, "paymentType"));
    data.amount = num(r.payment.value(QStringLiteral("transactionAmount")));
    // A payment just taken stands against the account's balance as stored with it; a reprint is
    // worked out from the ledger up to the payment.
    data.balanceAfter = duplicate ? receiptRound2(charged - r.paidSum) : num(r.account.value(QStringLiteral("usedLimit")));
    data.creditLimit = num(r.account.value(QStringLiteral("accountLimit")));
    data.businessName = text(r.account, "businessName").trimmed();
    QString address = text(r.account, "billingAddress").trimmed();
    data.billingAddress = address == QLatin1String("null") ? QString() : address;
    data.dueOrders = AccountDueOrder::oldestFirst(charges, r.paidSum);
    co_return data;
}

QByteArray AccountTicketBuilder::encodePaymentReceipt(const AccountPaymentData& data, const AccountShopInfo& shop, const QString& currency,
                                                      const QString& cashier, const QString& jobId)
{
    AccountTicket t;
    if (data.duplicate)
        t.text(QStringLiteral("DUPLICATE RECEIPT"), receiptCentred(true));
    t.header(shop, QStringLiteral("ACCOUNT PAYMENT"), data.paymentTime);
    const QString accountText =
        data.accountName + (data.accountType.isEmpty() ? QString() : QStringLiteral(" (") + data.accountType + QLatin1Char(')'));
    if (!data.businessName.isEmpty()) {
        t.labelRow(QStringLiteral("Account:"), data.businessName);
        t.labelRow(QString(), accountText);
    } else {
        t.labelRow(QStringLiteral("Account:"), accountText);
    }
    t.addressRows(data.billingAddress);
    t.cashierRow(cashier);
    t.separator();
    const auto due = [](double balance) { return balance > 0 ? receiptRound2(balance) : 0.0; };
    const auto advance = [](double balance) { return balance < 0 ? receiptRound2(-balance) : 0.0; };
    t.amountRow(QStringLiteral("Balance Before"), due(data.balanceBefore()));
    t.amountRow(QStringLiteral("Amount Paid"), data.amount);
    t.row({{QStringLiteral("Payment Mode"), 7, PosAlign::left, false}, {ascii(data.tenderLabel), 5, PosAlign::right, false}});
    t.row({{kShortLine, 12, PosAlign::right, false}});
    t.totalRow(currency, due(data.balanceAfter));
    const double held = advance(data.balanceAfter);
    if (held > 0)
        t.amountRow(QStringLiteral("Advance"), held);
    const bool settled = data.dueOrders.empty() || !(data.balanceAfter > 0);
    if (!settled) {
        t.separator();
        PosStyles heading;
        heading.bold = true;
        t.text(QStringLiteral("ORDERS DUE"), heading);
        t.dueRow(QStringLiteral("Date"), QStringLiteral("Order"), QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Due"), true);
        const std::size_t count = data.dueOrders.size();
        std::size_t first = 0;
        if (count > static_cast<std::size_t>(kMaxDueRows)) {
            first = count - kMaxDueRows;
            double total = 0.0;
            double paid = 0.0;
            double left = 0.0;
            for (std::size_t i = 0; i < first; ++i) {
                total += data.dueOrders[i].chargeAmount;
                paid += receiptRound2(data.dueOrders[i].chargeAmount - data.dueOrders[i].stillDue);
                left += data.dueOrders[i].stillDue;
            }
            t.dueRow(QString(), QStringLiteral("Earlier (%1)").arg(first), money(total), money(paid), money(left), false);
        }
        for (std::size_t i = first; i < count; ++i) {
            const AccountDueOrder& o = data.dueOrders[i];
            t.dueRow(dueDate(o.chargeTime), o.label, money(o.chargeAmount), money(receiptRound2(o.chargeAmount - o.stillDue)), money(o.stillDue), false);
        }
    }
    t.separator();
    t.amountRow(QStringLiteral("Credit Limit"), data.creditLimit);
    t.amountRow(QStringLiteral("Available"), data.available());
    t.separator();
    t.text(settled ? QStringLiteral("PAID") : QStringLiteral("PARTIALLY PAID"), receiptCentred(true));
    if (settled)
        t.text(held > 0 ? QStringLiteral("Advance kept on account.") : QStringLiteral("Account settled - no orders due."), receiptCentred());
    else
        t.text(QStringLiteral("Balance remains payable."), receiptCentred());
    t.footer(shop);
    if (!jobId.isEmpty())
        t.bytes += kitchen::jobIdFooter(jobId);
    t.bytes += EscPosGenerator::cut();
    return t.bytes;
}

QCoro::Task<bool> AccountTicketBuilder::printPayment(QString localAccountId, QString localAccountTransactionId)
{
    auto printing = print(localAccountId, localAccountTransactionId, false);
    co_return co_await std::move(printing);
}

QCoro::Task<bool> AccountTicketBuilder::reprintPayment(QString localAccountId, QString localAccountTransactionId)
{
    auto printing = print(localAccountId, localAccountTransactionId, true);
    co_return co_await std::move(printing);
}

QCoro::Task<bool> AccountTicketBuilder::print(QString localAccountId, QString localAccountTransactionId, bool duplicate)
{
    const QString source = duplicate ? QStringLiteral("AccountTicketBuilder.reprintPayment") : QStringLiteral("AccountTicketBuilder.printPayment");
    try {
        auto loading = loadPayment(localAccountId, localAccountTransactionId, duplicate);
        const std::optional<AccountPaymentData> data = co_await std::move(loading);
        if (!data)
            co_return false;
        const AccountShopInfo shop = ticketShopInfo();
        const QString symbol = currency();
        const QString cashier = Session::instance().employeeFullName().trimmed();
        kitchen::SingleJob job;
        job.encoder = [data = *data, shop, symbol, cashier](kitchen::PayloadRecorder& recorder) {
            try {
                recorder.printTicket(encodePaymentReceipt(data, shop, symbol, cashier, recorder.jobId()));
            } catch (const std::exception& e) {
                AppErrors::report(e, QStringLiteral("AccountTicketBuilder.encodePaymentReceipt"), ErrorSeverity::recoverable);
                throw;
            }
        };
        job.encoderName = QString::fromLatin1(kPaymentEncoder);
        job.printType = records::print::PrintType::bot;
        job.action = records::print::PrintAction::settlementPaymentReceipt;
        auto resolving = queue_.resolveBillPrinter();
        job.target = co_await std::move(resolving);
        auto enqueuing = queue_.enqueueSingle(std::move(job));
        const kitchen::EnqueueResult result = co_await std::move(enqueuing);
        qDebug().noquote() << (duplicate ? QStringLiteral("[ACCOUNT-PRINT] payment receipt reprint enqueued: ")
                                         : QStringLiteral("[ACCOUNT-PRINT] payment receipt enqueued: ")) +
                                  result.toString();
        co_return !result.queued.isEmpty() || !result.skipped.isEmpty();
    } catch (const std::exception& e) {
        AppErrors::report(e, source, ErrorSeverity::recoverable);
        co_return false;
    }
}

}  // namespace tabrune::bill
