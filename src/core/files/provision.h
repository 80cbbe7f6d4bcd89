// Puts a copy of the default edition database in place as the working database.
#pragma once

#include <QString>

// Copies source to target, keeping its access and modification times and making the copy
// writable, through a temporary file beside the target: an interrupted or failed copy
// never leaves a partial working database behind. Throws std::runtime_error on failure.
void copy_default_edition(const QString& source, const QString& target);
