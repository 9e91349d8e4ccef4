#include "ui/WholeScaleFactors.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace vireska {

namespace {

// A factor as Qt reads it, rounded; anything else is left for Qt to judge.
QByteArray Rounded(const QByteArray& factor)
{
    bool ok = false;
    const double f = factor.toDouble(&ok);
    return ok ? QByteArray::number(WholeScaleFactor(f)) : factor;
}

} // namespace

int WholeScaleFactor(double factor)
{
    if (!std::isfinite(factor) || factor < 1)
        return 1;
    return int(std::min(std::round(factor), 64.0));
}

void UseWholeScaleFactors()
{
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // The variable would override the policy set above.
    qputenv("QT_SCALE_FACTOR_ROUNDING_POLICY", "Round");
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", Rounded(qgetenv("QT_SCALE_FACTOR").trimmed()));
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")) {
        // "2;1.5" or "HDMI-1=2;DP-1=1.5".
        QByteArrayList screens = qgetenv("QT_SCREEN_SCALE_FACTORS").split(';');
        for (QByteArray& screen : screens) {
            const qsizetype eq = screen.indexOf('=');
            screen = eq < 0 ? Rounded(screen.trimmed())
                            : screen.left(eq + 1) + Rounded(screen.mid(eq + 1).trimmed());
        }
        qputenv("QT_SCREEN_SCALE_FACTORS", screens.join(';'));
    }
}

} // namespace vireska
