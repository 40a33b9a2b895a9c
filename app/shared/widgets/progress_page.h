#pragma once
#include <QWidget>

namespace tabrune {

// A page holding only a busy indicator, shown while the stored state is read at start.
class ProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPage(QWidget* parent = nullptr);
};

}  // namespace tabrune
