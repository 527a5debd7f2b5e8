// Writes the pinyin-initials table "pylib.dll" from the Unihan readings.
//
//   pylibgen <Unihan_Readings.txt[.bz2]> <output file>
//
// For every GBK double-byte code (lead byte 0x81..0xFE, trail byte 0x40..0xFE) the table
// holds one character at position (lead - 129) * 191 + (trail - 63), counted from 1:
// the upper-case initial of the first kMandarin reading of the character the code stands
// for, tone marks removed (ā -> A, ǹ -> N, ...). Codes without a character (trail byte 0x7F,
// unassigned codes) and characters without a reading hold the filler '0', whose code 48 lies
// outside the letter range the reader accepts, so they read as "no initial".
// Each lead byte's block of 191 positions is written as one line; line breaks carry no
// meaning to the reader. A .bz2 input is read through "bzip2 -dc".
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <string>
#include <unordered_map>

namespace {

constexpr int kLeadFirst = 0x81, kLeadLast = 0xFE;
constexpr int kTrailFirst = 0x40, kTrailLast = 0xFE;
constexpr char kFiller = '0';

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string ShellQuote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// Code point -> first kMandarin reading (UTF-8).
bool ReadReadings(const std::string& path, std::unordered_map<char32_t, std::string>& readings)
{
    FILE* in = nullptr;
    bool piped = EndsWith(path, ".bz2");
    if (piped)
        in = popen(("bzip2 -dc " + ShellQuote(path)).c_str(), "r");
    else
        in = std::fopen(path.c_str(), "r");
    if (!in) {
        std::cerr << "pylibgen: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    char* buf = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = getline(&buf, &cap, in)) > 0) {
        std::string line(buf, static_cast<size_t>(n));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.rfind("U+", 0) != 0)
            continue;
        size_t tab1 = line.find('\t');
        if (tab1 == std::string::npos)
            continue;
        size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos || line.compare(tab1 + 1, tab2 - tab1 - 1, "kMandarin") != 0)
            continue;
        char32_t cp = static_cast<char32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
        std::string value = line.substr(tab2 + 1);
        size_t space = value.find(' ');
        readings[cp] = value.substr(0, space);
    }
    std::free(buf);
    int status = piped ? pclose(in) : std::fclose(in);
    if (status != 0) {
        std::cerr << "pylibgen: reading " << path << " failed\n";
        return false;
    }
    return true;
}

// Upper-case initial of a pinyin reading with tone marks, or 0.
char Initial(const std::string& reading)
{
    QString decomposed = QString::fromUtf8(reading).normalized(QString::NormalizationForm_D);
    if (decomposed.isEmpty())
        return 0;
    char16_t c = QChar::toUpper(decomposed.at(0).unicode());
    return (c >= u'A' && c <= u'Z') ? static_cast<char>(c) : 0;
}

// Unicode code point of one GBK double-byte code, or 0 when GBK assigns none.
char32_t GbkToUnicode(iconv_t cd, int lead, int trail)
{
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8];
    char* inPtr = in;
    size_t inLeft = sizeof in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4)
        return 0;
    return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: pylibgen <Unihan_Readings.txt[.bz2]> <output file>\n";
        return 2;
    }
    std::unordered_map<char32_t, std::string> readings;
    if (!ReadReadings(argv[1], readings))
        return 1;

    iconv_t cd = iconv_open("UTF-32LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "pylibgen: no GBK converter: " << std::strerror(errno) << "\n";
        return 1;
    }

    std::string table;
    int letters = 0;
    for (int lead = kLeadFirst; lead <= kLeadLast; ++lead) {
        for (int trail = kTrailFirst; trail <= kTrailLast; ++trail) {
            char ch = kFiller;
            if (char32_t cp = GbkToUnicode(cd, lead, trail)) {
                auto it = readings.find(cp);
                if (it != readings.end()) {
                    if (char initial = Initial(it->second)) {
                        ch = initial;
                        ++letters;
                    }
                }
            }
            table += ch;
        }
        table += '\n';
    }
    iconv_close(cd);

    // A table with hardly any letters means the readings were not what we expect.
    if (letters < 20000) {
        std::cerr << "pylibgen: only " << letters << " initials found; input looks wrong\n";
        return 1;
    }

    std::string output = argv[2];
    std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << table;
        if (!out.flush()) {
            std::cerr << "pylibgen: cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::cerr << "pylibgen: cannot write " << output << ": " << std::strerror(errno) << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    std::cout << "pylibgen: " << letters << " initials written to " << output << "\n";
    return 0;
}
