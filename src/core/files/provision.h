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

// Whether the data folder, and the working database in it when there is one, can be
// written: false on a read-only medium or in a folder the reader may not change. Writes
// nothing that stays.
bool data_folder_writable(const Locations& locations);

// The start-up's step before the store opens: copies the default edition when the working
// database is missing, checks that it has the edition tables, then synchronises the shipped
// editions, with the digests ahead hashed when given and the record handed to writer when
// given (merge_bundled_databases). Returns the working database's path. Throws on failure:
// a lock another program holds past BUSY_TIMEOUT_MS is named as such, and moving the file
// aside is advised only for a file that is no working database or that the engine finds
// damaged. When the data folder cannot be written (data_folder_writable), the working
// database must be there already, the synchronisation is left out, and read_only, when
// given, is set.
QString provision_working_db(const Locations& locations, DigestPrefetch* ahead = nullptr,
                             JsonFileWriter* writer = nullptr, bool* read_only = nullptr);
