#include "features/item_entry/tab_info_dialog.h"

#include "features/item_entry/dialog_parts.h"
#include "shared/ui/toasts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tabrune::item_entry {

namespace {

QLineEdit* field(const QString& hint, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setMinimumHeight(48);
    edit->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #363636;border-radius:6px;"
                                       "padding:0 10px;font-size:16px;}"));
    return edit;
}

}  // namespace

TabInfoPanel::TabInfoPanel(MenuListController& controller, bool phone, const TabInfoValues& shown) : controller_(controller)
{
    setObjectName(QStringLiteral("itemEntrySurface"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#itemEntrySurface{background:white;border-radius:12px;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(dialogHeader(new QLabel(QStringLiteral("Tab Information")), [this] { Q_EMIT closeRequested(); }));

    const qint64 covers = shown.covers;
    name_ = field(QStringLiteral("Tab Name"), shown.customerName);
    name_->setObjectName(QStringLiteral("tabName"));
    name_->setMaxLength(60);
    covers_ = field(QStringLiteral("Covers"), covers > 0 ? QString::number(covers) : QStringLiteral("1"));
    covers_->setObjectName(QStringLiteral("tabCovers"));
    covers_->setMaxLength(2);
    covers_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), covers_));
    mobile_ = field(QStringLiteral("Mobile Number"), shown.mobileNumber);
    mobile_->setMaxLength(15);
    mobile_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), mobile_));
    cooking_ = field(QStringLiteral("Special Instruction"), shown.cookingInstruction);
    cooking_->setMaxLength(200);
    table_ = field(QStringLiteral("Table Instruction"), shown.tableInstruction);
    table_->setMaxLength(200);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 0, 16, 0);
    grid->setVerticalSpacing(6);
    const QList<std::pair<QString, QLineEdit*>> rows = {{QStringLiteral("Tab Name"), name_},
                                                        {QStringLiteral("Covers"), covers_},
                                                        {QStringLiteral("Mobile Number"), mobile_},
                                                        {QStringLiteral("Special Instruction"), cooking_},
                                                        {QStringLiteral("Table Instruction"), table_}};
    for (int i = 0; i < rows.size(); ++i) {
        const int r = phone ? i * 2 : i / 2 * 2;
        const int c = phone ? 0 : i % 2;
        grid->addWidget(sectionLabel(rows[i].first), r, c);
        grid->addWidget(rows[i].second, r + 1, c);
    }
    column->addLayout(grid);
    column->addStretch(1);
    auto* confirm = primaryButton(QStringLiteral("Update"));
    confirm->setObjectName(QStringLiteral("confirmButton"));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 0);
    footer->addWidget(confirm);
    column->addLayout(footer);
    connect(confirm, &QPushButton::clicked, this, [this] { update(); });
}

QCoro::Task<bool> TabInfoPanel::update()
{
    if (busy_)
        co_return false;
    busy_ = true;
    QPointer<TabInfoPanel> self(this);
    TabInfoValues values;
    values.customerName = name_->text();
    values.mobileNumber = mobile_->text();
    values.cookingInstruction = cooking_->text();
    values.tableInstruction = table_->text();
    MenuListController& controller = controller_;
    const QString coversText = covers_->text();
    EntryOutcome outcome = co_await updateTabInfo(controller, values, coversText);
    if (!self)
        co_return outcome.done;
    busy_ = false;
    if (!outcome.done) {
        Utils::showSnackBar1(this, outcome.message);
        co_return false;
    }
    Q_EMIT updated();
    co_return true;
}

QCoro::Task<> openTabInfoDialog(QWidget* context, MenuListController& controller, TabInfoValues shown,
                                std::function<void()> onConfirmed)
{
    auto* panel = new TabInfoPanel(controller, isPhoneWindow(context), shown);
    QPointer<DialogRoute> route = DialogRoute::open(context, panel, dialogOptions(context, 0.5, 0.8, 0.9, false));
    QObject::connect(panel, &TabInfoPanel::closeRequested, route, [route] {
        if (route)
            route->dismiss();
    });
    QObject::connect(panel, &TabInfoPanel::updated, route, [route] {
        if (route)
            route->closeWith(true);
    });
    const DialogResult answer = co_await DialogRoute::answer(route);
    if (answer && onConfirmed)
        onConfirmed();
}

}  // namespace tabrune::item_entry
