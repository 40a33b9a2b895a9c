// Feeds what card terminals answer to the clients' own readers of those answers:
// - a Windcave terminal's XML screen, through the bounded XML reader and WindcaveResponse;
// - an Adyen terminal's status answer (JSON), as the status poll and recovery read it, and the
//   card response record kept from it;
// - a PAX terminal's Sektor answers (JSON): a transaction, a status query and its verdict (also
//   as recovery takes it), a signature approval or cancel, the merchant list.
// Every reader answers with a value. A crash, an escaping exception, an XML tree beyond the
// reader's bounds, or a verdict that contradicts the answer it was read from (an approval
// without ReCo "00", a Success/Failure about another transaction than the one asked about, a
// completed transaction read from a status that is not "completed") is a finding.

#include "driver/fuzz_target.h"

#include "core/json/bounded_json.h"
#include "domain/entities/payment/card_response_data_model.h"
#include "features/card_terminal/adyen_terminal_client.h"
#include "features/card_terminal/bounded_xml.h"
#include "features/card_terminal/card_flow_state.h"
#include "features/card_terminal/sektor_recovery_query.h"
#include "features/card_terminal/sektor_responses.h"
#include "features/card_terminal/windcave_response.h"

#include <QCoreApplication>

using namespace tabrune;
using namespace tabrune::card_terminal;

namespace {

// The deepest level of the tree (the root is 1) and the number of its elements.
void measure(const XmlElement& e, int depth, int& deepest, int& count)
{
    deepest = std::max(deepest, depth);
    ++count;
    for (const XmlElement& c : e.children)
        measure(c, depth + 1, deepest, count);
}

void readXml(const QByteArray& body)
{
    const XmlReadResult read = readBoundedXml(body);
    if (const auto* root = std::get_if<XmlElement>(&read)) {
        if (body.size() > XmlLimits::maxBytes)
            fuzz::finding("an XML answer over the size limit was read");
        int deepest = 0;
        int count = 0;
        measure(*root, 1, deepest, count);
        if (deepest > XmlLimits::maxDepth || count > XmlLimits::maxElements)
            fuzz::finding("an XML tree beyond the reader's bounds");
    }

    const auto answer = WindcaveResponse::fromXml(body);
    const auto* r = std::get_if<WindcaveResponse>(&answer);
    if (!r)
        return;
    (void)r->isCancelled();
    switch (windcaveOutcome(*r)) {
    case WindcaveOutcome::approved:
        if (!r->complete || r->reCo != QStringLiteral("00") || (r->result && r->result->hasApproved && !r->result->approved))
            fuzz::finding("a Windcave answer approved without a complete ReCo 00 that agrees with its result");
        break;
    case WindcaveOutcome::declined:
        if (!r->complete || r->reCo.isEmpty() || r->reCo == QStringLiteral("00") || (r->result && r->result->approved))
            fuzz::finding("a Windcave answer declined although it says approved");
        break;
    case WindcaveOutcome::running:
        if (r->complete)
            fuzz::finding("a complete Windcave answer read as still running");
        break;
    case WindcaveOutcome::undecided: break;
    }
}

void readAdyen(const nlohmann::ordered_json& doc)
{
    for (const QString& asked : {QStringLiteral("TXN-1234"), QString()}) {
        const AdyenStatusOutcome o = AdyenTerminalClient::readStatusAnswer(doc, asked);
        if (o.result.isEmpty()) {
            if (o.cardStatus != card_status::unknown)
                fuzz::finding("an Adyen status answer without a result gave a card status");
            continue;
        }
        if (o.inProgress)
            fuzz::finding("an Adyen status answer both in progress and decided");
        const bool success = o.result == QStringLiteral("Success");
        if ((!success && o.result != QStringLiteral("Failure")) ||
            o.cardStatus != (success ? card_status::approved : card_status::declined))
            fuzz::finding("an Adyen verdict that is not the answer's result");
        if (!asked.isEmpty() && !o.reference.isEmpty() && o.reference != asked)
            fuzz::finding("an Adyen answer about another transaction decided this one");
    }
    QString error;
    (void)records::payment::CardResponseDataModel::tryFromJson(doc, &error);
}

void readSektor(const nlohmann::ordered_json& doc)
{
    using namespace tabrune::card_terminal::sektor;
    if (const auto t = TransactionResponse::fromJson(doc)) {
        if (t->isError() && t->success)
            fuzz::finding("a Sektor error answer read as a success");
        (void)t->surchargeCents();
        (void)t->toString(QStringLiteral("$"));
    }
    if (const auto q = QueryTransactionResponse::fromJson(doc, QStringLiteral("S-ASKED"))) {
        if (q->transaction && !q->completed())
            fuzz::finding("a Sektor transaction read from a status that is not completed");
        (void)q->toString();
        const SektorVerdict v = verdictOf(*q);
        if (v.kind == SektorVerdict::Kind::approved && !(q->transaction && q->transaction->success))
            fuzz::finding("a Sektor approval without a successful transaction");
        (void)toString(v.kind);
        (void)toTerminalVerdict(v);
    }
    (void)ApproveSignatureResponse::fromJson(doc);
    if (const auto list = MerchantListResponse::fromJson(doc))
        for (const Merchant& m : list->merchants)
            (void)m.toString();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    readXml(body);
    const JsonReadResult read = readBoundedJson(body);
    if (!read.ok())
        return 0;
    readAdyen(*read);
    readSektor(*read);
    return 0;
}

// String literals of the tests that hold XML (the Windcave answers the tests script).
bool tabrune::fuzz::extraSeedLiteral(const std::string& literal)
{
    const auto start = literal.find_first_not_of(" \t\r\n");
    return start != std::string::npos && literal[start] == '<';
}

std::vector<std::string> tabrune::fuzz::dictionary()
{
    return {"<Scr>", "</Scr>", "<Result>", "</Result>", "<Complete>1</Complete>", "<ReCo>00</ReCo>", "<AP>1</AP>",
            "<AP>0</AP>", "<B1 en=\"1\">", "</B1>", " en=\"1\"", "<", ">", "</", "/>", "=\"", "&amp;", "&lt;", "&#0;",
            "&#x110000;", "&a;", "<![CDATA[", "]]>", "<!--", "-->", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
            "<!DOCTYPE Scr [<!ENTITY a \"00\">]>", "<!DOCTYPE Scr SYSTEM \"file:///etc/passwd\">", "xmlns:a=\"u\"",
            "<a:b>", "\"Success\"", "\"Failure\"", "\"InProgress\"", "\"Status\":1", "\"Success\":\"1\""};
}

// The answers the card terminal tests' fake terminals send (the Windcave screens, the Adyen
// status answers, the Sektor terminal's replies), as they send them.
std::vector<std::string> tabrune::fuzz::builtInSeeds()
{
    const std::string windcaveResult =
        "<B1 en=\"0\"></B1><B2 en=\"0\"></B2><Result><RC>00</RC><RT>ACCEPTED</RT><AP>1</AP>"
        "<CN>4111........1111</CN><CT>VISA</CT><ST>77</ST><TR>WC-REF-9</TR><AC>AUTH1</AC>"
        "<AmtA>1250</AmtA><AmtS>0</AmtS><RRN>RRN5</RRN></Result>";
    const std::string adyenPayment =
        R"({"Response":{"Result":"Success"},"SaleData":{"SaleTransactionID":{"TransactionID":"TXN-1234","TimeStamp":"2026-12-16T10:00:00.000Z"}},)"
        R"("POIData":{"POITransactionID":{"TransactionID":"PSP-881","TimeStamp":"2026-12-16T10:00:01.000Z"}},)"
        R"("PaymentResult":{"AmountsResp":{"AuthorizedAmount":12.5,"Currency":"NZD"},"PaymentAcquirerData":{"ApprovalCode":"APP77"}}})";
    const std::string sektorTxn =
        R"({"Success":"1","ResponseText":"APPROVED","TxnType":"P","lAmount":1250,"lAuthorizedTotal":1250,"lServiceFees":0,)"
        R"("lSurChargeTax":0,"lszApprovalCode":"AUTH42","lszSTAN":"000123","szMaskedCardNumber":"4111********1111",)"
        R"("lszCardLogo":"VISA","iPaymentType":2})";
    return {
        // Windcave
        "<Scr><Complete>0</Complete><DL1>PRESENT CARD</DL1><DL2>AMOUNT 12.50</DL2><B1 en=\"0\"></B1><B2 en=\"1\">CANCEL</B2></Scr>",
        "<Scr><Complete>1</Complete><ReCo>00</ReCo><DL1>ACCEPTED</DL1><DL2>THANK YOU</DL2>" + windcaveResult + "</Scr>",
        "<Scr><Complete>1</Complete><ReCo>TC</ReCo><DL1>DECLINED</DL1><DL2>CANCELLED</DL2>" + windcaveResult +
            "<Rcpt>  CARD  VISA\n  TOTAL 12.50</Rcpt><RcptW>24</RcptW></Scr>",
        "<?xml version=\"1.0\"?>\n<Scr action=\"doScrHIT\"><Complete>1</Complete><ReCo>51</ReCo><Result><AP>0</AP></Result></Scr>",
        // Adyen
        R"({"SaleToPOIResponse":{"MessageHeader":{"MessageCategory":"TransactionStatus"},"TransactionStatusResponse":)"
        R"({"Response":{"Result":"Success"},"RepeatedMessageResponse":{"RepeatedResponseMessageBody":{"PaymentResponse":)" +
            adyenPayment + "}}}}}",
        R"({"SaleToPOIResponse":{"TransactionStatusResponse":{"Response":{"Result":"Failure","ErrorCondition":"InProgress"}}}})",
        // Sektor
        R"({"SessionId":"S1","Response":{"Merchants":[{"Id":"M1","Name":"Shop","Mode":"LIVE"}]}})",
        R"({"SessionId":"S1","Response":{"Status":4,"StatusText":"Waiting for card"}})",
        R"({"SessionId":"S1","Response":{"Status":1,"StatusText":"Completed","Transaction":)" + sektorTxn + "}}",
        R"({"SessionId":"S1","Response":{"Transaction":)" + sektorTxn + "}}",
        R"({"SessionId":"S1","Response":{"Success":"1","ResponseText":"Cancel"}})",
        R"({"SessionId":"S1","Response":{"ErrMessage":"Terminal busy","Suggestion":"Retry","StatusCode":"E12"}})",
    };
}
