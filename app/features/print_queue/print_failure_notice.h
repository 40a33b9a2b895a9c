#pragma once
// Telling the staff that a ticket did not print: one notice per print request while the till
// is in front. A failed kitchen ticket asked for from outside (a remote print request) cannot
// be toasted to anyone who asked, so it is kept as a notice that stays until staff have seen it.

#include "core/reactive/observable.h"
#include "domain/entities/print/print_job.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tabrune::kitchen {

class PrintFailureToast {
public:
    using Show = std::function<void(const QString&)>;
    using IsForeground = std::function<bool()>;
    // `show` shows a notice (the error toast in the centre when none is given); `isForeground`
    // tells whether the till is in front (the application's state when none is given).
    explicit PrintFailureToast(Show show = {}, IsForeground isForeground = {});

    // Shows at most one notice for the job's request; never throws.
    void notify(const records::print::PrintJob& job);

    // Notices of remote kitchen tickets not yet seen; seen ones are removed by `markSeen`.
    Observable<QStringList> unseen;
    void markSeen();

private:
    Show show_;
    IsForeground isForeground_;
    std::vector<std::pair<QString, qint64>> recent_;
};

}  // namespace tabrune::kitchen
