#include "framework/forms/ThaiEng.h"

#include "platform/core/Cp874.h"

namespace {

// Each key of the English layout and what the same key gives in the Thai Kedmanee layout, with
// Arabic digits on the keys of the Thai digits and a blank where the Thai key gives none.
constexpr std::pair<char, char16_t> kKeys[] = {
    // unshifted
    {'`', u' '},
    {'1', u'ๅ'},
    {'2', u'/'},
    {'3', u'-'},
    {'4', u'ภ'},
    {'5', u'ถ'},
    {'6', u'\u0E38'},
    {'7', u'\u0E36'},
    {'8', u'ค'},
    {'9', u'ต'},
    {'0', u'จ'},
    {'-', u'ข'},
    {'=', u'ช'},
    {'q', u'ๆ'},
    {'w', u'ไ'},
    {'e', u'\u0E33'},
    {'r', u'พ'},
    {'t', u'ะ'},
    {'y', u'\u0E31'},
    {'u', u'\u0E35'},
    {'i', u'ร'},
    {'o', u'น'},
    {'p', u'ย'},
    {'[', u'บ'},
    {']', u'ล'},
    {'\\', u'ฃ'},
    {'a', u'ฟ'},
    {'s', u'ห'},
    {'d', u'ก'},
    {'f', u'ด'},
    {'g', u'เ'},
    {'h', u'\u0E49'},
    {'j', u'\u0E48'},
    {'k', u'า'},
    {'l', u'ส'},
    {';', u'ว'},
    {'\'', u'ง'},
    {'z', u'ผ'},
    {'x', u'ป'},
    {'c', u'แ'},
    {'v', u'อ'},
    {'b', u'\u0E34'},
    {'n', u'\u0E37'},
    {'m', u'ท'},
    {',', u'ม'},
    {'.', u'ใ'},
    {'/', u'ฝ'},
    // shifted
    {'~', u' '},
    {'!', u'+'},
    {'@', u'1'},
    {'#', u'2'},
    {'$', u'3'},
    {'%', u'4'},
    {'^', u'\u0E39'},
    {'&', u' '},
    {'*', u'5'},
    {'(', u'6'},
    {')', u'7'},
    {'_', u'8'},
    {'+', u'9'},
    {'Q', u'0'},
    {'W', u'"'},
    {'E', u'ฎ'},
    {'R', u'ฑ'},
    {'T', u'ธ'},
    {'Y', u'\u0E4D'},
    {'U', u'\u0E4A'},
    {'I', u'ณ'},
    {'O', u'ฯ'},
    {'P', u'ญ'},
    {'{', u'ฐ'},
    {'}', u','},
    {'|', u'ฅ'},
    {'A', u'ฤ'},
    {'S', u'ฆ'},
    {'D', u'ฏ'},
    {'F', u'โ'},
    {'G', u'ฌ'},
    {'H', u'\u0E47'},
    {'J', u'\u0E4B'},
    {'K', u'ษ'},
    {'L', u'ศ'},
    {':', u'ซ'},
    {'"', u'.'},
    {'Z', u'('},
    {'X', u')'},
    {'C', u'ฉ'},
    {'V', u'ฮ'},
    {'B', u'\u0E3A'},
    {'N', u'\u0E4C'},
    {'M', u'?'},
    {'<', u'ฒ'},
    {'>', u'ฬ'},
    {'?', u'ฦ'},
};

std::array<QChar, 384> buildTable() {
    std::array<QChar, 384> t;
    t.fill(QChar(u' '));
    t[0] = QChar(0);
    // English to Thai: control characters give a blank, the blank stays.
    for (const auto& [key, thai] : kKeys)
        t[static_cast<unsigned char>(key)] = QChar(thai);
    // Thai to English: a character one key alone produces goes back to it; all else is a blank.
    std::array<int, 256> producers{};
    std::array<char, 256> keyOf{};
    for (const auto& [key, thai] : kKeys) {
        if (thai == u' ')
            continue;
        const int b = zv::cp874::encodeChar(QChar(thai));
        if (b < 0)
            continue;
        ++producers[b];
        keyOf[b] = key;
    }
    for (int b = 0; b < 256; ++b)
        if (producers[b] == 1)
            t[128 + b] = QChar(QLatin1Char(keyOf[b]));
    return t;
}

} // namespace

const std::array<QChar, 384>& TThaiEnglish::Table() {
    static const std::array<QChar, 384> table = buildTable();
    return table;
}

bool TThaiEnglish::IsThai(const QString& text) const {
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (text.at(i).unicode() > 127)
            return true;
    return false;
}

QString TThaiEnglish::Retype(const QString& text) const {
    const auto& t = Table();
    const bool thai = IsThai(text);
    QString result = text;
    for (QChar& ch : result) {
        if (thai) {
            const int b = zv::cp874::encodeChar(ch);
            ch = b < 0 ? QChar(u' ') : t[128 + b];
        } else {
            ch = t[ch.unicode() & 0x7F];
        }
    }
    return result;
}

namespace {
TThaiEnglish g_thaiEnglish;
}

TThaiEnglish* ThaiEnglish = &g_thaiEnglish;
