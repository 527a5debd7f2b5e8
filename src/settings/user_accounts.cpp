/*
 * Keeps the accounts in the shared database and checks sign-ins against hashed passwords. Add,
 * edit and delete trim the name, open a session, take the write transaction, test their rules on
 * the rows as they then stand, and commit only when the change is made; a refusal returns before
 * the commit. Hashing and checking go through EnsureSodium, which loads the library on first use.
 * Refusals come back as AccountResult values, while a library that cannot be used or a hash that
 * cannot be made throws NumberedError.
 */
#include "settings/user_accounts.h"

#include <QSqlRecord>
#include <sodium.h>

#include "app/on_demand_library.h"
#include "data/database.h"

namespace {

// The password library, opened at the first password hashed or checked: most starts of the
// program never need it.
struct Sodium {
    // decltype takes only the functions' types from the header; the addresses are looked up at run
    // time. Both pointers are set or both are null.
    decltype(&crypto_pwhash_str) hash = nullptr;
    decltype(&crypto_pwhash_str_verify) verify = nullptr;
};

// The static is initialised once, even with several threads calling. A failed load is remembered
// too: later calls throw again without another attempt, until the program is restarted.
const Sodium& EnsureSodium()
{
    static const Sodium sodium = [] {
        // Static so that the library object outlives this lambda; the resolved pointers kept in
        // Sodium depend on it.
        static OnDemandLibrary library(QStringLiteral(QV_SODIUM_SONAME));
        Sodium s;
        auto* init = library.resolve<decltype(&sodium_init)>("sodium_init");
        s.hash = library.resolve<decltype(&crypto_pwhash_str)>("crypto_pwhash_str");
        s.verify = library.resolve<decltype(&crypto_pwhash_str_verify)>("crypto_pwhash_str_verify");
        // sodium_init is safe to call again; the static makes it once per process.
        if (!init || !s.hash || !s.verify || init() < 0)
            s = Sodium{};
        return s;
    }();
    // Testing one pointer is enough, because any failure above resets the whole struct.
    if (!sodium.hash)
        throw NumberedError(-1, QStringLiteral("密码库无法初始化"));
    return sodium;
}

struct StoredAccount {
    QString name;
    int16_t grade = 0;
};

// The account's row on the open session; nothing when there is none.
std::optional<StoredAccount> FindAccount(DbSession& s, const QString& name)
{
    // The name is bound as a parameter, so quotes in it cannot change the statement.
    const QList<QSqlRecord> rows = s.rows(QStringLiteral("select username, grade from Users where username=?"), {name});
    if (rows.isEmpty())
        return std::nullopt;
    // Returns the name from the row, which may differ from the typed one in letter case; callers
    // pass it on as storedName.
    return StoredAccount{rows[0].value(0).toString(), static_cast<int16_t>(rows[0].value(1).toInt())};
}

int AdminCount(DbSession& s)
{
    return s.scalarText(QStringLiteral("select count(0) from Users where grade=1")).toInt();
}

// Losing this account's rights would leave no administrator.
bool IsLastAdmin(DbSession& s, const StoredAccount& account)
{
    // The count includes this account, so 1 means it is the last administrator and 2 means another
    // remains. An ordinary user is answered without counting. The answer holds up to a write only
    // if the caller already has the write transaction.
    return account.grade == 1 && AdminCount(s) < 2;
}

}  // namespace

QString DefaultUserText(bool defaultUser)
{
    return defaultUser ? QStringLiteral("是") : QStringLiteral("否");
}

QString GradeText(int16_t grade)
{
    // Any grade other than 1 is shown as an ordinary user, in line with AdminCount, which counts
    // grade 1 only.
    return grade == 1 ? QStringLiteral("系统管理员") : QStringLiteral("普通用户");
}

QString HashPassword(const QString& password)
{
    const Sodium& sodium = EnsureSodium();
    const QByteArray text = password.trimmed().toUtf8();
    // crypto_pwhash_STRBYTES includes the terminating zero, so the buffer can be read as a C
    // string afterwards. The result is plain ASCII, and Latin-1 converts it without loss.
    char out[crypto_pwhash_STRBYTES];
    if (sodium.hash(out, text.constData(), static_cast<unsigned long long>(text.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw NumberedError(-1, QStringLiteral("内存不足，无法保存密码"));
    return QString::fromLatin1(out);
}

// Trims and encodes the typed password exactly as HashPassword does; if the two ever differed,
// existing passwords would stop matching.
bool PasswordMatches(const QString& stored, const QString& password)
{
    const Sodium& sodium = EnsureSodium();
    const QByteArray hash = stored.toLatin1();
    // The stored text must leave room for the terminating zero within crypto_pwhash_STRBYTES; an
    // empty or longer one cannot be a hash and is refused before the library sees it.
    if (stored.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray text = password.trimmed().toUtf8();
    // The library returns 0 for a match, hence the comparison.
    return sodium.verify(hash.constData(), text.constData(), static_cast<unsigned long long>(text.size())) ==
           0;
}

QList<UserAccount> ListUserAccounts()
{
    QList<UserAccount> accounts;
    for (const QSqlRecord& r : QueryRowsShared(QStringLiteral("select username, defaultuser, grade from Users")))
        accounts.append({r.value(0).toString(), r.value(1).toInt() == 1, static_cast<int16_t>(r.value(2).toInt())});
    return accounts;
}

bool HasUserAccounts()
{
    return CountShared(QStringLiteral("select count(0) from Users")) > 0;
}

AccountResult AddUserAccount(const QString& name, const QString& password, bool defaultUser, bool admin)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return AccountResult::EmptyName;
    // Hashed before the write lock is taken: the hash takes a noticeable moment.
    const QString hash = HashPassword(password);
    DbSession s = OpenSharedDb();
    // The write transaction begins before the lookups, so no other workstation can add the same
    // name or the first account between these tests and the insert.
    s.beginWriteTransaction();
    if (FindAccount(s, trimmed))
        return AccountResult::Exists;
    // Only an empty table forces the first account to be an administrator; the count is skipped
    // when admin is asked for anyway.
    if (!admin && s.scalarText(QStringLiteral("select count(0) from Users")).toInt() == 0)
        return AccountResult::FirstNotAdmin;
    s.exec(QStringLiteral("insert into Users(username,userpw,defaultuser,grade) values(?,?,?,?)"),
           {trimmed, hash, defaultUser ? 1 : 0, admin ? 1 : 0});
    s.commit();
    return AccountResult::Done;
}

AccountChange EditUserAccount(const QString& name, const QString& password, bool defaultUser, bool admin)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {AccountResult::EmptyName, {}};
    // Decided on the trimmed text, so a box holding only blanks keeps the old password. The hash
    // is made before the session opens, as in AddUserAccount.
    const bool newPassword = !password.trimmed().isEmpty();
    const QString hash = newPassword ? HashPassword(password) : QString();
    DbSession s = OpenSharedDb();
    s.beginWriteTransaction();
    const std::optional<StoredAccount> account = FindAccount(s, trimmed);
    if (!account)
        return {AccountResult::Missing, {}};
    // Only a change that ends without administrator rights can remove the last one, so an edit
    // that keeps or grants them is not counted.
    if (!admin && IsLastAdmin(s, *account))
        return {AccountResult::LastAdmin, account->name};
    // Two statements, so that an edit without a new password never touches userpw.
    int changed = 0;
    if (newPassword)
        changed = s.exec(QStringLiteral("update Users set userpw=?,defaultuser=?,grade=? where username=?"),
                         {hash, defaultUser ? 1 : 0, admin ? 1 : 0, trimmed})
                      .numRowsAffected();
    else
        changed = s.exec(QStringLiteral("update Users set defaultuser=?,grade=? where username=?"),
                         {defaultUser ? 1 : 0, admin ? 1 : 0, trimmed})
                      .numRowsAffected();
    // An update that hit no row is reported as Missing and not committed.
    if (changed < 1)
        return {AccountResult::Missing, {}};
    s.commit();
    return {AccountResult::Done, account->name};
}

AccountResult CheckDeleteUserAccount(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return AccountResult::EmptyName;
    // No write transaction here: the answer can be out of date by the time the user confirms,
    // which is why DeleteUserAccount repeats the tests under the lock.
    DbSession s = OpenSharedDb();
    const std::optional<StoredAccount> account = FindAccount(s, trimmed);
    if (!account)
        return AccountResult::Missing;
    return IsLastAdmin(s, *account) ? AccountResult::LastAdmin : AccountResult::Done;
}

AccountChange DeleteUserAccount(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return {AccountResult::EmptyName, {}};
    DbSession s = OpenSharedDb();
    // Held from the administrator count to the commit, so the count cannot change before the row
    // is gone.
    s.beginWriteTransaction();
    const std::optional<StoredAccount> account = FindAccount(s, trimmed);
    if (!account)
        return {AccountResult::Missing, {}};
    if (IsLastAdmin(s, *account))
        return {AccountResult::LastAdmin, account->name};
    if (s.exec(QStringLiteral("delete from Users where username=?"), {trimmed}).numRowsAffected() < 1)
        return {AccountResult::Missing, {}};
    s.commit();
    return {AccountResult::Done, account->name};
}

std::optional<UserAccount> SignInUserAccount(const QString& name, const QString& password)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QList<QSqlRecord> rows = QueryRowsShared(
        QStringLiteral("select username, userpw, defaultuser, grade from Users where username=?"), {trimmed});
    // Each returned row is tried, and the first whose password matches wins. An unknown name and a
    // wrong password both end in nullopt, so the caller cannot tell them apart.
    for (const QSqlRecord& r : rows) {
        if (PasswordMatches(r.value(1).toString(), password))
            return UserAccount{r.value(0).toString(), r.value(2).toInt() == 1, static_cast<int16_t>(r.value(3).toInt())};
    }
    return std::nullopt;
}
