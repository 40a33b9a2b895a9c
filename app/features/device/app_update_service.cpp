/*
 * Fetches the published version from the back office and shows the update dialog. getApkVersion
 * returns both a text to display and a record; the dialog does not take that result, but asks the
 * two constructor callbacks on opening whether the update is forced and which version to name. A
 * forced dialog has no Close button and cannot be popped.
 */
#include "features/device/app_update_service.h"

#include "data/api/back_office_api.h"
#include "domain/entities/record/json_value.h"
#include "shared/ui/app_color.h"
#include "shared/ui/app_dialog.h"
#include "shared/ui/dimen.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tabrune {

using records::device::ApkModel;

AppUpdateService::AppUpdateService(std::function<bool()> isForceUpdate, std::function<QString()> publishedVersion)
    : isForceUpdate_(std::move(isForceUpdate)), publishedVersion_(std::move(publishedVersion))
{
}

QString AppUpdateService::versionText(const nlohmann::ordered_json& settingValue)
{
    // showUpdateDialog takes this text to mean that no version is known and asks for the newest
    // one.
    if (settingValue.is_null())
        return QStringLiteral("0.0.0");
    if (settingValue.is_string())
        return QString::fromStdString(settingValue.get<std::string>());
    return records::jsonText(settingValue);
}

QCoro::Task<AppUpdateService::PublishedVersion> AppUpdateService::getApkVersion(QWidget* context)
{
    auto call = AuthApi::getApkVersion(context);
    const ApiResponse answer = co_await std::move(call);
    // Any other status gives an empty result and no error, while a 200 whose data is not an object
    // throws to the awaiting caller.
    if (answer.statusCode != 200)
        co_return PublishedVersion{};
    if (!answer.data.is_object())
        throw std::runtime_error("the published version record is not a JSON object");
    nlohmann::ordered_json fields = answer.data;
    PublishedVersion published;
    if (auto it = fields.find("settingValue"); it != fields.end()) {
        published.versionText = versionText(*it);
        if (it->is_string()) {
            bool isNumber = false;
            const double number = published.versionText.trimmed().toDouble(&isNumber);
            if (isNumber && std::isfinite(number))
                *it = number;
            else
                fields.erase(it);
        }
    }
    published.record = ApkModel::fromJson(fields);
    co_return published;
}

DialogRoute* AppUpdateService::showUpdateDialog(QWidget* context)
{
    // A callback that was not set counts as not forced, and as no known version.
    const bool forced = isForceUpdate_ && isForceUpdate_();
    const QString version = publishedVersion_ ? publishedVersion_() : QString();

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* text = new QLabel(QString::fromLatin1(kText), body);
    text->setObjectName(QStringLiteral("updateText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    QFont font = text->font();
    font.setPixelSize(18);
    text->setFont(font);
    column->addWidget(text);

    // The till has no update channel of its own: say what is needed and what to do.
    const QString required = version.isEmpty() || version == QLatin1String("0.0.0")
                                 ? QStringLiteral("the newest version")
                                 : QStringLiteral("version %1").arg(version);
    auto* howTo = new QLabel(QStringLiteral("This till needs %1. Ask your administrator to install it on this "
                                            "computer, then start the till again.")
                                 .arg(required),
                             body);
    howTo->setObjectName(QStringLiteral("updateHowTo"));
    howTo->setWordWrap(true);
    howTo->setAlignment(Qt::AlignCenter);
    QFont small = howTo->font();
    small.setPixelSize(16);
    howTo->setFont(small);
    howTo->setStyleSheet(QStringLiteral("color: %1;").arg(AppColor::mainColor().name()));
    // Shown at once when forced; otherwise it stays hidden until "Update" is pressed.
    howTo->setVisible(forced);
    column->addWidget(howTo);

    AppDialogOptions options;
    options.barrierDismissible = false;
    options.canPop = !forced;
    options.showCloseIcon = false;
    // The width is 420 from a screen of 500 upwards; a screen of 400 gives 320.
    options.minWidth = std::min(420, Dimen::screenOf(context).width() - 80);
    if (!forced)
        options.actions << AppDialogAction::closeWith(QStringLiteral("Close"), QVariant(false));
    // Installing is done outside the till: "Update" brings up what to do.
    options.actions << AppDialogAction{QStringLiteral("Update"),
                                       [howTo](DialogRoute& route) {
                                           // howTo is a child of body, so the pointer holds while
                                           // the dialog keeps its body. The panel is laid out
                                           // again because the text now takes up room.
                                           howTo->setVisible(true);
                                           route.relayoutPanel();
                                       },
                                       std::nullopt};
    return AppDialog::open(body, context, QString::fromLatin1(kTitle), options);
}

}  // namespace tabrune
