#pragma once

// Where every Qt program's file dialog keeps its state on Linux: the user's
// QtProject.conf. The test runs with a home of its own (`root`), so that
// nothing of the real user's is read or touched.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>

// The user's pictures folder can be named (xdg-user-dirs, UserFolders.h).
inline constexpr bool kPicturesFolderCanBeNamed = true;

inline QString SettingsFile(const QString& root)
{
    return root + QStringLiteral("/.config/QtProject.conf");
}

// Before anything of Qt's reads the environment.
inline bool UseTestHome(const QString& root)
{
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    return qputenv("HOME", QFile::encodeName(root)) &&
           QDir().mkpath(root + QStringLiteral("/.config"));
}

// `ini`, the text of QtProject.conf, as another Qt program left it.
inline bool WriteQtSettings(const QString& root, const QByteArray& ini)
{
    QFile settings(SettingsFile(root));
    return settings.open(QIODevice::WriteOnly) && settings.write(ini) == ini.size();
}

inline QByteArray ReadQtSettings(const QString& root)
{
    QFile settings(SettingsFile(root));
    return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
}

// Another Qt program's own settings file beside the dialogs' shared one.
inline QString OtherProgramsFile(const QString& root, const QString& application)
{
    return root + QStringLiteral("/.config/QtProject/") + application + QStringLiteral(".conf");
}

inline bool WriteOtherProgramsEntry(const QString& root, const QString& application,
                                    const QString& key, const QString& value)
{
    QSettings other(OtherProgramsFile(root, application), QSettings::IniFormat);
    other.setValue(key, value);
    other.sync();
    return other.status() == QSettings::NoError;
}

inline QString ReadOtherProgramsEntry(const QString& root, const QString& application,
                                      const QString& key)
{
    return QSettings(OtherProgramsFile(root, application), QSettings::IniFormat)
        .value(key)
        .toString();
}

// Every Qt program's settings gone.
inline bool RemoveQtSettings(const QString& root)
{
    QFile::remove(SettingsFile(root));
    QDir(root + QStringLiteral("/.config/QtProject")).removeRecursively();
    return !QFile::exists(SettingsFile(root));
}

inline bool QtSettingsExist(const QString& root)
{
    return QFile::exists(SettingsFile(root)) ||
           QFile::exists(root + QStringLiteral("/.config/QtProject"));
}

// Every file under the home's settings folders.
inline QStringList SettingsFolderFiles(const QString& root)
{
    QStringList files;
    for (const char* folder : {"/.config", "/.local"}) {
        QDirIterator it(root + QLatin1String(folder), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}
