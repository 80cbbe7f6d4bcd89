// Fuzz target: a settings file as the reader loads it at start, written back and loaded again.
//
// Whatever the file holds, loading must give a usable state (never throw, never crash), and
// the state the reader then saves must load back unchanged.

#include <QString>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "fuzzsupport.h"
#include "reading/state.h"
#include "store/repo.h"

namespace {

auto snapshot(const AppState& state) {
    auto pane = [&state](int i) {
        const PaneState& p = state.pane(i);
        return std::make_tuple(p.edition_id, p.conical, p.chapter);
    };
    return std::make_tuple(state.split(), state.sync_locked(), state.active_pane(),
                           state.dark_mode(), state.font_key(), state.font_size(), pane(0),
                           pane(1));
}

struct Workspace {
    QString database = fuzz::scratch().filePath(QStringLiteral("bible.db"));
    QString settings = fuzz::scratch().filePath(QStringLiteral("settings.json"));

    Workspace() { fuzz::write_working_fixture(database); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace work;
    fuzz::write_bytes(work.settings, reinterpret_cast<const char*>(data), size);
    try {
        AppState loaded(std::make_unique<BibleRepo>(work.database), work.settings);
        const auto before = snapshot(loaded);
        loaded.save();
        AppState again(std::make_unique<BibleRepo>(work.database), work.settings);
        if (snapshot(again) != before) {
            fuzz::fail("the saved settings load back as a different state");
        }
    } catch (const std::exception& e) {
        fuzz::fail(std::string("loading or saving the settings threw: ") + e.what());
    }
    return 0;
}
