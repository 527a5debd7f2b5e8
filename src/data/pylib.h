#pragma once
#include <QString>

// Pinyin initials of names, looked up in the table file "pylib.dll" of the program folder.
//
// The table is plain text; its line breaks carry no meaning. The character at position p
// (counted from 1 over the joined lines) is the initial of the GBK double-byte character
// with lead byte L and trail byte T, where p = (L - 129) * 191 + (T - 63). A position that
// does not hold a character whose code lies from 65 to 144 marks a code without an initial.
class clsPYLib {
public:
    clsPYLib() = default;
    ~clsPYLib();
    clsPYLib(const clsPYLib&) = delete;
    clsPYLib& operator=(const clsPYLib&) = delete;

    // Empties the table, as a fresh instance (the main window does this before it loads the
    // table and when the program ends).
    void Unload()
    {
        m_table.clear();
        m_loaded = false;
    }

    // True once a table file has been read completely.
    bool LoadLibSuccess() const { return m_loaded; }

    // Appends the lines of the table file at path to the table. When the file cannot be
    // read, shows "加载库文件 <path> 失败！" in the system message box and leaves the
    // instance with an empty table (every Chinese character then gives "?").
    void LoadLibFile(const QString& path);

    // The code of the first character of ch: its upper-case initial, or "?" when the table
    // has none. A character that is single-byte in GBK (or that GBK cannot represent) gives
    // the whole argument in upper case, except that a single blank gives "".
    QString getPY(const QString& ch) const;

    // The codes of every character of text, joined.
    QString getPYEx(const QString& text) const;

private:
    QString m_table;
    bool m_loaded = false;
};

// The program's one instance is owned by main.cpp and reached through Services::pinyin.

// The table behind a pointer that may be null (a window opened without the program's table, as in
// tests): an empty table then, which codes as a table that failed to load.
const clsPYLib& PinyinOrEmpty(const clsPYLib* table);
