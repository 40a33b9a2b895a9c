#pragma once
// The application update check: the latest published version record from the back office, and
// the "New Update Available!" dialog the employee sign-in screens show when it is newer than
// the running version.
//
// The till cannot install an update by itself: a forced update therefore shows which version
// is required and what to do, and stays on the screen (no Close, no back action, no tap
// outside).

#include "domain/entities/device/apk_model.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

namespace tabrune {

class DialogRoute;

class AppUpdateService {
public:
    // `isForceUpdate`: whether the published record demands the update, read when the dialog
    // opens. `publishedVersion`: the published version's text (empty when unknown).
    explicit AppUpdateService(std::function<bool()> isForceUpdate, std::function<QString()> publishedVersion = {});

    // The published version record with the text of its "settingValue" as sent: a version
    // such as "4.0.10" keeps its text, which the record's number cannot hold (the record then
    // holds the number only when the text is one).
    struct PublishedVersion {
        records::device::ApkModel record;
        QString versionText = QStringLiteral("0.0.0");  // "0.0.0" when none was published
    };
    // An empty record when the back office did not answer with status 200. Data that is not a
    // JSON object, or a record of the wrong shape, throws.
    QCoro::Task<PublishedVersion> getApkVersion(QWidget* context);

    // Opens the update dialog over `context` and returns at once (the dialog's route).
    DialogRoute* showUpdateDialog(QWidget* context);

    // The text of a published "settingValue" as sent: a text as it is, a number in its
    // shortest form; "0.0.0" when missing.
    static QString versionText(const nlohmann::ordered_json& settingValue);

    static constexpr const char* kTitle = "New Update Available!";
    static constexpr const char* kText = "A newer version of the app is available. Please update to continue.";

private:
    std::function<bool()> isForceUpdate_;
    std::function<QString()> publishedVersion_;
};

}  // namespace tabrune
