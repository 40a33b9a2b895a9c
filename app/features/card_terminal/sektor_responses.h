#pragma once
// The answers of a PAX terminal's Sektor interface, read from its JSON. Every answer is an
// object {"SessionId", "Response"}; amounts are whole cents.
//
// Only "Success" "1" approves: a transaction answer whose "Response" holds neither "ErrMessage"
// nor a "Success" flag has not approved (a decline). An answer whose "Response" is not an
// object is refused as unreadable (the payment's outcome is then unknown).

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>
#include <vector>

namespace tabrune::card_terminal::sektor {

using Json = nlohmann::ordered_json;

// Why a terminal call gave no answer the caller can use: the error of a Sektor call, handed back
// as a value.
struct PaxException {
    enum class Kind {
        timeout,     // no answer in time: the terminal may still act on the request
        tls,         // the terminal's certificate did not verify
        connection,  // the terminal could not be reached or dropped the connection
        http,        // the terminal answered with a status other than 200
        malformed,   // the answer could not be read (truncated, wrong shape)
        disposed,    // the client was closed
        cancelled    // an accepted cancel ended the transaction before the terminal answered it
    };
    Kind kind = Kind::connection;
    QString message;  // shown to staff after "Connection Failed: "
    int httpStatus = 0;

    // Whether the request may have reached the terminal and done something there.
    bool outcomeUnknown() const { return kind == Kind::timeout || kind == Kind::malformed || kind == Kind::connection; }
    QString toString() const { return message; }
};

// A value or the failure of the call that should have given it.
template <class T>
class PaxResult {
public:
    PaxResult(T value) : value_(std::move(value)) {}
    PaxResult(PaxException failure) : failure_(std::move(failure)) {}
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *value_; }
    const T* operator->() const { return &*value_; }
    const PaxException& failure() const { return failure_; }

private:
    std::optional<T> value_;
    PaxException failure_;
};

// The terminal's answer to a transaction (a purchase with cash-out, a refund), or the transaction
// inside a completed query.
struct TransactionResponse {
    bool success = false;
    std::optional<QString> responseText;
    std::optional<QString> errMessage;  // set only in the error form
    std::optional<QString> suggestion;
    std::optional<QString> statusCode;
    std::optional<QString> txnType;
    qint64 lAmount = 0;
    qint64 lAuthorizedTotal = 0;
    qint64 lServiceFees = 0;
    qint64 lSurChargeTax = 0;
    std::optional<QString> approvalCode;
    std::optional<QString> stan;
    std::optional<QString> maskedCard;
    std::optional<QString> cardLogo;
    qint64 paymentType = 0;

    bool isError() const { return errMessage.has_value(); }
    // Service fees and surcharge tax together, in cents; held at the ends of the range when the
    // terminal's two amounts add up beyond it.
    qint64 surchargeCents() const
    {
        qint64 sum = 0;
        if (__builtin_add_overflow(lServiceFees, lSurChargeTax, &sum))
            return lServiceFees > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        return sum;
    }

    // Reads an answer {"SessionId", "Response"}; none when "Response" is not an object.
    static std::optional<TransactionResponse> fromJson(const Json& answer);
    // "TransactionResponse(success: ..., amount: <symbol>1.00, ...)"; `currencySymbol` is the
    // store's.
    QString toString(const QString& currencySymbol) const;
};

// One status of a transaction's session.
struct QueryTransactionResponse {
    QString sessionId;
    int status = 0;
    QString statusText;
    QString digitalSig;  // base64 signature image, empty when none
    std::optional<TransactionResponse> transaction;  // only with status 1 and a readable transaction
    bool transactionUnreadable = false;              // status 1 with a transaction of the wrong shape

    bool completed() const { return status == 1; }
    // None when the answer is not an object with a "Response" object.
    static std::optional<QueryTransactionResponse> fromJson(const Json& answer, const QString& sessionIdAsked);
    QString toString() const;
};

struct ApproveSignatureResponse {
    bool success = false;
    std::optional<QString> responseText;
    static std::optional<ApproveSignatureResponse> fromJson(const Json& answer);
};

struct Merchant {
    QString id;
    QString name;
    QString mode;
    QString toString() const { return name + QStringLiteral(" (") + mode + QLatin1Char(')'); }
};

struct MerchantListResponse {
    std::vector<Merchant> merchants;
    static std::optional<MerchantListResponse> fromJson(const Json& answer);
};

enum class SektorCancelOutcome { accepted, refused, noActiveSession, failed };
QString toString(SektorCancelOutcome outcome);

// Status values of a query that the flows act on.
namespace status {
inline constexpr int completed = 1;
inline constexpr int awaitingAction = 3;
inline constexpr int waitingForCard = 4;
inline constexpr int cardProcessing = 5;
inline constexpr int transactionProcessing = 6;
inline constexpr int transactionProcessed = 7;
inline constexpr int verifyingSignature = 10;
inline constexpr int signatureRequired = 11;
inline constexpr int customerSigning = 12;
}  // namespace status

// The terminal's verdict on an earlier session, for a retry and for recovery.
struct SektorVerdict {
    enum class Kind { approved, declined, cancelled, inProgress, notFound, unknown };
    Kind kind = Kind::unknown;
    QString sessionId;
    QString reference;  // the terminal's STAN
    QString authCode;
    double amount = 0.0;            // authorised total, currency units
    double surchargeAmount = 0.0;   // service fees and surcharge tax, currency units
    QString detail;                 // the terminal's text, or why the verdict is unknown
    std::optional<TransactionResponse> transaction;
};
QString toString(SektorVerdict::Kind kind);

// The verdict a query answer gives.
SektorVerdict verdictOf(const QueryTransactionResponse& answer);

}  // namespace tabrune::card_terminal::sektor
