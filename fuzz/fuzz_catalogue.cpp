// Fuzz target: a catalogue body as a server sends it, read into the chooser's entries.
//
// A body that is not a catalogue is refused with a std::runtime_error (the status line's
// message); any other exception or a crash is a fault.

#include <QByteArray>
#include <stdexcept>

#include "net/download.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QList<CatalogueEntry> entries = parse_catalogue(body);
        for (const CatalogueEntry& entry : entries) {
            // The chooser shows these for every entry.
            (void)entry.title().size();
            (void)entry.summary().size();
            (void)entry.label().size();
        }
    } catch (const std::runtime_error&) {
        // Refused with a message: the expected answer to a body that is not a catalogue.
    }
    return 0;
}
