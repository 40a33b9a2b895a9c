/*
 * Turns one account's period into a printed statement in three stages: loadSummary reads the
 * account row and its entries into an AccountSummaryData, statementLines lays that out as ticket
 * lines, and encode turns the lines into printer bytes. printSummary runs the stages in that order
 * and hands the job to the print queue. Charges carry positive amounts, payments and write-offs
 * negative ones, and the counts and totals lean on that sign. The closing balance is read from the
 * last line, so the lines must keep the order they were loaded in.
 */
#include "features/account_screens/account_statement_ticket.h"

#include "core/database/schema/columns.h"
#include "core/errors/app_errors.h"
#include "core/session/session.h"
#include "core/time/clock.h"
#include "data/accounts/account_statement.h"
#include "data/accounts/account_store.h"
#include "data/repositories/db_jobs.h"
#include "domain/entities/account/account_rules.h"
#include "domain/entities/money/decimal_rounding.h"
#include "features/account_screens/account_view_text.h"
#include "features/kitchen_ticket/kot_encoder.h"
#include "features/menu/menu_list_controller.h"
#include "features/print_queue/print_queue_manager.h"
#include "shared/print/print_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <stdexcept>

namespace tabrune::account_screens {

namespace statement_ticket_impl {

// A missing value and the literal text "null" both come out empty, so callers only test isEmpty().
// The comparison is case-sensitive and follows the trimming: " null " is dropped, "Null" is kept.
QString shopText(const std::optional<QString>& v)
{
    const QString t = v.value_or(QString()).trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

// The column counterpart of shopText. Because an SQL null also ends as an empty string,
// statementLines can leave out the phone, tax number or status line by a plain emptiness test.
QString storedText(const DbRow& row, const char* column)
{
    const DbValue v = row.value(QString::fromLatin1(column));
    if (v.isNull())
        return {};
    const QString t = v.toString().trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

// The day is taken in the device's local time zone. The fixed English locale keeps month names in
// plain letters whatever the system language, as in "05 Mar 2024".
QString dayText(qint64 ms) { return QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(ms), QStringLiteral("dd MMM yyyy")); }

// Converts before measuring, because ascii() can shorten the text: an emoji takes two QChar units
// but becomes one "?". Cutting first could split such a pair.
QString cut(const QString& text, int length)
{
    const QString a = TicketLines::ascii(text);
    return a.size() > length ? a.left(length) : a;
}

}  // namespace statement_ticket_impl

using namespace statement_ticket_impl;

// Only the name and the tax number have a second source in the restaurant detail. Address, phone
// and sign-off stay empty when there is no printer setup.
TicketShopInfo TicketShopInfo::fromControllers()
{
    TicketShopInfo shop;
    const auto detail = MenuListController::shared().restaurantDetail.get();
    const auto* setup = detail.printerSetup.get();
    shop.name = setup ? shopText(setup->restaurantName) : QString();
    if (shop.name.isEmpty())
        shop.name = shopText(detail.restaurantTitle);
    if (setup) {
        shop.address = shopText(setup->restaurantAddress);
        shop.phone = shopText(setup->restaurantPhoneNumber);
        shop.signOff = shopText(setup->signOffMessage);
        shop.taxNumber = shopText(setup->taxNumber);
    }
    if (shop.taxNumber.isEmpty())
        shop.taxNumber = shopText(detail.gstNumber);
    // Stands after the fallback, so a "0" from either source leaves the GST line off the ticket.
    if (shop.taxNumber == QLatin1String("0"))
        shop.taxNumber.clear();
    return shop;
}

namespace TicketLines {

TicketLine row(std::vector<TicketCell> cells, bool bold)
{
    TicketLine line;
    line.cells = std::move(cells);
    line.bold = bold;
    return line;
}

// 3 + 9 fills the twelve-part grid. An empty label still takes its three parts, which is how a
// continuation line aligns under the value above it.
TicketLine label(const QString& label, const QString& value) { return row({{label, 3, false}, {value, 9, false}}); }

TicketLine amount(const QString& label, double amount) { return row({{label, 8, false}, {money(amount), 4, true}}); }

// The 6 + 6 split, against 8 + 4 in amount(), leaves the figure room for the currency symbol in
// front of it: "$" and 120 give "$120.00".
TicketLine total(double amount, const QString& currencySymbol)
{
    return row({{QStringLiteral("BALANCE DUE"), 6, false}, {currencySymbol + money(amount), 6, true}}, true);
}

TicketLine center(const QString& text, bool bold)
{
    TicketLine line;
    line.centred = true;
    line.bold = bold;
    line.text = text;
    return line;
}

TicketLine rule() { return center(QString(kRuleWidth, QLatin1Char('-'))); }

// One full-width cell aligned right, so the eight dashes sit over the end of the total below them,
// like the line under a written sum.
TicketLine shortRule() { return row({{QString(8, QLatin1Char('-')), 12, true}}); }

// Shop lines appear only when filled, while the date and the title are always added, so the result
// has two to six lines.
std::vector<TicketLine> header(const TicketShopInfo& shop, const QString& title, const QDateTime& at)
{
    std::vector<TicketLine> lines;
    if (!shop.name.isEmpty())
        lines.push_back(center(shop.name, true));
    if (!shop.address.isEmpty())
        lines.push_back(center(shop.address));
    if (!shop.phone.isEmpty())
        lines.push_back(center(QStringLiteral("Ph: ") + shop.phone));
    if (!shop.taxNumber.isEmpty())
        lines.push_back(center(QStringLiteral("GST: ") + shop.taxNumber));
    lines.push_back(center(bill::billDateText(at)));
    lines.push_back(center(title, true));
    return lines;
}

// The rule is there even without a sign-off text, so the result is never empty.
std::vector<TicketLine> footer(const TicketShopInfo& shop)
{
    std::vector<TicketLine> lines{rule()};
    if (!shop.signOff.isEmpty())
        lines.push_back(center(shop.signOff, true));
    return lines;
}

QString money(double amount) { return money::fixed(accounts::round2(amount), 2, money::Rounding::decimal); }

// Below zero the account has paid ahead: -12.5 prints as "Adv 12.50", 12.5 as "12.50". Exactly 0
// gets no prefix.
QString balanceCell(double balance) { return balance >= 0 ? money(balance) : QStringLiteral("Adv ") + money(-balance); }

// "Café" becomes "Caf?". Tabs and line breaks have codes below 32 and are replaced as well.
QString ascii(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isHighSurrogate())
            continue;  // one "?" for a character outside the basic plane
        out += c.unicode() >= 32 && c.unicode() <= 126 ? c : QLatin1Char('?');
    }
    return out;
}

}  // namespace TicketLines

// Each line carries the running balance after it, so the last one holds the closing balance.
// Without lines nothing has moved and the opening balance stands.
double AccountSummaryData::balanceDue() const { return lines.empty() ? openingBalance : lines.back().balance; }

// An entry of exactly 0 is neither a charge nor a payment, so the two counts can add up to less
// than the number of lines.
int AccountSummaryData::chargeCount() const
{
    int n = 0;
    for (const auto& l : lines)
        n += l.amount > 0 ? 1 : 0;
    return n;
}

// A write-off is negative like a payment and is told apart by its label alone. The text "Written
// off" must stay the same here, in loadSummary and in statementLines, or write-offs would count as
// payments.
int AccountSummaryData::paymentCount() const
{
    int n = 0;
    for (const auto& l : lines)
        n += l.amount < 0 && l.label != QLatin1String("Written off") ? 1 : 0;
    return n;
}

// Adds at full precision and rounds once at the end, so rounding differences do not build up over
// a long list. An empty list gives 0. The pointers are borrowed and must stay valid during the
// call.
double AccountSummaryData::sum(const std::vector<const AccountStatementLine*>& lines)
{
    double s = 0.0;
    for (const auto* l : lines)
        s += l->amount;
    return accounts::round2(s);
}

AccountSummaryTickets& AccountSummaryTickets::instance()
{
    static AccountSummaryTickets tickets(kitchen::PrintQueueManager::instance(), DatabaseHelper::instance());
    return tickets;
}

// A failed read is turned into an exception, so read errors meet in the one catch at the end,
// which reports them and answers none. An account that does not exist also answers none, but
// without a report.
QCoro::Task<std::optional<AccountSummaryData>> AccountSummaryTickets::loadSummary(QString localAccountId, QDateTime start, QDateTime end)
{
    namespace acct = db::accountTable;
    try {
        auto readAccount = data::runJob(helper_,
                                        [localAccountId](SqliteConnection& c) { return data::AccountStore::account(c, localAccountId); });
        auto account = co_await std::move(readAccount);
        if (!account)
            throw std::runtime_error(account.error().message.toStdString());
        if (!*account)
            co_return std::nullopt;
        // Refers into `account`, a local of this coroutine, so it stays valid across the wait for
        // the statement below.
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
        // A code without a number gives an empty field. When only the code is missing, the trim
        // removes the blank that would otherwise lead the number.
        d.phone = phone.isEmpty() ? QString() : (storedText(row, acct::isdCode) + QLatin1Char(' ') + phone).trimmed();
        d.taxNumber = storedText(row, acct::gstNumber);
        const QString status = storedText(row, acct::accountStatus);
        // "ACTIVE" becomes "Active": the first letter is kept as stored and the rest is lowered.
        d.status = status.isEmpty() ? QString() : status.left(1) + status.mid(1).toLower();
        d.fromMs = statement->from ? statement->from->toMSecsSinceEpoch() : 0;
        d.toMs = statement->to.toMSecsSinceEpoch();
        d.creditLimit = data::AccountStatementService::num(row.value(QString::fromLatin1(acct::accountLimit)));
        d.openingBalance = statement->openingBalance;
        for (const auto& e : statement->entries) {
            AccountStatementLine line;
            line.at = e.createdOn;
            line.balance = e.runningBalance;
            // The kind decides the sign: a charge keeps its amount, the other two are negated. A
            // charge of 100 and then a payment of 40 give lines of 100 and -40; the balance is
            // taken from the entry and not added up here.
            switch (e.kind) {
            case data::AccountStatementKind::charge:
                line.label = e.note.isEmpty() ? QStringLiteral("Order") : QStringLiteral("Order ") + e.note;
                line.amount = e.amount;
                if (e.discountAmount > 0)
                    line.second = QStringLiteral("Acct disc ") + TicketLines::money(e.discountAmount);
                break;
            case data::AccountStatementKind::writeOff:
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

std::vector<TicketLine> AccountSummaryTickets::statementLines(const AccountSummaryData& d, const QDateTime& printedAt, const TicketShopInfo& shop,
                                                              const QString& cashier, const QString& currencySymbol)
{
    using namespace TicketLines;
    std::vector<TicketLine> out = header(shop, QStringLiteral("ACCOUNT STATEMENT"), printedAt);
    const QString accountText = d.accountType.isEmpty() ? d.name : d.name + QStringLiteral(" (") + d.accountType + QLatin1Char(')');
    // A business name takes the "Account:" label and moves the account's name to an unlabelled
    // line below; without one the name takes the label itself.
    if (!d.businessName.isEmpty()) {
        out.push_back(label(QStringLiteral("Account:"), d.businessName));
        out.push_back(label(QString(), accountText));
    } else {
        out.push_back(label(QStringLiteral("Account:"), accountText));
    }
    bool first = true;
    // An address of several lines gives one ticket line for each, blank ones dropped. `first`
    // changes only after a line has been added, so a blank line at the start does not use up the
    // "Address:" label.
    for (const QString& piece : d.billingAddress.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const QString p = piece.trimmed();
        if (p.isEmpty())
            continue;
        out.push_back(row({{first ? QStringLiteral("Address:") : QString(), 3, false}, {p, 9, false}}));
        first = false;
    }
    if (!d.phone.isEmpty())
        out.push_back(label(QStringLiteral("Phone:"), d.phone));
    if (!d.taxNumber.isEmpty())
        out.push_back(label(QStringLiteral("GST No:"), d.taxNumber));
    if (!d.status.isEmpty())
        out.push_back(label(QStringLiteral("Status:"), d.status));
    out.push_back(label(QStringLiteral("Period:"), dayText(d.fromMs) + QStringLiteral(" - ") + dayText(d.toMs)));
    if (!cashier.trimmed().isEmpty())
        out.push_back(label(QStringLiteral("Cashier:"), cashier.trimmed()));
    out.push_back(rule());
    out.push_back(row({{QStringLiteral("Date"), 2, false}, {QStringLiteral("Details"), 5, false}, {QStringLiteral("Amount"), 2, true},
                       {QStringLiteral("Balance"), 3, true}},
                      true));
    const int count = static_cast<int>(d.lines.size());
    const int folded = count > kShownLines ? count - kShownLines : 0;
    if (folded > 0) {
        std::vector<const AccountStatementLine*> earlier;
        for (int i = 0; i < folded; ++i)
            earlier.push_back(&d.lines[i]);
        // Shows the net sum of the folded amounts and the balance after the last of them, so the
        // balance column runs on into the first full line.
        out.push_back(row({{QString(), 2, false},
                           {QStringLiteral("Earlier (%1)").arg(folded), 5, false},
                           {money(AccountSummaryData::sum(earlier)), 2, true},
                           {balanceCell(d.lines[folded - 1].balance), 3, true}}));
    }
    for (int i = folded; i < count; ++i) {
        const AccountStatementLine& l = d.lines[i];
        // Five of twelve parts of the 47 characters that rule() draws is about 19.6, hence the cut
        // at 19 for the texts in this cell.
        out.push_back(row({{QLocale(QLocale::English).toString(QDateTime::fromMSecsSinceEpoch(l.at), QStringLiteral("dd MMM")), 2, false},
                           {cut(l.label, 19), 5, false},
                           {money(l.amount), 2, true},
                           {balanceCell(l.balance), 3, true}}));
        if (!l.second.isEmpty())
            out.push_back(row({{QString(), 2, false}, {cut(l.second, 19), 5, false}, {QString(), 2, true}, {QString(), 3, true}}));
    }
    if (count == 0)
        out.push_back(center(QStringLiteral("No transactions in this period")));
    // The totals cover all lines, folded ones included. The tests match chargeCount() and
    // paymentCount(), so the number in brackets belongs to the sum beside it.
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
    const double balance = d.balanceDue();
    out.push_back(total(accounts::AccountCredit::due(balance), currencySymbol));
    if (accounts::AccountCredit::advance(balance) > 0)
        out.push_back(amount(QStringLiteral("Advance"), accounts::AccountCredit::advance(balance)));
    out.push_back(amount(QStringLiteral("Credit Limit"), d.creditLimit));
    // An advance raises the figure: a limit of 500 with a balance of 120 leaves 380, with a
    // balance of -50 it gives 550.
    out.push_back(amount(QStringLiteral("Available"), accounts::round2(d.creditLimit - balance)));
    if (balance > 0) {
        out.push_back(rule());
        out.push_back(center(QStringLiteral("Please settle the balance due.")));
    }
    for (auto& l : footer(shop))
        out.push_back(std::move(l));
    return out;
}

// `centred` decides which half of a TicketLine counts: a centred line uses only its text, a row
// only its cells.
QByteArray AccountSummaryTickets::encode(const std::vector<TicketLine>& lines, const QString& jobId)
{
    const kitchen::EscPosGenerator gen;
    QByteArray out = kitchen::EscPosGenerator::reset();
    for (const TicketLine& line : lines) {
        if (line.centred) {
            kitchen::PosStyles style;
            style.align = kitchen::PosAlign::center;
            style.bold = line.bold;
            out += gen.textSafe(line.text, style);
            continue;
        }
        std::vector<kitchen::PosColumn> columns;
        for (const TicketCell& cell : line.cells)
            columns.push_back({cell.text, cell.weight, cell.right ? kitchen::PosAlign::right : kitchen::PosAlign::left, line.bold});
        out += gen.rowSafe(columns);
    }
    // Sets the default styles again, so that nothing of the last line's style carries over into
    // the footer.
    out += gen.styles(kitchen::PosStyles{});
    if (!jobId.isEmpty())
        out += kitchen::jobIdFooter(jobId);
    out += kitchen::EscPosGenerator::cut();
    return out;
}

QCoro::Task<bool> AccountSummaryTickets::printSummary(QString localAccountId, QDateTime start, QDateTime end)
{
    try {
        auto loading = loadSummary(localAccountId, start, end);
        const std::optional<AccountSummaryData> data = co_await std::move(loading);
        if (!data)
            co_return false;
        // The lines are built once, here, so print time, cashier and shop data are those of the
        // moment of asking, whenever the queue gets to the job.
        const std::vector<TicketLine> lines = statementLines(*data, Clock::instance().now(), TicketShopInfo::fromControllers(),
                                                             Session::instance().employeeFullName(),
                                                             MenuListController::shared().currencySymbol.get());
        kitchen::SingleJob job;
        // Only the byte encoding is left to the job, because the footer needs the job id that the
        // recorder supplies. `lines` is captured by value, so the encoder does not depend on this
        // coroutine still being there.
        job.encoder = [lines](kitchen::PayloadRecorder& recorder) { recorder.printTicket(encode(lines, recorder.jobId())); };
        job.encoderName = QString::fromLatin1(kEncoder);
        job.printType = records::print::PrintType::bot;
        job.action = records::print::PrintAction::settlementPaymentReceipt;
        auto resolving = queue_.resolveBillPrinter();
        job.target = co_await std::move(resolving);
        auto enqueued = queue_.enqueueSingle(std::move(job));
        const kitchen::EnqueueResult result = co_await std::move(enqueued);
        // True when at least one job entered the queue; it does not tell whether the paper has
        // come out.
        co_return !result.queued.isEmpty();
    } catch (const std::exception& e) {
        AppErrors::report(e, QStringLiteral("AccountTicketBuilder.printSummary"), ErrorSeverity::recoverable);
        co_return false;
    }
}

}  // namespace tabrune::account_screens
