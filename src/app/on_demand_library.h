#pragma once
// A shared library that only some commands use (the password hashing, the workbook writer, the
// message sound), opened the first time one of them runs instead of at every start of the
// program, and kept open until the program ends.
//
//     static OnDemandLibrary lib(QStringLiteral("libsodium.so.23"));
//     auto* f = lib.resolve<decltype(&crypto_pwhash_str)>("crypto_pwhash_str");  // nullptr when missing
#include <QLibrary>
#include <QMutex>
#include <QString>

class OnDemandLibrary {
public:
    // `file` is the library's file name as the loader finds it (its soname), or a full path.
    explicit OnDemandLibrary(QString file) : m_file(std::move(file)) {}

    // Opens the library at the first call; true when it is open.
    bool load();
    // A function of the library, nullptr when the library or the function is missing.
    template <class F>
    F resolve(const char* name)
    {
        return load() ? reinterpret_cast<F>(m_library.resolve(name)) : nullptr;
    }
    // Why the library could not be opened ("" while nothing failed).
    QString errorString() const;

private:
    QString m_file;
    QLibrary m_library;
    QMutex m_mutex;
    int m_state = 0;  // 0 not tried, 1 open, -1 failed
};
