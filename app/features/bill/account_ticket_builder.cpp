/*
 * Builds and queues three account papers: a payment receipt, the statement of one account and a
 * report over several accounts. A load step reads database rows into a plain struct (the report is
 * handed its data by the caller), a lines step lays the struct out as ticket lines, and enqueue()
 * wraps those lines in an encoder that the print queue calls with a recorder. Balances are signed
 * throughout: positive is owed by the account, negative is money held in advance. The printing
 * methods report a standard exception and answer false instead of letting it out.
 */
#include "features/bill/account_ticket_builder.h"

#include "core/database/database_helper.h"
#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/accounts/account_receipt_store.h"
#include "data/accounts/account_statement.h"
#include "data/accounts/account_store.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/account/account_rules.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/cart/menu_list_controller.h"
#include "features/print_queue/print_queue_manager.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace tabrune::bill {

namespace account_ticket_impl {

using TicketLines::row;
using TicketLines::label;

// Two decimals of the exact binary value, halves away from zero.
double receiptRound2(double x) { return money::rounded(std::isfinite(x) ? x : 0.0, 2, money::Rounding::binary); }

// A missing value and the literal text "null" both count as empty, so the word never reaches the
// paper and the caller's isEmpty() checks work for both.
QString shopText(const std::optional<QString>& v)
{
    const QString t = v.value_or(QString()).trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

// A stored text of a row: missing and "null" are empty, the rest trimmed.
QString storedText(const DbRow& row, const char* column)
{
    const DbValue v = row.value(QString::fromLatin1(column));
    if (v.isNull())
        return {};
    const QString t = v.toString().trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

// The newest 15 due orders get a row each; older ones share one "Earlier" row, so the block never
// has more than 16 rows below its heading.
constexpr int kMaxDueRows = 15;

// The year is left out to fit the narrow date column of the tables; longDate() carries it for the
// statement's period.
QString shortDate(qint64 ms) { return QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), QStringLiteral("dd MMM")); }
QString longDate(qint64 ms) { return QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("dd MMM yyyy")); }

// A stored text in ASCII, cut to what its column holds on one line.
QString cut(const QString& text, int length) { return AccountTicketBuilder::ascii(text).left(length); }

TicketLine dueRow(const QString& date, const QString& label, const QString& total, const QString& paid, const QString& due, bool bold)
{
    // The cell widths of a row are shares that add up to 12 (here 2 + 4 + 2 + 2 + 2). Widening one
    // column means narrowing another. Only the label is cut here, as it is the one free text in
    // the row.
    return row({{date, 2, false}, {cut(label, 15), 4, false}, {total, 2, true}, {paid, 2, true}, {due, 2, true}}, bold);
}

TicketLine statementRow(const QString& date, const QString& details, const QString& amount, const QString& balance, bool bold = false)
{
    // Shares 2 + 5 + 2 + 3. The details are not cut here, so callers pass stored text through
    // cut() first.
    return row({{date, 2, false}, {details, 5, false}, {amount, 2, true}, {balance, 3, true}}, bold);
}

TicketLine accountsRow(const QString& account, const QString& limit, const QString& available, const QString& due, bool bold = false)
{
    // Shares 4 + 2 + 3 + 3. The account name must already be cut by the caller.
    return row({{account, 4, false}, {limit, 2, true}, {available, 3, true}, {due, 3, true}}, bold);
}

// Takes the second list by value and moves its lines out, so a temporary from header() or footer()
// is emptied without copying its text.
void append(std::vector<TicketLine>& out, std::vector<TicketLine> more)
{
    for (auto& line : more)
        out.push_back(std::move(line));
}

// "Account:" with the business name and then the account text, or "Account:" with the account
// text alone.
void accountRows(std::vector<TicketLine>& out, const QString& name, const QString& type, const QString& businessName)
{
    // The type is added in brackets only when there is one: "Smith" with type "Staff" gives "Smith
    // (Staff)", and without a type just "Smith", never "Smith ()".
    const QString accountText = type.isEmpty() ? name : name + QStringLiteral(" (") + type + QLatin1Char(')');
    if (!businessName.isEmpty()) {
        out.push_back(label(QStringLiteral("Account:"), businessName));
        out.push_back(label(QString(), accountText));
    } else {
        out.push_back(label(QStringLiteral("Account:"), accountText));
    }
}

void cashierRow(std::vector<TicketLine>& out, const QString& cashier)
{
    // A name of nothing but spaces counts as no cashier, and the row is left out.
    if (!cashier.trimmed().isEmpty())
        out.push_back(label(QStringLiteral("Cashier:"), cashier.trimmed()));
}

}  // namespace account_ticket_impl


// Spreads the paid sum over the charges in the order given and returns those not fully covered.
// Nothing is sorted here, so the caller must pass the charges oldest first for the oldest to be
// settled first.
std::vector<AccountDueOrder> AccountDueOrder::oldestFirst(const std::vector<Charge>& charges, double paid)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    std::vector<AccountDueOrder> out;
    double remaining = paid;
    for (const Charge& charge : charges) {
        // With charges of 100, 50 and 30 and 120 paid, the first takes 100 and is dropped, the
        // second takes the last 20 and stays with 30 due, and the third takes nothing and stays
        // with 30 due.
        const double applied = remaining > 0 ? std::min(remaining, charge.amount) : 0.0;
        // Rounding after each subtraction keeps binary residue from piling up. Without it a fully
        // paid order could be left with a tiny amount due and appear on the receipt.
        remaining = receiptRound2(remaining - applied);
        const double due = receiptRound2(charge.amount - applied);
        if (due > 0)
            out.push_back(AccountDueOrder{charge.time, charge.label, charge.amount, due});
    }
    return out;
}

// Works back from the balance after the payment: 30 left after paying 70 means 100 before. An
// advance works the same way, as -20 after paying 100 gives 80.
double AccountPaymentData::balanceBefore() const { return account_ticket_impl::receiptRound2(balanceAfter + amount); }
// An advance adds to the credit that can be used: a limit of 500 with a balance of -20 leaves 520.
double AccountPaymentData::available() const { return account_ticket_impl::receiptRound2(creditLimit - balanceAfter); }

QByteArray AccountTicketBuilder::shopHeader(const TicketShopInfo& shop, const QString& title, qint64 timeMs)
{
    return TicketLines::encodeLines(TicketLines::header(shop, title, QDateTime::fromMSecsSinceEpoch(timeMs)));
}

QByteArray AccountTicketBuilder::shopFooter(const TicketShopInfo& shop) { return TicketLines::encodeLines(TicketLines::footer(shop)); }

// Every amount in the tables goes through here, so a value that is not finite prints as 0.00 and
// the digits always match receiptRound2().
QString AccountTicketBuilder::money(double x)
{
    return ::tabrune::money::fixed(account_ticket_impl::receiptRound2(x), 2, ::tabrune::money::Rounding::binary);
}

// A negative balance is shown as an advance without its minus sign: -12.5 prints as "Adv 12.50",
// while 0 prints as plain "0.00".
QString AccountTicketBuilder::balanceCell(double balance) { return balance >= 0 ? money(balance) : QStringLiteral("Adv ") + money(-balance); }

QString AccountTicketBuilder::ascii(const QString& text)
{
    // Works on whole code points, so a character stored as two UTF-16 units becomes one question
    // mark, not two. "Café" comes out as "Caf?", and control characters such as tabs and line
    // breaks are replaced as well. One output character per input character is what lets cut()
    // count columns by length.
    QString out;
    for (const char32_t c : text.toUcs4())
        out += (c < 32 || c > 126) ? QLatin1Char('?') : QChar(static_cast<char16_t>(c));
    return out;
}

QString AccountTicketBuilder::tenderLabel(const QString& paymentType)
{
    // The stored type "ClearBalance" is an internal word and gets a readable label; other types
    // print as stored, and an empty one falls back to "Payment".
    if (paymentType == QLatin1String("ClearBalance"))
        return QStringLiteral("Cleared");
    if (paymentType.isEmpty())
        return QStringLiteral("Payment");
    return paymentType;
}

double AccountTicketBuilder::num(const DbValue& value) { return value.toFiniteNumber(); }

QString AccountTicketBuilder::currency() const
{
    // The cart controller is asked for on each call and not kept. With no provider, or none at the
    // moment, the symbol is empty and the ticket still prints.
    const MenuListController* cart = cart_ ? cart_() : nullptr;
    return cart ? cart->currencySymbol.get() : QString();
}

TicketShopInfo AccountTicketBuilder::ticketShopInfo() const
{
    const MenuListController* cart = cart_ ? cart_() : nullptr;
    return cart ? ticketShopInfoOf(cart->restaurantDetail.get()) : TicketShopInfo();
}

TicketShopInfo AccountTicketBuilder::ticketShopInfoOf(const RestaurentDetailModel& restaurant)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    TicketShopInfo shop;
    const auto* setup = restaurant.printerSetup.get();
    // A printer setup without a restaurant name (or no printer setup at all) prints the
    // store's name from the profile.
    shop.name = setup ? shopText(setup->restaurantName) : QString();
    // The fallback to the profile's title comes before the return for a missing printer setup, so
    // a store without a setup still gets its name in the header.
    if (shop.name.isEmpty())
        shop.name = shopText(restaurant.restaurantTitle);
    if (!setup)
        return shop;
    shop.address = shopText(setup->restaurantAddress);
    shop.phone = shopText(setup->restaurantPhoneNumber);
    shop.signOff = shopText(setup->signOffMessage);
    shop.taxNumber = shopText(setup->taxNumber);
    // A stored "0" stands for no tax number and is cleared, so the ticket is not given a
    // meaningless number.
    if (shop.taxNumber == QLatin1String("0"))
        shop.taxNumber.clear();
    return shop;
}

// The ids are taken by value because this coroutine suspends, and references to a caller's strings
// could be gone when it resumes. An empty result means there is no such payment; a failed read
// throws and is left to print() to report.
QCoro::Task<std::optional<AccountPaymentData>> AccountTicketBuilder::loadPayment(QString localAccountId, QString localAccountTransactionId,
                                                                                bool duplicate)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    if (localAccountTransactionId.isEmpty() || localAccountId.isEmpty())
        co_return std::nullopt;
    auto job = data::runJob(helper_, [localAccountId, localAccountTransactionId](SqliteConnection& c) {
        return data::AccountReceiptStore::paymentRows(c, localAccountId, localAccountTransactionId);
    });
    auto rows = co_await std::move(job);
    // Two layers are unpacked: the outer one tells whether the job worked, the inner one whether
    // the payment was found. Only the first is an error.
    if (!rows)
        throw std::runtime_error(rows.error().message.toStdString());
    if (!*rows)
        co_return std::nullopt;
    // Refers into `rows`, which therefore has to stay alive and unmoved until the data is filled.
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
        // An order without a usable note still needs a label in the due table, so it is called
        // "Order".
        charge.label = note.isEmpty() || note == QLatin1String("null") ? QStringLiteral("Order") : note;
        // This total serves the reprint below: charges of 100 and 50 with 120 paid up to that
        // payment give a balance of 30, whatever has happened on the account since.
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
    // Uses the same paid sum as the reprint's balance, so the orders listed as due and that
    // balance come from the same ledger rows.
    data.dueOrders = AccountDueOrder::oldestFirst(charges, r.paidSum);
    co_return data;
}

std::vector<TicketLine> AccountTicketBuilder::paymentLines(const AccountPaymentData& data, const TicketShopInfo& shop, const QString& currency,
                                                          const QString& cashier)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    std::vector<TicketLine> out;
    // The mark goes above the shop header so that a reprint can be told from the first receipt at
    // once.
    if (data.duplicate)
        out.push_back(center(QStringLiteral("DUPLICATE RECEIPT"), true));
    append(out, header(shop, QStringLiteral("ACCOUNT PAYMENT"), QDateTime::fromMSecsSinceEpoch(data.paymentTime)));
    accountRows(out, data.accountName, data.accountType, data.businessName);
    append(out, addressRows(data.billingAddress));
    cashierRow(out, cashier);
    out.push_back(rule());
    // These two split the signed balance into what is owed and what is held; at most one of them
    // is above zero. A balance of 80 before a payment of 100 prints 80 before, 100 paid, a total
    // of 0 and an advance of 20.
    const auto due = [](double balance) { return balance > 0 ? receiptRound2(balance) : 0.0; };
    const auto advance = [](double balance) { return balance < 0 ? receiptRound2(-balance) : 0.0; };
    out.push_back(amount(QStringLiteral("Balance Before"), due(data.balanceBefore())));
    out.push_back(amount(QStringLiteral("Amount Paid"), data.amount));
    out.push_back(row({{QStringLiteral("Payment Mode"), 7, false}, {ascii(data.tenderLabel), 5, true}}));
    out.push_back(shortRule());
    out.push_back(total(due(data.balanceAfter), currency));
    const double held = advance(data.balanceAfter);
    if (held > 0)
        out.push_back(amount(QStringLiteral("Advance"), held));
    // Either sign of settlement is enough: no order left over from the spread, or a balance that
    // is not above zero. On a first print the balance is the stored one while the orders come from
    // the ledger, so both are looked at. A settled receipt skips the table even if it has entries.
    const bool settled = data.dueOrders.empty() || !(data.balanceAfter > 0);
    if (!settled) {
        out.push_back(rule());
        out.push_back(row({{QStringLiteral("ORDERS DUE"), 12, false}}, true));
        out.push_back(dueRow(QStringLiteral("Date"), QStringLiteral("Order"), QStringLiteral("Total"), QStringLiteral("Paid"), QStringLiteral("Due"), true));
        const std::size_t count = data.dueOrders.size();
        std::size_t first = 0;
        if (count > static_cast<std::size_t>(kMaxDueRows)) {
            // The oldest orders come first in the list, so the front part is folded: with 18
            // orders, `first` is 3, three are summed up as "Earlier (3)" and the other 15 are
            // printed one by one.
            first = count - kMaxDueRows;
            double totalCharged = 0.0;
            double paid = 0.0;
            double left = 0.0;
            for (std::size_t i = 0; i < first; ++i) {
                totalCharged += data.dueOrders[i].chargeAmount;
                // The paid part is rounded per order, just as in the single rows below, so the
                // folded sum equals what those rows would have added up to.
                paid += receiptRound2(data.dueOrders[i].chargeAmount - data.dueOrders[i].stillDue);
                left += data.dueOrders[i].stillDue;
            }
            out.push_back(dueRow(QString(), QStringLiteral("Earlier (%1)").arg(first), money(totalCharged), money(paid), money(left), false));
        }
        for (std::size_t i = first; i < count; ++i) {
            const AccountDueOrder& o = data.dueOrders[i];
            out.push_back(dueRow(shortDate(o.chargeTime), o.label, money(o.chargeAmount), money(receiptRound2(o.chargeAmount - o.stillDue)),
                                 money(o.stillDue), false));
        }
    }
    out.push_back(rule());
    out.push_back(amount(QStringLiteral("Credit Limit"), data.creditLimit));
    out.push_back(amount(QStringLiteral("Available"), data.available()));
    out.push_back(rule());
    // Follows the same `settled` flag as the due table, so the closing words cannot contradict the
    // rows above them.
    out.push_back(center(settled ? QStringLiteral("PAID") : QStringLiteral("PARTIALLY PAID"), true));
    if (settled)
        out.push_back(center(held > 0 ? QStringLiteral("Advance kept on account.") : QStringLiteral("Account settled - no orders due.")));
    else
        out.push_back(center(QStringLiteral("Balance remains payable.")));
    append(out, footer(shop));
    return out;
}

QByteArray AccountTicketBuilder::encodePaymentReceipt(const AccountPaymentData& data, const TicketShopInfo& shop, const QString& currency,
                                                      const QString& cashier, const QString& jobId)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    // Gives the receipt's bytes directly, without the queue. It shares paymentLines() with
    // print(), so a layout change there reaches both.
    return encode(paymentLines(data, shop, currency, cashier), jobId);
}

QCoro::Task<bool> AccountTicketBuilder::printPayment(QString localAccountId, QString localAccountTransactionId)
{
    // A first print uses the account's stored balance, so it belongs right after the payment was
    // taken; for a later copy reprintPayment() works from the ledger.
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
    // Errors are reported under the name of the public method that was called, since both share
    // this body.
    const QString source = duplicate ? QStringLiteral("AccountTicketBuilder.reprintPayment") : QStringLiteral("AccountTicketBuilder.printPayment");
    try {
        auto loading = loadPayment(localAccountId, localAccountTransactionId, duplicate);
        const std::optional<AccountPaymentData> data = co_await std::move(loading);
        // An unknown payment gives false without an error report; only exceptions are reported.
        if (!data)
            co_return false;
        std::vector<TicketLine> lines = paymentLines(*data, ticketShopInfo(), currency(), Session::instance().employeeFullName());
        auto enqueuing = enqueue(std::move(lines), QString::fromLatin1(kPaymentEncoder),
                                 duplicate ? QStringLiteral("payment receipt reprint") : QStringLiteral("payment receipt"));
        // Awaited inside the try block on purpose: an exception from queueing surfaces at this
        // await, and only here can the handler below catch it.
        co_return co_await std::move(enqueuing);
    } catch (const std::exception& e) {
        AppErrors::report(e, source, ErrorSeverity::recoverable);
        co_return false;
    }
}

// Shared last step of all three papers. `encoderName` is more than a label: it picks the source
// named in error reports and the rule for what counts as success.
QCoro::Task<bool> AccountTicketBuilder::enqueue(std::vector<TicketLine> lines, QString encoderName, QString what)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    kitchen::SingleJob job;
    // The encoder owns the lines and its own copy of the name, so it does not depend on this
    // coroutine's locals. The lines stay unencoded until the queue calls it, because the job id
    // comes from the recorder.
    job.encoder = [lines = std::move(lines), encoderName](kitchen::PayloadRecorder& recorder) {
        try {
            recorder.printTicket(encode(lines, recorder.jobId()));
        } catch (const std::exception& e) {
            const QString source = encoderName == QLatin1String(kPaymentEncoder)   ? QStringLiteral("AccountTicketBuilder.encodePaymentReceipt")
                                   : encoderName == QLatin1String(kSummaryEncoder) ? QStringLiteral("AccountTicketBuilder.encodeSummary")
                                                                                    : QStringLiteral("AccountTicketBuilder.encodeAccountsSummary");
            AppErrors::report(e, source, ErrorSeverity::recoverable);
            // Thrown on after reporting, so the queue also learns that there is no ticket and does
            // not take the job for encoded.
            throw;
        }
    };
    auto enqueuing = queue_.enqueueAccountTicket(std::move(job.encoder), encoderName);
    const kitchen::EnqueueResult result = co_await std::move(enqueuing);
    qDebug().noquote() << QStringLiteral("[ACCOUNT-PRINT] ") + what + QStringLiteral(" enqueued: ") + result.toString();
    // A receipt the printer's settings leave out counts as handled; a statement or report the
    // staff asked for is done only once it is queued.
    if (encoderName == QLatin1String(kPaymentEncoder))
        co_return !result.queued.isEmpty() || !result.skipped.isEmpty();
    co_return !result.queued.isEmpty();
}

// The running balance of the last line is the closing balance. A period without any movement
// closes with the balance it opened with. The result keeps its sign, so an advance comes out
// negative.
double AccountSummaryData::balanceDue() const { return lines.empty() ? openingBalance : lines.back().balance; }

int AccountSummaryData::chargeCount() const
{
    int n = 0;
    // Charges are told by their positive amount alone, the sign loadSummary() gives them; an entry
    // of zero counts neither here nor as a payment.
    for (const auto& l : lines)
        n += l.amount > 0 ? 1 : 0;
    return n;
}

int AccountSummaryData::paymentCount() const
{
    int n = 0;
    // Payments and write-offs are both negative, so only the label separates them. The text must
    // stay the same as the one set in loadSummary() and tested in summaryLines().
    for (const auto& l : lines)
        n += l.amount < 0 && l.label != QLatin1String("Written off") ? 1 : 0;
    return n;
}

double AccountSummaryData::sum(const std::vector<const AccountStatementLine*>& lines)
{
    double s = 0.0;
    // Adds the amounts with their signs and rounds once at the end, so a list of payments gives a
    // negative sum.
    for (const auto* l : lines)
        s += l->amount;
    return accounts::round2(s);
}

QCoro::Task<std::optional<AccountSummaryData>> AccountTicketBuilder::loadSummary(QString localAccountId, QDateTime start, QDateTime end)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    namespace acct = db::accountTable;
    // Unlike loadPayment(), this method reports its own errors. An empty result can therefore mean
    // either an unknown account or a failed read that has already been reported.
    try {
        auto readAccount = data::runJob(helper_,
                                        [localAccountId](SqliteConnection& c) { return data::AccountStore::account(c, localAccountId); });
        auto account = co_await std::move(readAccount);
        if (!account)
            throw std::runtime_error(account.error().message.toStdString());
        if (!*account)
            co_return std::nullopt;
        // Points into `account`, which must outlive the second await and the copying below.
        const DbRow& row = **account;
        data::AccountStatementService statements(helper_);
        auto loading = statements.load(localAccountId, start, end);
        auto statement = co_await std::move(loading);
        if (!statement)
            throw std::runtime_error(statement.error().message.toStdString());
        AccountSummaryData d;
        d.name = storedText(row, acct::name);
        d.accountType = storedText(row, acct::accountType);
        d.businessName = storedText(row, acct::businessName);
        d.billingAddress = storedText(row, acct::billingAddress);
        const QString phone = storedText(row, acct::phone);
        // The dialling code is used only together with a number. Trimming removes the leading
        // space left when the code is missing: "44" and "5550" give "44 5550", an empty code gives
        // "5550".
        d.phone = phone.isEmpty() ? QString() : (storedText(row, acct::isdCode) + QLatin1Char(' ') + phone).trimmed();
        d.taxNumber = storedText(row, acct::gstNumber);
        const QString status = storedText(row, acct::accountStatus);
        // Keeps the first letter as stored and lowers the rest, so "ACTIVE" prints as "Active".
        d.status = status.isEmpty() ? QString() : status.left(1) + status.mid(1).toLower();
        d.fromMs = statement->from ? statement->from->toMSecsSinceEpoch() : 0;
        d.toMs = statement->to.toMSecsSinceEpoch();
        d.creditLimit = num(row.value(QString::fromLatin1(acct::accountLimit)));
        d.openingBalance = statement->openingBalance;
        d.lines.reserve(statement->entries.size());
        for (const auto& e : statement->entries) {
            AccountStatementLine line;
            line.at = e.createdOn;
            line.balance = e.runningBalance;
            // Sets the sign rule that the counts, sums and groups rely on: charges go in as they
            // are, write-offs and payments are negated. A new kind of entry needs a sign and a
            // label that fit those tests.
            switch (e.kind) {
            case data::AccountStatementKind::charge:
                line.label = e.note.isEmpty() ? QStringLiteral("Order") : QStringLiteral("Order ") + e.note;
                line.amount = e.amount;
                // The discount is a note on a second row and is not taken off the amount here.
                if (e.discountAmount > 0)
                    line.second = QStringLiteral("Acct disc ") + money(e.discountAmount);
                break;
            case data::AccountStatementKind::writeOff:
                // This text doubles as the mark of a write-off in paymentCount() and
                // summaryLines(); changing it here alone would turn write-offs into payments.
                line.label = QStringLiteral("Written off");
                line.amount = -e.amount;
                break;
            case data::AccountStatementKind::payment:
                line.label = e.paymentType.isEmpty() ? QStringLiteral("Payment") : QStringLiteral("Payment - ") + e.paymentType;
                line.amount = -e.amount;
                break;
            }
            d.lines.push_back(std::move(line));
        }
        co_return d;
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AccountTicketBuilder.loadSummary"), ErrorSeverity::recoverable);
        co_return std::nullopt;
    }
}

std::vector<TicketLine> AccountTicketBuilder::summaryLines(const AccountSummaryData& d, const QDateTime& printedAt, const TicketShopInfo& shop,
                                                           const QString& cashier, const QString& currency)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    std::vector<TicketLine> out = header(shop, QStringLiteral("ACCOUNT STATEMENT"), printedAt);
    accountRows(out, d.name, d.accountType, d.businessName);
    append(out, addressRows(d.billingAddress));
    if (!d.phone.isEmpty())
        out.push_back(label(QStringLiteral("Phone:"), d.phone));
    if (!d.taxNumber.isEmpty())
        out.push_back(label(QStringLiteral("GST No:"), d.taxNumber));
    if (!d.status.isEmpty())
        out.push_back(label(QStringLiteral("Status:"), d.status));
    out.push_back(label(QStringLiteral("Period:"), longDate(d.fromMs) + QStringLiteral(" - ") + longDate(d.toMs)));
    cashierRow(out, cashier);
    out.push_back(rule());
    out.push_back(statementRow(QStringLiteral("Date"), QStringLiteral("Details"), QStringLiteral("Amount"), QStringLiteral("Balance"), true));
    const int count = static_cast<int>(d.lines.size());
    // Only the last kShownStatementLines entries get their own row; any before them are folded
    // into one, and with fewer entries nothing is folded.
    const int folded = count > kShownStatementLines ? count - kShownStatementLines : 0;
    if (folded > 0) {
        std::vector<const AccountStatementLine*> earlier;
        earlier.reserve(static_cast<std::size_t>(folded));
        for (int i = 0; i < folded; ++i)
            earlier.push_back(&d.lines[static_cast<std::size_t>(i)]);
        // Shows the sum of the folded amounts next to the balance after the last of them, so the
        // balance column runs on unbroken into the first single row.
        out.push_back(statementRow(QString(), QStringLiteral("Earlier (%1)").arg(folded), money(AccountSummaryData::sum(earlier)),
                                   balanceCell(d.lines[static_cast<std::size_t>(folded - 1)].balance)));
    }
    for (int i = folded; i < count; ++i) {
        const AccountStatementLine& l = d.lines[static_cast<std::size_t>(i)];
        out.push_back(statementRow(shortDate(l.at), cut(l.label, 19), money(l.amount), balanceCell(l.balance)));
        // A continuation row with only the details filled, so its empty amount and balance cells
        // are not read as another entry.
        if (!l.second.isEmpty())
            out.push_back(statementRow(QString(), cut(l.second, 19), QString(), QString()));
    }
    if (count == 0)
        out.push_back(center(QStringLiteral("No transactions in this period")));
    // Groups all lines, the folded ones included, so the totals below cover the whole period and
    // not just the rows shown.
    std::vector<const AccountStatementLine*> charges, payments, writeOffs;
    for (const auto& l : d.lines) {
        if (l.amount > 0)
            charges.push_back(&l);
        else if (l.label == QLatin1String("Written off"))
            writeOffs.push_back(&l);
        else if (l.amount < 0)
            payments.push_back(&l);
    }
    out.push_back(rule());
    out.push_back(amount(QStringLiteral("Charges (%1)").arg(d.chargeCount()), AccountSummaryData::sum(charges)));
    out.push_back(amount(QStringLiteral("Payments (%1)").arg(d.paymentCount()), AccountSummaryData::sum(payments)));
    out.push_back(amount(QStringLiteral("Written off"), AccountSummaryData::sum(writeOffs)));
    out.push_back(shortRule());
    // Kept signed, because the total, the advance and the available credit below are all worked
    // out from this one figure.
    const double balance = d.balanceDue();
    out.push_back(total(accounts::AccountCredit::due(balance), currency));
    if (accounts::AccountCredit::advance(balance) > 0)
        out.push_back(amount(QStringLiteral("Advance"), accounts::AccountCredit::advance(balance)));
    out.push_back(amount(QStringLiteral("Credit Limit"), d.creditLimit));
    // Not held at zero: a limit of 500 with a balance of 530 prints -30.00, which shows how far
    // the account is over.
    out.push_back(amount(QStringLiteral("Available"), accounts::round2(d.creditLimit - balance)));
    if (balance > 0) {
        out.push_back(rule());
        out.push_back(center(QStringLiteral("Please settle the balance due.")));
    }
    append(out, footer(shop));
    return out;
}

QCoro::Task<bool> AccountTicketBuilder::printSummary(QString localAccountId, QDateTime start, QDateTime end)
{
    try {
        auto loading = loadSummary(localAccountId, start, end);
        const std::optional<AccountSummaryData> data = co_await std::move(loading);
        // A failed load has been reported already, so it just ends here; the handler below is for
        // errors in layout and queueing.
        if (!data)
            co_return false;
        std::vector<TicketLine> lines =
            summaryLines(*data, Clock::instance().now(), ticketShopInfo(), Session::instance().employeeFullName(), currency());
        auto enqueuing = enqueue(std::move(lines), QString::fromLatin1(kSummaryEncoder), QStringLiteral("summary"));
        co_return co_await std::move(enqueuing);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AccountTicketBuilder.printSummary"), ErrorSeverity::recoverable);
        co_return false;
    }
}

std::vector<TicketLine> AccountTicketBuilder::accountsSummaryLines(const data::AccountsSummaryData& d, const QDateTime& printedAt,
                                                                   const TicketShopInfo& shop, const QString& cashier, const QString& currency)
{
    using namespace account_ticket_impl;
    using namespace TicketLines;
    using data::AccountActivityFilter;
    const QLocale english(QLocale::English);
    std::vector<TicketLine> out = header(shop, QStringLiteral("ACCOUNTS REPORT"), printedAt);
    out.push_back(label(QStringLiteral("Period:"), english.toString(d.from, QStringLiteral("dd MMM yyyy")) + QStringLiteral(" - ") +
                                                       english.toString(d.to, QStringLiteral("dd MMM yyyy"))));
    // The filter is named only when it narrows the report, so a reader can tell a partial list
    // from the full one.
    if (d.filter != AccountActivityFilter::all)
        out.push_back(label(QStringLiteral("Showing:"), data::activityLabel(d.filter)));
    cashierRow(out, cashier);
    out.push_back(rule());
    out.push_back(accountsRow(QStringLiteral("Account"), QStringLiteral("Limit"), QStringLiteral("Available"), QStringLiteral("Due"), true));
    for (const auto& r : d.rows)
        out.push_back(accountsRow(cut(r.displayName(), 15), money(r.limit), money(r.available()), money(r.due())));
    if (d.rows.empty())
        out.push_back(center(QStringLiteral("No accounts to show")));
    out.push_back(rule());
    out.push_back(row({{QStringLiteral("Accounts (%1)").arg(d.rows.size()), 12, false}}));
    // The filter also decides the totals: a report of transactions leaves out charges, one of
    // charged orders leaves out payments and write-offs, and the full report prints both groups.
    if (d.filter != AccountActivityFilter::transactions)
        out.push_back(amount(QStringLiteral("Charges (%1)").arg(d.chargedCount()), d.chargedTotal()));
    if (d.filter != AccountActivityFilter::chargedOrders) {
        // The sign is turned here, while the sums of the single statement already carry theirs
        // from its lines.
        out.push_back(amount(QStringLiteral("Payments (%1)").arg(d.paidCount()), -d.paidTotal()));
        out.push_back(amount(QStringLiteral("Written off"), -d.writtenOff()));
    }
    out.push_back(shortRule());
    out.push_back(total(d.totalDue(), currency));
    if (d.totalAdvance() > 0)
        out.push_back(amount(QStringLiteral("Advance"), d.totalAdvance()));
    out.push_back(amount(QStringLiteral("Credit Limit"), d.totalLimit()));
    out.push_back(amount(QStringLiteral("Available"), d.totalAvailable()));
    append(out, footer(shop));
    return out;
}

QCoro::Task<bool> AccountTicketBuilder::printAccountsSummary(data::AccountsSummaryData data)
{
    try {
        // The rows arrive ready from the caller, so nothing is read from the database here. The
        // print time comes from the shared clock and is separate from the period in the data.
        std::vector<TicketLine> lines =
            accountsSummaryLines(data, Clock::instance().now(), ticketShopInfo(), Session::instance().employeeFullName(), currency());
        auto enqueuing = enqueue(std::move(lines), QString::fromLatin1(kAccountsSummaryEncoder), QStringLiteral("all-accounts summary"));
        co_return co_await std::move(enqueuing);
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AccountTicketBuilder.printAccountsSummary"), ErrorSeverity::recoverable);
        co_return false;
    }
}

}  // namespace tabrune::bill
