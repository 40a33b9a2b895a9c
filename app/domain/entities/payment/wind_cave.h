#pragma once
// One request of the till to a Windcave card terminal, written as the XML text that is
// posted to the terminal endpoint (purchases, refunds, status polls and recovery checks).

#include "domain/entities/record/record.h"

namespace tabrune::records::payment {

struct PaymentRequest {
    QString user;
    QString key;  // credential of the gateway account; the text form masks it
    Real amount;  // currency units
    Text currency;
    QString txnType;
    QString station;
    QString txnRef;
    Text deviceId;
    Text posName;
    Text posVersion;
    Text vendorId;
    Text mRef;

    // The request as XML, one line per element, each ending with a line feed:
    //   <Scr action="doScrHIT" user="U" key="K">
    //   <Amount>12.50</Amount>             (when there is an amount; two decimals, a tie away from zero)
    //   <Cur>NZD</Cur>                     (when there is a currency)
    //   <TxnType>Purchase</TxnType>
    //   <Station>S1</Station>
    //   <TxnRef>R1</TxnRef>
    //   <DeviceId>..</DeviceId> <PosName>..</PosName> <PosVersion>..</PosVersion>
    //   <VendorId>..</VendorId> <MRef>..</MRef>   (each only when present)
    //   </Scr>
    // Values are escaped as XML character data (& < > " ').
    QString toXml() const;

    TABRUNE_VALUE_RECORD_DECLARE(PaymentRequest)
};

// `text` escaped as XML character data.
QString xmlEscaped(const QString& text);

}  // namespace tabrune::records::payment
