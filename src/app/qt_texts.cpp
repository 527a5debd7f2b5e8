/*
 * Turns Qt's locale and its built-in texts Chinese in two steps. The locale comes first:
 * environment variables are changed only while QLocale reads them, then put back. The translators
 * come later, since installing them needs an application object. One is loaded from Qt's
 * catalogue, the other answers from a small table in the code, and a single object holds both and
 * removes them when it is destroyed.
 */
#include "app/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>
#include <optional>

#include "app/qt_edge.h"

namespace {

// An environment variable changed for a moment and put back as it was (unset when it was).
class SetForAMoment {
public:
    SetForAMoment(const char* name, const QByteArray& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_before = qgetenv(name);
        qputenv(name, value);
    }
    ~SetForAMoment()
    {
        if (m_before)
            qputenv(m_name, *m_before);
        else
            qunsetenv(m_name);
    }
    SetForAMoment(const SetForAMoment&) = delete;
    SetForAMoment& operator=(const SetForAMoment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* m_name;
    std::optional<QByteArray> m_before;
};

}  // namespace

void UseChineseLocale()
{
    {
        // LC_ALL wins over every other category, LANGUAGE decides the list of languages.
        const SetForAMoment all("LC_ALL", "zh_CN.UTF-8");
        const SetForAMoment languages("LANGUAGE", "zh_CN");
        const QLocale system = QLocale::system();
        (void)system.uiLanguages();  // read once, then kept
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QString QtMissingTexts::translate(const char* context, const char* sourceText, const char*, int) const
try {
    // A null string means "no translation here", and Qt goes on to the next translator. The null
    // checks must precede strcmp, which cannot take null.
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return QString();
    static const struct {
        const char* source;
        const char* chinese;
    } kTexts[] = {
        {"Folder", "文件夹"},
        {"Drive", "驱动器"},
        {"Unknown", "未知"},
    };
    for (const auto& t : kTexts)
        if (std::strcmp(sourceText, t.source) == 0)
            return QString::fromUtf8(t.chinese);
    return QString();
} catch (...) {
    ReportAtEdge();
    return {};
}

QtChineseTexts::QtChineseTexts()
{
    if (!QCoreApplication::instance())
        return;
    // Qt's folder of catalogues (Debian: /usr/share/qt6/translations, package
    // qt6-translations-l10n).
    if (m_translator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_installed = QCoreApplication::installTranslator(&m_translator);
    // Installed even when the catalogue did not load. Qt asks the translator installed last first,
    // so this one comes before the catalogue.
    m_missingInstalled = QCoreApplication::installTranslator(&m_missing);
}

QtChineseTexts::~QtChineseTexts()
{
    if (!QCoreApplication::instance())
        return;
    if (m_missingInstalled)
        QCoreApplication::removeTranslator(&m_missing);
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}
