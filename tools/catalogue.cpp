// viravedad-catalogue: makes a download catalogue folder from edition databases.
//
//   viravedad-catalogue OUTPUT_DIR EDITION.db [EDITION.db ...]
//
// Copies each database into OUTPUT_DIR (created when missing) and writes
// OUTPUT_DIR/manifest.json with one entry per edition row, in the order of the
// arguments. Everything it reads from the databases (names, tags, verse counts) comes from
// their own tables, so the manifest cannot drift from the files it lists. Any static web
// server can host the folder.

#include <sqlite3.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "files/atomicfile.h"
#include "store/editionlayout.h"

namespace fs = std::filesystem;

namespace {

const char* const PROGRAM = "viravedad-catalogue";

void usage(std::ostream& out) {
    out << "Usage: " << PROGRAM << " OUTPUT_DIR EDITION.db [EDITION.db ...]\n"
        << "Copies the edition databases into OUTPUT_DIR and writes OUTPUT_DIR/manifest.json\n"
        << "listing every edition they hold.\n";
}

// The reader appends "file" to its base address without escaping, so only names that
// need no escaping in a URL path are accepted.
bool url_safe_file_name(const std::string& name) {
    if (name.empty() || name[0] == '.') {
        return false;
    }
    for (unsigned char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

nlohmann::ordered_json text_or_null(SQLite::Column c) {
    if (c.isNull()) {
        return nullptr;
    }
    return c.getString();
}

struct Input {
    fs::path path;
    std::string file;
    std::vector<nlohmann::ordered_json> entries;
};

Input read_input(const std::string& arg) {
    Input in;
    in.path = fs::path(arg);
    std::error_code ec;
    if (!fs::is_regular_file(in.path, ec)) {
        throw std::runtime_error(arg + ": no such file");
    }
    in.file = in.path.filename().string();
    if (!url_safe_file_name(in.file)) {
        throw std::runtime_error(arg +
                                 ": file name must use only letters, digits, '.', '_' and '-' "
                                 "(it becomes part of a download address)");
    }

    try {
        SQLite::Database db(in.path.string(), SQLite::OPEN_READONLY);
        // The file may come from anyone: no schema-defined code runs while we read it.
        sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        db.exec("PRAGMA trusted_schema = OFF");
        const std::string problem = edition_layout::layout_problem(db);
        if (!problem.empty()) {
            throw std::runtime_error("not an edition database in the reader's layout: " + problem);
        }
        SQLite::Statement eds(db,
                              "SELECT edition_id, display_name, language_subtag, bcp47_tag "
                              "FROM editions ORDER BY edition_id");
        while (eds.executeStep()) {
            const std::string id = eds.getColumn("edition_id").getString();
            SQLite::Statement count(db, "SELECT COUNT(*) FROM verses WHERE edition_id = ?");
            count.bind(1, id);
            count.executeStep();
            nlohmann::ordered_json e;
            e["display_name"] = text_or_null(eds.getColumn("display_name"));
            e["edition_id"] = id;
            e["bcp47_tag"] = text_or_null(eds.getColumn("bcp47_tag"));
            e["language_subtag"] = text_or_null(eds.getColumn("language_subtag"));
            e["verse_count"] = count.getColumn(0).getInt64();
            e["file"] = in.file;
            in.entries.push_back(std::move(e));
        }
    } catch (const SQLite::Exception& ex) {
        throw std::runtime_error(arg + ": " + ex.what());
    } catch (const std::runtime_error& ex) {
        throw std::runtime_error(arg + ": " + ex.what());
    }
    if (in.entries.empty()) {
        throw std::runtime_error(arg + ": the editions table has no row");
    }
    return in;
}

// Writes through a temporary file beside target and renames it into place, so a failed
// run never leaves half a file that a server would hand out.
void replace_file(const fs::path& target, const std::function<void(const fs::path&)>& write) {
    AtomicFile file(target, AtomicFile::Naming::Part);
    write(file.path());
    if (const std::error_code ec = file.commit()) {
        throw fs::filesystem_error("cannot rename", file.path(), target, ec);
    }
}

int run(int argc, char** argv) {
    if (argc >= 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        usage(std::cout);
        return 0;
    }
    if (argc < 3) {
        usage(std::cerr);
        return 2;
    }
    const fs::path out_dir = argv[1];

    std::vector<Input> inputs;
    std::set<std::string> seen;
    for (int i = 2; i < argc; ++i) {
        Input in = read_input(argv[i]);
        if (!seen.insert(in.file).second) {
            throw std::runtime_error(std::string(argv[i]) + ": another input has the file name " +
                                     in.file);
        }
        inputs.push_back(std::move(in));
    }

    std::error_code ec;
    fs::create_directories(out_dir, ec);
    if (ec || !fs::is_directory(out_dir)) {
        throw std::runtime_error(out_dir.string() + ": cannot create the output folder" +
                                 (ec ? ": " + ec.message() : std::string()));
    }

    nlohmann::ordered_json manifest;
    manifest["editions"] = nlohmann::ordered_json::array();
    std::size_t edition_count = 0;
    for (const auto& in : inputs) {
        const fs::path target = out_dir / in.file;
        if (!(fs::exists(target) && fs::equivalent(in.path, target))) {
            replace_file(target, [&](const fs::path& tmp) {
                fs::copy_file(in.path, tmp, fs::copy_options::overwrite_existing);
            });
        }
        for (const auto& e : in.entries) {
            manifest["editions"].push_back(e);
            ++edition_count;
            std::cout << in.file << ": " << e["edition_id"].get<std::string>() << ", "
                      << e["verse_count"].get<long long>() << " verses\n";
        }
    }

    const fs::path manifest_path = out_dir / "manifest.json";
    replace_file(manifest_path, [&](const fs::path& tmp) {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << manifest.dump(2, ' ', true) << '\n';
        f.close();
        if (!f) {
            throw std::runtime_error(tmp.string() + ": cannot write");
        }
    });
    std::cout << "Wrote " << manifest_path.string() << " with " << edition_count
              << (edition_count == 1 ? " edition" : " editions") << " in " << inputs.size()
              << (inputs.size() == 1 ? " file" : " files") << ".\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& ex) {
        std::cerr << PROGRAM << ": " << ex.what() << '\n';
        return 1;
    }
}
