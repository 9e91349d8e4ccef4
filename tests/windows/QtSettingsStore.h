#pragma once

// Where every Qt program's file dialog keeps its state on Windows: the
// registry (HKEY_CURRENT_USER\Software\QtProject\OrganizationDefaults), and
// whatever Qt might write under the user's AppData. The test's own folders
// go under `root`; the registry entries it writes, as another program's, are
// the user's own (the tests run in a Wine prefix of their own).
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QString>
#include <QStringList>

// The pictures folder is the shell's, which no variable names.
inline constexpr bool kPicturesFolderCanBeNamed = false;

// A Qt program's key; each helper opens it afresh, since a QSettings keeps
// its keys open and would go on writing into one deleted under it.
inline QString QtKey(const QString& application = QStringLiteral("OrganizationDefaults"))
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject\\") + application;
}

inline bool UseTestHome(const QString& root)
{
    return QDir(root).exists();
}

// `ini`, in the text of a QtProject.conf, as registry values.
inline bool WriteQtSettings(const QString&, const QByteArray& ini)
{
    QSettings registry(QtKey(), QSettings::NativeFormat);
    QString group;
    for (const QByteArray& line : ini.split('\n')) {
        if (line.startsWith('[')) {
            group = QString::fromUtf8(line.mid(1, line.size() - 2));
            registry.remove(group); // the group holds just these values
        } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
            registry.setValue(group + QLatin1Char('/') + QString::fromUtf8(line.left(eq)),
                              QString::fromUtf8(line.mid(eq + 1)));
        }
    }
    registry.sync();
    return registry.status() == QSettings::NoError;
}

// The registry values in the text of a QtProject.conf, keys in order.
inline QByteArray ReadQtSettings(const QString&)
{
    QSettings registry(QtKey(), QSettings::NativeFormat);
    QByteArray ini;
    QStringList groups = registry.childGroups();
    groups.sort();
    for (const QString& group : groups) {
        ini += '[' + group.toUtf8() + "]\n";
        registry.beginGroup(group);
        QStringList keys = registry.allKeys();
        keys.sort(Qt::CaseInsensitive);
        for (const QString& key : keys)
            ini += key.toUtf8() + '=' + registry.value(key).toString().toUtf8() + '\n';
        registry.endGroup();
    }
    return ini;
}

// Another Qt program's own entry, in its key beside the dialogs' shared one.
inline bool WriteOtherProgramsEntry(const QString&, const QString& application, const QString& key,
                                    const QString& value)
{
    QSettings other(QtKey(application), QSettings::NativeFormat);
    other.setValue(key, value);
    other.sync();
    return other.status() == QSettings::NoError;
}

inline QString ReadOtherProgramsEntry(const QString&, const QString& application,
                                      const QString& key)
{
    return QSettings(QtKey(application), QSettings::NativeFormat).value(key).toString();
}

// Every Qt program's settings gone, the QtProject key itself too.
inline bool RemoveQtSettings(const QString&)
{
    QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    software.remove(QStringLiteral("QtProject"));
    software.sync();
    return software.status() == QSettings::NoError;
}

inline bool QtSettingsExist(const QString&)
{
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
        .childGroups()
        .contains(QStringLiteral("QtProject"), Qt::CaseInsensitive);
}

// Every file under the user's AppData but the temporary folder.
inline QStringList SettingsFolderFiles(const QString&)
{
    QStringList files;
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    QDirIterator it(QDir::homePath() + QStringLiteral("/AppData"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString file = it.next(); !file.startsWith(temp, Qt::CaseInsensitive))
            files << file;
    files.sort();
    return files;
}
