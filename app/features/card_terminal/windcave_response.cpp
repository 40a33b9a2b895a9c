/*
 * Turns the terminal's XML bytes into a WindcaveResponse and reduces that to one outcome. The
 * reader copies the root's children and passes a Result element on to WindcaveResult; the outcome
 * then depends only on the completion flag, ReCo, AP and the cancelled display text. Missing or
 * unreadable fields become empty texts, false or 0, so an error text comes back only for
 * unreadable XML or a root without the expected elements. No state is kept between answers.
 */
#include "features/card_terminal/windcave_response.h"

#include "features/card_terminal/bounded_xml.h"

namespace tabrune::card_terminal {

namespace {
QString textOf(const XmlElement& parent, const char* name)
{
    return parent.childText(QString::fromLatin1(name)).value_or(QString()).trimmed();
}

// An amount that is absent, not whole or too large for 64 bits gives 0: "1250" reads as 1250,
// "12.50" as 0. A caller cannot tell a missing amount from a real zero.
qint64 wholeOf(const XmlElement& parent, const char* name)
{
    bool ok = false;
    const qint64 v = textOf(parent, name).toLongLong(&ok);
    return ok ? v : 0;
}
}  // namespace

WindcaveResult WindcaveResult::fromXmlElement(const XmlElement& e)
{
    WindcaveResult r;
    r.rc = textOf(e, "RC");
    r.rt = textOf(e, "RT");
    // Presence is kept apart from the value because a missing AP and AP "0" both leave `approved`
    // false, yet only a present AP may count as a refusal in windcaveOutcome.
    r.hasApproved = e.child(QStringLiteral("AP")) != nullptr;
    r.approved = textOf(e, "AP") == QStringLiteral("1");
    r.maskedCard = textOf(e, "CN");
    r.cardType = textOf(e, "CT");
    r.stan = textOf(e, "ST");
    r.txnRef = textOf(e, "TR");
    r.authCode = textOf(e, "AC");
    r.amountAuthorised = wholeOf(e, "AmtA");
    r.amountSurcharge = wholeOf(e, "AmtS");
    r.rrn = textOf(e, "RRN");
    return r;
}

std::variant<WindcaveResponse, QString> WindcaveResponse::fromXml(const QByteArray& text)
{
    XmlReadResult read = readBoundedXml(text);
    if (auto* error = std::get_if<XmlReadError>(&read))
        return error->message;
    const XmlElement& root = std::get<XmlElement>(read);
    WindcaveResponse r;
    r.raw = text;
    r.complete = textOf(root, "Complete") == QStringLiteral("1");
    r.reCo = textOf(root, "ReCo");
    // Display lines keep their blanks as the terminal shows them.
    r.displayLine1 = root.childText(QStringLiteral("DL1")).value_or(QString());
    r.displayLine2 = root.childText(QStringLiteral("DL2")).value_or(QString());
    r.receipt = root.childText(QStringLiteral("Rcpt")).value_or(QString());
    bool ok = false;
    const int width = textOf(root, "RcptW").toInt(&ok);
    r.receiptWidth = ok ? width : 0;
    if (const XmlElement* result = root.child(QStringLiteral("Result")))
        r.result = WindcaveResult::fromXmlElement(*result);
    if (const XmlElement* b1 = root.child(QStringLiteral("B1"))) {
        r.button1Text = b1->text.trimmed();
        r.button1Enabled = b1->attributes.value(QStringLiteral("en")) == QStringLiteral("1");
    }
    if (const XmlElement* b2 = root.child(QStringLiteral("B2"))) {
        r.button2Text = b2->text.trimmed();
        r.button2Enabled = b2->attributes.value(QStringLiteral("en")) == QStringLiteral("1");
    }
    // An answer with none of the screen's elements is not a terminal answer.
    if (!root.child(QStringLiteral("Complete")) && !root.child(QStringLiteral("DL1")) &&
        !root.child(QStringLiteral("ReCo")) && !root.child(QStringLiteral("Result")))
        return QStringLiteral("Not a terminal answer (root element %1 without Complete, ReCo, DL1 or Result)").arg(root.name);
    return r;
}

WindcaveOutcome windcaveOutcome(const WindcaveResponse& response)
{
    // ReCo and AP are not looked at before completion, so a code in an interim answer cannot
    // settle the payment.
    if (!response.complete)
        return WindcaveOutcome::running;
    // These two flags are not opposites: without a Result, or with a Result lacking AP, both are
    // false.
    const bool resultSaysApproved = response.result && response.result->hasApproved && response.result->approved;
    const bool resultSaysNotApproved = response.result && response.result->hasApproved && !response.result->approved;
    if (response.reCo.isEmpty()) {
        if (resultSaysApproved)
            return WindcaveOutcome::approved;
        // The approval is tested first, so AP "1" wins over a "CANCELLED" display line.
        if (resultSaysNotApproved || response.isCancelled())
            return WindcaveOutcome::declined;
        return WindcaveOutcome::undecided;
    }
    if (response.reCo == QStringLiteral("00"))
        return resultSaysNotApproved ? WindcaveOutcome::undecided : WindcaveOutcome::approved;
    // ReCo "51" with AP "1" is undecided; "51" with AP "0" or no AP is declined. The display text
    // plays no part once a ReCo is there.
    return resultSaysApproved ? WindcaveOutcome::undecided : WindcaveOutcome::declined;
}

}  // namespace tabrune::card_terminal
