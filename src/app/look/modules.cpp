// Finding and loading the program's modules.
#include "look/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <QStringList>

namespace {

// Turns a module name into the root object of a shared library: load_module tries the file in a
// list of folders and remembers the first object it gets. The folder searched first is a static
// that set_module_folder writes, so it must be set before the first request for a module it should
// supply; a name already loaded is answered from the cache.
QString& first_folder() {
    static QString folder;
    return folder;
}

}  // namespace

void set_module_folder(const QString& folder) {
    first_folder() = folder;
}

QObject* load_module(const QString& name, QString& why) {
    static QHash<QString, QObject*> loaded;
    if (QObject* known = loaded.value(name)) {
        return known;
    }
    const QString here = QCoreApplication::applicationDirPath();
    QStringList folders;
    if (!first_folder().isEmpty()) {
        folders.append(first_folder());
    }
    folders << here << here + QStringLiteral("/lib");
#ifdef VIRAVEDAD_LIBRARY_ARCHITECTURE
    folders << here + QStringLiteral("/../lib/" VIRAVEDAD_LIBRARY_ARCHITECTURE "/viravedad");
#endif
    folders << here + QStringLiteral("/../lib/viravedad");
    const QString file_name = QStringLiteral("libviravedad_%1.so").arg(name);
    why.clear();
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(file_name);
        if (!QFileInfo::exists(file)) {
            continue;
        }
        // Never unloaded: the loader's instance lives for the run.
        QPluginLoader loader(file);
        if (QObject* root = loader.instance()) {
            loaded.insert(name, root);
            return root;
        }
        // The search goes on after a failed load, so why holds the last failure, even when a later
        // folder then supplies the module.
        why = loader.errorString();
    }
    return nullptr;
}
