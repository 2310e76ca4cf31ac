/*
 * Reads the rows of an XML data packet straight from raw bytes, as long as they keep a narrow,
 * fixed layout. The constructor builds one Level per nesting of fields, holding the byte strings
 * of attribute names and tags; Next then matches one row element at a time through scanRow and
 * scanValue, while readMore refills the buffer and checkEncoding tracks the first byte that is not
 * valid UTF-8. Next answers Row, End or GiveUp; on GiveUp m_pos still marks the start of the
 * element it could not take, so the XML reader can carry on from there.
 */
#include "platform/dataset/DataPacket_p.h"

#include <QIODevice>
#include <QStringDecoder>
#include <cstring>

namespace zv {

namespace {

// Bytes asked of the device per read; when less room than this is left behind the data, readMore
// compacts or grows the buffer.
constexpr std::size_t kChunk = 256 * 1024;

// How scanValue treats a field: Integer and Money are tried in their plain form here, Text is
// copied, Nested is read as child rows and Other goes to ParsePacketValue.
enum class Kind { Integer, Money, Text, Nested, Other };

Kind kindOf(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftLargeint:
        return Kind::Integer;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return Kind::Money;
    case ftString:
    case ftFixedChar:
    case ftGuid:
    case ftWideString:
        return Kind::Text;
    case ftDataSet:
        return Kind::Nested;
    default:
        return Kind::Other;
    }
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "-?[0-9]{1,18}", which every reading of integers takes the same way.
bool plainInteger(const char* p, const char* end, std::int64_t& out) {
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // At most 18 digits: the largest, 999999999999999999, stays below 2^63 (about 9.22e18), so v
    // cannot overflow. An empty string, a lone '-', a '+' sign or any other byte gives false;
    // leading zeros are taken.
    const std::ptrdiff_t n = end - p;
    if (n < 1 || n > 18)
        return false;
    std::int64_t v = 0;
    for (; p < end; ++p) {
        if (!isDigit(*p))
            return false;
        v = v * 10 + (*p - '0');
    }
    out = negative ? -v : v;
    return true;
}

// "-?[0-9]{1,14}(\.[0-9]{1,4})?", exact in ten-thousandths.
bool plainMoney(const char* p, const char* end, Currency& out) {
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    std::int64_t whole = 0;
    int digits = 0;
    // Counting stops at the first digit too many, before the value can overflow.
    for (; p < end && isDigit(*p) && digits <= 14; ++p, ++digits)
        whole = whole * 10 + (*p - '0');
    // Example: "-12.5" gives whole 12 after 2 digits and frac 5 after 1 place, padded to 5000; raw
    // is 12 × Currency::Scale + 5000, then negated. "12.", ".5" and "1e3" all give false.
    if (digits < 1 || digits > 14)
        return false;
    std::int64_t frac = 0;
    if (p < end) {
        if (*p != '.')
            return false;
        ++p;
        int places = 0;
        for (; p < end && isDigit(*p) && places <= 4; ++p, ++places)
            frac = frac * 10 + (*p - '0');
        if (p != end || places < 1 || places > 4)
            return false;
        for (; places < 4; ++places)
            frac *= 10;
    }
    const std::int64_t raw = whole * Currency::Scale + frac;
    out = Currency::fromRaw(negative ? -raw : raw);
    return true;
}

// U+FFFE or U+FFFF, which XML does not carry.
bool nonCharacter(const char* p, const char* end) {
    for (; end - p >= 3; ++p)
        if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBF &&
            (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE)
            return true;
    return false;
}

// The length of the UTF-8 character at p: 0 when it is none (overlong, a surrogate, beyond
// U+10FFFF), more than end - p when it is cut off there.
std::size_t utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    std::size_t more = 0;
    char32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        more = 1;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        more = 2;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        more = 3;
        code = c & 0x07;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= more; ++k) {
        if (p + k >= end)
            return more + 1;
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3F);
    }
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return more + 1;
}

// The Char production of XML 1.0; numeric references outside it are refused.
bool xmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool startsWith(const char* p, const char* end, const char* text, std::size_t n) {
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

} // namespace

// Holds each field's attribute name, open and close tags and child row tag as bytes, so scanRow
// compares memory instead of building names per row. seen is mutable because scanRow takes levels
// as const and clears it at each row; it is used only while a row's attributes are read, before
// any child level is entered.
struct TPacketScanner::Level {
    const std::vector<TPacketField>* fields = nullptr;
    std::vector<std::string> attrs; // row attribute names
    std::vector<Kind> kinds;
    std::vector<std::string> opens;  // "<NAME" of nested fields
    std::vector<std::string> closes; // "</NAME>"
    std::vector<std::string> tags;   // "ROWNAME"
    std::vector<std::unique_ptr<Level>> children;
    mutable std::vector<unsigned char> seen;

    // Names come from PacketRowAttr by field and position. For a field whose attribute name is N,
    // opens holds "<N", closes "</N>" and tags "ROWN"; children exist only for nested fields,
    // built by recursion, so the level tree mirrors the field tree.
    void build(const std::vector<TPacketField>& list) {
        fields = &list;
        const std::size_t n = list.size();
        children.resize(n);
        seen.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::string name = PacketRowAttr(list[i], static_cast<int>(i)).toStdString();
            attrs.push_back(name);
            kinds.push_back(kindOf(list[i].DataType));
            opens.push_back('<' + name);
            closes.push_back("</" + name + '>');
            tags.push_back("ROW" + name);
            if (list[i].DataType == ftDataSet) {
                children[i] = std::make_unique<Level>();
                children[i]->build(list[i].Children);
            }
        }
    }
};

// rest holds bytes already taken from the device and offset is where they begin in the stream;
// m_base keeps the stream position of m_buf[0] from here on.
TPacketScanner::TPacketScanner(QIODevice& device, qint64 offset, QByteArray rest,
                               const std::vector<TPacketField>& fields)
    : m_device(device), m_buf(rest.constData(), static_cast<std::size_t>(rest.size())), m_len(m_buf.size()),
      m_base(static_cast<std::size_t>(offset)), m_root(std::make_unique<Level>()) {
    m_root->build(fields);
    checkEncoding();
}

TPacketScanner::~TPacketScanner() = default;

// Example: a 512 KiB buffer holding 400 KiB has 112 KiB free, under kChunk, so the bytes before
// m_pos are moved out; if room is still short, the buffer grows to the larger of m_len + kChunk
// and twice its size. m_base and m_checked move with the shift, so stream offsets such as m_bad
// stay right. A read of zero bytes or an error ends reading for good.
bool TPacketScanner::readMore() {
    if (m_eof)
        return false;
    // The bytes not yet scanned move to the front only when the room behind them is short; the
    // buffer grows only for a row longer than what it holds.
    if (m_buf.size() - m_len < kChunk) {
        if (m_pos > 0) {
            std::memmove(m_buf.data(), m_buf.data() + m_pos, m_len - m_pos);
            m_len -= m_pos;
            m_base += m_pos;
            m_checked -= m_pos;
            m_pos = 0;
        }
        if (m_buf.size() - m_len < kChunk)
            m_buf.resize(std::max(m_len + kChunk, 2 * m_buf.size()));
    }
    const qint64 got = m_device.read(m_buf.data() + m_len, static_cast<qint64>(kChunk));
    if (got > 0)
        m_len += static_cast<std::size_t>(got);
    else
        m_eof = true;
    checkEncoding();
    return got > 0;
}

// Resumes at m_checked and records in m_bad the stream offset of the first invalid byte; once that
// is set, checking stops. Runs of eight ASCII bytes pass with one mask test. A character cut off
// at the buffer end waits for the next call, unless the device has ended, when it counts as bad.
void TPacketScanner::checkEncoding() {
    if (m_bad != kNowhere)
        return;
    const auto* b = reinterpret_cast<const unsigned char*>(m_buf.data());
    const std::size_t n = m_len;
    std::size_t i = m_checked;
    while (i < n) {
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, b + i, sizeof word);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(b + i, b + n);
        if (length == 0) {
            m_bad = m_base + i;
            break;
        }
        if (length > n - i) { // the rest of the character is still to come
            if (m_eof)
                m_bad = m_base + i;
            break;
        }
        i += length;
    }
    m_checked = i;
}

bool TPacketScanner::ReadsEncoding(QByteArrayView head, QStringView declared) {
    // The XML reader takes the encoding from a byte-order mark or the first bytes, then opens a
    // decoder by the declared name: "utf8", "utf-8" and the other names of UTF-8 open decoders
    // that call themselves "UTF-8".
    if (const auto found = QStringConverter::encodingForData(head, u'<');
        found && *found != QStringConverter::Utf8)
        return false;
    if (declared.isEmpty() || declared == u"UTF-8")
        return true;
    // An unknown name makes an invalid decoder and so gives false.
    const QStringDecoder decoder(declared.toUtf8().constData());
    const char* name = decoder.isValid() ? decoder.name() : nullptr;
    return name && std::strcmp(name, "UTF-8") == 0;
}

// Usable while no invalid byte lies within kReadAhead bytes past the current position.
bool TPacketScanner::Usable() const {
    return m_bad == kNowhere || m_bad >= m_base + m_pos + kReadAhead;
}

// Each pass restarts the element at m_pos: a Short scan reads more and tries again from the same
// start, while Odd or a device with nothing more gives GiveUp. Only Ok moves m_pos, so on GiveUp
// it still marks the unread element. row is filled while scanning, and its contents count only
// when Row comes back.
TPacketScanner::Result TPacketScanner::Next(TPacketRow* row) {
    for (;;) {
        std::size_t i = m_pos;
        const char* p = m_buf.data() + i;
        const char* end = m_buf.data() + m_len;
        Status s = Status::Short;
        bool last = false;
        static const std::string top = "ROW";
        if (startsWith(p, end, "</", 2)) {
            s = scanEnd(i);
            last = true;
        } else if (end - p >= 5) {
            // Fewer than five bytes count as Short; anything else not starting with "<ROW" is Odd.
            s = startsWith(p, end, "<ROW", 4) ? scanRow(*m_root, top, i, row) : Status::Odd;
        }
        if (s == Status::Ok) {
            // Bytes that are no UTF-8 stop the XML reader when it reads them ahead: the rows it
            // would not give are left to it.
            if (m_bad != kNowhere && m_base + i + kReadAhead > m_bad)
                return Result::GiveUp;
            m_pos = i;
            return last ? Result::End : Result::Row;
        }
        if (s == Status::Odd || !readMore())
            return Result::GiveUp;
    }
}

// The device is read to its end before judging, so the packet end is accepted only when nothing
// but blanks follows it. The tail must match exactly: "</ROWDATA> </DATAPACKET>", with a blank
// between, is Odd.
TPacketScanner::Status TPacketScanner::scanEnd(std::size_t& i) {
    // The closing tags, blanks and the end of the file.
    while (!m_eof)
        readMore();
    static const char tail[] = "</ROWDATA></DATAPACKET>";
    const char* p = m_buf.data() + m_pos;
    const char* end = m_buf.data() + m_len;
    if (!startsWith(p, end, tail, sizeof tail - 1))
        return Status::Odd;
    for (p += sizeof tail - 1; p < end; ++p)
        if (*p != '\n' && *p != '\r' && *p != ' ' && *p != '\t')
            return Status::Odd;
    i = m_len;
    return Status::Ok;
}

// Takes one element in a fixed form: "<" and tag, attributes each after exactly one space as
// name="value", then "/>", or ">" followed by nested lists and the closing tag. Example: <ROW
// RowState="4" A="1"/>. Short means the buffer ended first and the caller rescans once more is
// read; Odd means any other form. i moves past the element only on Ok.
TPacketScanner::Status TPacketScanner::scanRow(const Level& level, const std::string& tag, std::size_t& i,
                                               TPacketRow* row) {
    const char* const base = m_buf.data();
    const char* const end = base + m_len;
    const char* p = base + i;
    // "<" tag, then a blank, "/" or ">"
    if (static_cast<std::size_t>(end - p) < tag.size() + 2)
        return Status::Short;
    if (p[0] != '<' || std::memcmp(p + 1, tag.data(), tag.size()) != 0)
        return Status::Odd;
    p += 1 + tag.size();
    const std::vector<TPacketField>& fields = *level.fields;
    const std::size_t n = fields.size();
    if (row) {
        row->Values.assign(n, TVariant::Null());
        row->Nested.assign(n, {});
        row->RowState = 0;
    }
    std::fill(level.seen.begin(), level.seen.end(), 0);
    bool seenState = false;
    std::size_t next = 0;
    for (;;) {
        if (p >= end)
            return Status::Short;
        if (*p == '/') {
            if (p + 1 >= end)
                return Status::Short;
            if (p[1] != '>')
                return Status::Odd;
            i = static_cast<std::size_t>(p + 2 - base);
            return Status::Ok;
        }
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p != ' ')
            return Status::Odd;
        ++p;
        // name="
        const char* name = p;
        while (p < end && *p != '=' && *p != '"' && *p != ' ' && *p != '>' && *p != '/' && *p != '<')
            ++p;
        if (p + 1 >= end)
            return Status::Short;
        if (p[0] != '=' || p[1] != '"' || p == name)
            return Status::Odd;
        const std::size_t len = static_cast<std::size_t>(p - name);
        p += 2;
        const char* close = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
        if (!close)
            return Status::Short;
        // RowState may come once, anywhere among the attributes, and be at most 9 bytes, so its
        // value, 999999999 at most, fits an int.
        if (len == 8 && std::memcmp(name, "RowState", 8) == 0) {
            std::int64_t state = 0;
            if (seenState || close - p > 9 || !plainInteger(p, close, state))
                return Status::Odd;
            seenState = true;
            if (row)
                row->RowState = static_cast<int>(state);
            p = close + 1;
            continue;
        }
        // Attributes are expected in field order: next, the index after the last match, is tried
        // before a linear search. Example with fields A, B, C and attributes A then C: A matches
        // index 0, next becomes 1, C fails there and the search finds 2.
        std::size_t index = n;
        if (next < n && level.attrs[next].size() == len &&
            std::memcmp(level.attrs[next].data(), name, len) == 0) {
            index = next;
        } else {
            for (std::size_t k = 0; k < n; ++k)
                if (level.attrs[k].size() == len && std::memcmp(level.attrs[k].data(), name, len) == 0) {
                    index = k;
                    break;
                }
        }
        // Unknown names, a nested field given as an attribute, or a repeated one are Odd; fields
        // with no attribute keep their Null.
        if (index == n || level.kinds[index] == Kind::Nested || level.seen[index])
            return Status::Odd;
        level.seen[index] = 1;
        next = index + 1;
        std::size_t at = static_cast<std::size_t>(p - base);
        const Status s = scanValue(fields[index], at, row ? &row->Values[index] : nullptr);
        if (s != Status::Ok)
            return s;
        p = base + at;
    }
    // Nested rows: <NAME><ROWNAME .../>...</NAME> per nested field, then the closing tag.
    for (;;) {
        if (end - p < 2)
            return Status::Short;
        if (p[0] != '<')
            return Status::Odd;
        // The row's own closing tag: "</ROW>" at the top, "</ROWN>" in the child list of field N.
        if (p[1] == '/') {
            const std::size_t need = tag.size() + 3;
            if (static_cast<std::size_t>(end - p) < need)
                return Status::Short;
            if (std::memcmp(p + 2, tag.data(), tag.size()) != 0 || p[2 + tag.size()] != '>')
                return Status::Odd;
            i = static_cast<std::size_t>(p + need - base);
            return Status::Ok;
        }
        std::size_t index = n;
        for (std::size_t k = 0; k < n; ++k) {
            const std::string& open = level.opens[k];
            if (level.kinds[k] != Kind::Nested)
                continue;
            if (static_cast<std::size_t>(end - p) < open.size() + 2)
                return Status::Short;
            if (std::memcmp(p, open.data(), open.size()) == 0 &&
                (p[open.size()] == '>' || p[open.size()] == '/')) {
                index = k;
                break;
            }
        }
        if (index == n)
            return Status::Odd;
        p += level.opens[index].size();
        // An empty list written as <N/>; the length check above keeps p[1] inside the buffer.
        if (*p == '/') {
            if (p[1] != '>')
                return Status::Odd;
            p += 2;
            continue;
        }
        ++p;
        const Level& child = *level.children[index];
        const std::string& childTag = level.tags[index];
        const std::string& closeTag = level.closes[index];
        for (;;) {
            if (static_cast<std::size_t>(end - p) < closeTag.size())
                return Status::Short;
            if (std::memcmp(p, closeTag.data(), closeTag.size()) == 0) {
                p += closeTag.size();
                break;
            }
            std::size_t at = static_cast<std::size_t>(p - base);
            if (static_cast<std::size_t>(end - p) < childTag.size() + 2)
                return Status::Short;
            const char after = p[1 + childTag.size()];
            if (after != ' ' && after != '/' && after != '>')
                return Status::Odd;
            Status s;
            // Each child row is scanned into a row of its own and appended only on Ok. Recursion
            // goes one level per nested field, so its depth is bounded by the field tree, not by
            // the bytes.
            if (row) {
                TPacketRow c;
                s = scanRow(child, childTag, at, &c);
                if (s == Status::Ok)
                    row->Nested[index].push_back(std::move(c));
            } else {
                s = scanRow(child, childTag, at, nullptr);
            }
            if (s != Status::Ok)
                return s;
            p = base + at;
        }
    }
}

// Decodes into m_text, reused between values. Takes the five predefined entities and decimal or
// hex character references; anything else, more than 11 bytes between & and ;, or a code outside
// XML's characters gives false. Example: "a&#x42;" becomes "aB".
bool TPacketScanner::decodeReferences(const char* p, const char* end) {
    m_text.clear();
    while (p < end) {
        const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
        if (!amp) {
            m_text.append(p, end);
            break;
        }
        m_text.append(p, amp);
        const char* semi =
            static_cast<const char*>(std::memchr(amp, ';', static_cast<std::size_t>(end - amp)));
        if (!semi || semi - amp > 12)
            return false;
        const std::string_view ref(amp + 1, static_cast<std::size_t>(semi - amp - 1));
        if (ref == "lt")
            m_text.push_back('<');
        else if (ref == "gt")
            m_text.push_back('>');
        else if (ref == "amp")
            m_text.push_back('&');
        else if (ref == "quot")
            m_text.push_back('"');
        else if (ref == "apos")
            m_text.push_back('\'');
        else if (ref.size() >= 2 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            std::size_t k = hex ? 2 : 1;
            if (k >= ref.size())
                return false;
            char32_t code = 0;
            for (; k < ref.size(); ++k) {
                const char c = ref[k];
                int v = -1;
                if (isDigit(c))
                    v = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    v = c - 'A' + 10;
                if (v < 0)
                    return false;
                code = code * (hex ? 16 : 10) + static_cast<char32_t>(v);
                // Checked after each digit, so code never exceeds 0x10FFFF × 16 + 15 and cannot
                // overflow.
                if (code > 0x10FFFF)
                    return false;
            }
            if (!xmlChar(code))
                return false;
            appendUtf8(m_text, code);
        } else {
            return false;
        }
        p = semi + 1;
    }
    return true;
}

// i starts just after the opening quote and ends just past the closing one. With out null the
// value is judged but not kept: Text needs no work, other kinds parse into m_scratch. Integer and
// Money values not in their plain form fall through to ParsePacketValue.
TPacketScanner::Status TPacketScanner::scanValue(const TPacketField& field, std::size_t& i, TVariant* out) {
    const char* const begin = m_buf.data() + i;
    const char* const end = m_buf.data() + m_len;
    // Up to the closing quote, noting what needs more than a copy.
    const char* p = begin;
    bool references = false;
    bool wide = false;
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"')
            break;
        if (c < 0x20 || c == '<')
            return Status::Odd; // blanks an attribute would lose, or markup: the reader judges
        references |= c == '&';
        wide |= c >= 0x80;
    }
    if (p == end)
        return Status::Short;
    i = static_cast<std::size_t>(p + 1 - m_buf.data());
    const char* text = begin;
    const char* textEnd = p;
    if (references) {
        if (!decodeReferences(begin, p))
            return Status::Odd;
        text = m_text.data();
        textEnd = text + m_text.size();
    }
    // Checked on the raw bytes; a reference to U+FFFE or U+FFFF is already refused by xmlChar.
    if (wide && nonCharacter(begin, p))
        return Status::Odd;
    const Kind kind = kindOf(field.DataType);
    TVariant& value = out ? *out : m_scratch;
    if (kind == Kind::Integer) {
        std::int64_t v = 0;
        if (plainInteger(text, textEnd, v)) {
            if (out)
                value = TVariant(v);
            return Status::Ok;
        }
    } else if (kind == Kind::Money) {
        Currency c;
        if (plainMoney(text, textEnd, c)) {
            if (out)
                value = TVariant(c);
            return Status::Ok;
        }
    } else if (kind == Kind::Text) {
        if (out) {
            const qsizetype n = static_cast<qsizetype>(textEnd - text);
            QString s = wide ? QString::fromUtf8(text, n) : QString::fromLatin1(text, n);
            // Only text holding a backslash goes through PacketUnescape.
            if (std::memchr(text, '\\', static_cast<std::size_t>(n)))
                s = PacketUnescape(s);
            value = TVariant(s);
        }
        return Status::Ok;
    }
    // Short plain values go to the reader's own parser as they are, without a heap copy.
    const std::size_t n = static_cast<std::size_t>(textEnd - text);
    bool ascii = true;
    for (const char* q = text; q < textEnd; ++q)
        ascii &= static_cast<unsigned char>(*q) < 0x80;
    // Example: "3.5" for a field of kind Other is widened byte by byte into a 64-entry array on
    // the stack; longer or non-ASCII text is decoded as UTF-8 into a QString.
    if (ascii && n <= 64) {
        char16_t wideText[64];
        for (std::size_t k = 0; k < n; ++k)
            wideText[k] = static_cast<char16_t>(static_cast<unsigned char>(text[k]));
        return ParsePacketValue(field, QStringView(wideText, static_cast<qsizetype>(n)), value) ? Status::Ok
                                                                                                : Status::Odd;
    }
    return ParsePacketValue(field, QString::fromUtf8(text, static_cast<qsizetype>(n)), value) ? Status::Ok
                                                                                              : Status::Odd;
}

} // namespace zv
