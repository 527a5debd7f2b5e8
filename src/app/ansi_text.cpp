/*
 * Measures text in GBK bytes and cuts it to a byte budget, converting one code point at a time.
 */
#include "app/ansi_text.h"

#include <iconv.h>

int AnsiCharBytes(char32_t codePoint)
{
    if (codePoint < 0x80)
        return 1;
    struct Converter {
        iconv_t cd = iconv_open("GBK", "UTF-32LE");
        ~Converter()
        {
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
        }
    };
    static const Converter conv;
    if (conv.cd == reinterpret_cast<iconv_t>(-1))
        return 2;  // no converter: count every non-ASCII character as double-byte
    // Least significant byte first, as UTF-32LE expects: U+4E2D becomes 2D 4E 00 00.
    char in[4];
    for (int i = 0; i < 4; ++i)
        in[i] = char((codePoint >> (8 * i)) & 0xFF);
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    // Resets the conversion state, since the descriptor is reused from call to call.
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(conv.cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return 1;
    return int(sizeof out - outLeft);
}

QString AnsiLeft(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text.at(i).unicode();
        qsizetype len = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            len = 2;
        }
        bytes += AnsiCharBytes(cp);
        // `end` still marks the last character that fitted: with maxBytes 3, two Chinese
        // characters count 2 and then 4, so only the first is kept.
        if (bytes > maxBytes)
            break;
        i += len;
        end = i;
    }
    return text.left(end);
}
