#include "app/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QtChineseTexts::QtChineseTexts()
{
    // Qt's folder of catalogues (Debian: /usr/share/qt6/translations, package
    // qt6-translations-l10n).
    if (QCoreApplication::instance() &&
        m_translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(&m_translator);
}

QtChineseTexts::~QtChineseTexts()
{
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::removeTranslator(&m_translator);
}
