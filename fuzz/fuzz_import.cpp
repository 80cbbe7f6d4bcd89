// Fuzz target: an edition file picked for import, attached and merged into a scratch copy of
// a small working database.
//
// A refused import must leave the working database whole (integrity check "ok") with the
// same editions and verse counts as before; an accepted one must leave it whole.

#include <SQLiteCpp/SQLiteCpp.h>
#include <QString>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fuzzsupport.h"
#include "store/repo.h"

namespace {

using Installed = std::vector<std::pair<std::string, std::int64_t>>;

Installed installed_editions(SQLite::Database& db) {
    Installed editions;
    SQLite::Statement q(db,
                        "SELECT e.edition_id, (SELECT COUNT(*) FROM main.verses v"
                        " WHERE v.edition_id = e.edition_id) FROM main.editions e ORDER BY 1");
    while (q.executeStep()) {
        editions.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getInt64());
    }
    return editions;
}

std::string integrity(SQLite::Database& db) {
    std::string result;
    SQLite::Statement q(db, "PRAGMA main.integrity_check");
    while (q.executeStep()) {
        result += (result.empty() ? "" : "; ") + q.getColumn(0).getString();
    }
    return result;
}

struct Workspace {
    QString database = fuzz::scratch().filePath(QStringLiteral("bible.db"));
    QString source = fuzz::scratch().filePath(QStringLiteral("picked.db"));
    QByteArray working_bytes;
    Installed before;

    Workspace() {
        fuzz::write_working_fixture(database);
        {
            // The store adds its own tables at the first open; the copy starts from there.
            BibleRepo repo(database);
            before = installed_editions(repo.connection());
        }
        working_bytes = fuzz::read_bytes(database);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace work;
    fuzz::remove_database(work.database);
    fuzz::write_bytes(work.database, work.working_bytes);
    fuzz::remove_database(work.source);
    fuzz::write_bytes(work.source, reinterpret_cast<const char*>(data), size);

    BibleRepo repo(work.database);
    bool refused = false;
    try {
        repo.merge_from(work.source);
    } catch (const std::exception&) {
        refused = true;
    }
    try {
        SQLite::Database& db = repo.connection();
        if (const std::string check = integrity(db); check != "ok") {
            fuzz::fail(std::string(refused ? "a refused" : "an accepted") +
                       " import left the working database damaged: " + check);
        }
        if (refused && installed_editions(db) != work.before) {
            fuzz::fail("a refused import changed the installed editions");
        }
    } catch (const std::exception& e) {
        fuzz::fail(std::string("the working database cannot be read after an import: ") + e.what());
    }
    return 0;
}
