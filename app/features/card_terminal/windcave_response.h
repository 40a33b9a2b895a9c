#pragma once
// A Windcave terminal's answer: the terminal's screen at that moment (two display lines,
// whether the transaction is complete and its response code, two remote buttons, a receipt)
// and, once there is one, the transaction's result. Read through the bounded XML reader.

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace tabrune::card_terminal {

struct XmlElement;

struct WindcaveResult {
    QString rc;
    QString rt;
    bool approved = false;  // AP is "1"
    QString maskedCard;
    QString cardType;
    QString stan;
    QString txnRef;  // the gateway's transaction reference
    QString authCode;
    qint64 amountAuthorised = 0;  // cents
    qint64 amountSurcharge = 0;   // cents
    QString rrn;
    // Whether an AP element was present at all (an answer without one tells no verdict).
    bool hasApproved = false;

    static WindcaveResult fromXmlElement(const XmlElement& result);
};

struct WindcaveResponse {
    bool complete = false;
    QString reCo;
    QString displayLine1;
    QString displayLine2;
    QString receipt;
    int receiptWidth = 0;
    std::optional<WindcaveResult> result;
    QString button1Text;
    bool button1Enabled = false;
    QString button2Text;
    bool button2Enabled = false;
    QByteArray raw;

    bool isCancelled() const { return displayLine2.toUpper() == QStringLiteral("CANCELLED"); }

    // The answer read, or why it could not be.
    static std::variant<WindcaveResponse, QString> fromXml(const QByteArray& text);
};

// What a complete answer decides: the one verdict the screen, the payment log and the back
// office all follow. Only a consistent answer decides: ReCo "00" with a result that says
// approved (or says nothing) approves; another ReCo with a result that does not say approved
// declines. Without a ReCo the result's AP decides, and a terminal showing "CANCELLED" has
// declined. Anything else (still running, ReCo and AP contradicting each other, a complete
// answer that tells nothing) decides nothing.
enum class WindcaveOutcome { running, approved, declined, undecided };
WindcaveOutcome windcaveOutcome(const WindcaveResponse& response);

}  // namespace tabrune::card_terminal
