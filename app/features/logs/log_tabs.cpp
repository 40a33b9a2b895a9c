/*
 * Turns each LogTab into its label or name by using its number as an index into one table, and
 * lists the offered tabs by testing those numbers in order.
 */
#include "features/logs/log_tabs.h"

#include "core/session/session.h"

namespace tabrune::logs {

namespace {

struct TabText {
    const char* label;
    const char* name;
};

// The rows follow the order of LogTab, because the lookups index by its value: kds is 3 and finds
// "KDS Log".
constexpr TabText kTabs[] = {
    {"Account Log", "account"},       {"Cash Up Log", "cashUp"},     {"Firebase Log", "firebase"},
    {"KDS Log", "kds"},               {"Order Sync Log", "orderSync"}, {"Order Outbox", "orderOutbox"},
    {"Payment Log", "payment"},       {"Printer Log", "printer"},    {"Refund Log", "refund"},
};

}  // namespace

QString logTabLabel(LogTab tab) { return QString::fromLatin1(kTabs[static_cast<int>(tab)].label); }

QString logTabName(LogTab tab) { return QString::fromLatin1(kTabs[static_cast<int>(tab)].name); }

bool isAvailable(LogTab tab)
{
    switch (tab) {
    case LogTab::account:
    case LogTab::cashUp:
    case LogTab::payment:
    case LogTab::printer:
        return Session::instance().tillDevice.toLower() != QLatin1String("nosettlement");
    default:
        return true;
    }
}

std::vector<LogTab> available()
{
    std::vector<LogTab> out;
    // refund bounds the loop as the last enumerator, so a tab declared after it would be left out.
    for (int i = 0; i <= static_cast<int>(LogTab::refund); ++i)
        if (isAvailable(static_cast<LogTab>(i)))
            out.push_back(static_cast<LogTab>(i));
    return out;
}

}  // namespace tabrune::logs
