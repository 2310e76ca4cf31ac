/*
 * Looks up named values of a program's version block and formats the version numbers of a program
 * file. Named lookups go first through a process-wide list of "name=value" lines, seeded with the
 * running program's company name and grown by GetNamedInfo, and fall back to
 * zv::ProgramVersionInfo. File versions come from memory-mapping the file and walking its ELF
 * section headers: find the zuvel_version_block symbol, resolve its nine pointer slots and read
 * the UTF-8 texts they point at.
 */
#include "share/FileInfo.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/VersionInfo.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <cstring>
#include <optional>

namespace {

// Process-wide cache of "name=value" lines; created with the CompanyName line on first use.
QStringList& versionCache() {
    // The lambda runs only on the first call; every later lookup shares the resulting static list.
    static QStringList cache = [] {
        QStringList lines;
        const QString company = zv::ProgramVersionInfo().CompanyName;
        if (!company.isEmpty())
            lines << QStringLiteral("CompanyName=") + company;
        return lines;
    }();
    return cache;
}

QString cachedValue(const QString& name) {
    for (const QString& line : versionCache()) {
        // Lines without '=' are skipped, and the name part is compared without regard to case, so
        // "companyname" finds the seeded CompanyName line.
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && zv::SameText(line.left(eq), name))
            return line.mid(eq + 1);
    }
    return QString();
}

// The value of a version block by its name, without regard to case.
QString blockValue(const zv::VersionInfo& info, const QString& name) {
    const std::array<std::pair<const char*, const QString*>, 9> fields{{
        {"CompanyName", &info.CompanyName},
        {"FileDescription", &info.FileDescription},
        {"FileVersion", &info.FileVersion},
        {"InternalName", &info.InternalName},
        {"LegalCopyright", &info.LegalCopyright},
        {"OriginalFilename", &info.OriginalFilename},
        {"ProductName", &info.ProductName},
        {"ProductVersion", &info.ProductVersion},
        {"Comments", &info.Comments},
    }};
    for (const auto& [fieldName, value] : fields) {
        if (zv::SameText(QString::fromLatin1(fieldName), name))
            return *value;
    }
    return QString();
}

// Reads the version block a program file carries (the exported symbol "zuvel_version_block":
// nine pointers to UTF-8 texts) straight from its ELF image, without loading it.
class ElfVersionReader {
public:
    explicit ElfVersionReader(const uchar* data, qint64 size) : m_data(data), m_size(size) {}

    // nullopt when the file is no 64-bit little-endian ELF or carries no block; throws
    // zv::Exception when the block is there but damaged.
    std::optional<zv::VersionInfo> read() const {
        // Refuses anything under 64 bytes (the ELF64 header size) or whose ident is not the ELF
        // magic with class 2 (64-bit) and data 1 (little-endian); all later reads assume that
        // layout.
        if (m_size < 64 ||
            std::memcmp(m_data,
                        "\x7f"
                        "ELF",
                        4) != 0 ||
            m_data[4] != 2 || m_data[5] != 1)
            return std::nullopt;
        // These are e_shoff, e_shentsize and e_shnum of the ELF64 header; the whole section header
        // table must lie inside the file before any header is read.
        const quint64 shoff = u64(0x28);
        const quint16 shentsize = u16(0x3A);
        const quint16 shnum = u16(0x3C);
        if (shoff == 0 || shentsize < 64 || !inside(shoff, quint64(shentsize) * shnum))
            return std::nullopt;
        const std::optional<quint64> address = findSymbol(shoff, shentsize, shnum);
        if (!address)
            return std::nullopt;
        zv::VersionInfo info;
        info.found = true;
        std::array<QString*, 9> targets{&info.CompanyName,  &info.FileDescription, &info.FileVersion,
                                        &info.InternalName, &info.LegalCopyright,  &info.OriginalFilename,
                                        &info.ProductName,  &info.ProductVersion,  &info.Comments};
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // Each slot is eight bytes, so for a block at 0x1000 the FileVersion slot (i = 2) sits
            // at 0x1010.
            const quint64 slot = *address + 8 * i;
            // In a position-independent image the slot can hold zero on disk, with its address in
            // a relative relocation. So the relocation is tried first, and the stored eight bytes
            // are used only when there is none.
            std::optional<quint64> pointer = relocated(slot, shoff, shentsize, shnum);
            if (!pointer) {
                const std::optional<quint64> offset = fileOffset(slot, shoff, shentsize, shnum);
                if (!offset || !inside(*offset, 8))
                    throw zv::Exception(QStringLiteral("Damaged version block"));
                pointer = u64(*offset);
            }
            // A null pointer leaves that field empty instead of failing.
            if (*pointer == 0)
                continue;
            const std::optional<quint64> text = fileOffset(*pointer, shoff, shentsize, shnum);
            if (!text)
                throw zv::Exception(QStringLiteral("Damaged version block"));
            *targets[i] = cString(*text);
        }
        return info;
    }

private:
    static constexpr quint32 SHT_SYMTAB = 2;
    static constexpr quint32 SHT_RELA = 4;
    static constexpr quint32 SHT_NOBITS = 8;
    static constexpr quint32 SHT_DYNSYM = 11;

    // Written as length <= size - offset so that offset + length cannot overflow.
    bool inside(quint64 offset, quint64 length) const {
        return offset <= quint64(m_size) && length <= quint64(m_size) - offset;
    }
    quint16 u16(quint64 at) const { return quint16(m_data[at] | (m_data[at + 1] << 8)); }
    quint32 u32(quint64 at) const { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); }
    quint64 u64(quint64 at) const { return quint64(u32(at)) | (quint64(u32(at + 4)) << 32); }

    quint64 section(quint64 shoff, quint16 shentsize, quint32 index) const {
        return shoff + quint64(shentsize) * index;
    }

    // Reads up to the first zero byte; a text that runs to the end of the file without one counts
    // as a damaged block.
    QString cString(quint64 at) const {
        quint64 end = at;
        while (end < quint64(m_size) && m_data[end] != 0)
            ++end;
        if (end >= quint64(m_size))
            throw zv::Exception(QStringLiteral("Damaged version block"));
        return QString::fromUtf8(reinterpret_cast<const char*>(m_data + at), qsizetype(end - at));
    }

    std::optional<quint64> findSymbol(quint64 shoff, quint16 shentsize, quint16 shnum) const {
        static const QByteArray wanted("zuvel_version_block");
        // Walks each symbol table (.symtab or .dynsym), using sh_offset and sh_size for its
        // entries and sh_link for the string table that holds their names.
        for (quint32 s = 0; s < shnum; ++s) {
            const quint64 sh = section(shoff, shentsize, s);
            const quint32 type = u32(sh + 4);
            if (type != SHT_DYNSYM && type != SHT_SYMTAB)
                continue;
            const quint64 offset = u64(sh + 24);
            const quint64 size = u64(sh + 32);
            const quint32 link = u32(sh + 40);
            if (link >= shnum || !inside(offset, size))
                continue;
            const quint64 strSh = section(shoff, shentsize, link);
            const quint64 strOffset = u64(strSh + 24);
            const quint64 strSize = u64(strSh + 32);
            if (!inside(strOffset, strSize))
                continue;
            // Each ELF64 symbol is 24 bytes, with st_name at 0, st_shndx at 6 and st_value at 8.
            // Undefined symbols (section index 0) are skipped, and the first defined match returns
            // its value, the block's virtual address.
            for (quint64 sym = offset; sym + 24 <= offset + size; sym += 24) {
                const quint32 name = u32(sym);
                const quint16 shndx = u16(sym + 6);
                if (shndx == 0 || name >= strSize)
                    continue;
                const char* text = reinterpret_cast<const char*>(m_data + strOffset + name);
                const quint64 room = strSize - name;
                // The check room > wanted.size() keeps the compare inside the string table. The
                // compare includes the terminating zero, so a longer name that starts the same way
                // does not match.
                if (room > quint64(wanted.size()) &&
                    std::memcmp(text, wanted.constData(), wanted.size() + 1) == 0)
                    return u64(sym + 8);
            }
        }
        return std::nullopt;
    }

    // The address a relative relocation puts into the slot, when there is one.
    std::optional<quint64> relocated(quint64 slot, quint64 shoff, quint16 shentsize, quint16 shnum) const {
        const quint16 machine = u16(0x12);
        // Only relative relocations count, and their type number depends on e_machine (read at
        // 0x12).
        const quint32 relative = machine == 183 ? 1027 : 8; // AArch64 : x86-64
        for (quint32 s = 0; s < shnum; ++s) {
            const quint64 sh = section(shoff, shentsize, s);
            if (u32(sh + 4) != SHT_RELA)
                continue;
            const quint64 offset = u64(sh + 24);
            const quint64 size = u64(sh + 32);
            if (!inside(offset, size))
                continue;
            // Each Elf64_Rela entry holds r_offset, then r_info (whose low 32 bits are the type),
            // then r_addend, which for a relative relocation is the address itself.
            for (quint64 rel = offset; rel + 24 <= offset + size; rel += 24) {
                if (u64(rel) == slot && quint32(u64(rel + 8)) == relative)
                    return u64(rel + 16);
            }
        }
        return std::nullopt;
    }

    std::optional<quint64> fileOffset(quint64 address, quint64 shoff, quint16 shentsize,
                                      quint16 shnum) const {
        for (quint32 s = 0; s < shnum; ++s) {
            const quint64 sh = section(shoff, shentsize, s);
            // SHT_NOBITS sections occupy no file bytes, and sections with address 0 are not
            // loaded, so neither can contain the address.
            if (u32(sh + 4) == SHT_NOBITS)
                continue;
            const quint64 start = u64(sh + 16);
            const quint64 size = u64(sh + 32);
            // The address's distance into the section is added to the section's file offset; for
            // example, address 0x4010 in a section at 0x4000 stored at file offset 0x3000 gives
            // 0x3010.
            if (start != 0 && address >= start && address - start < size) {
                const quint64 offset = u64(sh + 24) + (address - start);
                if (inside(offset, 1))
                    return offset;
            }
        }
        return std::nullopt;
    }

    const uchar* m_data;
    qint64 m_size;
};

// The version block of a program file; nullopt when the file is missing or carries none.
std::optional<zv::VersionInfo> fileVersionBlock(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size <= 0)
        return std::nullopt;
    const uchar* data = file.map(0, size);
    if (!data)
        return std::nullopt;
    std::optional<zv::VersionInfo> info = ElfVersionReader(data, size).read();
    file.unmap(const_cast<uchar*>(data));
    return info;
}

// The four numbers of a dotted version text; missing parts are 0.
std::array<int, 4> versionNumbers(const QString& text) {
    // Only the leading digits of each part count, and each number is kept to 16 bits: "1.2.3"
    // gives {1,2,3,0}, and "4b.70000" gives {4,4464,0,0}.
    std::array<int, 4> numbers{0, 0, 0, 0};
    const QStringList parts = zv::Trim(text).split(u'.');
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        qsizetype digits = 0;
        while (digits < parts[i].size() && parts[i].at(digits).isDigit())
            ++digits;
        numbers[i] = digits > 0 ? (parts[i].left(digits).toInt() & 0xFFFF) : 0;
    }
    return numbers;
}

} // namespace

QString GetNamedInfo(const QString& name) {
    // An empty cached value is no hit, and empty values are never cached, so an absent name goes
    // back to the version block on each call.
    const QString cached = cachedValue(name);
    if (!cached.isEmpty())
        return cached;
    const QString value = blockValue(zv::ProgramVersionInfo(), name);
    if (!value.isEmpty())
        versionCache() << name + u'=' + value;
    return value;
}

QString GetThisResourceFileVersion(const QString& fileName) {
    std::optional<zv::VersionInfo> info;
    try {
        info = fileVersionBlock(fileName);
    } catch (const zv::Exception&) {
        return QString();
    }
    if (!info)
        return QString();
    const std::array<int, 4> n = versionNumbers(info->FileVersion);
    return zv::Format(QStringLiteral("%d.%d.%d.%d"), {n[0], n[1], n[2], n[3]});
}

QString GetThisResourceProductVersion(const QString& fileName) {
    try {
        const std::optional<zv::VersionInfo> info = fileVersionBlock(fileName);
        if (!info)
            return QString();
        const std::array<int, 4> n = versionNumbers(info->ProductVersion);
        // Unlike the file version, a damaged block returns a message here, not an empty text;
        // numbers {1,2,3,4} format as "01.020304".
        return zv::Format(QStringLiteral("%.2d.%2.2d%2.2d%2.2d"), {n[0], n[1], n[2], n[3]});
    } catch (const zv::Exception& e) {
        return QStringLiteral("Cannot get version information ") + e.Message();
    }
}
