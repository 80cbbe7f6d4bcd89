// Brings the shipped edition databases into the working database when they have changed.
#pragma once

#include <QString>

class DigestPrefetch;
class JsonFileWriter;
class Locations;

// Part of every fingerprint in the record: a new version merges every shipped file again.
inline constexpr int BUNDLE_SYNC_VERSION = 2;

// Merges every shipped edition database whose fingerprint changed into target, and writes
// the record of the fingerprints applied. ahead, when given, hands over the digests it
// found (see DigestPrefetch). writer, when given, takes the record and writes it on its own
// thread; its failure then reaches whoever hands it the next file or waits for it.
// Throws on failure.
void merge_bundled_databases(const Locations& locations, const QString& target,
                             DigestPrefetch* ahead = nullptr, JsonFileWriter* writer = nullptr);
