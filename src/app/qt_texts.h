#pragma once
// Qt's own texts in Chinese, as the program's windows speak: the standard dialogs (file and
// folder choosers), the context menus of text boxes and the standard buttons take them from Qt's
// translation catalogue of its base module. The program's start makes one of these right after
// the application object; it stays installed for as long as the object lives.
#include <QTranslator>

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
    bool m_installed = false;
};
