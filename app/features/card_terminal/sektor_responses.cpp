/*
 * Reads the terminal's JSON answers into typed values and judges a finished or running session
 * from them. Each `fromJson` first needs a "Response" object and gives none without it, while
 * single fields are read leniently: a missing text stays empty or unset and a missing amount
 * becomes 0. A completed query hands its nested transaction to the same reader that direct
 * transaction answers use. `verdictOf` then turns the query answer into one verdict. Nothing here
 * keeps state between calls.
 */
#include "features/card_terminal/sektor_responses.h"

#include "domain/entities/money/decimal_rounding.h"

namespace tabrune::card_terminal::sektor {

namespace {

// Points into `object` without copying, so the result is valid only while that object lives
// unchanged. Null means the key is absent or `object` is no JSON object; a key holding JSON null
// still gives a pointer, which callers must check themselves.
const Json* member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A value's text: texts as they are, numbers and flags written out; none when absent or null.
std::optional<QString> textOf(const Json* value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_number_integer())
        return QString::number(value->get<qint64>());
    if (value->is_number_float())
        return QString::number(value->get<double>());
    if (value->is_boolean())
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;  // lists and maps are not texts
}

// A whole number: a number as it is, a text parsed, 0 otherwise.
qint64 integerOf(const Json* value)
{
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        // Only whole numbers inside the range of cents; anything else reads as no amount (a cast
        // of a value beyond the range would be undefined).
        const double d = value->get<double>();
        constexpr double kLimit = 9223372036854775808.0;  // 2^63
        // The negated test also turns away NaN, which fails both comparisons. The upper end is
        // exclusive because 2^63 is one more than a qint64 can hold.
        if (!(d >= -kLimit && d < kLimit))
            return 0;
        // A fraction is refused rather than cut off: 1250.0 gives 1250, but 12.5 gives 0 and not
        // 12.
        return d == static_cast<double>(static_cast<qint64>(d)) ? static_cast<qint64>(d) : 0;
    }
    if (value->is_string()) {
        bool ok = false;
        // The whole trimmed text must be an integer: " 1250 " gives 1250, while "12.50" fails to
        // parse and gives 0.
        const qint64 n = QString::fromStdString(value->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

// Tells a missing flag (none) from one that is present but not "1" (false). The number 1 passes
// too, as `textOf` writes it out as "1"; a JSON true becomes "true" and counts as false.
std::optional<bool> flagOf(const Json* value)
{
    const std::optional<QString> text = textOf(value);
    if (!text)
        return std::nullopt;
    return *text == QLatin1String("1");
}

// For display only: 1250 with the symbol "$" gives "$12.50".
QString cents(qint64 c, const QString& symbol) { return symbol + money::fixed(static_cast<double>(c) / 100.0, 2, money::Rounding::decimal); }

}  // namespace

std::optional<TransactionResponse> TransactionResponse::fromJson(const Json& answer)
{
    const Json* response = member(answer, "Response");
    if (!response || !response->is_object())
        return std::nullopt;
    TransactionResponse t;
    // The error form needs a readable message, so an "ErrMessage" of null falls through to the
    // transaction below. An error is still a value and not none: callers see it through
    // `isError()`, with all amounts left at 0. The message is also put in `responseText`, for
    // callers that read only that.
    if (const Json* err = member(*response, "ErrMessage"); err && textOf(err)) {
        t.success = false;
        t.errMessage = textOf(err);
        t.responseText = t.errMessage;
        t.suggestion = textOf(member(*response, "Suggestion"));
        t.statusCode = textOf(member(*response, "StatusCode"));
        return t;
    }
    // The transaction's fields may sit in a nested "Transaction" object or directly in "Response";
    // the nested one wins when both are there.
    const Json* body = response;
    if (const Json* txn = member(*response, "Transaction"); txn && txn->is_object())
        body = txn;
    // Only "1" approves: a transaction answer without "Success" has not approved (a decline).
    t.success = flagOf(member(*body, "Success")).value_or(false);
    t.responseText = textOf(member(*body, "ResponseText"));
    t.txnType = textOf(member(*body, "TxnType"));
    t.lAmount = integerOf(member(*body, "lAmount"));
    t.lAuthorizedTotal = integerOf(member(*body, "lAuthorizedTotal"));
    t.lServiceFees = integerOf(member(*body, "lServiceFees"));
    t.lSurChargeTax = integerOf(member(*body, "lSurChargeTax"));
    t.approvalCode = textOf(member(*body, "lszApprovalCode"));
    t.stan = textOf(member(*body, "lszSTAN"));
    t.maskedCard = textOf(member(*body, "szMaskedCardNumber"));
    t.cardLogo = textOf(member(*body, "lszCardLogo"));
    t.paymentType = integerOf(member(*body, "iPaymentType"));
    t.statusCode = textOf(member(*body, "StatusCode"));
    return t;
}

QString TransactionResponse::toString(const QString& currencySymbol) const
{
    if (errMessage)
        return QStringLiteral("TransactionResponse(EXCEPTION: ") + *errMessage + QStringLiteral(", suggestion: ") +
               suggestion.value_or(QStringLiteral("null")) + QLatin1Char(')');
    return QStringLiteral("TransactionResponse(success: ") + (success ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(", txnType: ") + txnType.value_or(QStringLiteral("null")) + QStringLiteral(", amount: ") +
           cents(lAmount, currencySymbol) + QStringLiteral(", total: ") + cents(lAuthorizedTotal, currencySymbol) +
           QStringLiteral(", authCode: ") + approvalCode.value_or(QStringLiteral("null")) + QStringLiteral(", card: ") +
           cardLogo.value_or(QStringLiteral("null")) + QLatin1Char(')');
}

std::optional<QueryTransactionResponse> QueryTransactionResponse::fromJson(const Json& answer, const QString& sessionIdAsked)
{
    const Json* response = member(answer, "Response");
    if (!response || !response->is_object())
        return std::nullopt;
    QueryTransactionResponse q;
    // An answer that names no session is taken to be about the one that was asked for.
    q.sessionId = textOf(member(answer, "SessionId")).value_or(sessionIdAsked);
    // A missing or unreadable status becomes 0, which is no known state, so `verdictOf` reports it
    // as unknown.
    q.status = static_cast<int>(integerOf(member(*response, "Status")));
    q.statusText = textOf(member(*response, "StatusText")).value_or(QString());
    const Json* txn = member(*response, "Transaction");
    q.digitalSig = textOf(member(*response, "DigitalSig")).value_or(QString());
    // The signature image is looked for in "Response" first, and in the transaction only when that
    // gave nothing.
    if (q.digitalSig.isEmpty() && txn && txn->is_object())
        q.digitalSig = textOf(member(*txn, "DigitalSig")).value_or(QString());
    // Transaction data is read only once the status is completed. An absent or empty transaction
    // leaves `transaction` unset, which `verdictOf` treats as an unknown outcome and not as a
    // decline.
    if (q.status == status::completed && txn && txn->is_object() && !txn->empty()) {
        // `TransactionResponse::fromJson` expects a full answer, so the nested transaction is
        // wrapped in one; both routes then share the same approval and amount rules.
        Json wrapped = Json::object();
        wrapped["SessionId"] = q.sessionId.toStdString();
        wrapped["ResponseType"] = "transaction";
        wrapped["Response"] = Json::object({{"Transaction", *txn}});
        q.transaction = TransactionResponse::fromJson(wrapped);
        q.transactionUnreadable = !q.transaction.has_value();
    }
    return q;
}

QString QueryTransactionResponse::toString() const
{
    return QStringLiteral("QueryTransactionResponse(status: ") + QString::number(status) + QStringLiteral(", text: ") +
           statusText + QStringLiteral(", completed: ") + (completed() ? QStringLiteral("true") : QStringLiteral("false")) +
           QLatin1Char(')');
}

std::optional<ApproveSignatureResponse> ApproveSignatureResponse::fromJson(const Json& answer)
{
    const Json* response = member(answer, "Response");
    if (!response || !response->is_object())
        return std::nullopt;
    ApproveSignatureResponse a;
    a.success = flagOf(member(*response, "Success")).value_or(false);
    a.responseText = textOf(member(*response, "ResponseText"));
    return a;
}

std::optional<MerchantListResponse> MerchantListResponse::fromJson(const Json& answer)
{
    const Json* response = member(answer, "Response");
    if (!response || !response->is_object())
        return std::nullopt;
    MerchantListResponse list;
    const Json* merchants = member(*response, "Merchants");
    // No "Merchants" entry, or null, is a valid answer with an empty list; any other value that is
    // not an array makes the answer unreadable.
    if (!merchants || merchants->is_null())
        return list;
    if (!merchants->is_array())
        return std::nullopt;
    for (const Json& m : *merchants) {
        // One malformed entry rejects the whole list, so a caller never works with a partial one.
        if (!m.is_object())
            return std::nullopt;
        list.merchants.push_back(Merchant{textOf(member(m, "Id")).value_or(QString()), textOf(member(m, "Name")).value_or(QString()),
                                          textOf(member(m, "Mode")).value_or(QString())});
    }
    return list;
}

QString toString(SektorCancelOutcome outcome)
{
    switch (outcome) {
    case SektorCancelOutcome::accepted: return QStringLiteral("SektorCancelOutcome.accepted");
    case SektorCancelOutcome::refused: return QStringLiteral("SektorCancelOutcome.refused");
    case SektorCancelOutcome::noActiveSession: return QStringLiteral("SektorCancelOutcome.noActiveSession");
    case SektorCancelOutcome::failed: return QStringLiteral("SektorCancelOutcome.failed");
    }
    // Reached only by a value outside the enum. The switch has no default label, which lets the
    // compiler warn when a new outcome is not handled.
    return {};
}

QString toString(SektorVerdict::Kind kind)
{
    switch (kind) {
    case SektorVerdict::Kind::approved: return QStringLiteral("approved");
    case SektorVerdict::Kind::declined: return QStringLiteral("declined");
    case SektorVerdict::Kind::cancelled: return QStringLiteral("cancelled");
    case SektorVerdict::Kind::inProgress: return QStringLiteral("inProgress");
    case SektorVerdict::Kind::notFound: return QStringLiteral("notFound");
    case SektorVerdict::Kind::unknown: return QStringLiteral("unknown");
    }
    return {};
}

SektorVerdict verdictOf(const QueryTransactionResponse& answer)
{
    SektorVerdict v;
    v.sessionId = answer.sessionId;
    v.detail = answer.statusText;
    if (!answer.completed()) {
        // A known working state is still running; anything else is not understood.
        const bool working = answer.status == status::awaitingAction || (answer.status >= status::waitingForCard && answer.status <= status::transactionProcessed) ||
                             (answer.status >= status::verifyingSignature && answer.status <= status::customerSigning);
        // Statuses 3 to 7 and 10 to 12 count as working. A status of 8 falls between the ranges,
        // so it becomes unknown with the detail "Unknown terminal status 8".
        v.kind = working ? SektorVerdict::Kind::inProgress : SektorVerdict::Kind::unknown;
        if (!working)
            v.detail = QStringLiteral("Unknown terminal status ") + QString::number(answer.status);
        return v;
    }
    // This must come before the dereference below. Completed alone does not say whether money was
    // taken, so without a transaction the verdict stays unknown.
    if (!answer.transaction) {
        v.kind = SektorVerdict::Kind::unknown;
        v.detail = QStringLiteral("Terminal reported completed with no readable transaction data");
        return v;
    }
    const TransactionResponse& t = *answer.transaction;
    v.transaction = t;
    v.reference = t.stan.value_or(QString());
    v.authCode = t.approvalCode.value_or(QString());
    // Cents become currency units: an authorised total of 1250 gives 12.5, and fees of 30 with a
    // tax of 3 give a surcharge of 0.33. Both are filled in whatever the kind turns out to be.
    v.amount = static_cast<double>(t.lAuthorizedTotal) / 100.0;
    v.surchargeAmount = static_cast<double>(t.surchargeCents()) / 100.0;
    v.detail = t.responseText.value_or(QString());
    // Success is tested first, so an approved transaction stays approved even if its text mentions
    // a cancel. Otherwise the text alone separates the two failures: "CANCELLED BY USER" gives
    // cancelled, while "DO NOT HONOUR" or no text at all gives declined.
    if (t.success) {
        v.kind = SektorVerdict::Kind::approved;
    } else if (v.detail.contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) {
        v.kind = SektorVerdict::Kind::cancelled;
    } else {
        v.kind = SektorVerdict::Kind::declined;
    }
    return v;
}

}  // namespace tabrune::card_terminal::sektor
