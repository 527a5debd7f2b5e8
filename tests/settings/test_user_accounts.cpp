// The local user accounts on a fixture shared database: stored passwords, the checks of adding,
// changing and deleting, the last administrator (also against a second workstation's write) and
// the sign-in.
#include <gtest/gtest.h>

#include <QTimer>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sqlite3.h>
#include <thread>

#include "app/globals.h"
#include "data/database.h"
#include "settings/user_accounts.h"
#include "test_support.h"

#include "qstring_print.h"
#include "shared_text.h"

namespace {

using R = AccountResult;

class UserAccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDatabases();
    }
    static QString StoredPassword(const QString& name)
    {
        return qvtest::SharedText("select userpw from Users where username=?", {name});
    }
    static int Grade(const QString& name)
    {
        return qvtest::SharedText("select grade from Users where username=?", {name}).toInt();
    }
    static int Admins() { return CountShared("select count(0) from Users where grade=1"); }
    qvtest::TempProgramFolder folder;
};

TEST_F(UserAccountsTest, PasswordsAreStoredOnlyAsHashes)
{
    ASSERT_EQ(AddUserAccount("甲", " secret ", true, true), R::Done);
    ASSERT_EQ(AddUserAccount("乙", "secret", false, false), R::Done);
    const QString a = StoredPassword("甲");
    const QString b = StoredPassword("乙");
    EXPECT_TRUE(a.startsWith("$argon2id$")) << a.toStdString();
    EXPECT_NE(a, "secret");
    EXPECT_FALSE(a.contains("secret"));
    EXPECT_NE(a, b);  // a fresh salt for each account

    struct Case {
        QString stored;
        QString typed;
        bool matches;
    };
    const Case cases[] = {
        {a, "secret", true},      {a, "  secret\t", true}, {a, "Secret", false}, {a, "", false},
        {"secret", "secret", false},  // a password in clear is no stored form
        {"", "", false},          {b, "secret", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordMatches(c.stored, c.typed), c.matches) << c.stored.toStdString() << " / " << c.typed.toStdString();
}

TEST_F(UserAccountsTest, AddingChecksTheNameAndTheFirstAdministrator)
{
    struct Case {
        QString name;
        bool admin;
        R result;
    };
    const Case cases[] = {
        {"", true, R::EmptyName},
        {"   ", true, R::EmptyName},           // blanks are no name
        {"普通", false, R::FirstNotAdmin},     // nobody could manage after the next start
        {" O'Brien ", true, R::Done},          // stored trimmed, quotes and all
        {"o'brien", false, R::Exists},         // names compare as the database compares them
        {"x'); delete from Users; --", false, R::Done},
        {"普通", false, R::Done},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddUserAccount(c.name, "pw", false, c.admin), c.result) << c.name.toStdString();
    QStringList names;
    for (const UserAccount& u : ListUserAccounts())
        names << u.name + "/" + DefaultUserText(u.defaultUser) + "/" + GradeText(u.grade);
    EXPECT_EQ(names, (QStringList{"O'Brien/否/系统管理员", "x'); delete from Users; --/否/普通用户", "普通/否/普通用户"}));
}

TEST_F(UserAccountsTest, AnEmptyPasswordBoxKeepsThePassword)
{
    ASSERT_EQ(AddUserAccount("甲", "old", false, true), R::Done);
    const QString before = StoredPassword("甲");
    const AccountChange kept = EditUserAccount(" 甲 ", "   ", true, true);
    EXPECT_EQ(kept.result, R::Done);
    EXPECT_EQ(kept.storedName, "甲");
    EXPECT_EQ(StoredPassword("甲"), before);
    EXPECT_TRUE(ListUserAccounts().value(0).defaultUser);
    EXPECT_TRUE(SignInUserAccount("甲", "old"));

    ASSERT_EQ(EditUserAccount("甲", "new", true, true).result, R::Done);
    EXPECT_FALSE(SignInUserAccount("甲", "old"));
    EXPECT_TRUE(SignInUserAccount("甲", "new"));
}

TEST_F(UserAccountsTest, TheLastAdministratorStays)
{
    ASSERT_EQ(AddUserAccount("甲", "pw", false, true), R::Done);
    ASSERT_EQ(AddUserAccount("乙", "pw", false, false), R::Done);
    // One administrator: neither taking the rights nor deleting works.
    EXPECT_EQ(EditUserAccount("甲", "", false, false).result, R::LastAdmin);
    EXPECT_EQ(CheckDeleteUserAccount("甲"), R::LastAdmin);
    EXPECT_EQ(DeleteUserAccount("甲").result, R::LastAdmin);
    EXPECT_EQ(Admins(), 1);
    // Two administrators: each works once.
    ASSERT_EQ(EditUserAccount("乙", "", false, true).result, R::Done);
    EXPECT_EQ(EditUserAccount("甲", "", false, false).result, R::Done);
    EXPECT_EQ(EditUserAccount("乙", "", false, false).result, R::LastAdmin);
    ASSERT_EQ(EditUserAccount("甲", "", false, true).result, R::Done);
    EXPECT_EQ(CheckDeleteUserAccount("乙"), R::Done);
    EXPECT_EQ(DeleteUserAccount("乙").storedName, "乙");
    EXPECT_EQ(DeleteUserAccount("甲").result, R::LastAdmin);
    EXPECT_EQ(Admins(), 1);

    // A name without a row is reported, whatever the boxes say, and nothing is written.
    for (bool admin : {true, false})
        EXPECT_EQ(EditUserAccount("丙", "pw", true, admin).result, R::Missing) << admin;
    EXPECT_EQ(DeleteUserAccount("丙").result, R::Missing);
    EXPECT_EQ(CheckDeleteUserAccount("丙"), R::Missing);
    EXPECT_EQ(EditUserAccount("  ", "pw", true, true).result, R::EmptyName);
    EXPECT_EQ(CountShared("select count(0) from Users"), 1);
}

// Another workstation demotes the second of two administrators while this one takes the rights
// of (or deletes) the first. The other's write is pending when this one starts, and it commits
// while this one waits for the file's lock: the count this one acts on must be the one after
// that commit, or both succeed and nobody is left to manage.
TEST_F(UserAccountsTest, TwoWorkstationsCannotRemoveBothAdministrators)
{
    ASSERT_EQ(AddUserAccount("甲", "pw", false, true), R::Done);
    ASSERT_EQ(AddUserAccount("乙", "pw", false, true), R::Done);
    const QString path = SharedDbPath();

    struct Case {
        const char* what;
        std::function<AccountChange()> act;
    };
    const Case cases[] = {
        {"change", [] { return EditUserAccount("甲", "", false, false); }},
        {"delete", [] { return DeleteUserAccount("甲"); }},
    };
    for (const Case& c : cases) {
        ExecuteSharedSql("update Users set grade=1");
        std::mutex m;
        std::condition_variable cv;
        bool holding = false;
        bool waiting = false;  // this workstation waits for the lock
        bool otherOk = false;
        std::thread other([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other_workstation");
                db.setDatabaseName(path);
                QSqlQuery q(db);
                const bool began = db.open() && q.exec("PRAGMA busy_timeout=30000") && q.exec("BEGIN IMMEDIATE") &&
                                   q.exec("update Users set grade=0 where username='乙' and "
                                          "(select count(0) from Users where grade=1) > 1");
                std::unique_lock lock(m);
                holding = true;
                cv.notify_all();
                const bool sawWait = cv.wait_for(lock, std::chrono::seconds(30), [&] { return waiting; });
                lock.unlock();
                otherOk = began && sawWait && q.exec("COMMIT");
                q = QSqlQuery();
                db.close();
            }
            QSqlDatabase::removeDatabase("other_workstation");
        });
        AccountChange result;
        {
            std::unique_lock lock(m);
            ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return holding; }));
        }
        {
            // The change first asks for the write lock here, briefly; met by the other
            // workstation's lock it waits aside while this thread handles its events. A timer
            // that fires then tells the other workstation that this one waits.
            DbSession outer = OpenSharedDb();
            QTimer::singleShot(0, [&] {
                {
                    std::lock_guard lock(m);
                    waiting = true;
                }
                cv.notify_all();
            });
            result = c.act();
        }
        other.join();
        EXPECT_TRUE(otherOk) << c.what;
        EXPECT_EQ(result.result, R::LastAdmin) << c.what;
        EXPECT_EQ(Admins(), 1) << c.what;
        EXPECT_EQ(Grade("甲"), 1) << c.what;
        EXPECT_EQ(CountShared("select count(0) from Users"), 2) << c.what;
    }
}

TEST_F(UserAccountsTest, SignInTakesTheGradeFromTheVerifiedRow)
{
    EXPECT_FALSE(HasUserAccounts());
    ASSERT_EQ(AddUserAccount("管理员", "admin pw", false, true), R::Done);
    ASSERT_EQ(AddUserAccount("客服", "kf", true, false), R::Done);
    EXPECT_TRUE(HasUserAccounts());
    struct Case {
        QString name;
        QString password;
        std::optional<int> grade;  // nothing: refused
    };
    const Case cases[] = {
        {"管理员", "admin pw", 1}, {"客服", "kf", 0},       {"客服", " kf ", 0},    {"客服", "admin pw", std::nullopt},
        {"客服", "", std::nullopt}, {"无人", "kf", std::nullopt}, {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<UserAccount> u = SignInUserAccount(c.name, c.password);
        EXPECT_EQ(u.has_value(), c.grade.has_value()) << c.name.toStdString() << " / " << c.password.toStdString();
        if (u && c.grade) {
            EXPECT_EQ(u->grade, *c.grade) << c.name.toStdString();
            EXPECT_EQ(u->name, c.name.trimmed());
        }
    }
}

}  // namespace
