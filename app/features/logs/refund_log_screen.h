#pragma once
// The refund log tab: the refund audit trail (the rows of "OrderAuditLogTable" whose action
// begins with "refund"), newest first, 100 at a time, each row a card that opens to show its
// note laid out key by key. It only reads the local table.

#include "core/database/db_value.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tabrune::logs {

class RefundLogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPage = 100;
    // One page of rows at `offset` (every column by name), none when the read failed (the source
    // reports it); the till's own table when not given.
    using PageSource = std::function<QCoro::Task<std::optional<DbRows>>(int offset)>;
    explicit RefundLogScreen(PageSource source = {}, QWidget* parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> loadMore();

    const DbRows& rows() const { return rows_; }
    bool loading() const { return loading_; }
    bool hasMore() const { return hasMore_; }

    // What a row's card shows for its action: the label, its colour and an icon character.
    struct ActionLook {
        QString label;
        QString color;
        QString icon;
    };
    static ActionLook lookOf(const QString& action);
    // "refundTxnId" gives "Refund Txn Id".
    static QString formatKey(const QString& key);

private:
    void showRows();
    QWidget* card(const DbRow& row);

    PageSource source_;
    DbRows rows_;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool hasMore_ = true;
    int generation_ = 0;
    QToolButton* refresh_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* firstLoad_ = nullptr;       // the centred spinner while the first page is read
    QWidget* loadingMoreRow_ = nullptr;  // the spinner row while a next page is read
};

}  // namespace tabrune::logs
