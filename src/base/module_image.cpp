/*
 * Checks that an ELF file holds every region its headers point to, and hashes the parts the
 * dynamic loader maps. elfClass reads the identification bytes to choose the 32- or 64-bit header
 * types. wholeElf copies out the ELF header and program headers after bounds checks. imageDigest
 * hashes the header with its section-header fields cleared, then the program header table, then
 * each PT_LOAD segment's file bytes. Any file that wholeElf rejects gives an empty digest.
 */
#include "base/module_image.h"

#include <QCryptographicHash>
#include <QList>

#include <cstring>
#include <elf.h>
#include <optional>

namespace tessaly {

namespace {

template <typename Ehdr, typename Phdr>
struct Elf {
    Ehdr header{};
    QList<Phdr> segments;   // the program headers, in order
};

// The headers of an ELF file of class Ehdr/Phdr, when every part the headers
// place (program headers, loaded segments, section headers) lies in `bytes`.
template <typename Ehdr, typename Phdr>
std::optional<Elf<Ehdr, Phdr>> wholeElf(const QByteArray &bytes)
{
    const auto size = quint64(bytes.size());
    Elf<Ehdr, Phdr> elf;
    if (size < sizeof(Ehdr))
        return std::nullopt;
    std::memcpy(&elf.header, bytes.constData(), sizeof(Ehdr));
    const Ehdr &h = elf.header;
    // Each bound is summed in quint64, so a huge offset or count cannot wrap. A program header
    // size other than sizeof(Phdr) is refused, because the table is read in steps of exactly that
    // size.
    if (h.e_phentsize != sizeof(Phdr) || quint64(h.e_phoff) + quint64(h.e_phnum) * sizeof(Phdr) > size
        || quint64(h.e_shoff) + quint64(h.e_shnum) * h.e_shentsize > size)
        return std::nullopt;
    for (int i = 0; i < h.e_phnum; ++i) {
        Phdr segment;
        // The header is copied rather than cast, because the bytes need not be aligned for Phdr.
        std::memcpy(&segment, bytes.constData() + h.e_phoff + i * sizeof(Phdr), sizeof(Phdr));
        // p_offset is tested first, so size - p_offset cannot wrap. Only loaded segments are
        // bounded, because only they are hashed.
        if (segment.p_type == PT_LOAD
            && (quint64(segment.p_offset) > size || quint64(segment.p_filesz) > size - segment.p_offset))
            return std::nullopt;
        elf.segments << segment;
    }
    return elf;
}

template <typename Ehdr, typename Phdr>
QByteArray imageDigest(const QByteArray &bytes)
{
    const std::optional<Elf<Ehdr, Phdr>> elf = wholeElf<Ehdr, Phdr>(bytes);
    if (!elf)
        return {};
    // The section headers' place changes when a section nothing loads is taken out.
    Ehdr header = elf->header;
    header.e_shoff = 0;
    header.e_shnum = 0;
    header.e_shstrndx = 0;
    QByteArray image = bytes;
    // The copy carries the cleared header, so the first sizeof header bytes hashed are the altered
    // ones. The segments are read from the same copy, whose other bytes are unchanged.
    std::memcpy(image.data(), &header, sizeof header);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView(image).first(sizeof header));
    hash.addData(QByteArrayView(image).sliced(qsizetype(header.e_phoff), qsizetype(header.e_phnum * sizeof(Phdr))));
    for (const Phdr &segment : elf->segments) {
        if (segment.p_type == PT_LOAD)
            hash.addData(QByteArrayView(image).sliced(qsizetype(segment.p_offset), qsizetype(segment.p_filesz)));
    }
    return hash.result().toHex();
}

int elfClass(const QByteArray &bytes)
{
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0)
        return ELFCLASSNONE;
    return bytes[EI_CLASS];
}

} // namespace

bool elfFileWhole(const QByteArray &bytes)
{
    switch (elfClass(bytes)) {
    case ELFCLASS64:
        return wholeElf<Elf64_Ehdr, Elf64_Phdr>(bytes).has_value();
    case ELFCLASS32:
        return wholeElf<Elf32_Ehdr, Elf32_Phdr>(bytes).has_value();
    default:
        return false;
    }
}

QByteArray moduleImageDigest(const QByteArray &bytes)
{
    switch (elfClass(bytes)) {
    case ELFCLASS64:
        return imageDigest<Elf64_Ehdr, Elf64_Phdr>(bytes);
    case ELFCLASS32:
        return imageDigest<Elf32_Ehdr, Elf32_Phdr>(bytes);
    default:
        return {};
    }
}

} // namespace tessaly
