#pragma once
// Whether a newer version of the program is offered, as plain rules: version numbers compared
// number by number, the start-up check and the answer of the About window's "检测更新".
#include <QString>
#include <optional>

// Compares two version numbers ("2.0.10", "2.1"): negative, 0 or positive as a is older than,
// equal to or newer than b. Missing parts count 0 ("2.1" equals "2.1.0"). Nothing when either
// text is no version number (digits separated by single dots, blanks around allowed).
std::optional<int> CompareVersions(const QString& a, const QString& b);

// What the program was told at start-up: the update flag ("1": a newer version is offered),
// the newest version's number ("err": none available) and the running version.
struct UpdateOffer {
    QString flag;
    QString newest;
    QString current;
};

// The start-up check: the notice only when a version newer than the running one is offered.
bool UpdateNoticeAtStart(const UpdateOffer& offer);

// The answer to "检测更新": a message, or (empty message) the update notice.
enum class UpdateAnswer {
    NoNewVersion,   // "没有新版本!"
    VersionError,   // "更新版本错误!": "err" or a text that is no version number
    UpToDate,       // "当前已是最新本!": equal or older
    ShowNotice,
};
UpdateAnswer CheckUpdateAnswer(const UpdateOffer& offer);
QString UpdateAnswerText(UpdateAnswer answer);  // "" for ShowNotice
