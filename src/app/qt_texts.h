#pragma once
// Qt's own texts in Chinese, as the program's windows speak: the standard dialogs (file and
// folder choosers), the context menus of text boxes and the standard buttons take them from Qt's
// translation catalogue of its base module. The program's start makes one of these right after
// the application object; it stays installed for as long as the object lives.
#include <QTranslator>

// Makes the program's locale Chinese, whatever the user's environment says: the locale of every
// widget and Qt's idea of the system's locale, from which Qt's own dialogs write dates, numbers
// and sizes (a file chooser's "2026/12/15 09:05", "100 字节") and name the file types ("备份文件").
// Qt reads the system's locale from the environment once, the first time it is asked, which the
// application object already does: the start calls this before it makes that object. The
// environment the program hands to the programs it starts stays the user's.
void UseChineseLocale();

// Qt's texts that its catalogue lacks, in Chinese: the type a file chooser's detail view writes
// for a folder ("Folder") and the other names Qt's file-icon provider gives, whose translation
// context the base module's catalogue does not carry.
class QtMissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const noexcept override { return false; }
};

class QtChineseTexts {
public:
    QtChineseTexts();
    ~QtChineseTexts();
    QtChineseTexts(const QtChineseTexts&) = delete;
    QtChineseTexts& operator=(const QtChineseTexts&) = delete;

    // False when the catalogue is missing (Qt then keeps its English texts).
    bool Installed() const { return m_installed; }

private:
    QTranslator m_translator;
    QtMissingTexts m_missing;
    bool m_installed = false;
    bool m_missingInstalled = false;
};
