#pragma once
// The local user accounts: table Users of the shared database (username, userpw, defaultuser,
// grade; rows are found by username, compared as the database compares names, without regard to
// letter case). Plain logic over the database layer: Qt Core and Sql, no widgets.
//
// Passwords: userpw holds only the text libsodium's crypto_pwhash_str makes of the password
// (argon2id with the interactive limits, a fresh salt each time, about 100 characters), never the
// password itself; a typed password is checked with crypto_pwhash_str_verify. A password is
// trimmed before it is hashed or checked, as the name is.
//
// Administrators: grade 1 is a system administrator, 0 an ordinary user. The Users table never
// loses its last administrator: a change that takes the rights away and a delete count the
// administrators and write in one transaction that holds the file's write lock from the count to
// the commit, so two workstations that each demote or delete one of two administrators cannot
// both succeed. The first account of an empty table must be an administrator, or nobody could
// manage the accounts after the next start.
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct UserAccount {
    QString name;              // as stored
    bool defaultUser = false;  // defaultuser 1: preselected at sign-in
    int16_t grade = 0;         // 1 system administrator, 0 ordinary user
};

// The texts of the manager's list: "是"/"否" for the default mark, "系统管理员"/"普通用户" for the grade.
QString DefaultUserText(bool defaultUser);
QString GradeText(int16_t grade);

// What an add, change or delete came to.
enum class AccountResult {
    Done,
    EmptyName,      // the name is empty or only blanks
    Exists,         // an account of that name exists already (add)
    FirstNotAdmin,  // the first account of an empty table must be an administrator (add)
    LastAdmin,      // the change or delete would leave no administrator
    Missing,        // no account of that name (change, delete)
};

// The stored form of a password (crypto_pwhash_str of the trimmed text). Throws NumberedError
// when the hash cannot be made (no memory for it).
QString HashPassword(const QString& password);
// Whether the trimmed password matches a stored form; false for anything that is not one.
bool PasswordMatches(const QString& stored, const QString& password);

// Every account in the database's order. Throws DbError.
QList<UserAccount> ListUserAccounts();
// Whether Users has any row. Throws DbError.
bool HasUserAccounts();

// Adds an account: the trimmed name, the hash of the trimmed password. Refuses an empty name, a
// name in use and a first account that is no administrator. Throws DbError.
AccountResult AddUserAccount(const QString& name, const QString& password, bool defaultUser, bool admin);

struct AccountChange {
    AccountResult result = AccountResult::Done;
    QString storedName;  // the account's name as stored (Done)
};
// Changes the default mark and grade of the account with the trimmed name, and its password when
// the password box is not empty once trimmed (an empty box keeps the old one). Refuses to take
// the rights of the last administrator. Throws DbError.
AccountChange EditUserAccount(const QString& name, const QString& password, bool defaultUser, bool admin);
// Deletes the account with the trimmed name, unless it is the last administrator. Throws DbError.
AccountChange DeleteUserAccount(const QString& name);
// The same checks as DeleteUserAccount without deleting (to refuse before asking); Done when the
// delete would go ahead now. Throws DbError.
AccountResult CheckDeleteUserAccount(const QString& name);

// The account a sign-in names when its password matches; nothing for an unknown name or a wrong
// password. Throws DbError.
std::optional<UserAccount> SignInUserAccount(const QString& name, const QString& password);
