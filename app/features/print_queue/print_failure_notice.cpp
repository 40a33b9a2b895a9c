/*
 * Turns a failed print job into a notice and holds back repeats for the same request. After the
 * drawer and repeat checks, notify adds an online kitchen ticket to the unseen list, or shows a
 * toast for a local job. markSeen empties that list but keeps the memory of repeats.
 */
#include "features/print_queue/print_failure_notice.h"

#include "core/time/clock.h"
#include "shared/ui/toasts.h"

#include <QDebug>
#include <QGuiApplication>

namespace tabrune::kitchen {

using namespace records::print;

namespace {
constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;
constexpr size_t kMaxRecent = 200;
}  // namespace

PrintFailureToast::PrintFailureToast(Show show, IsForeground isForeground)
    : show_(std::move(show)), isForeground_(std::move(isForeground))
{
    if (!show_)
        show_ = [](const QString& text) { Utils::showErrorToast(text); };
    if (!isForeground_)
        isForeground_ = [] {
            const auto state = QGuiApplication::applicationState();
            return state == Qt::ApplicationActive || state == Qt::ApplicationInactive;
        };
}

void PrintFailureToast::markSeen() { unseen.set({}); }

void PrintFailureToast::notify(const PrintJob& job)
{
    try {
        if (job.printType == PrintType::drawer)
            return;
        // Jobs with the same parent count as one request; a job without a parent is its own.
        const QString key = job.parentJobId.value_or(job.jobId);
        const qint64 now = Clock::instance().nowMs();
        // A repeat after exactly 900,000 ms is still held back, one at 900,001 is not. Repeats do
        // not renew the stored time.
        std::erase_if(recent_, [now](const auto& e) { return now - e.second > kForgetAfterMs; });
        while (recent_.size() >= kMaxRecent)
            recent_.erase(recent_.begin());
        for (const auto& e : recent_)
            if (e.first == key)
                return;
        const QString text = job.printType == PrintType::kot   ? QStringLiteral("KOT not printed")
                             : job.printType == PrintType::bot ? QStringLiteral("BOT not printed")
                                                               : QStringLiteral("Cash Up ticket not printed");
        const bool remote = job.actionType == PrintAction::onlineKot || job.actionType == PrintAction::onlineBot;
        if (remote) {
            if (job.printType == PrintType::kot) {
                recent_.emplace_back(key, now);
                QStringList pending = unseen.get();
                pending << QStringLiteral("%1 (order %2)").arg(text, job.posOrderId.value_or(job.orderId.value_or(QString())));
                unseen.set(pending);
            }
            return;
        }
        // Returns before the key is stored, so a failure in the background does not silence a
        // later toast for the same request.
        if (!isForeground_())
            return;
        recent_.emplace_back(key, now);
        show_(text);
        qDebug().noquote() << QStringLiteral("[PRINT-FAIL] toast for request %1 (%2)").arg(key, records::wireText(job.printType));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[PRINT-FAIL] could not show notice: " << e.what();
    }
}

}  // namespace tabrune::kitchen
