// Fuzz target: a typed reference read against the book names of two editions.
//
// Any text ends in a reference or a fault, never in a crash; a reference names one of the
// given books, and a verse, when read, is positive.

#include <QString>
#include <cstdlib>

#include "reading/reference.h"

namespace {

const QList<NamedBook>& books() {
    static const QList<NamedBook> list = {
        {1, QStringLiteral("Gen"), {QStringLiteral("Genesis"), QStringLiteral("Génesis")}},
        {19, QStringLiteral("Ps"), {QStringLiteral("Psalms"), QStringLiteral("Salmos")}},
        {43, QStringLiteral("John"), {QStringLiteral("John"), QStringLiteral("Juan")}},
        {46,
         QStringLiteral("1Cor"),
         {QStringLiteral("1 Corinthians"), QStringLiteral("1 Corintios")}},
        {52,
         QStringLiteral("1Thess"),
         {QStringLiteral("1 Thessalonians"), QStringLiteral("1 Tesalonicenses")}},
    };
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ReferenceResult result = parse_reference(text, books());
    if (result.fault == ReferenceResult::Fault::None) {
        bool known = false;
        for (const NamedBook& book : books()) {
            known = known || book.conical == result.reference.conical;
        }
        if (!known || (result.reference.verse && *result.reference.verse < 1)) {
            std::abort();  // a broken property: libFuzzer keeps the input
        }
    }
    return 0;
}
