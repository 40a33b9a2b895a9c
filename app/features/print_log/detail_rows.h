#pragma once
// The rows of a section of the printer and print-log detail dialogs: a grey label on the left,
// the value or a control on the right, in the given shares of the width.

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace tabrune::printlog {

class DetailRows {
public:
    DetailRows(QVBoxLayout* column, int labelShare, int valueShare) : column_(column), label_(labelShare), value_(valueShare) {}
    // A bold heading, after a gap unless it is the first.
    void section(const QString& title);
    // A row of a value ("—" when none or empty), bold, selectable and wrapping anywhere.
    void row(const QString& label, const std::optional<QString>& value, std::optional<QColor> colour = {});
    // A row of a control aligned to the start.
    void row(const QString& label, QWidget* trailing);

private:
    QVBoxLayout* column_;
    int label_;
    int value_;
    bool first_ = true;
};

}  // namespace tabrune::printlog
