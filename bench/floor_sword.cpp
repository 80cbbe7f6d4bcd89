// The peers' search, measured in-process: BibleTime and Xiphos both search through the SWORD
// library, so its own search over an installed module is what a search of theirs costs at
// least (their windows and result lists come on top). Run by `bench/run --peers`.
//
//   sword_search/absent/KJV
//       the King James text the peers are started with (module engKJV2006eb)
//   sword_search/absent/WEB
//       the World English Bible (module engWEB2015eb), the text of our default edition, so
//       that it compares like with like with bench_store's search/absent
//
// Both are SWORD's phrase search, case ignored, for a word no edition has, with no search
// index: it reads every verse, as our search of an absent word reads every verse of the
// edition.

#include <benchmark/benchmark.h>
#include <listkey.h>
#include <regex.h>
#include <swmgr.h>
#include <swmodule.h>

#include <string>

namespace {

// As bench_store's search of an absent word.
constexpr const char* ABSENT_WORD = "zyzzyva";
constexpr int PHRASE_SEARCH = -1;

struct Module {
    const char* figure;
    const char* name;
    const char* package;
};

const Module MODULES[] = {
    {"sword_search/absent/KJV", "engKJV2006eb", "sword-text-kjv"},
    {"sword_search/absent/WEB", "engWEB2015eb", "sword-text-web"},
};

// The installed modules, as the peers find them (SWORD's own configuration).
sword::SWMgr& manager() {
    static sword::SWMgr mgr;
    return mgr;
}

void BM_search(benchmark::State& state, Module module) {
    sword::SWModule* text = manager().getModule(module.name);
    if (text == nullptr) {
        state.SkipWithError((std::string("no SWORD module ") + module.name + " (apt-get install " +
                             module.package + ")")
                                .c_str());
        return;
    }
    for (auto _ : state) {
        const sword::ListKey& hits = text->search(ABSENT_WORD, PHRASE_SEARCH, REG_ICASE);
        if (hits.getCount() != 0) {
            state.SkipWithError("the absent word was found");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (const Module& module : MODULES) {
        benchmark::RegisterBenchmark(module.figure, BM_search, module)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
