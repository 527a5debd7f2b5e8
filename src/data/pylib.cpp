#include "data/pylib.h"

#include <QFile>
#include <QTextStream>
#include <cerrno>
#include <iconv.h>

#include "app/messages.h"
#include "app/system_hooks.h"

namespace {

// The GBK bytes of one Unicode code point; "?" when GBK cannot represent it (this is what
// the conversion to the ANSI code page gives for such a character).
QByteArray ToGbk(char32_t codePoint)
{
    // Stateless conversion, opened once per thread.
    struct Converter {
        iconv_t cd = iconv_open("GBK", "UTF-32LE");
        ~Converter()
        {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
    };
    thread_local Converter conv;
    if (conv.cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray(1, '?');

    unsigned char in[4] = {
        static_cast<unsigned char>(codePoint & 0xFF), static_cast<unsigned char>((codePoint >> 8) & 0xFF),
        static_cast<unsigned char>((codePoint >> 16) & 0xFF), static_cast<unsigned char>((codePoint >> 24) & 0xFF)};
    char out[8];
    char* inPtr = reinterpret_cast<char*>(in);
    size_t inLeft = sizeof in;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(conv.cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return QByteArray(1, '?');
    return QByteArray(out, static_cast<qsizetype>(sizeof out - outLeft));
}

// The ANSI (GBK) code of a table character: its byte for a single-byte character, -1 for a
// double-byte one (never within the letter range).
int AnsiCode(QChar c)
{
    if (c.unicode() < 0x80)
        return c.unicode();
    QByteArray bytes = ToGbk(c.isSurrogate() ? 0xFFFD : c.unicode());
    return bytes.size() == 1 ? static_cast<unsigned char>(bytes[0]) : -1;
}

}  // namespace

clsPYLib::~clsPYLib()
{
    m_table.clear();
    m_loaded = false;
}

void clsPYLib::LoadLibFile(const QString& path)
{
    QFile file(path);
    bool ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (ok) {
        QTextStream in(&file);  // UTF-8; the table holds only ASCII
        QString line;
        while (in.readLineInto(&line))
            m_table += line;
        ok = in.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    }
    if (!ok) {
        ShowSystemMessage(QStringLiteral("加载库文件 ") + path + QStringLiteral(" 失败！"), ProgramCaption(),
                          SystemIcon::Exclamation);
        m_table.clear();
        m_loaded = false;
        return;
    }
    m_loaded = true;
}

QString clsPYLib::getPY(const QString& ch) const
{
    if (ch.isEmpty())
        return QString();

    // The first character; a lone surrogate is not a character GBK can represent.
    char32_t codePoint = ch.at(0).unicode();
    if (ch.at(0).isHighSurrogate() && ch.size() > 1 && ch.at(1).isLowSurrogate())
        codePoint = QChar::surrogateToUcs4(ch.at(0), ch.at(1));
    else if (ch.at(0).isSurrogate())
        codePoint = 0xFFFD;
    QByteArray ansi = ToGbk(codePoint);

    if (ansi.size() < 2) {
        if (ch == QLatin1String(" "))
            return QString();
        return ch.toUpper();
    }

    int lead = static_cast<unsigned char>(ansi[0]);
    int trail = static_cast<unsigned char>(ansi[1]);
    qsizetype p = static_cast<qsizetype>(lead - 129) * 191 + (trail - 63);
    if (p >= 1 && p <= m_table.size()) {
        QChar c = m_table.at(p - 1).toUpper();
        int code = AnsiCode(c);
        if (code >= 65 && code <= 144)
            return QString(c);
    }
    return QStringLiteral("?");
}

QString clsPYLib::getPYEx(const QString& text) const
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        qsizetype len =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
        result += getPY(text.mid(i, len));
        i += len - 1;
    }
    return result;
}

const clsPYLib& PinyinOrEmpty(const clsPYLib* table)
{
    static const clsPYLib empty;
    return table ? *table : empty;
}
