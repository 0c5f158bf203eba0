#pragma once

#include <QString>
#include <QStringList>

// Desktop integration for one user, without a package: the desktop entry,
// the record file type (*.pmr, application/x-pomari) and the icons, copied
// from the program's resources into the user's data folder
// ($XDG_DATA_HOME, by default ~/.local/share), and Pomari as the default
// application for record files in $XDG_CONFIG_HOME/mimeapps.list.

struct RegistrationResult
{
    QStringList done;      // what was done, one line per file or step, in order
    QStringList warnings;  // steps that failed without undoing the rest
    QString error;         // why it stopped; empty when it succeeded

    bool ok() const { return error.isEmpty(); }
};

// Installs the files with the desktop entry starting executablePath, runs
// update-mime-database and update-desktop-database where they are
// installed, and makes the entry the default for record files.
RegistrationResult registerForUser(const QString &executablePath);

// Removes what registerForUser installs, takes the entry out of the default
// applications again and reruns the two database tools.
RegistrationResult unregisterForUser();
