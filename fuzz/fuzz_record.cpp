// Fuzz target: the record of applied shipped editions (bundled_editions.json) as start-up
// reads it, with one small shipped edition to synchronise.
//
// Whatever the record holds, the synchronisation must finish and leave a record that reads
// back as an object naming the shipped file.

#include <QDir>
#include <QString>
#include <stdexcept>

#include "files/bundlesync.h"
#include "files/jsonfile.h"
#include "files/locations.h"
#include "fuzzsupport.h"

namespace {

const char* const SHIPPED_NAME = "SHIP.db";

struct Workspace {
    Locations locations{fuzz::scratch().filePath(QStringLiteral("app"))};
    QString database;
    QString record;

    Workspace() {
        QDir().mkpath(locations.resource_root());
        fuzz::write_import_fixture(
            QDir(locations.resource_root()).filePath(QString::fromLatin1(SHIPPED_NAME)), "SHP");
        database = QDir(locations.data_root()).filePath(QStringLiteral("bible.db"));
        fuzz::write_working_fixture(database);
        record = locations.applied_bundles_file();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace work;
    fuzz::write_bytes(work.record, reinterpret_cast<const char*>(data), size);
    try {
        merge_bundled_databases(work.locations, work.database);
    } catch (const std::exception& e) {
        fuzz::fail(std::string("the synchronisation threw: ") + e.what());
    }
    const auto written = read_json_file(work.record);
    if (!written || !written->is_object()) {
        fuzz::fail("the record written back does not read as a JSON object");
    }
    const auto entry = written->find(SHIPPED_NAME);
    if (entry == written->end() || !entry->is_string()) {
        fuzz::fail("the record written back does not name the shipped file");
    }
    return 0;
}
