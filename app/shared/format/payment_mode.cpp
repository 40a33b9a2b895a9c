#include "shared/format/payment_mode.h"

#include "domain/entities/record/json_field_text.h"

namespace tabrune {

QStringList tenderNames(const std::vector<TenderEntry>& tenders)
{
    QStringList names;
    for (const TenderEntry& t : tenders) {
        if (t.settlementSection.trimmed().compare(QLatin1String("refund"), Qt::CaseInsensitive) == 0)
            continue;
        QString name = t.settlementType.trimmed();
        if (name == QLatin1String("Other"))
            name = t.otherSettlementType.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString paymentModeText(const QStringList& names)
{
    return names.isEmpty() ? QStringLiteral("N/A") : names.join(QStringLiteral(", "));
}

QString paymentModeOf(const nlohmann::ordered_json& settlements)
{
    if (!settlements.is_array())
        return paymentModeText({});
    std::vector<TenderEntry> tenders;
    for (const nlohmann::ordered_json& s : settlements) {
        if (!s.is_object())
            continue;
        tenders.push_back({records::jsonFieldText(s, "settlementType"), records::jsonFieldText(s, "otherSettlementType"),
                           records::jsonFieldText(s, "settlementSection")});
    }
    return paymentModeText(tenderNames(tenders));
}

}  // namespace tabrune
