// Where the program's files live, all derived from the application directory.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Everything is derived from the application directory, so tests build a Locations over a
// directory of their own.
class Locations {
public:
    // app_root: absolute, symbolic links resolved by the caller or by from_executable().
    explicit Locations(QString app_root);
    // Shipped files and data in directories of their own, not beside the executable.
    Locations(QString app_root, QString resource_root, QString data_root);
    // The directory that holds the running executable (needs a QCoreApplication). A
    // system-wide build reads its shipped files from its shared folder and keeps its data
    // in the user's data folder (user_data_folder()/viravedad); throws std::runtime_error
    // when there is no usable one.
    static Locations from_executable();

    QString app_root() const;
    // Whether the data directory is "data" beside the program (the portable folder) rather
    // than a folder of the user's (the system-wide form): what to advise when it cannot be
    // written differs.
    bool data_beside_program() const { return data_root_.isEmpty(); }
    QString resource_root() const;
    // Creates the data directory with missing parents on every call; throws
    // std::runtime_error when that fails.
    QString data_root() const;

    QString bundled_db() const;
    QStringList bundled_databases() const;
    // Where the working database lives; provision_working_db (provision.h) puts it there.
    QString working_db() const;
    QString applied_bundles_file() const;
    QString settings_file() const;
    QString font_file() const;
    QString icon_file() const;

private:
    QString root_;
    QString resource_root_;  // empty: "resources" in root_
    QString data_root_;      // empty: "data" in root_
};

// The user's data folder by the XDG rules: XDG_DATA_HOME when it is an absolute path (an
// empty or relative one is ignored), else HOME's .local/share when HOME is absolute; no
// value when neither is usable.
std::optional<QString> user_data_folder(const QByteArray& xdg_data_home, const QByteArray& home);

// The one place that knows the installation form chosen at build time: empty for the
// portable form; the directory of the shipped files for the system-wide form, which keeps
// its data in the user's data folder instead of beside the executable.
QString system_resource_root();
