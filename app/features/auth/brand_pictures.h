#pragma once
// The brand's pictures on this till: fetched from the back office's addresses into the till's
// own images folder under names the till makes up (a name taken from an address could
// overwrite the database or reach outside the folder), and kept in the settings in their text
// form "File: '<full path>'".

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace tabrune::BrandPictures {

// The folder the pictures are kept in: "images" beside the till's database.
QString folder();

// The text form the settings keep: "File: '" + path + "'".
QString storedText(const QString& path);
// The path in a stored text: every "File: " and every "'" removed, the rest trimmed.
QString cleanPath(const QString& stored);

// A new file name for a picture fetched from `url`: the address's last segment reduced to
// letters, digits, "-" and "_" (at most 40; "picture" when nothing is left), "_", six
// characters drawn from "abcdefghijklmnopqrstuvwxyz0123456789", and the segment's extension
// when it is a picture's (png, jpg, jpeg, webp, gif, bmp), else ".png".
QString fileNameFor(const QString& url);

// Fetches `url` (only when the back office is reachable directly; 15 seconds at most) and,
// when it answers 200 with a picture, writes it into `folder()` under `fileNameFor(url)`.
// The file's path, or none; an error is reported under `source`. Nothing is written for a
// refused or unreadable answer.
QCoro::Task<std::optional<QString>> download(QString url, QString source);

}  // namespace tabrune::BrandPictures
