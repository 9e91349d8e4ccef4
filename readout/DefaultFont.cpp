#include "readout/DefaultFont.h"

#include "readout/ReadoutBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

namespace vireska {

namespace {

constexpr int kPixelSize = 11;
// The smallest size still read at a glance; a face that fits at none is
// used at this size all the same.
constexpr int kSmallestPixelSize = 7;

QFont SansSerif(const QString& family, int pixelSize)
{
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    return f;
}

// Narrow faces, in order: the condensed face keeps "G-śr: 255" at 46
// pixels, where the plain DejaVu Sans needs 54.
constexpr const char* kFaces[] = {"DejaVu Sans Condensed", "Liberation Sans Narrow",
                                  "Nimbus Sans Narrow", "Arial Narrow"};

// Faces that travel with the program, in a folder beside it (the Windows
// build carries DejaVu Sans Condensed there, which Linux has from its
// package's dependencies).
void AddFacesBesideTheProgram()
{
    const QDir faces(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& file : faces.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(faces.filePath(file));
}

QFont ChooseDefaultFont()
{
    AddFacesBesideTheProgram();
    const QStringList installed = QFontDatabase::families();
    for (const char* family : kFaces) {
        const QString name = QString::fromLatin1(family);
        if (!installed.contains(name, Qt::CaseInsensitive))
            continue;
        const QFont f = SansSerif(name, kPixelSize);
        if (FitsReadout(f))
            return f;
    }
    // A font database that names faces by their typographic family (Qt's own,
    // without fontconfig) knows the condensed face as DejaVu Sans, condensed.
    // Only a face of its own: Qt would stretch the plain face otherwise.
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    if (QFontDatabase::styles(dejaVu).contains(QStringLiteral("Condensed"))) {
        QFont condensed = SansSerif(dejaVu, kPixelSize);
        condensed.setStyleName(QStringLiteral("Condensed"));
        if (FitsReadout(condensed))
            return condensed;
    }
    // The face Qt gives for a sans-serif request, as large as still fits.
    QFont f = SansSerif(QFontInfo(SansSerif(QString(), kPixelSize)).family(), kPixelSize);
    while (f.pixelSize() > kSmallestPixelSize && !FitsReadout(f))
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

} // namespace

QFont DefaultFont()
{
    // Without a GUI application there is no font database to ask (and no
    // text is drawn): the first choice, unchecked and not kept.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return SansSerif(QString::fromLatin1(kFaces[0]), kPixelSize);
    static const QFont font = ChooseDefaultFont();
    return font;
}

} // namespace vireska
