#pragma once

#include "web/ServiceReply.h"

#include <QDate>
#include <QString>
#include <optional>

namespace mipo::web {

// What the version service announces.
struct Release {
    QString version; // caption, e.g. "dereverV1.1正式版"
    QString date;    // e.g. "2011-4-22"
    QString package; // full address of the release package
};

// The record in use: the last one, or record 0 when the last is empty (a
// reply ending in "|#|"); missing fields are empty.
Release ChooseRelease(const ServiceRecords& records);

// A date written year-month-day with "-" or "/" between the parts; nothing
// for any other text or an impossible date.
std::optional<QDate> ReleaseDate(const QString& text);

// The announced release is newer than the running one: another caption, not
// blank, and a later date (both dates readable).
bool IsNewerRelease(const Release& release, const QString& localVersion, const QString& localDate);

// The package's file name, the part of its address after the last "/";
// nothing when that is no plain file name (empty, "." or "..", a "\", a
// "," (which would split the download list) or a
// control character in it), so nothing outside the update folder is written.
std::optional<QString> PackageFileName(const QString& packageAddress);

} // namespace mipo::web
