// Puts the working database in place: the default edition copied when missing, checked,
// and the shipped editions synchronised into it.
#pragma once

#include <QString>

class DigestPrefetch;
class JsonFileWriter;
class Locations;

// Copies source to target, keeping its access and modification times and making the copy
// writable, through a temporary file beside the target: an interrupted or failed copy
// never leaves a partial working database behind. Throws std::runtime_error on failure.
void copy_default_edition(const QString& source, const QString& target);

// The start-up's step before the store opens: copies the default edition when the working
// database is missing, checks that it has the edition tables, then synchronises the shipped
// editions, with the digests ahead hashed when given and the record handed to writer when
// given (merge_bundled_databases). Returns the working database's path. Throws on failure.
QString provision_working_db(const Locations& locations, DigestPrefetch* ahead = nullptr,
                             JsonFileWriter* writer = nullptr);
