#pragma once
// Checks that file permissions decide run as an ordinary user: they do not bind the super-user,
// and CI runs the tests as the super-user. There such a check runs in a child process that first
// becomes the ordinary user "nobody"; elsewhere it runs in the test's own process.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

constexpr uid_t kOrdinaryUser = 65534;   // nobody
constexpr gid_t kOrdinaryGroup = 65534;  // nogroup

// Runs `check`, which returns "" when it passes and else what failed, as an ordinary user. Under
// the super-user the files and folders of `handedOver` first become the ordinary user's, so that
// the child meets them as their owner, as the test's own user would.
inline QString AsOrdinaryUser(const std::function<QString()>& check, const QStringList& handedOver = {})
{
    if (geteuid() != 0)
        return check();
    for (const QString& path : handedOver)
        if (chown(QFile::encodeName(path).constData(), kOrdinaryUser, kOrdinaryGroup) != 0)
            return "cannot hand " + path + " to an ordinary user";
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return QStringLiteral("no pipe to the child");
    const pid_t child = fork();
    if (child < 0)
        return QStringLiteral("no child process");
    if (child == 0) {
        close(pipeFds[0]);
        QByteArray text = "cannot drop to an ordinary user";
        if (setgroups(0, nullptr) == 0 && setgid(kOrdinaryGroup) == 0 && setuid(kOrdinaryUser) == 0)
            text = check().toUtf8();
        if (write(pipeFds[1], text.constData(), text.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(pipeFds[1]);
    QByteArray text;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child of the ordinary user failed");
    return QString::fromUtf8(text);
}

}  // namespace qvtest
