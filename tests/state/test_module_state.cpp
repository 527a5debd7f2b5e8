// The module-state guard of the test support: every test starts from the state the program had
// before it, whatever an earlier test changed, and every module-level variable of the program is
// known to the guard.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/messages.h"
#include "app/paths.h"
#include "chat/paste_sequence.h"
#include "data/database.h"
#include "module_state.h"
#include "ui/common/message_boxes.h"

namespace {

// What can be seen of the module state from outside, one line per piece.
std::vector<std::string> Observe()
{
    const QStringList lines = {
        "g_IniPath " + g_IniPath,
        "g_UserGrade " + QString::number(g_UserGrade),
        "g_UserName " + g_UserName,
        "message handler " + QString::number(bool(CurrentMessageHandlers().message)),
        "program folder " + ProgramFolder(),
        "g_TargetWindow " + QString::number(g_TargetWindow),
        "g_TargetNeedsFocus " + QString::number(g_TargetNeedsFocus),
        "g_OwnActivationPending " + QString::number(g_OwnActivationPending),
        "busy wait at work " + QString::number(CurrentDbBusyTimeouts().atWorkMs),
        "g_ConfirmTitle " + g_ConfirmTitle,
        "quit on last window closed " + QString::number(QGuiApplication::quitOnLastWindowClosed()),
    };
    std::vector<std::string> out;
    for (const QString& line : lines)
        out.push_back(line.toStdString());
    return out;
}

// Changes every piece Observe() shows.
void ChangeEverything()
{
    g_IniPath = "changed";
    g_UserGrade = 7;
    g_UserName += "changed";
    SetMessageHandlers({[](const QString&, const QString&) {}, {}});
    SetProgramFolder(QDir::tempPath() + "/elsewhere");
    g_TargetWindow = 42;
    g_TargetNeedsFocus = !g_TargetNeedsFocus;
    g_OwnActivationPending = !g_OwnActivationPending;
    DbBusyTimeouts busy = CurrentDbBusyTimeouts();
    busy.atWorkMs += 7;
    SetDbBusyTimeouts(busy);
    g_ConfirmTitle = "changed";
    QGuiApplication::setQuitOnLastWindowClosed(!QGuiApplication::quitOnLastWindowClosed());
}

}  // namespace

TEST(ModuleStateGuard, PutsBackEveryPieceOfState)
{
    const std::vector<std::string> before = Observe();
    {
        qvtest::ModuleStateGuard guard;
        ChangeEverything();
        const std::vector<std::string> changed = Observe();
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NE(changed[i], before[i]) << "the test changes nothing of this piece";
    }
    EXPECT_EQ(Observe(), before);
}

// Two tests that each change everything and expect to find the state as the first test found
// it: whichever runs second fails when the state of the other one leaks (also when shuffled).
class ModuleStateLeak : public ::testing::Test {
protected:
    static std::vector<std::string>& First()
    {
        static std::vector<std::string> first;
        return first;
    }
    void CheckAndChange()
    {
        if (First().empty())
            First() = Observe();
        EXPECT_EQ(Observe(), First());
        ChangeEverything();
    }
};

TEST_F(ModuleStateLeak, OneTestChangesEverything)
{
    CheckAndChange();
}
TEST_F(ModuleStateLeak, AnotherTestFindsNothingOfIt)
{
    CheckAndChange();
}

// Every module-level variable a header of the program declares is saved by a state file.
TEST(ModuleStateGuard, KnowsEveryDeclaredModuleVariable)
{
    const QString root = qEnvironmentVariable("QV_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "QV_SOURCE_DIR is set by ctest";
    QString stateFiles;
    for (const QFileInfo& f : QDir(root + "/tests/state").entryInfoList({"state_*.cpp"}, QDir::Files)) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.filePath().toStdString();
        stateFiles += QString::fromUtf8(file.readAll());
    }
    ASSERT_FALSE(stateFiles.isEmpty());

    const QRegularExpression declaration(R"(^\s*extern\s+(?!const\b)[^;()]*?\b(g_\w+)\s*(\[[^\]]*\])?\s*;)",
                                         QRegularExpression::MultilineOption);
    QStringList missing;
    QSet<QString> declared;
    QDir src(root + "/src");
    QStringList headers;
    std::function<void(const QDir&)> walk = [&](const QDir& dir) {
        for (const QFileInfo& f : dir.entryInfoList({"*.h"}, QDir::Files))
            headers << f.filePath();
        for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            walk(QDir(d.filePath()));
    };
    walk(src);
    for (const QString& path : headers) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = declaration.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            declared << name;
            if (!stateFiles.contains(QRegularExpression("\\b" + name + "\\b")))
                missing << src.relativeFilePath(path) + ": " + name;
        }
    }
    for (const char* known : {"g_IniPath", "g_UserGrade", "g_TargetWindow", "g_ConfirmTitle"})
        EXPECT_TRUE(declared.contains(known)) << "the search for declarations missed " << known;
    EXPECT_TRUE(missing.isEmpty()) << "module variables no state file saves:\n  " << missing.join("\n  ").toStdString();
}
