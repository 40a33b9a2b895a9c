#pragma once
// What the sync screen calls before it replaces the store's data, before a logout and before a
// cash-up: the upload of everything the till still owes the back office. The upload itself is
// built by its own area and installed here; until then the default uploads nothing.

#include <QCoro/QCoroTask>

#include <memory>
#include <stdexcept>

class QWidget;

namespace tabrune {

class SyncController;

class UpSync {
public:
    virtual ~UpSync() = default;
    // Runs the whole upload, reporting its progress through the controller's status text. A
    // failure it cannot carry on from is thrown; the sync screen then stops the run.
    virtual QCoro::Task<> run(QWidget* context, SyncController& controller) = 0;

    // The installed upload (the one that uploads nothing until another is installed).
    static UpSync& current();
    static void install(std::unique_ptr<UpSync> upSync);
};

// Thrown by an upload that ends with orders or cash-up days the back office has not accepted:
// before a logout or a cash-up the sync screen says how many and asks before it goes on without
// them.
class UnsentOrdersError : public std::runtime_error {
public:
    explicit UnsentOrdersError(int count, int cashUpDays = 0);
    int count() const { return count_; }
    int cashUpDays() const { return cashUpDays_; }

private:
    int count_;
    int cashUpDays_;
};

// The default: nothing is uploaded.
class NoUpSync : public UpSync {
public:
    QCoro::Task<> run(QWidget* context, SyncController& controller) override;
};

}  // namespace tabrune
