#pragma once
// The program's own modules: small shared libraries beside the executable that carry what
// the first paint does not need (the toolkit's speech and print libraries), loaded at their
// first use.

#include <QString>

class QObject;

// The folder searched first; the executable's own folder, its lib/ folder and the
// system-wide form's module folder (/usr/lib/<triplet>/viravedad beside /usr/bin) come after
// it. Tests and benchmarks name the build's.
void set_module_folder(const QString& folder);

// The root object of the module libviravedad_<name>.so, loaded once and kept for the run;
// null when it is found nowhere or does not load, and why then says what went wrong (empty
// when it is missing).
QObject* load_module(const QString& name, QString& why);
