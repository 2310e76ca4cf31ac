#pragma once
// Pieces of the data-packet reader shared with the packet scanner (private to the dataset layer).

#include "platform/dataset/DataPacket.h"

#include <QByteArray>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// A value's text (XML references resolved) as the reader takes it; false when it is not valid.
bool ParsePacketValue(const TPacketField& f, QStringView text, TVariant& out);
// The attribute name of the field at index in its row elements.
QString PacketRowAttr(const TPacketField& f, int index);

// A Unicode code point as UTF-8.
inline void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Rows of a data packet read straight from its bytes, for the layout the writer produces. Anything
// else (other spacing, references it does not know, bytes that are no UTF-8, a value it cannot
// read, an unknown attribute, a damaged end) makes it give up, without judging: the general reader
// then reads the packet from its start.
class TPacketScanner {
public:
    // rest: the bytes already read after the opening ROWDATA tag, which ends at offset bytes from
    // the start of the packet; the others come from device.
    TPacketScanner(QIODevice& device, qint64 offset, QByteArray rest,
                   const std::vector<TPacketField>& fields);
    ~TPacketScanner();
    TPacketScanner(const TPacketScanner&) = delete;
    TPacketScanner& operator=(const TPacketScanner&) = delete;

    // Whether the XML reader decodes a packet that starts with head and declares the encoding
    // declared (empty for none) as UTF-8, the only encoding read here.
    static bool ReadsEncoding(QByteArrayView head, QStringView declared);

    enum class Result { Row, End, GiveUp };
    // False when the XML reader would refuse the packet before its first row (bytes that are no
    // UTF-8 within its reading ahead).
    bool Usable() const;
    // The next row into row, or only checked when row is null.
    Result Next(TPacketRow* row);

private:
    struct Level;
    enum class Status { Ok, Short, Odd };

    Status scanRow(const Level& level, const std::string& tag, std::size_t& i, TPacketRow* row);
    Status scanValue(const TPacketField& field, std::size_t& i, TVariant* out);
    Status scanEnd(std::size_t& i);
    bool readMore();
    void checkEncoding();
    bool decodeReferences(const char* begin, const char* end);

    QIODevice& m_device;
    std::string m_buf; // storage; bytes read fill it up to m_len
    std::size_t m_len = 0;
    std::size_t m_pos = 0;
    bool m_eof = false;
    // Offsets from the start of the packet: of m_buf, and of the first byte that is no UTF-8.
    // The XML reader decodes ahead of where it reads; no row ending within kReadAhead bytes of
    // such a byte is given, so the XML reader gives every row given here.
    static constexpr std::size_t kNowhere = ~std::size_t(0);
    static constexpr std::size_t kReadAhead = 1024 * 1024;
    std::size_t m_base = 0;
    std::size_t m_checked = 0; // in m_buf: checked up to here
    std::size_t m_bad = kNowhere;
    std::unique_ptr<Level> m_root;
    std::string m_text; // a value with its references resolved
    TVariant m_scratch; // values checked, not kept
};

} // namespace zv
