#pragma once
// An edition of the till whose back office and web panel are at one address of the test's
// (a loopback stand-in, or a closed loopback port).

#include "core/config/client_config.h"

#include <QString>

namespace tabrune::test {

class LoopbackEdition final : public ClientConfig {
public:
    explicit LoopbackEdition(QString base) : base_(std::move(base)) {}
    QString baseUrl() const override { return base_; }
    QString panelUrl() const override { return base_; }
    QString clientWord() const override { return QStringLiteral("kelvor"); }
    QRgb mainColor() const override { return qRgb(0x1F, 0x4E, 0x79); }
    QString developmentBaseUrl() const override { return base_; }

private:
    QString base_;
};

}  // namespace tabrune::test
