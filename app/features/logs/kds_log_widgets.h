#pragma once
// The KDS log tab of the logs hub and its pieces: the status badge of a send ("🟢 Sent",
// "🔴 Failed", "⚪ Not sent"), the detail dialog of one entry, and the screen that lists the
// kitchen-display send log newest first in pages of 20 with its filters.

#include "features/kds_log/kds_log_controller.h"
#include "shared/widgets/log_widgets.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tabrune {
class ClockTimer;
}

namespace tabrune::logs {

// The status mark of a send: the mark, a gap of 6 and the bold label at size 13 in the status's
// colour; centred.
class KdsLogStatusBadge : public QWidget {
public:
    explicit KdsLogStatusBadge(QString status, QWidget* parent = nullptr);
    const QString& status() const { return status_; }

private:
    QString status_;
};
// "Sent", "Failed" or "Not sent" with the mark and colour of a Status text.
struct KdsStatusLook {
    QString mark;
    QString label;
    QColor colour;
};
KdsStatusLook kdsStatusLook(const QString& status);

// The data sent as the detail dialog shows it: decoded and written again with two spaces per
// level, or as stored when it is no JSON.
QString kdsPayloadText(const QString& payload);

// Opens the entry's detail over the window of `context`; returns once it is closed.
QCoro::Task<> showKdsLogDetailDialog(QWidget* context, kdslog::KdsLogEntry entry);

class KdsLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSearchPauseMs = 350;
    explicit KdsLogScreen(kdslog::KdsSendLog log, QWidget* parent = nullptr);
    ~KdsLogScreen() override;

    kdslog::KdsLogController& controller() { return *controller_; }
    // The list's rows (keys "kds-log-row-<logId>").
    QList<QWidget*> rows() const;
    QString emptyText() const;
    QString footerText() const;
    void typeSearch(const QString& text);
    // The field's clear icon, shown while a search is applied.
    QAction* clearSearchAction() const { return clearSearch_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildFilters(QVBoxLayout* column);
    void showList();
    void showRows();
    void showChips();
    QWidget* row(const kdslog::KdsLogEntry& entry);
    QWidget* header();

    kdslog::KdsLogController* controller_ = nullptr;
    QToolButton* reload_ = nullptr;
    QWidget* reloadSpinner_ = nullptr;  // in place of the reload icon while a load runs
    FilterChips statusChips_;
    FilterChips actionChips_;
    QLineEdit* searchField_ = nullptr;
    QHBoxLayout* searchLine_ = nullptr;  // the search on a phone
    QHBoxLayout* filterLine_ = nullptr;  // the drop-downs and "Clear" (and the search elsewhere)
    QAction* clearSearch_ = nullptr;
    QComboBox* kdsBox_ = nullptr;
    QComboBox* timeBox_ = nullptr;
    QPushButton* clear_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* listBody_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* spinner_ = nullptr;  // the first page loading
    QLabel* footer_ = nullptr;
    QPushButton* more_ = nullptr;
    QWidget* header_ = nullptr;
    std::unique_ptr<ClockTimer> searchPause_;
    QString pendingSearch_;
    PhoneLayoutSwitch layout_;  // the rows' layout: cards on a phone, columns otherwise
    // The entries whose rows stand in the list, in its order, and the layout they were built for:
    // a page that arrives adds its own rows only.
    QStringList builtIds_;
    int builtAsPhone_ = -1;
    bool entriesChanged_ = true;
};

}  // namespace tabrune::logs
