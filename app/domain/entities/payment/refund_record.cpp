#include "domain/entities/payment/refund_record.h"

namespace tabrune::records::payment {

namespace {

struct StatusText {
    RefundStatus status;
    const char* text;
};

constexpr StatusText kTexts[] = {
    {RefundStatus::starting, "STARTING"},
    {RefundStatus::atTerminal, "AT_TERMINAL"},
    {RefundStatus::approved, "APPROVED"},
    {RefundStatus::done, "DONE"},
    {RefundStatus::backendUpdateFailed, "BACKEND_UPDATE_FAILED"},
    {RefundStatus::failed, "FAILED"},
    {RefundStatus::cancelled, "CANCELLED"},
};

}  // namespace

QString refundStatusText(RefundStatus status)
{
    for (const auto& t : kTexts)
        if (t.status == status)
            return QString::fromLatin1(t.text);
    return {};
}

std::optional<RefundStatus> refundStatusFrom(const QString& text)
{
    for (const auto& t : kTexts)
        if (text == QLatin1String(t.text))
            return t.status;
    return std::nullopt;
}

}  // namespace tabrune::records::payment
