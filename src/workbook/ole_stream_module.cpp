// The compound-file module: the workbook stream of an .xls file through libgsf
// (workbook/ole_stream.h).
#include "workbook/ole_stream.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <memory>

namespace {

using tessaly::workbook::Failure;

// Deleter that drops the reference a gsf constructor returned, so every return path of readStream
// releases the input, the compound-file reader and the stream.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GsfRef = std::unique_ptr<T, Unref>;

// The workbook stream: "Workbook" in BIFF8 files, "Book" in BIFF5 ones; compound file
// names compare without case.
Failure readStream(const QByteArray &file, qint64 maxBytes, QByteArray *out)
{
    // gsf_init runs once per process, on the first read, through this static's initialisation.
    static const bool initialised = (gsf_init(), true);
    Q_UNUSED(initialised);
    // FALSE: the memory input reads the QByteArray's bytes in place and does not free them. Those
    // bytes stay valid for the whole call.
    GsfRef<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()),
                                                gsf_off_t(file.size()), FALSE));
    if (!input)
        return Failure::Damaged;
    GError *error = nullptr;
    GsfRef<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
    // The error's text is not used; only a null reader decides failure.
    if (error)
        g_error_free(error);
    if (!ole)
        return Failure::Damaged;
    int found = -1;
    // All children are searched for "Workbook" before any is searched for "Book", so a file
    // holding both reads the BIFF8 stream.
    for (const char *wanted : {"Workbook", "Book"}) {
        for (int i = 0; i < gsf_infile_num_children(ole.get()) && found < 0; ++i) {
            const char *name = gsf_infile_name_by_index(ole.get(), i);
            if (name && g_ascii_strcasecmp(name, wanted) == 0)
                found = i;
        }
        if (found >= 0)
            break;
    }
    if (found < 0)
        return Failure::NotWorkbook;
    GsfRef<GsfInput> stream(gsf_infile_child_by_index(ole.get(), found));
    if (!stream)
        return Failure::Damaged;
    const gsf_off_t size = gsf_input_size(stream.get());
    // The cap is checked before the size test against the file, so an oversized stream reports
    // TooLarge even when its size is also impossible.
    if (size > maxBytes)
        return Failure::TooLarge;
    // A stream lies in the file's sectors: it cannot be larger than the file.
    if (size < 0 || size > file.size())
        return Failure::Damaged;
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    // Read in chunks of at most 64 KiB. Any failed read fails the whole stream, and *out is set
    // only on success.
    for (qsizetype at = 0; at < data.size();) {
        const qsizetype n = std::min<qsizetype>(data.size() - at, 65536);
        if (!gsf_input_read(stream.get(), size_t(n), reinterpret_cast<guint8 *>(data.data() + at)))
            return Failure::Damaged;
        at += n;
    }
    *out = std::move(data);
    return Failure::None;
}

} // namespace

// Unmangled, so readWorkbookStream can find it by name in the loaded module.
extern "C" int tessalyReadWorkbookStream(const QByteArray &file, qint64 maxBytes, QByteArray *out)
{
    return int(readStream(file, maxBytes, out));
}
