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

inline QSettings& QtRegistry()
{
    static QSettings registry(QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject\\OrganizationDefaults"),
                              QSettings::NativeFormat);
    return registry;
}

inline bool UseTestHome(const QString& root)
{
    return QDir(root).exists();
}

// `ini`, in the text of a QtProject.conf, as registry values.
inline bool WriteQtSettings(const QString&, const QByteArray& ini)
{
    QString group;
    for (const QByteArray& line : ini.split('\n')) {
        if (line.startsWith('[')) {
            group = QString::fromUtf8(line.mid(1, line.size() - 2));
            QtRegistry().remove(group); // the group holds just these values
        } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
            QtRegistry().setValue(group + QLatin1Char('/') + QString::fromUtf8(line.left(eq)),
                                  QString::fromUtf8(line.mid(eq + 1)));
        }
    }
    QtRegistry().sync();
    return QtRegistry().status() == QSettings::NoError;
}

// The registry values in the text of a QtProject.conf, keys in order.
inline QByteArray ReadQtSettings(const QString&)
{
    QtRegistry().sync();
    QByteArray ini;
    QStringList groups = QtRegistry().childGroups();
    groups.sort();
    for (const QString& group : groups) {
        ini += '[' + group.toUtf8() + "]\n";
        QtRegistry().beginGroup(group);
        QStringList keys = QtRegistry().allKeys();
        keys.sort(Qt::CaseInsensitive);
        for (const QString& key : keys)
            ini += key.toUtf8() + '=' + QtRegistry().value(key).toString().toUtf8() + '\n';
        QtRegistry().endGroup();
    }
    return ini;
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
